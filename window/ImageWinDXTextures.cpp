// The texture side of window::ImageWinDX: tiles of at most the device's texture size made from the
// pixels and uploaded, drawn as textured quads through the Direct3D graphics, released at once on
// the drawing thread or deferred to it from any other thread; and the process-wide list of images
// that own textures, so that a device loss can release every texture at once.
#include "window/ImageWinDX.h"

#include "lang/ObjectLock.h"
#include "platform/d3d9/AtlasBooking.h"
#include "window/Direct3DGlobals.h"
#include "window/GraphicsWWinDX.h"
#include "window/MatrixMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace window {

namespace {

// Every image that owns textures (the list holds a reference on each), made on first use. The
// drawing thread makes and drops it while images are released on any thread (a loader's last
// reference), so the pointer and the list's contents are used only under texturedImagesLock; the
// atomic lets a release skip the lock while there is no list.
std::atomic<util::Vector*> texturedImages{nullptr};
std::mutex texturedImagesLock;
// Set while this thread takes an image out of texturedImages, so that the list's own release of
// the image does not look for it in the list again (and does not take the lock it holds).
thread_local bool removingTextured = false;
// Textures released on another thread, waiting for the drawing thread (under imageLock).
util::TVector<IDirect3DTexture9*>* deferredTextures = nullptr;
// Sizes of the pictures expected at their first draw (under imageLock).
std::vector<std::pair<int, int>> expectedDraws;
std::atomic<uint32_t> textureGeneration{0};

// Dynamic textures in the default pool are used only with this much texture memory free.
const UINT dynamicTextureMemory = 30000000;
const double degreesToRadians = 0.01745329238474369;

struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

int ceilDivide(int value, int divisor) {
    return static_cast<int>(std::ceil(static_cast<float>(value) / static_cast<float>(divisor)));
}

// The next power of two from 2 upward that holds size, unless that passes the maximum.
int powerOfTwoSide(int size, int maximum) {
    int side = 2;
    while (side < size)
        side *= 2;
    return side <= maximum ? side : size;
}

// Cuts a width x height picture into texture tiles of at most maxWidth x maxHeight, row by row:
// visit(row, column, dataWidth, dataHeight, textureWidth, textureHeight) for each, the texture
// grown to what the device accepts; the walk stops where visit answers false.
template <typename Visit>
bool walkTiles(const GraphicsWWinDX& graphics, int width, int height, int maxWidth, int maxHeight,
               Visit visit) {
    for (int row = 0, top = 0; top < height; ++row, top += maxHeight) {
        for (int column = 0, left = 0; left < width; ++column, left += maxWidth) {
            int dataWidth = std::min(maxWidth, width - left);
            int dataHeight = std::min(maxHeight, height - top);
            int textureWidth = dataWidth, textureHeight = dataHeight;
            if (graphics.needsPow2Textures()) {
                textureWidth = powerOfTwoSide(textureWidth, maxWidth);
                textureHeight = powerOfTwoSide(textureHeight, maxHeight);
            }
            if (graphics.needsSquareTextures() && textureWidth != textureHeight)
                textureWidth = textureHeight = std::max(textureWidth, textureHeight);
            if (!visit(row, column, dataWidth, dataHeight, textureWidth, textureHeight))
                return false;
        }
    }
    return true;
}

uint32_t lerpColor(uint32_t from, uint32_t to, float f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float a = static_cast<float>((from >> shift) & 0xFF);
        float b = static_cast<float>((to >> shift) & 0xFF);
        int value = static_cast<int>(std::lround(a + (b - a) * f));
        out |= static_cast<uint32_t>(std::min(255, std::max(0, value))) << shift;
    }
    return out;
}

} // namespace

ImageWinDX::~ImageWinDX() {
    if (textures.size() > 0)
        releaseTextures(false);
    else
        releaseTextures(true); // no texture to hand over: only the tiles go
}

void ImageWinDX::unload() {
    if (textures.size() > 0)
        releaseTextures(false);
    else
        releaseTextures(true);
    ImageWin32::unload();
}

int ImageWinDX::release() {
    if (!removingTextured && texturedImages.load()) {
        // The count before this release: exactly 2 with the list holding one means the caller
        // drops the last reference besides the list's, so the image leaves the list first.
        int count = lang::Object::addRef() - 1;
        lang::Object::release();
        if (count == 2) {
            std::lock_guard<std::mutex> guard(texturedImagesLock);
            util::Vector* list = texturedImages.load();
            int index = list ? list->indexOf(this) : -1;
            if (index >= 0) {
                removingTextured = true;
                list->removeElementAt(index);
                removingTextured = false;
            }
        }
    }
    return lang::Object::release();
}

IDirect3DTexture9* ImageWinDX::getTexture(int index) {
    if (!holdsPicture())
        return nullptr;
    ObjectLock guard(&textures, true);
    if (index < 0 || index >= textures.size())
        return nullptr;
    return textures.elementAt(index);
}

void ImageWinDX::releaseTextures(bool now) {
    if (!now) {
        ObjectLock guard(&*imageLock, true);
        if (!deferredTextures)
            deferredTextures = new util::TVector<IDirect3DTexture9*>();
        ObjectLock texturesGuard(&textures, true);
        while (textures.size() > 0) {
            deferredTextures->add(textures.elementAt(0));
            textures.removeElementAt(0);
        }
    } else {
        ObjectLock texturesGuard(&textures, true);
        while (textures.size() > 0) {
            int last = textures.size() - 1;
            IDirect3DTexture9* texture = textures.elementAt(last);
            textures.removeElementAt(last);
            if (texture)
                texture->Release();
        }
    }
    columns = 0;
    rows = 0;
    ObjectLock tilesGuard(&tiles, true);
    while (tiles.size() > 0) {
        int last = tiles.size() - 1;
        TileDX* tile = tiles.elementAt(last);
        tiles.removeElementAt(last);
        lang::safeRelease(tile);
    }
}

void ImageWinDX::releaseAllTextures(bool now) {
    std::lock_guard<std::mutex> guard(texturedImagesLock);
    util::Vector* list = texturedImages.load();
    if (!list)
        return;
    for (int i = 0; i < list->size(); ++i)
        static_cast<ImageWinDX*>(list->elementAtUnchecked(i))->releaseTextures(now);
    removingTextured = true;
    list->removeAllElements();
    removingTextured = false;
}

void ImageWinDX::dropTexturedImages() {
    util::Vector* list;
    {
        std::lock_guard<std::mutex> guard(texturedImagesLock);
        list = texturedImages.exchange(nullptr);
        if (!list)
            return;
        removingTextured = true;
        list->removeAllElements();
        removingTextured = false;
    }
    list->release();
}

void ImageWinDX::releaseDeferredTextures() {
    ObjectLock guard(&*imageLock, true);
    if (!deferredTextures)
        return;
    for (int i = 0; i < deferredTextures->size(); ++i)
        if (IDirect3DTexture9* texture = deferredTextures->elementAt(i))
            texture->Release();
    deferredTextures->release();
    deferredTextures = nullptr;
}

void ImageWinDX::expectFirstDraw(ImageBase* image) {
    if (!image || !image->pixels || !image->isInstanceOf("ImageWinDX") ||
        static_cast<ImageWinDX*>(image)->textures.size() > 0)
        return;
    ObjectLock guard(&*imageLock, true);
    expectedDraws.emplace_back(image->width, image->height);
}

void ImageWinDX::bookExpectedDraws(GraphicsWWinDX* graphics) {
    std::vector<std::pair<int, int>> sizes;
    {
        ObjectLock guard(&*imageLock, true);
        sizes.swap(expectedDraws);
    }
    const int maxWidth = graphics ? graphics->getMaxTextureWidth() : 0;
    const int maxHeight = graphics ? graphics->getMaxTextureHeight() : 0;
    if (sizes.empty() || maxWidth <= 0 || maxHeight <= 0)
        return;
    releaseDeferredTextures();
    // One booking per texture tile, as makeTextures cuts the picture.
    for (const auto& size : sizes)
        walkTiles(*graphics, size.first, size.second, maxWidth, maxHeight,
                  [](int, int, int, int, int textureWidth, int textureHeight) {
                      d3d9gl::bookAtlasRectangle(textureWidth, textureHeight);
                      return true;
                  });
}

bool ImageWinDX::makeTextures(IDirect3DDevice9* device, GraphicsWWinDX* graphics, bool dynamic) {
    if (!device || !graphics)
        return false;
    // Textures made and not stale need no pixels: they may have gone since.
    if (textures.size() > 0 && !changed)
        return true;
    if (!getPixels())
        return false;
    // Stale textures of changed pixels make way for the new ones.
    if (textures.size() > 0)
        releaseTextures(false);
    int maxWidth = graphics->getMaxTextureWidth();
    int maxHeight = graphics->getMaxTextureHeight();
    if (maxWidth <= 0 || maxHeight <= 0 || width <= 0 || height <= 0)
        return false;
    int gridColumns = ceilDivide(width, maxWidth);
    int gridRows = ceilDivide(height, maxHeight);
    bool useDynamic = dynamic && device->GetAvailableTextureMem() >= dynamicTextureMemory;
    const bool made = walkTiles(
        *graphics, width, height, maxWidth, maxHeight,
        [&](int row, int column, int dataWidth, int dataHeight, int textureWidth,
            int textureHeight) {
            IDirect3DTexture9* texture = nullptr;
            HRESULT hr = E_FAIL;
            if (useDynamic) {
                hr = device->CreateTexture(textureWidth, textureHeight, 1, D3DUSAGE_DYNAMIC,
                                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
                if (FAILED(hr))
                    useDynamic = false;
            }
            if (!useDynamic)
                hr = device->CreateTexture(textureWidth, textureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, &texture, nullptr);
            if (FAILED(hr) || !texture) {
                changed = 0;
                OutputDebugStringA("Failed to create Texture...\n");
                char line[64];
                std::snprintf(line, sizeof line, "Available texture Mem = %u\n",
                              device->GetAvailableTextureMem());
                OutputDebugStringA(line);
                // No half-made grid is left behind to be drawn as if it were whole.
                releaseTextures(true);
                return false;
            }

            IDirect3DSurface9* surface = nullptr;
            D3DLOCKED_RECT locked;
            if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface ||
                FAILED(surface->LockRect(&locked, nullptr, 0))) {
                if (surface)
                    surface->Release();
                texture->Release();
                changed = 0;
                releaseTextures(true);
                return false;
            }
            const uint32_t* source = pixels + static_cast<size_t>(row) * maxHeight * width +
                                     static_cast<size_t>(column) * maxWidth;
            for (int y = 0; y < dataHeight; ++y)
                std::memcpy(
                    static_cast<char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    source + static_cast<size_t>(y) * width, static_cast<size_t>(dataWidth) * 4);
            surface->UnlockRect();
            surface->Release();
            ObjectLock guard(&textures, true);
            textures.add(texture);
            return true;
        });
    if (!made)
        return false;
    // One placement record per tile, so that a draw touching every tile of a large image has one.
    {
        ObjectLock guard(&tiles, true);
        for (int i = 0; i < gridRows * gridColumns; ++i)
            tiles.add(new TileDX());
    }
    columns = gridColumns;
    rows = gridRows;
    tileWidth = maxWidth;
    tileHeight = maxHeight;
    generation = ++textureGeneration;
    {
        std::lock_guard<std::mutex> guard(texturedImagesLock);
        util::Vector* list = texturedImages.load();
        if (!list) {
            list = new util::Vector(10);
            texturedImages = list;
        }
        if (list->indexOf(this) < 0)
            list->addElement(this);
    }
    changed = 0;
    dynamicTextures = useDynamic ? 1 : 0;
    return true;
}

void ImageWinDX::letTexturedPixelsGo() {
    std::lock_guard<std::mutex> guard(texturedImagesLock);
    util::Vector* list = texturedImages.load();
    if (!list)
        return;
    for (int i = 0; i < list->size(); ++i) {
        auto* image = static_cast<ImageWinDX*>(list->elementAtUnchecked(i));
        if (image->textures.size() > 0 && !image->changed && !image->dynamicTextures)
            image->letPixelsGo();
    }
}

void ImageWinDX::drawTextured(GraphicsWWinDX* graphics, int centreX, int centreY,
                              const util::Rectangle& source, const ColorWin32* colours,
                              bool fourColours, bool dynamic, int flip, double scaleX,
                              double scaleY, double degrees) {
    IDirect3DDevice9* device = graphics ? graphics->getDevice() : nullptr;
    if (!device)
        return;
    // Null (after the error line) on an empty stack: the quad's own matrix is then the world.
    stackTop = graphics->getMatrixStack()->getTop();
    float radians = degrees == 0.0 ? 0.0f : static_cast<float>(degrees * degreesToRadians);
    // Flips mirror the picture in texture space, before it is rotated and scaled (as the sprites
    // place their flipped children): the tile layout and the texture coordinates are mirrored,
    // the geometry keeps its orientation.
    bool flipX = flip == 1 || flip == 3;
    bool flipY = flip == 2 || flip == 3;

    int w = source.width, h = source.height;
    RECT target;
    bool draw, viewportChanged, clipped;
    graphics->applyClip(centreX - w / 2, centreY - h / 2, w, h, &target, &draw, &viewportChanged,
                        &clipped);
    if (draw) {
        if (changed) {
            changed = 0;
            releaseTextures(false);
        }
        if (makeTextures(device, graphics, dynamic)) {
            float x0 = -0.5f - static_cast<float>(w / 2), y0 = -0.5f - static_cast<float>(h / 2);
            float local[4][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
            D3DMATRIX quad;
            matrix::compose(static_cast<float>(centreX), static_cast<float>(centreY),
                            static_cast<float>(scaleX), static_cast<float>(scaleY), radians, &quad);
            if (stackTop)
                matrix::multiply(*stackTop, quad, &world);
            else
                world = quad;
            float corner[4][2];
            for (int i = 0; i < 4; ++i) {
                float z;
                matrix::transformPoint(world, local[i][0], local[i][1], 0.0f, &corner[i][0],
                                       &corner[i][1], &z);
            }

            // The tiles the source rectangle meets, each with the part of it that is drawn.
            int used = 0;
            ObjectLock tilesGuard(&tiles, true);
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    util::Rectangle bounds(column * tileWidth, row * tileHeight, tileWidth,
                                           tileHeight);
                    bounds.intersect(util::Rectangle(0, 0, width, height));
                    bounds.intersect(source);
                    if (bounds.width <= 0 || bounds.height <= 0 || used >= tiles.size())
                        continue;
                    TileDX* tile = tiles.elementAt(used++);
                    tile->left = bounds.x;
                    tile->top = bounds.y;
                    tile->right = bounds.x + bounds.width;
                    tile->bottom = bounds.y + bounds.height;
                    tile->column = column;
                    tile->row = row;
                }
            }

            IDirect3DVertexBuffer9* buffer = graphics->getVertexBuffer(0, 4);
            for (int i = 0; i < used && buffer; ++i) {
                TileDX* tile = tiles.elementAt(i);
                IDirect3DTexture9* texture = getTexture(tile->row * columns + tile->column);
                if (!texture)
                    continue;
                // Fractions of the tile part in the source rectangle, mirrored for flipped axes.
                float fx[2] = {static_cast<float>(tile->left - source.x) / w,
                               static_cast<float>(tile->right - source.x) / w};
                float fy[2] = {static_cast<float>(tile->top - source.y) / h,
                               static_cast<float>(tile->bottom - source.y) / h};
                // A flipped axis puts the part at the mirrored place, its far edge first.
                if (flipX) {
                    float left = 1.0f - fx[1];
                    fx[1] = 1.0f - fx[0];
                    fx[0] = left;
                }
                if (flipY) {
                    float top = 1.0f - fy[1];
                    fy[1] = 1.0f - fy[0];
                    fy[0] = top;
                }
                D3DSURFACE_DESC desc;
                std::memset(&desc, 0, sizeof desc);
                texture->GetLevelDesc(0, &desc);
                float textureWidth = desc.Width ? static_cast<float>(desc.Width) : 1.0f;
                float textureHeight = desc.Height ? static_cast<float>(desc.Height) : 1.0f;
                float u[2] = {(tile->left - tile->column * tileWidth) / textureWidth,
                              (tile->right - tile->column * tileWidth) / textureWidth};
                float v[2] = {(tile->top - tile->row * tileHeight) / textureHeight,
                              (tile->bottom - tile->row * tileHeight) / textureHeight};
                if (flipX)
                    std::swap(u[0], u[1]);
                if (flipY)
                    std::swap(v[0], v[1]);

                TexturedVertex vertices[4];
                const int ix[4] = {0, 1, 1, 0}, iy[4] = {0, 0, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    float a = fx[ix[k]], b = fy[iy[k]];
                    float px, py;
                    uint32_t colour = colours[0].value;
                    if (used == 1 && !flipX && !flipY) {
                        px = corner[k][0];
                        py = corner[k][1];
                    } else {
                        // Bilinear position in the whole quad (corners 0 1 / 3 2).
                        float topX = corner[0][0] + (corner[1][0] - corner[0][0]) * a;
                        float topY = corner[0][1] + (corner[1][1] - corner[0][1]) * a;
                        float bottomX = corner[3][0] + (corner[2][0] - corner[3][0]) * a;
                        float bottomY = corner[3][1] + (corner[2][1] - corner[3][1]) * a;
                        px = topX + (bottomX - topX) * b;
                        py = topY + (bottomY - topY) * b;
                    }
                    if (fourColours) {
                        uint32_t top = lerpColor(colours[0].value, colours[1].value, a);
                        uint32_t bottom = lerpColor(colours[3].value, colours[2].value, a);
                        colour = lerpColor(top, bottom, b);
                    }
                    vertices[k] = TexturedVertex{px, py, 0.0f, 1.0f, colour, u[ix[k]], v[iy[k]]};
                }
                device->SetTexture(0, texture);
                void* data = nullptr;
                if (FAILED(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data)
                    continue;
                std::memcpy(data, vertices, sizeof vertices);
                buffer->Unlock();
                device->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
                device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
            }
        }
    }
    if (viewportChanged && !graphics->isWritingMask())
        graphics->restoreSavedViewport();
}

} // namespace window
