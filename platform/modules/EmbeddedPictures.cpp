// Icon and cursor pictures of the program's own resources: decoded from their embedded PNG bytes
// on first use, scaled on request, and kept for the life of the program behind shared handles.
#include "platform/modules/EmbeddedResource.h"
#include "platform/modules/modules.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <png.h>
#include <tuple>
#include <vector>

namespace {

// Turns icon and cursor resources into 32-bit pixel pictures and hands them out as handles.
// LoadImageA checks the request, has originalLocked find and decode the resource, then stores a
// copy at the wanted size in the handle table; pictureOfIcon leads from such a handle back to its
// pixels. findEmbeddedPicture gives the unscaled original instead. One lock guards both the
// decoded originals and the scaled copies. Entries are not removed from either table, which is why
// returned pointers stay usable after the lock is released.
struct Picture {
    EmbeddedPicture view;
    // Owns what view.pixels points at, so it must not be resized once the view is filled, nor the
    // Picture copied.
    std::vector<uint32_t> pixels;
};

// The mutex is not recursive: a function that already holds it must call originalLocked, since
// calling findEmbeddedPicture would lock it again.
std::mutex& pictureLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<Picture> decode(const EmbeddedResource& entry) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, entry.data, entry.size)) {
        return nullptr;
    }
    // Icons are small; anything large is not a picture this program made.
    if (image.width == 0 || image.height == 0 || image.width > 256 || image.height > 256) {
        // The read has been started but will not be finished, so libpng's state has to be released
        // here.
        png_image_free(&image);
        return nullptr;
    }
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    std::unique_ptr<Picture> picture(new Picture());
    picture->pixels.resize(size_t(image.width) * image.height);
    // The stride is one packed row of four bytes per pixel, matching the y * width + x indexing in
    // scale.
    if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), image.width * 4, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    picture->view.width = static_cast<int>(image.width);
    picture->view.height = static_cast<int>(image.height);
    picture->view.hotX = entry.hotX;
    picture->view.hotY = entry.hotY;
    picture->view.pixels = picture->pixels.data();
    return picture;
}

// Each target pixel averages the source pixels under its footprint, weighted by alpha so that
// transparent pixels lend no colour; enlarging repeats the nearest pixel.
std::unique_ptr<Picture> scale(const EmbeddedPicture& source, int width, int height) {
    std::unique_ptr<Picture> picture(new Picture());
    picture->pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        int top = y * source.height / height;
        // The lower bound of one row matters when enlarging: from 16 to 32 rows, target row 4
        // starts at 2 and would also end at 2, leaving nothing to average. Shrinking 32 to 16, row
        // 3 covers source rows 6 and 7.
        int bottom = std::max(top + 1, (y + 1) * source.height / height);
        for (int x = 0; x < width; ++x) {
            int left = x * source.width / width;
            int right = std::max(left + 1, (x + 1) * source.width / width);
            uint64_t sum[4] = {0, 0, 0, 0};
            uint64_t count = 0;
            for (int sy = top; sy < bottom; ++sy) {
                for (int sx = left; sx < right; ++sx) {
                    uint32_t pixel = source.pixels[size_t(sy) * source.width + sx];
                    uint32_t alpha = pixel >> 24;
                    sum[0] += alpha;
                    sum[1] += alpha * ((pixel >> 16) & 0xFF);
                    sum[2] += alpha * ((pixel >> 8) & 0xFF);
                    sum[3] += alpha * (pixel & 0xFF);
                    ++count;
                }
            }
            uint32_t result = 0;
            // With no visible pixel in the footprint the result stays fully transparent, and the
            // colour divisions below never see a zero divisor.
            if (sum[0] > 0) {
                // Alpha is averaged over all pixels, colour only over the alpha total, both
                // rounded by adding half the divisor. One opaque red pixel among three transparent
                // ones gives alpha (255 + 2) / 4 = 64 and red still 255, so edges do not darken.
                uint32_t alpha = static_cast<uint32_t>((sum[0] + count / 2) / count);
                uint32_t red = static_cast<uint32_t>((sum[1] + sum[0] / 2) / sum[0]);
                uint32_t green = static_cast<uint32_t>((sum[2] + sum[0] / 2) / sum[0]);
                uint32_t blue = static_cast<uint32_t>((sum[3] + sum[0] / 2) / sum[0]);
                result = alpha << 24 | red << 16 | green << 8 | blue;
            }
            picture->pixels[size_t(y) * width + x] = result;
        }
    }
    picture->view.width = width;
    picture->view.height = height;
    // The hot spot moves with the size, rounded down: 10 in a 32-wide cursor becomes 15 at 48.
    picture->view.hotX = source.hotX * width / source.width;
    picture->view.hotY = source.hotY * height / source.height;
    picture->view.pixels = picture->pixels.data();
    return picture;
}

// A type that is neither constant excludes neither look-up, so both groups are searched, icons
// first.
const EmbeddedResource* findPictureEntry(WORD id, UINT type) {
    HRSRC found = nullptr;
    if (type != IMAGE_CURSOR) {
        found = FindResourceA(nullptr, MAKEINTRESOURCE(id), RT_GROUP_ICON);
    }
    if (found == nullptr && type != IMAGE_ICON) {
        found = FindResourceA(nullptr, MAKEINTRESOURCE(id), RT_GROUP_CURSOR);
    }
    // The resource handle is taken to be the address of the table entry itself.
    return reinterpret_cast<const EmbeddedResource*>(found);
}

// The caller must hold pictureLock, because the map is filled here on demand.
const EmbeddedPicture* originalLocked(WORD id, UINT type) {
    static std::map<const EmbeddedResource*, std::unique_ptr<Picture>> decoded;
    const EmbeddedResource* entry = findPictureEntry(id, type);
    if (entry == nullptr) {
        return nullptr;
    }
    auto found = decoded.find(entry);
    if (found == decoded.end()) {
        // A failed decode is stored as a null picture, so a bad resource is not decoded again on
        // each request.
        found = decoded.emplace(entry, decode(*entry)).first;
    }
    return found->second ? &found->second->view : nullptr;
}

// Handles given out by LoadImageA; the address of the picture is the handle.
std::map<std::tuple<WORD, UINT, int, int>, std::unique_ptr<Picture>>& handles() {
    static std::map<std::tuple<WORD, UINT, int, int>, std::unique_ptr<Picture>> table;
    return table;
}

} // namespace

const EmbeddedPicture* findEmbeddedPicture(WORD id) {
    std::lock_guard<std::mutex> guard(pictureLock());
    // The sum matches neither type, which makes findPictureEntry accept an icon or a cursor.
    return originalLocked(id, IMAGE_ICON + IMAGE_CURSOR);
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if ((type != IMAGE_ICON && type != IMAGE_CURSOR) || (fuLoad & LR_LOADFROMFILE) ||
        name == nullptr || !IS_INTRESOURCE(name) || cx < 0 || cy < 0 || cx > 256 || cy > 256) {
        return nullptr;
    }
    if (hInst != nullptr && hInst != GetModuleHandleA(nullptr)) {
        return nullptr;
    }
    const WORD id = LOWORD(name);
    std::lock_guard<std::mutex> guard(pictureLock());
    const EmbeddedPicture* original = originalLocked(id, type);
    if (original == nullptr) {
        return nullptr;
    }
    // Zero sizes are resolved before the key is built, so a request for 0 with LR_DEFAULTSIZE
    // shares its handle with an explicit 32.
    if (cx == 0) {
        cx = (fuLoad & LR_DEFAULTSIZE) ? 32 : original->width;
    }
    if (cy == 0) {
        cy = (fuLoad & LR_DEFAULTSIZE) ? 32 : original->height;
    }
    // Indexing creates an empty slot for a new key; later requests with the same key get the same
    // handle. A copy is made even at the original size.
    std::unique_ptr<Picture>& slot = handles()[std::make_tuple(id, type, cx, cy)];
    if (!slot) {
        slot = scale(*original, cx, cy);
    }
    return static_cast<HANDLE>(&slot->view);
}

// The handle is only compared with known addresses and not followed, so a null or foreign one
// yields null.
const EmbeddedPicture* pictureOfIcon(HICON icon) {
    std::lock_guard<std::mutex> guard(pictureLock());
    for (const auto& entry : handles()) {
        if (reinterpret_cast<HICON>(const_cast<EmbeddedPicture*>(&entry.second->view)) == icon) {
            return &entry.second->view;
        }
    }
    return nullptr;
}
