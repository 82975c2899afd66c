// window::ImageBase: lazy loading from the archive chain or a file, format sniffing, blank images,
// copies and alpha masks.
#include "window/ImageBase.h"

#include "io/FileInputStream.h"
#include "lang/Exception.h"
#include "lang/ItemReport.h"
#include "lang/ResourceFile.h"
#include "window/ImageDecoding.h"
#include "window/ImageWinDX.h"
#include "window/PictureBatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace window {

namespace {

// width x height words, or null when a side is not positive or the size does not fit 32 bits.
uint32_t* allocateBlock(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    return static_cast<uint32_t*>(std::malloc(size_t(bytes)));
}

// The largest buffer a file is read into; anything bigger is no picture of ours.
constexpr int kMaxFileBuffer = 1 << 30;

} // namespace

ImageBase::ImageBase()
    : pixels(nullptr), width(0), height(0), hasAlpha(0), loadFailed(0), changed(0), asNamed(0),
      pixelsLetGo(0), alphaKept(nullptr) {}

ImageBase::~ImageBase() {
    freePixels();
    forgetLetGo();
}

bool ImageBase::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ImageBase") == 0 || lang::Object::isInstanceOf(className);
}

void ImageBase::freePixels() {
    std::free(pixels);
    pixels = nullptr;
}

void ImageBase::forgetLetGo() {
    std::free(alphaKept);
    alphaKept = nullptr;
    pixelsLetGo = 0;
}

void ImageBase::unload() {
    freePixels();
    forgetLetGo();
    asNamed = 0;
    hasAlpha = 0;
    loadFailed = 0;
    if (name.isEmpty()) {
        width = 0;
        height = 0;
    }
}

uint32_t* ImageBase::getPixels() {
    if (pixels == nullptr)
        loadNow();
    return pixels;
}

bool ImageBase::hasPicture() {
    if (pixels == nullptr && !pixelsLetGo)
        loadNow();
    return holdsPicture();
}

int ImageBase::alphaAt(int x, int y) {
    if (!hasPicture())
        return -1;
    if (pixels != nullptr)
        return int(pixels[int64_t(y) * (getStride() / 4) + x] >> 24);
    return alphaKept != nullptr ? alphaKept[int64_t(y) * width + x] : 255;
}

bool ImageBase::opaqueWithin(int left, int top, int right, int bottom) {
    if (!hasPicture())
        return false;
    for (int row = top; row < bottom; ++row) {
        if (pixels != nullptr) {
            const uint32_t* line = pixels + int64_t(row) * (getStride() / 4);
            for (int column = left; column < right; ++column)
                if ((line[column] >> 24) != 0xFF)
                    return false;
        } else if (alphaKept != nullptr) {
            const unsigned char* line = alphaKept + int64_t(row) * width;
            for (int column = left; column < right; ++column)
                if (line[column] != 0xFF)
                    return false;
        }
    }
    return true;
}

void ImageBase::letPixelsGo() {
    if (pixels == nullptr || !asNamed || name.isEmpty() || hasBitmap() || width <= 0 || height <= 0)
        return;
    const int stride = getStride() / 4;
    // One pass copies the alpha and sees whether every pixel is opaque; an opaque picture keeps
    // nothing. Without room for the copy only an opaque picture can let its pixels go.
    unsigned char* alpha = static_cast<unsigned char*>(std::malloc(size_t(width) * size_t(height)));
    uint32_t every = 0xFF000000u;
    for (int row = 0; row < height; ++row) {
        const uint32_t* line = pixels + int64_t(row) * stride;
        for (int column = 0; column < width; ++column) {
            every &= line[column];
            if (alpha != nullptr)
                alpha[size_t(row) * width + column] =
                    static_cast<unsigned char>(line[column] >> 24);
        }
    }
    if ((every >> 24) == 0xFF) {
        std::free(alpha);
        alpha = nullptr;
    } else if (alpha == nullptr) {
        return;
    }
    alphaKept = alpha;
    freePixels();
    pixelsLetGo = 1;
}

void ImageBase::takePixelsBack() {
    ImageWinDX* again = new ImageWinDX(name);
    if (again->pixels != nullptr && again->width == width && again->height == height &&
        again->getStride() == getStride()) {
        pixels = again->pixels;
        again->pixels = nullptr;
        hasAlpha = again->hasAlpha;
        forgetLetGo();
        asNamed = 1;
    }
    again->release();
}

void ImageBase::load() {
    if (holdsPicture() || name.isEmpty() || loadFailed)
        return;
    if (!PictureBatch::note(this))
        loadNow();
}

void ImageBase::loadNow() {
    if (pixels != nullptr || name.isEmpty() || loadFailed)
        return;
    if (pixelsLetGo) {
        takePixelsBack();
        return;
    }
    int bar = name.indexOf('|');
    if (bar < 0) {
        loadByName(name);
    } else {
        lang::String base = name.substring(0, bar);
        lang::String maskName = name.substring(bar + 1);
        loadByName(base);
        ImageWinDX* mask = new ImageWinDX(maskName);
        tileMask(mask);
        mask->release();
    }
    asNamed = pixels != nullptr ? 1 : 0;
}

void ImageBase::loadByName(const lang::String& itemName) {
    // A picture the program asked for and cannot show is named once; a caller that only wants to
    // know whether an optional file is there looks for it before it makes the image.
    if (const char* problem = readByName(itemName))
        lang::reportItemOnce("ImageBase", "picture", itemName, problem);
}

const char* ImageBase::readByName(const lang::String& itemName) {
    if (itemName.startsWith("+")) {
        lang::ResourceFile* root = lang::ResourceFile::getRoot();
        // Unshared: the file's bytes go once the picture is decoded, instead of staying cached in
        // the archive's directory for the whole run (shared items serve the text reader).
        lang::ResourceItem* item =
            root != nullptr ? root->getItem(itemName.substring(1), false) : nullptr;
        if (item == nullptr) {
            loadFailed = 1;
            return "is missing";
        }
        const char* data = item->getData();
        const char* problem = "could not be read";
        if (data == nullptr)
            loadFailed = 1;
        else
            problem = decodeWhole(data, item->getSize());
        item->release();
        return problem;
    }
    const char* path = itemName.getBytes();
    if (GetFileAttributesA(path) == static_cast<DWORD>(-1)) {
        loadFailed = 1;
        return "is missing";
    }
    int capacity = 8192;
    int used = 0;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    const char* problem = buffer != nullptr ? nullptr : "could not be read";
    io::FileInputStream* stream = nullptr;
    try {
        stream = new io::FileInputStream(path);
        while (problem == nullptr) {
            int count = stream->read(buffer, used, capacity - used);
            if (count <= 0)
                break;
            used += count;
            if (used == capacity) {
                if (capacity >= kMaxFileBuffer) {
                    problem = "is too large";
                    break;
                }
                char* larger = static_cast<char*>(std::malloc(size_t(capacity) * 2));
                if (larger == nullptr) {
                    problem = "could not be read";
                    break;
                }
                std::memcpy(larger, buffer, size_t(used));
                std::free(buffer);
                buffer = larger;
                capacity *= 2;
            }
        }
        stream->close();
    } catch (lang::Exception* error) {
        // A file that cannot be opened or read is a missing picture, not a fault of the program.
        error->release();
        problem = "could not be read";
    }
    lang::safeRelease(stream);
    if (problem == nullptr)
        problem = decodeWhole(buffer, used);
    else
        loadFailed = 1;
    std::free(buffer);
    return problem;
}

const char* ImageBase::decodeWhole(const char* data, int length) {
    decodeFromMemory(reinterpret_cast<const unsigned char*>(data), length);
    // A size-only decode (loading not allowed) has a size and no pixels: that is no failure.
    if (pixels == nullptr && (loadFailed || width <= 0))
        return "could not be decoded";
    return nullptr;
}

void ImageBase::decodeFromMemory(const unsigned char* data, int length) {
    unload();
    if (data == nullptr || length < 7)
        return;
    static const unsigned char pngSignature[4] = {0x89, 'P', 'N', 'G'};
    uint32_t* decoded = nullptr;
    int decodedWidth = 0;
    int decodedHeight = 0;
    bool alpha = false;
    if (std::memcmp(data, "GIF89a", 6) == 0 || std::memcmp(data, "GIF87a", 6) == 0)
        decodeGIF(data, length, &decodedWidth, &decodedHeight, &decoded, &alpha);
    else if (std::memcmp(data, pngSignature, 4) == 0)
        decodePNG(data, length, &decoded, &decodedWidth, &decodedHeight, &alpha);
    else
        decodeJPEG(data, length, &decoded, &decodedWidth, &decodedHeight);
    width = decodedWidth;
    height = decodedHeight;
    pixels = decoded;
    if (pixels != nullptr) {
        hasAlpha = alpha ? 1 : 0;
        changed = 1;
    } else if (loadingAllowed()) {
        loadFailed = 1;
    }
    updateSize();
}

void ImageBase::createBlank(int newWidth, int newHeight, int fill, bool dib) {
    unload();
    name = "";
    width = newWidth;
    height = newHeight;
    if (!dib) {
        pixels = allocateBlock(newWidth, newHeight);
        if (pixels == nullptr) {
            width = 0;
            height = 0;
        }
    } else {
        createBitmap();
    }
    if (fill == 1 && pixels != nullptr)
        std::memset(pixels, 0, size_t(getStride()) * size_t(height));
    changed = 1;
}

void ImageBase::copyTo(ImageBase* destination) {
    if (destination == nullptr || destination == this)
        return;
    const int oldWidth = destination->width;
    const int oldHeight = destination->height;
    destination->name = name;
    destination->asNamed = 0; // a copy is made to be drawn into
    if (destination->pixels != nullptr)
        destination->hasAlpha = hasAlpha;
    loadNow();
    if (pixels == nullptr) {
        destination->unload();
        destination->width = width;
        destination->height = height;
        return;
    }
    // A block of another size cannot take the copy: it is made again at the new size.
    if (destination->pixels != nullptr && (oldWidth != width || oldHeight != height)) {
        unsigned char keepAlpha = destination->hasAlpha;
        destination->unload();
        destination->hasAlpha = keepAlpha;
    }
    destination->width = width;
    destination->height = height;
    if (destination->pixels == nullptr)
        destination->pixels = allocateBlock(width, height);
    if (destination->pixels != nullptr && destination->getStride() == getStride())
        std::memcpy(destination->pixels, pixels, size_t(getStride()) * size_t(height));
    destination->changed = 1;
}

void ImageBase::applyMask(ImageBase* mask) {
    if (mask == nullptr)
        return;
    if (!mask->name.isEmpty()) {
        int bar = name.indexOf('|');
        if (bar >= 0)
            name = name.substring(0, bar);
        name.append("|");
        name.append(mask->name);
    }
    tileMask(mask);
}

void ImageBase::tileMask(ImageBase* mask) {
    if (pixels == nullptr || mask == nullptr)
        return;
    const uint32_t* maskPixels = mask->getPixels();
    // A mask without pixels or without area has nothing to tile (and would never advance).
    if (maskPixels == nullptr || mask->width <= 0 || mask->height <= 0)
        return;
    const int stride = getStride() / 4;
    const int maskStride = mask->getStride() / 4;
    for (int y = 0; y < height; y += mask->height) {
        const int rows = std::min(height - y, mask->height);
        for (int x = 0; x < width; x += mask->width) {
            const int columns = std::min(width - x, mask->width);
            for (int row = 0; row < rows; ++row) {
                uint32_t* target = pixels + int64_t(y + row) * stride + x;
                const uint32_t* source = maskPixels + int64_t(row) * maskStride;
                for (int column = 0; column < columns; ++column) {
                    uint32_t alpha = 255u - (source[column] & 0xFFu);
                    target[column] = (target[column] & 0x00FFFFFFu) | (alpha << 24);
                }
            }
        }
    }
    changed = 1;
    hasAlpha = 1;
}

} // namespace window
