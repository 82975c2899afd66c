// window::ImageBase, every picture of the program: a named block of 32-bit 0xAARRGGBB pixels
// (rows top-down, stride width x 4) loaded lazily from an archive item ("+name"), a file, or
// "a|b" (image a with image b applied as alpha mask), and decoded from PNG, JPEG or GIF.
#pragma once

#include "lang/String.h"

#include <atomic>
#include <cstdint>

namespace window {

class Graphics;

class ImageBase : public lang::Object {
public:
    ImageBase();
    ~ImageBase() override;
    ImageBase(const ImageBase&) = delete;
    ImageBase& operator=(const ImageBase&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ImageBase"; }

    // Takes the size from the pixel store where it has one of its own (a DIB section).
    virtual void updateSize() {}
    virtual void createBitmap() = 0;
    virtual int getStride() const { return width * 4; }
    // Frees the pixels and clears hasAlpha and loadFailed; the size stays when the image can be
    // reloaded (it has a name), else it becomes 0 x 0.
    virtual void unload();
    // A new graphics drawing into the image (one reference), or null.
    virtual Graphics* getGraphics() = 0;
    virtual bool hasBitmap() const = 0;

    // The pixels, loading them first when there are none; may still be null.
    uint32_t* getPixels();
    // The picture can be drawn: it has its pixels, or let them go once its textures held them
    // (loading them first when neither).
    bool hasPicture();
    // Has its pixels, or let them go; never loads.
    bool holdsPicture() const { return pixels != nullptr || pixelsLetGo; }
    // The alpha (0..255) of the pixel at (x, y), which must lie inside the picture: from the
    // pixels, or the alpha kept when they went; -1 when there is no picture.
    int alphaAt(int x, int y);
    // Every pixel of the area (inside the picture) is fully opaque; false when unknown.
    bool opaqueWithin(int left, int top, int right, int bottom);
    // Frees the pixels of a picture that its name gives again exactly (never drawn into),
    // keeping only its alpha, and none when it is opaque throughout: what hit tests read.
    void letPixelsGo();
    // Loads the pixels when there are none; inside a window::PictureBatch the picture is noted
    // there and decodes with the batch.
    void load();
    // Loads the pixels when there are none, at once.
    void loadNow();
    // Loads the picture of an archive item ("+name") or a file; one that is missing or cannot be
    // read or decoded sets loadFailed and is named once on the debug output.
    void loadByName(const lang::String& name);
    void decodeFromMemory(const unsigned char* data, int length);
    // fill 1: every pixel 0 (transparent black); anything else leaves the contents as they come.
    void createBlank(int width, int height, int fill, bool dib);
    void copyTo(ImageBase* destination);
    // Black in the mask is opaque, white transparent; the mask repeats over the image.
    void applyMask(ImageBase* mask);

    // Real pixels may be decoded: loading is forced, or no description file is being loaded.
    static bool loadingAllowed() { return loadingForced.load() != 0 || loadingDepth.load() == 0; }

    // Set at start, cleared by the game's canvas, set by the description loader around work that
    // needs real pixels.
    static std::atomic<unsigned char> loadingForced;
    // Raised by the description loader while it loads a description file.
    static std::atomic<int> loadingDepth;

    uint32_t* pixels;
    int width;
    int height;
    unsigned char hasAlpha;
    unsigned char loadFailed;
    unsigned char changed;
    // The pixels are as the name loads them: nothing has drawn into them since.
    unsigned char asNamed;
    // The pixels went after their textures were made; alphaKept holds their alpha (null: opaque).
    unsigned char pixelsLetGo;
    unsigned char* alphaKept;
    lang::String name;

protected:
    // loadByName without the line: what went wrong, or null when the picture loaded.
    const char* readByName(const lang::String& name);
    const char* decodeWhole(const char* data, int length);
    // Frees the pixel block this class allocated (not a DIB section's bits).
    void freePixels();
    // Tiles the mask over the pixels (alpha := 255 - the mask's blue byte).
    void tileMask(ImageBase* mask);
    // The pixels of a picture that let them go, loaded again from its name; the textures made
    // from them stay valid.
    void takePixelsBack();
    void forgetLetGo();
};

} // namespace window
