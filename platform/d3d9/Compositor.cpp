// Composition of presented images into their top-level windows.
#include "platform/d3d9/Compositor.h"

#include <algorithm>

#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/ImageCopy.h"
#include "platform/d3d9/d3d9_testing.h"
#include "platform/user/ScreenFit.h"
#include "platform/user/WindowTable.h"

namespace d3d9gl {

Compositor& Compositor::instance() {
    static Compositor* compositor = new Compositor();
    return *compositor;
}

void Compositor::present(HWND window, RenderTarget& image, bool windowed,
                         const std::vector<RECT>* changed) {
    if (!image.ensure())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    Shown& shown = m_shown[window];
    // The changes tell what to send only when the window shows the image presented before.
    const bool continues = shown.heldByWindow && shown.wholeScreen == !windowed && shown.image &&
                           shown.image->width() == image.width() &&
                           shown.image->height() == image.height();
    if (!shown.image || shown.image->width() != image.width() ||
        shown.image->height() != image.height())
        shown.image = std::make_shared<RenderTarget>(image.width(), image.height());
    shown.wholeScreen = !windowed;
    shown.heldByWindow = false;
    HWND top = winuser::WindowTable::instance().topLevelOf(window);
    top = top ? top : window;
    // A child window not shown adds nothing to what its top-level window shows, and keeps
    // nothing: shown, it is painted and presents again. The screen keeps what it shows until then.
    if (hiddenWithin(top, window)) {
        if (shown.image->framebuffer())
            shown.image = std::make_shared<RenderTarget>(image.width(), image.height());
        return;
    }
    // A window whose image makes up its whole composition (the top-level window's own, or a
    // child's that covers it) gets it straight from the image; the window's own pixels stand for
    // the copy kept of it until something needs that copy. A full-screen image holds the
    // children already.
    GlContext* context = GlRuntime::instance().context();
    if (context && context->showsImages(top) && makesComposition(top, window, image, windowed)) {
        // The pixels another window's image left there go back to it first.
        if (holderOf(top) != window)
            takeBack(top);
        if (context->showImage(top, image,
                               ImageShow{showsScaled(top), continues ? changed : nullptr})) {
            // The copy made for an earlier composition goes: the window's pixels stand for it,
            // and taking them back makes it again.
            if (shown.image->framebuffer())
                shown.image = std::make_shared<RenderTarget>(image.width(), image.height());
            shown.heldByWindow = true;
            m_holders[top] = window;
            m_compositions[top] = shown.image;
            return;
        }
    }
    if (!shown.image->ensure())
        return;
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, shown.image->framebuffer());
    gl.BlitFramebuffer(0, 0, image.width(), image.height(), 0, 0, image.width(), image.height(),
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    compose(top);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Compositor::forget(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto shown = m_shown.find(window);
    if (shown == m_shown.end())
        return;
    const RenderTargetPtr image = shown->second.image;
    m_shown.erase(shown);
    for (auto holder = m_holders.begin(); holder != m_holders.end();)
        holder = holder->second == window ? m_holders.erase(holder) : std::next(holder);
    for (auto composition = m_compositions.begin(); composition != m_compositions.end();)
        composition = composition->second == image ? m_compositions.erase(composition)
                                                   : std::next(composition);
}

bool Compositor::hiddenWithin(HWND topLevel, HWND window) {
    auto& table = winuser::WindowTable::instance();
    for (HWND at = window; at && at != topLevel;) {
        winuser::WindowRecord record;
        if (!table.find(at, &record))
            return false;
        if (!record.visible)
            return true;
        at = record.parent;
    }
    return false;
}

bool Compositor::showsScaled(HWND topLevel) {
    winuser::WindowRecord record;
    if (winuser::WindowTable::instance().find(topLevel, &record) && record.fullScreen)
        return true;
    auto shown = m_shown.find(topLevel);
    return shown != m_shown.end() && shown->second.wholeScreen;
}

HWND Compositor::holderOf(HWND topLevel) const {
    auto holder = m_holders.find(topLevel);
    return holder == m_holders.end() ? topLevel : holder->second;
}

bool Compositor::makesComposition(HWND topLevel, HWND window, const RenderTarget& image,
                                  bool windowed) {
    if (window == topLevel)
        return !windowed || coversAlone(topLevel, image.width(), image.height());
    // A child: windowed, placed over the whole client area with an image of its size, nothing
    // shown over it, and no full-screen image of the top-level window holding it.
    winuser::WindowRecord top, child;
    auto& table = winuser::WindowTable::instance();
    if (!windowed || !table.find(topLevel, &top) || !table.find(window, &child) ||
        child.parent != topLevel || !child.visible)
        return false;
    const LONG width = top.bounds.right - top.bounds.left;
    const LONG height = top.bounds.bottom - top.bounds.top;
    if (child.bounds.left != 0 || child.bounds.top != 0 || child.bounds.right != width ||
        child.bounds.bottom != height || image.width() != width || image.height() != height)
        return false;
    auto own = m_shown.find(topLevel);
    if (own != m_shown.end() && own->second.wholeScreen)
        return false;
    if (!withoutShownChildren(window))
        return false;
    for (HWND sibling : top.children) {
        winuser::WindowRecord placed;
        if (sibling != window && table.find(sibling, &placed) && placed.visible &&
            (m_shown.count(sibling) || !placed.children.empty()))
            return false;
    }
    return true;
}

void Compositor::takeBack(HWND topLevel) {
    auto shown = m_shown.find(holderOf(topLevel));
    if (shown == m_shown.end() || !shown->second.heldByWindow)
        return;
    shown->second.heldByWindow = false;
    GlContext* context = GlRuntime::instance().context();
    if (context && shown->second.image->ensure())
        context->takeImageBack(topLevel, *shown->second.image);
}

void Compositor::compose(HWND topLevel) {
    takeBack(topLevel);
    GlContext* context = GlRuntime::instance().context();
    const bool showsImages = context && context->showsImages(topLevel);
    const bool scaled = showsScaled(topLevel);
    int width = 0, height = 0;
    if (!showsImages && !scaled && context &&
        context->bindWindowDrawable(topLevel, &width, &height)) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        drawComposition(topLevel, width, height);
        context->swapWindow(topLevel);
        context->makeCurrent();
        return;
    }
    // The composition has the window's client size (the virtual screen's in full screen).
    winuser::WindowRecord record;
    if (winuser::WindowTable::instance().find(topLevel, &record)) {
        width = record.bounds.right - record.bounds.left;
        height = record.bounds.bottom - record.bounds.top;
    } else if (m_shown.count(topLevel)) {
        width = m_shown[topLevel].image->width();
        height = m_shown[topLevel].image->height();
    }
    RenderTargetPtr& composition = m_compositions[topLevel];
    // A window whose own image covers it alone is its own composition: no copy to make.
    if (RenderTargetPtr alone = soleImage(topLevel, width, height)) {
        composition = alone;
    } else {
        if (!composition || composition->width() != width || composition->height() != height ||
            isShownImage(composition))
            composition = std::make_shared<RenderTarget>(width, height);
        if (!composition->ensure())
            return;
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, composition->framebuffer());
        drawComposition(topLevel, width, height);
    }
    if (showsImages) {
        context->showImage(topLevel, *composition, ImageShow{scaled, nullptr});
    } else if (context && context->bindWindowDrawable(topLevel, &width, &height)) {
        // The virtual screen over the whole window, as large as its proportions allow, centred
        // between black bars.
        const winuser::ScreenFit fit =
            winuser::ScreenFit::of(composition->width(), composition->height(), width, height);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.Disable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, composition->framebuffer());
        gl.BlitFramebuffer(0, 0, composition->width(), composition->height(), fit.placed.left,
                           height - fit.placed.bottom, fit.placed.right, height - fit.placed.top,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
        context->swapWindow(topLevel);
        context->makeCurrent();
    }
}

void Compositor::drawComposition(HWND topLevel, int width, int height) {
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // An image that covers the whole window leaves nothing of the background to show.
    if (!soleImage(topLevel, width, height)) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    drawWindow(topLevel, 0, 0, width, height);
}

RenderTargetPtr Compositor::soleImage(HWND topLevel, int width, int height) {
    auto shown = m_shown.find(topLevel);
    if (shown == m_shown.end() || !shown->second.image->framebuffer())
        return nullptr;
    const RenderTargetPtr& image = shown->second.image;
    if (image->width() != width || image->height() != height ||
        !(shown->second.wholeScreen || withoutShownChildren(topLevel)))
        return nullptr;
    return image;
}

bool Compositor::withoutShownChildren(HWND topLevel) {
    winuser::WindowRecord record;
    if (winuser::WindowTable::instance().find(topLevel, &record))
        for (HWND child : record.children) {
            winuser::WindowRecord placed;
            if (winuser::WindowTable::instance().find(child, &placed) && placed.visible &&
                (m_shown.count(child) || !placed.children.empty()))
                return false;
        }
    return true;
}

bool Compositor::coversAlone(HWND topLevel, int width, int height) {
    winuser::WindowRecord record;
    return winuser::WindowTable::instance().find(topLevel, &record) &&
           record.bounds.right - record.bounds.left == width &&
           record.bounds.bottom - record.bounds.top == height && withoutShownChildren(topLevel);
}

bool Compositor::isShownImage(const RenderTargetPtr& image) const {
    for (const auto& entry : m_shown)
        if (entry.second.image == image)
            return true;
    return false;
}

// Draws a window's image at (x, y) of the composition (top-down pixels), then its children.
void Compositor::drawWindow(HWND window, int x, int y, int targetWidth, int targetHeight) {
    winuser::WindowRecord record;
    bool known = winuser::WindowTable::instance().find(window, &record);
    auto shown = m_shown.find(window);
    if (shown != m_shown.end() && shown->second.image->framebuffer()) {
        const RenderTarget& image = *shown->second.image;
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
        if (shown->second.wholeScreen)
            gl.BlitFramebuffer(0, 0, image.width(), image.height(), 0, 0, targetWidth, targetHeight,
                               GL_COLOR_BUFFER_BIT, GL_LINEAR);
        else {
            // A child shows the top-left of its image within its own client area only (its
            // swap chain's back buffer has the size of the device's).
            int w = image.width(), h = image.height();
            if (known && record.parent) {
                w = std::min<int>(w, record.bounds.right - record.bounds.left);
                h = std::min<int>(h, record.bounds.bottom - record.bounds.top);
            }
            if (!ImageCopy::instance().copy(image, 0, image.height() - h, w, h, x,
                                            targetHeight - y - h, targetWidth, targetHeight))
                gl.BlitFramebuffer(0, image.height() - h, w, image.height(), x,
                                   targetHeight - y - h, x + w, targetHeight - y,
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    // A full-screen image holds its children already: they draw into the device's back buffer.
    if (!known || (shown != m_shown.end() && shown->second.wholeScreen))
        return;
    for (HWND child : record.children) {
        winuser::WindowRecord placed;
        if (!winuser::WindowTable::instance().find(child, &placed) || !placed.visible)
            continue;
        drawWindow(child, x + placed.bounds.left, y + placed.bounds.top, targetWidth, targetHeight);
    }
}

bool Compositor::readComposition(HWND topLevel, std::vector<DWORD>* pixels, int* width,
                                 int* height) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_compositions.find(topLevel);
    if (it == m_compositions.end() || !GlRuntime::instance().onOwnerThread())
        return false;
    takeBack(topLevel);
    RenderTarget& composition = *it->second;
    composition.read(RECT{0, 0, composition.width(), composition.height()}, pixels);
    *width = composition.width();
    *height = composition.height();
    return true;
}

} // namespace d3d9gl

namespace d3d9testing {

bool readWindowImage(HWND topLevel, std::vector<DWORD>* pixels, int* width, int* height) {
    return d3d9gl::Compositor::instance().readComposition(topLevel, pixels, width, height);
}

} // namespace d3d9testing
