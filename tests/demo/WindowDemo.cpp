// A small demonstration of the window layer: an 800 x 600 frame with one child component that
// shows a fill, an image, and text drawn with GDI into an image; clicks change the child's colour,
// F switches full screen, Escape closes, and a timer set from another thread moves a bar.
//
// With --script the program drives itself as a person would (input given to the window system),
// checks what each step did, compares screen captures with a tolerance and ends with 0 when every
// check held (1 otherwise, 77 when no window can be shown).
#include "lang/Startup.h"
#include "lang/String.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "window/ColorBase.h"
#include "window/Component.h"
#include "window/ComponentGlobals.h"
#include "window/Direct3DGlobals.h"
#include "window/Font.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/GraphicsIWin32.h"
#include "window/GraphicsWWinDX.h"
#include "window/ImageWin32.h"
#include "window/ImageWinDX.h"
#include "window/WindowGlobals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both timer ids arrive as the wParam of WM_TIMER at the frame's window, and handleMessage tells
// them apart by this value alone, so they must differ. One moves the bar, the other runs one
// script step per message.
const UINT_PTR tickTimer = 1;
const UINT_PTR scriptTimer = 9;
// The child's place in the frame's coordinates. Painting, capturing and scripted input all use it:
// child point (50, 60) is frame point (250, 210).
const int canvasX = 200, canvasY = 150, canvasWidth = 400, canvasHeight = 300;

class DemoCanvas : public window::Component {
public:
    DemoCanvas() {
        picture = new window::ImageWinDX(64, 64, 1, false);
        uint32_t* pixels = picture->getPixels();
        // Squares of 8 pixels in two colours: at (8, 0) the sum 1 + 0 is odd and gives 0xFFFFCC00,
        // at (0, 0) it is even and gives 0xFF2040A0.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[y * 64 + x] = ((x / 8 + y / 8) % 2) ? 0xFFFFCC00u : 0xFF2040A0u;
        picture->changed = 1;
        // The text is drawn by GDI into an image with a DIB section, then handed to the Direct3D
        // image, which draws text only as pictures.
        auto* gdiImage = new window::ImageWin32(360, 24, 1, true);
        uint32_t* plate = gdiImage->getPixels();
        // The stride is divided by 4 to count pixels instead of bytes. Rows of this image are
        // therefore stepped by stride, those of the label by its width of 360.
        int stride = gdiImage->getStride() / 4;
        // The background has to be filled before drawString, or it would cover the text.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 360; ++x)
                plate[y * stride + x] = 0xFF102030u;
        window::Graphics* gdi = new window::GraphicsIWin32(gdiImage, nullptr);
        auto* font = new window::Font("Arial");
        gdi->setFont(font);
        font->release();
        gdi->setColor(ColorBase(255, 255, 255, 255));
        gdi->drawString(lang::String("Fennimoor window demo: click, drag, F, Esc"), 6, 16);
        gdi->release();
        label = new window::ImageWinDX(360, 24, 1, false);
        uint32_t* text = label->getPixels();
        // Restores full alpha: a text pixel left as 0x00FFFFFF becomes 0xFFFFFFFF. The copy reads
        // through plate, which belongs to gdiImage, so it must finish before that image is
        // released.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 360; ++x)
                text[y * 360 + x] = plate[y * stride + x] | 0xFF000000u; // GDI leaves alpha
        gdiImage->release();
        label->changed = 1;
    }
    ~DemoCanvas() override {
        picture->release();
        label->release();
    }

    // The picture depends only on clicks and ticks: an even click count gives the blue fill, an
    // odd one the orange. The read-back comes last so that it holds everything drawn here.
    void paint(window::Graphics* g) override {
        g->fillRectColor(10, 10, canvasWidth - 20, canvasHeight - 20,
                         clicks % 2 ? 0xFFE06020u : 0xFF206080u);
        g->drawImage(picture, 30, 30);
        g->drawImage(label, 20, 120);
        // The bar is 10 pixels wide at tick 0 and 130 at tick 3. The remainder keeps it at 330 or
        // less, inside the 400-pixel child; tick 9 would start again at 10.
        g->fillRectColor(20, 260, (ticks * 40) % 360 + 10, 12, 0xFFFFFFFFu);
        if (captured)
            g->getBackBuffer(0, 0, canvasWidth, canvasHeight, captured);
    }
    bool mouseDown(window::Event*, int x, int y) override {
        ++clicks;
        lastDown = util::Point(x, y);
        repaint();
        return true;
    }
    bool mouseDrag(window::Event*, int x, int y) override {
        lastDrag = util::Point(x, y);
        return true;
    }
    bool mouseUp(window::Event*, int x, int y) override {
        lastUp = util::Point(x, y);
        return true;
    }
    // Defined further down because it uses the global frame, which needs the complete DemoFrame.
    bool keyDown(window::Event* e, int key) override;

    window::ImageWinDX* picture;
    window::ImageWinDX* label;
    int clicks = 0;
    int ticks = 0;
    uint32_t* captured = nullptr; // where the next paint leaves its pixels
    util::Point lastDown, lastDrag, lastUp;
};

class DemoFrame : public window::Frame {
public:
    DemoFrame() {
        width = 800;
        height = 600;
        setBackground(ColorBase(0x30, 0x30, 0x38, 255));
    }
    void paint(window::Graphics* g) override {
        g->fillRectColor(0, 0, 800, 40, 0xFF184018u);
        // Leaves a border 4 pixels wide showing on each side of the child.
        g->fillRectColor(canvasX - 4, canvasY - 4, canvasWidth + 8, canvasHeight + 8, 0xFFC0C0C0u);
        if (captured)
            g->getBackBuffer(0, 0, 800, 600, captured);
    }
    // The quit message makes GetMessageA return 0, which ends the loop in main.
    void onDestroy() override { PostQuitMessage(0); }
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Uses canvas without a null test, so main must set that field before it starts this
        // timer. Comparing with >= also covers a tick that was already queued when the timer was
        // stopped.
        if (msg == WM_TIMER && wParam == tickTimer) {
            if (++canvas->ticks >= 3)
                KillTimer(hwnd, tickTimer); // then nothing changes: the loop sleeps
            canvas->repaint();
            return 0;
        }
        if (msg == WM_TIMER && wParam == scriptTimer && script) {
            script();
            return 0;
        }
        return Frame::handleMessage(msg, wParam, lParam);
    }

    DemoCanvas* canvas = nullptr;
    void (*script)() = nullptr;
    uint32_t* captured = nullptr;
};

DemoFrame* frame = nullptr;

bool DemoCanvas::keyDown(window::Event*, int key) {
    if (key == 'f' || key == 'F') {
        frame->setFullScreen(!frame->fullScreen, true);
        return true;
    }
    if (key == 27) {
        // Posted and not sent, so this key handler returns before the close is processed.
        PostMessageA(frame->hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

// ---- The script -------------------------------------------------------------------------------

int step = 0;
int failures = 0;
std::vector<uint32_t> firstCapture;

// A failed check is counted and the script goes on. Flushing each line keeps the results so far
// visible if a later step hangs.
void check(bool holds, const char* what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!holds)
        ++failures;
}

// What Present shows in the window: the frame's image with the child's image in place.
std::vector<uint32_t> capture() {
    // UpdateWindow paints at once, without waiting for the message loop, but only if something is
    // invalid; hence the InvalidateRect calls first. Both pointers are cleared before returning
    // because child is destroyed here and a later paint would write into freed memory.
    std::vector<uint32_t> screen(800 * 600), child(canvasWidth * canvasHeight);
    // Each window leaves its pixels as it paints them, just before they are presented.
    frame->captured = screen.data();
    frame->canvas->captured = child.data();
    InvalidateRect(frame->hwnd, nullptr, FALSE);
    InvalidateRect(frame->canvas->hwnd, nullptr, FALSE);
    UpdateWindow(frame->hwnd);
    UpdateWindow(frame->canvas->hwnd);
    frame->captured = nullptr;
    frame->canvas->captured = nullptr;
    // Child row y lands in frame row 150 + y from column 200, so its first pixel goes to index 150
    // * 800 + 200 = 120200.
    for (int y = 0; y < canvasHeight; ++y)
        std::memcpy(&screen[(canvasY + y) * 800 + canvasX], &child[y * canvasWidth],
                    canvasWidth * 4);
    return screen;
}

// Counts a pixel once if its red, green or blue differs by more than 2; alpha is ignored. 0x20
// against 0x22 passes, 0x20 against 0x23 counts. The second capture must be at least as long as
// the first.
int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            int delta = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            if (delta > 2 || delta < -2) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// Takes frame coordinates on the 800 x 600 scale. The script uses kind 0 for moves, 1 for the
// button and 2 for keys. On a full screen 1600 wide, x = 300 is sent as 600.
void give(int kind, int x, int y, bool down, UINT key = 0) {
    // Native pixels: scaled when the frame is shown over the whole desktop.
    int shownWidth = 800, shownHeight = 600;
    winuser::nativeWindowSize(frame->hwnd, &shownWidth, &shownHeight);
    if (frame->fullScreen) {
        x = x * shownWidth / 800;
        y = y * shownHeight / 600;
    }
    winuser::pushNativeInput(winuser::NativeInput{kind, frame->hwnd, x, y, 0, down, key});
}

// Each timer message runs one case. Input given in a case is handled by the message loop after it
// returns, so its effect is checked in a later case.
void runScript() {
    DemoCanvas* canvas = frame->canvas;
    switch (step++) {
    case 0:
        firstCapture = capture();
        // Child point (200, 200) lies clear of the picture, the label and the bar, so it shows the
        // plain fill.
        check(firstCapture[(canvasY + 200) * 800 + canvasX + 200] == 0xFF206080u,
              "the child shows its fill in place");
        check(firstCapture[10 * 800 + 10] == 0xFF184018u, "the frame shows its own fill");
        give(0, canvasX + 50, canvasY + 60, false);
        give(1, canvasX + 50, canvasY + 60, true);
        give(1, canvasX + 50, canvasY + 60, false);
        break;
    case 1: {
        check(canvas->clicks == 1, "a click on the child reaches it");
        check(canvas->lastDown.x == 50 && canvas->lastDown.y == 60,
              "the click is in the child's coordinates");
        std::vector<uint32_t> clicked = capture();
        // The bar covers at most 330 * 12 = 3960 pixels, so its movement alone cannot pass this
        // limit; the new fill colour changes far more.
        check(differingPixels(clicked, firstCapture) > 10000, "the click changed the picture");
        // Drag out of the window under capture.
        give(1, canvasX + 20, canvasY + 20, true);
        give(0, canvasX + 10, canvasY + 10, false);
        give(0, -40, -30, false);
        give(1, -40, -30, false);
        break;
    }
    case 2:
        // Frame point (-40, -30) is (-240, -180) in the child. Read as an unsigned 16-bit value,
        // -40 would come out as 65496.
        check(canvas->lastDrag.x == -40 - canvasX && canvas->lastDrag.y == -30 - canvasY,
              "dragging out of the window keeps the pointer, left of and above it");
        check(canvas->lastUp.x == -40 - canvasX && canvas->lastUp.y == -30 - canvasY,
              "the release outside is read signed");
        check(GetCapture() == nullptr, "the capture ends with the release");
        check(canvas->ticks > 0, "the timer set from another thread fired");
        give(2, 0, 0, true, 'F');
        give(2, 0, 0, false, 'F');
        break;
    case 3:
        check(frame->fullScreen, "F switches to full screen");
        check(GetSystemMetrics(SM_CXSCREEN) == 800, "the screen is the virtual 800 x 600");
        give(1, canvasX + 100, canvasY + 100, true);
        give(1, canvasX + 100, canvasY + 100, false);
        break;
    case 4:
        // Whole-number scaling can lose a pixel: on a screen 1366 wide, 300 becomes 512, and
        // dividing back gives 299, which is 99 in the child.
        check(canvas->lastDown.x >= 99 && canvas->lastDown.x <= 101 && canvas->lastDown.y >= 99 &&
                  canvas->lastDown.y <= 101,
              "a click on the scaled screen is mapped back");
        give(2, 0, 0, true, 'F');
        give(2, 0, 0, false, 'F');
        break;
    case 5:
        check(!frame->fullScreen, "F again goes back to the window");
        // Three clicks in all: the colour is the second one; the rest as at the start.
        give(1, canvasX + 50, canvasY + 60, true);
        give(1, canvasX + 50, canvasY + 60, false);
        break;
    case 6: {
        // The tick timer stopped itself at 3, so this zero stays and the bar returns to its first
        // width. The presses in cases 0, 1, 3 and 5 make four, an even count, so the fill also
        // matches the first capture.
        frame->canvas->ticks = 0;
        frame->canvas->repaint();
        break;
    }
    case 7: {
        std::vector<uint32_t> last = capture();
        int differing = differingPixels(last, firstCapture);
        std::printf("pixels differing from the first capture: %d\n", differing);
        // The limit is 4800 pixels, one in a hundred; a wrong fill colour would exceed it many
        // times over.
        check(differing < 800 * 600 / 100, "back where it started, within the tolerance");
        give(2, 0, 0, true, VK_ESCAPE);
        give(2, 0, 0, false, VK_ESCAPE);
        break;
    }
    default:
        // Reached only while the window is still open after Escape. Case 7 leaves step at 8, so 23
        // more timer messages, about three and a half seconds, pass before the script gives up and
        // ends the loop itself.
        if (step > 30) {
            check(false, "Escape closes the program");
            PostQuitMessage(0);
        }
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    bool scripted = argc > 1 && std::strcmp(argv[1], "--script") == 0;
    // All the groups are placed in the table before startGlobals, and that runs before the first
    // window object is made.
    lang::StartupTable& table = lang::startupTable();
    lang::placeClassLibraryGlobals(table);
    window::placeDirect3DGlobals(table);
    window::placeComponentGlobals(table);
    window::placeWindowGlobals(table);
    lang::startGlobals();

    frame = new DemoFrame();
    if (!frame->create(nullptr, util::Rectangle(0, 0, 800, 600))) {
        std::fprintf(stderr, "no window could be made\n");
        return 77;
    }
    SetWindowTextA(frame->hwnd, "Fennimoor window demo");
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), IMAGE_ICON, 32, 32, 0));
    if (icon)
        SendMessageA(frame->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    auto* canvas = new DemoCanvas();
    frame->canvas = canvas;
    canvas->create(frame, util::Rectangle(canvasX, canvasY, canvasWidth, canvasHeight));
    canvas->setCursor(&window::handCursor.get());
    canvas->setVisible(true);
    frame->setVisible(true);
    // Keys are handled by the canvas, not the frame, so the canvas needs the focus for F and
    // Escape to work.
    canvas->requestFocus();
    HWND target = frame->hwnd;
    // Joining at once means the timer is set before main goes on. Its ticks are handled in the
    // message loop below, not on that short-lived thread.
    std::thread([target] { SetTimer(target, tickTimer, 200, nullptr); }).join();
    if (scripted) {
        frame->script = &runScript;
        SetTimer(frame->hwnd, scriptTimer, 150, nullptr);
    }

    MSG message;
    // GetMessageA returns 0 for the quit message and -1 on an error; testing for > 0 ends the loop
    // on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    canvas->release();
    frame->release();
    if (scripted) {
        // Catches a window that closed early, when the remaining checks would never have run and
        // failures could still be 0. It must come before failures is read for the result.
        check(step > 7, "the script ran to its end");
        std::printf("%s\n", failures ? "demo script FAILED" : "demo script passed");
        return failures ? 1 : 0;
    }
    return 0;
}
