// window::ImageWinDX, the image that sprites and the game make: pixels as window::ImageWin32 keeps
// them (never in a DIB section), drawn on the screen as textured quads from a grid of texture
// tiles. It draws into itself through window::GraphicsIWinDX.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "util/TVector.h"
#include "window/ImageWin32.h"
#include "window/TileDX.h"

#include <cstdint>

namespace util {
class Rectangle;
}

class ColorWin32;

namespace window {

class GraphicsWWinDX;

class ImageWinDX : public ImageWin32 {
public:
    // Decodes the bytes at once.
    ImageWinDX(const unsigned char* data, int length);
    // Loads the named image at once ("+item", a file, or "a|b").
    explicit ImageWinDX(const lang::String& name);
    // A blank image (fill 1: transparent black).
    ImageWinDX(int width, int height, int fill, bool dib);
    // Gives its textures back (deferred to the drawing thread) and its tiles.
    ~ImageWinDX() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ImageWinDX"; }

    // Never a DIB section: the pixels stay a plain block.
    void createBitmap() override {}
    // A new window::GraphicsIWinDX on this image (one reference, the caller's).
    Graphics* getGraphics() override;
    bool hasBitmap() const override { return false; }
    ImageWin32* createCopy() override;

    // ---- Texture side (ImageWinDXTextures.cpp) ----
    // Leaves the list of textured images first when the caller drops the last reference besides
    // the list's own.
    int release() override;
    // Releases the textures (deferred), the tiles, then the pixels as ImageWin32 does.
    void unload() override;
    // Makes and uploads the texture tiles when missing or stale; false when none can be made.
    bool makeTextures(IDirect3DDevice9* device, GraphicsWWinDX* graphics, bool dynamic);
    // now: released here (drawing thread); otherwise handed to the drawing thread.
    void releaseTextures(bool now);
    // The textured quads of the source part centred on (centreX, centreY); colours holds the four
    // corner colours, of which only the first counts unless fourColours is set.
    void drawTextured(GraphicsWWinDX* graphics, int centreX, int centreY,
                      const util::Rectangle& source, const ColorWin32* colours, bool fourColours,
                      bool dynamic, int flip, double scaleX, double scaleY, double degrees);
    IDirect3DTexture9* getTexture(int index);
    // Every textured image's textures, then the list emptied.
    static void releaseAllTextures(bool now);
    // The textures handed to the drawing thread, released there.
    static void releaseDeferredTextures();
    // Every picture whose textures hold it and that its name gives again exactly lets its pixels
    // go, keeping only its alpha (drawing thread).
    static void letTexturedPixelsGo();
    // The list of textured images emptied and dropped (the Direct3D graphics goes).
    static void dropTexturedImages();
    // A picture about to be drawn for the first time (any thread): bookExpectedDraws books the
    // places of all such pictures in the texture atlas together, before any is drawn.
    static void expectFirstDraw(ImageBase* image);
    // The drawing thread, before the frame that first draws them: the textures let go so far are
    // released first, so that the places they gave back serve the bookings.
    static void bookExpectedDraws(GraphicsWWinDX* graphics);

    // The texture tiles of the screen image, one texture per tile, row by row.
    util::TVector<IDirect3DTexture9*> textures;
    int columns;
    int rows;
    int tileWidth;
    int tileHeight;
    // Serial of the texture build that made the current textures; 0 before any.
    uint32_t generation;
    // The current textures are dynamic ones, made for pixels that change.
    unsigned char dynamicTextures;
    // The transform of the last draw.
    D3DMATRIX world;
    // The placements of the tiles met by one draw (at most 4).
    util::TVector<TileDX*> tiles;
    // The drawing graphics' current transform, taken at each draw.
    D3DMATRIX* stackTop;

private:
    // The texture part starts empty.
    void initTextures();
};

} // namespace window
