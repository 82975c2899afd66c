// sprite::ImageSprite: the transformed image draw, masked images from description entries, the
// pixel-exact hit test and the edge search.
#include "sprite/ImageSprite.h"

#include "lang/IntArray.h"
#include "lang/ObjectArray.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"

#include <cstring>

namespace sprite {

lang::StartupGlobal<ImageSprite::ImageSpriteClass> ImageSprite::classObject;

lang::Object* ImageSprite::ImageSpriteClass::newInstance() {
    return new ImageSprite();
}

ImageSprite::ImageSprite()
    : SpriteBase(0, 0), image(nullptr), unloadPending(0), keepLoaded(0), boundsHitTest(0),
      opacityImage(nullptr), opacitySource(0, 0, 0, 0), opacitySolid(false) {
    anchor = ANCHOR_TOP_LEFT;
}

ImageSprite::~ImageSprite() {
    lang::safeRelease(image);
}

// The name matched here is "ImageSprite", while the class object is built with "Sprite"; any other
// name is left to the base class to answer.
bool ImageSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ImageSprite") == 0 || SpriteBase::isInstanceOf(className);
}

// The default accepts every argument, null included, without looking at it.
bool ImageSprite::imageCheck(lang::Object*) {
    return true;
}

void ImageSprite::imageHook(lang::Object*) {}

// The null test also protects coversOpaquely, which goes on to isSourceOpaque, where image is
// dereferenced without another check.
bool ImageSprite::isShowing() {
    return image != nullptr && SpriteBase::isShowing();
}

bool ImageSprite::coversOpaquely(const util::Rectangle& area) {
    if (!drawsUnaltered() || useCornerColours || !isShowing() || !boundsEnclose(area))
        return false;
    return isSourceOpaque();
}

bool ImageSprite::isSourceOpaque() {
    // The cached answer is keyed by the image pointer and the source rectangle, so a changed
    // rectangle misses by itself, while a changed picture needs setImage to clear the pointer.
    if (opacityImage == image && opacitySource.equals(sourceRect))
        return opacitySolid;
    // A part reaching past the picture cannot cover its bounds: x 90 with width 20 in a 100 wide
    // image ends at 110, so the answer is false. Nothing is cached on this path.
    if (sourceRect.x < 0 || sourceRect.y < 0 || sourceRect.width <= 0 || sourceRect.height <= 0 ||
        sourceRect.x + sourceRect.width > image->width ||
        sourceRect.y + sourceRect.height > image->height)
        return false;
    if (!image->hasPicture())
        return false; // not known yet: asked again once the pixels are there
    const bool solid = image->opaqueWithin(sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width,
                                           sourceRect.y + sourceRect.height);
    opacityImage = image;
    opacitySource = sourceRect;
    opacitySolid = solid;
    return solid;
}

// ---- Image and source ----------------------------------------------------------------------------

void ImageSprite::keepAnchorAt(int anchorX, int anchorY) {
    // Recomputing the bounds can change what getX and getY report, so the difference is moved back
    // afterwards: an anchor that was at 100 and now reads 90 is translated by 10.
    recomputeBounds();
    translate(anchorX - getX(), anchorY - getY());
    markDirtyIfVisible();
}

void ImageSprite::setImage(window::ImageBase* newImage) {
    if (newImage == image)
        return;
    // The anchor must be read before the source rectangle changes, since keepAnchorAt needs the
    // old position to return to.
    int anchorX = getX();
    int anchorY = getY();
    if (newImage != nullptr)
        newImage->addRef();
    lang::safeRelease(image);
    image = newImage;
    opacityImage = nullptr; // a new picture may sit where a released one was
    // A pending unload was meant for the previous picture; left set, it would make the next tick
    // unload the new one.
    unloadPending = 0;
    if (image != nullptr)
        sourceRect = util::Rectangle(0, 0, image->width, image->height);
    else
        sourceRect = util::Rectangle(0, 0, 0, 0);
    keepAnchorAt(anchorX, anchorY);
}

void ImageSprite::setSourceRect(const util::Rectangle* rect) {
    if (rect == nullptr || rect->equals(sourceRect))
        return;
    int anchorX = getX();
    int anchorY = getY();
    sourceRect.setBounds(*rect);
    keepAnchorAt(anchorX, anchorY);
}

window::ImageBase* ImageSprite::imageFromEntry(lang::ObjectArray* images) {
    if (images == nullptr || images->length < 1 || images->data[0] == nullptr)
        return nullptr;
    auto* first = static_cast<window::ImageBase*>(images->data[0]);
    if (images->length < 2 || images->data[1] == nullptr) {
        // The extra reference makes this path match the two that return a new object, so the
        // caller releases the result the same way in each case.
        first->addRef();
        return first;
    }
    auto* mask = static_cast<window::ImageBase*>(images->data[1]);
    if (window::ImageBase::loadingAllowed() && first->isInstanceOf("ImageWin32")) {
        // The mask is applied to a copy, because the entry's first image may be used elsewhere and
        // must stay unmasked.
        window::ImageBase* copy = static_cast<window::ImageWin32*>(first)->createCopy();
        copy->applyMask(mask);
        return copy;
    }
    // While a description loads without pixels, the masked image loads itself on first use.
    lang::String name(first->name);
    name.append("|");
    name.append(mask->name);
    return new window::ImageWinDX(name);
}

bool ImageSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    // Checked before any image is made, so a failed call leaves the current picture and position
    // untouched.
    if (numbers == nullptr || numbers->length < 2)
        return false;
    window::ImageBase* picture = imageFromEntry(images);
    setImage(picture);
    // setImage took its own reference, so the one from imageFromEntry is dropped here. The
    // location is set last because setImage restores the old anchor point.
    lang::safeRelease(picture);
    setLocation(numbers->data[0], numbers->data[1]);
    return true;
}

// ---- Frame step and image life -------------------------------------------------------------------

bool ImageSprite::isIdle() {
    // A pending unload counts as work, since it is tick that carries it out.
    return !unloadPending && SpriteBase::isIdle();
}

bool ImageSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (unloadPending)
        unloadImages();
    return SpriteBase::tick(frame, outBounds, region);
}

void ImageSprite::unloadImages() {
    // Cleared even when keepLoaded prevents the unload, so the request is not repeated on each
    // tick.
    unloadPending = 0;
    if (image != nullptr && !keepLoaded)
        image->unload();
}

void ImageSprite::loadImages() {
    // Loading cancels a pending unload, which would otherwise discard the pixels on the next tick.
    unloadPending = 0;
    if (image != nullptr)
        image->load();
}

// ---- Drawing and hit tests -----------------------------------------------------------------------

void ImageSprite::paint(window::Graphics* g) {
    if (!useCornerColours)
        g->setModulationColor(colour);
    else
        g->setCornerColors(cornerColours[0], cornerColours[1], cornerColours[2], cornerColours[3]);
    g->drawImageTransformed(image, x, y, sourceRect, scaleX, scaleY, rotation, flip);
}

bool ImageSprite::containsOpaque(int px, int py, int minAlpha) {
    // The bounds test itself, never an override that may come back here.
    if (image == nullptr || boundsHitTest)
        return SpriteBase::contains(px, py);
    int dx = px - x;
    int dy = py - y;
    inverseTransform(&dx, &dy);
    // (x, y) corresponds to the middle of the source part, so half its size is added before its
    // origin. Untransformed, with x 100, px 95 and a source at 32 of width 20, ix is -5 + 10 + 32
    // = 37.
    int ix = dx + (sourceRect.width >> 1) + sourceRect.x;
    int iy = dy + (sourceRect.height >> 1) + sourceRect.y;
    if (!sourceRect.contains(ix, iy))
        return false;
    // A source rectangle may reach past the image, and an image may have no pixels at all.
    if (ix < 0 || iy < 0 || ix >= image->width || iy >= image->height)
        return false;
    const int alpha = image->alphaAt(ix, iy);
    // A negative result from alphaAt is never a hit, even if minAlpha is zero or below.
    return alpha >= 0 && alpha >= minAlpha;
}

bool ImageSprite::findEdge(int* px, int* py, char side, int minAlpha) {
    if (image == nullptr)
        return false;
    int w = getWidth();
    int h = getHeight();
    // The search box is centred on (x, y): with y 50 and height 20 it runs from row 40 to row 59.
    // Each case scans inward from its side and writes the coordinate only on a hit, so a failed
    // search leaves the caller's values alone.
    int top = y - (h >> 1);
    int left = x - (w >> 1);
    switch (side) {
    case 'B':
        for (int row = h - 1; row >= 0; --row)
            if (containsOpaque(*px, top + row, minAlpha)) {
                *py = top + row;
                return true;
            }
        return false;
    case 'T':
        for (int row = 0; row < h; ++row)
            if (containsOpaque(*px, top + row, minAlpha)) {
                *py = top + row;
                return true;
            }
        return false;
    case 'L':
        for (int column = 0; column < w; ++column)
            if (containsOpaque(left + column, *py, minAlpha)) {
                *px = left + column;
                return true;
            }
        return false;
    case 'R':
        for (int column = w - 1; column >= 0; --column)
            if (containsOpaque(left + column, *py, minAlpha)) {
                *px = left + column;
                return true;
            }
        return false;
    default:
        return false;
    }
}

// ---- Copying -------------------------------------------------------------------------------------

void ImageSprite::copyImageInto(ImageSprite* copy) const {
    copyInto(copy);
    if (image != nullptr)
        image->addRef();
    lang::safeRelease(copy->image);
    copy->image = image;
    // Fields are set directly because setImage would reset the source to the whole picture. The
    // pending unload, keepLoaded and the cached opacity are not carried over, so a fresh copy
    // keeps the constructor's values for them.
    copy->sourceRect.setBounds(sourceRect);
    copy->boundsHitTest = boundsHitTest;
}

SpriteBase* ImageSprite::clone() {
    ImageSprite* copy = new ImageSprite();
    copyImageInto(copy);
    return copy;
}

} // namespace sprite
