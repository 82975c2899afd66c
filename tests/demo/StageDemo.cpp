// A demonstration of the stage: an 800x600 frame whose stage is built in code from the archive's
// pictures: a dialog with buttons (hover, press, click-on-release, disabled), a draggable dialog,
// animation strips, sprites that move, fade, rotate and scale, and a button that swaps two
// screens through a mask transition. The frame's 16 ms timer procedure drives the stage.
//
// With --script the program drives itself as a person would (input given to the window system),
// checks what each step did, compares screen captures with a tolerance and ends with 0 when every
// check held (1 otherwise, 77 when no window or archive is there). With STAGE_DEMO_SHOTS naming a
// folder, the script also leaves its captures there as PPM pictures. With --still it opens on its
// second screen, where nothing moves.
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/String.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/GameCanvas3.h"
#include "sprite/ImageSprite.h"
#include "sprite/LayerGlobals.h"
#include "sprite/SpriteGlobals.h"
#include "sprite/TransitionMask.h"
#include "tests/demo/DemoChecks.h"
#include "tests/demo/SpritePage.h"
#include "util/Random.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/ImageWinDX.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The two timers need different ids. This one has a timer procedure, which DispatchMessage calls
// directly, while the script's has none and so reaches DemoFrame::handleMessage as WM_TIMER.
const UINT_PTR stageTimer = 2;
const UINT_PTR scriptTimer = 9;
const int Width = 800, Height = 600;

// Takes the full item name with its plus sign, unlike the helper of the same name in
// SpritePage.cpp. The caller releases the picture.
window::ImageWinDX* picture(const char* item) {
    return new window::ImageWinDX(lang::String(item));
}

// The caller gets the sprite's first reference and either keeps it in a DemoStage member or gives
// it up through addOwned.
sprite::ImageSprite* imageSprite(const char* item, int left, int top) {
    auto* made = new sprite::ImageSprite();
    window::ImageWinDX* image = picture(item);
    made->setImage(image);
    image->release();
    made->setLocation(left, top);
    return made;
}

// A three-frame button strip: normal, hover, pressed.
sprite::ButtonSprite* buttonSprite(const char* item, int left, int top, int state) {
    auto* made = new sprite::ButtonSprite();
    window::ImageWinDX* strip = picture(item);
    made->setStrip(strip, 3, 1);
    strip->release();
    made->setLocation(left, top);
    made->setStateFrames(1, 0, 0, -1, -1, 2, -2);
    // The build passes 0 for the disabled button and 1 for the live ones; the script later expects
    // 2 under the pointer and 5 while pressed.
    made->setState(state);
    return made;
}

sprite::DialogSprite* dialogSprite(int left, int top, int width, int height) {
    auto* made = new sprite::DialogSprite(false);
    made->setSize(width, height);
    made->setLocation(left, top);
    return made;
}

// Reads the back buffer when it is drawn; the stage keeps it on top while a capture is asked.
class CaptureProbe : public sprite::BoundsSprite {
public:
    // One pixel is enough to get the probe painted; the area it reads does not depend on its own
    // size.
    CaptureProbe() : BoundsSprite(0, 0, 1, 1) {}
    void paint(window::Graphics* g) override {
        // Clearing the pointer makes each request good for one capture. The vector must already
        // hold Width * Height pixels, because the buffer is written straight into its storage.
        if (pixels && due) {
            g->getBackBuffer(0, 0, Width, Height, pixels->data());
            pixels = nullptr;
        }
    }
    // Borrowed from whoever asks for the capture; nullptr means nothing is asked.
    std::vector<uint32_t>* pixels = nullptr;
    bool due = false; // this paint is the one to capture
};

class DemoStage : public sprite::GameCanvas3 {
public:
    // Builds three full-size screens, menu, other and spritesPage, and leaves only the menu
    // showing. Sprites that are needed later stay in members; pure decoration is handed over to
    // its dialog.
    void build() {
        menu = dialogSprite(0, 0, Width, Height);
        other = dialogSprite(0, 0, Width, Height);
        other->setVisible(false);
        addSprite("menu", menu, -1);
        addSprite("other", other, -1);

        addOwned(menu, "background", imageSprite("+bkg_alacart", 0, 0));
        // The picture is made before its dialog because the dialog takes its size from it; the
        // pop-up below is done the same way.
        sprite::ImageSprite* panelPicture = imageSprite("+ipanel_generic", 0, 0);
        panel = dialogSprite(220, 150, panelPicture->getWidth(), panelPicture->getHeight());
        add(menu, "panel", panel);
        addOwned(panel, "panelPicture", panelPicture);

        ok = buttonSprite("+ib_ok", 40, 40, 1);
        cancel = buttonSprite("+ib_cancel", 40, 120, 1);
        // Its name event comes on the release instead of the press, which the script checks in
        // steps 4 and 5.
        cancel->setClickOnRelease(true);
        disabled = buttonSprite("+ib_delete", 200, 40, 0);
        swap = buttonSprite("+ib_play", 200, 120, 1);
        add(panel, "bOk", ok);
        add(panel, "bCancel", cancel);
        add(panel, "bDelete", disabled);
        add(panel, "bSwap", swap);
        disabled->setAlpha(64);

        sprite::ImageSprite* popupPicture = imageSprite("+ipanel_popup", 0, 0);
        popup = dialogSprite(620, 30, popupPicture->getWidth(), popupPicture->getHeight());
        popup->setDraggable(true);
        add(menu, "popup", popup);
        addOwned(popup, "popupPicture", popupPicture);

        sparkle = strip("+isparkle_menu", 8, 40, 470);
        logo = strip("+ilogospin", 12, 620, 420);
        add(menu, "sparkle", sparkle);
        add(menu, "logo", logo);

        card = imageSprite("+icardvalue", 40, 20);
        util::Rectangle ace(0, 0, 70, 100);
        card->setSourceRect(&ace);
        add(menu, "movingCard", card);
        spinner = imageSprite("+icardvalue", 60, 300);
        // The sheet is cut into cells of 70 x 100, so column 12 starts at 12 * 70 = 840 and the
        // third row at 200.
        util::Rectangle king(12 * 70, 200, 70, 100);
        spinner->setSourceRect(&king);
        add(menu, "spinningCard", spinner);
        spinner->rotateTo(spinner->getRotation(), 45); // spins for ever, 8 degrees a frame

        addOwned(other, "otherBackground", imageSprite("+bkg_challenge", 0, 0));
        back = buttonSprite("+ib_back", 340, 500, 1);
        add(other, "bBack", back);

        spritesPage = dialogSprite(0, 0, Width, Height);
        spritesPage->setVisible(false);
        addSprite("sprites", spritesPage, -1);
        spritePage = new SpritePage(spritesPage);
        toSprites = buttonSprite("+ib_arrownext", 720, 540, 1);
        add(menu, "bSprites", toSprites);
        // Goes in after SpritePage has filled the dialog, whose click field covers this corner
        // too. It has the place of the menu's arrow button, so the pointer can stay put to go back
        // and forth.
        fromSprites = buttonSprite("+ib_arrowback", 720, 540, 1);
        add(spritesPage, "bSpritesBack", fromSprites);
        // The repeating event arrives in onNamedEvent, which uses spritePage, so the page has to
        // exist by now. The direct call to animate below starts the first movement without waiting
        // a second.
        notifyIn(1, "Demo: animate", NOTIFY_REPEAT | NOTIFY_SECONDS, nullptr, nullptr);
        animate();
    }

    void onNamedEvent(lang::Object* source, lang::String* eventName) override {
        GameCanvas3::onNamedEvent(source, eventName);
        // The name alone decides what happens here. The counters exist for the script's checks,
        // and a name that matches none of the branches goes on to the sprite page, which takes
        // only "firework".
        if (!eventName)
            return;
        if (eventName->equals("bOk"))
            ++okClicks;
        else if (eventName->equals("bCancel"))
            ++cancelClicks;
        else if (eventName->equals("bDelete"))
            ++disabledClicks;
        else if (eventName->equals("bSwap") || eventName->equals("bBack"))
            startTransition(eventName->equals("bBack") ? 1 : 0);
        else if (eventName->equals("bSprites") || eventName->equals("bSpritesBack"))
            showSpritesPage(eventName->equals("bSprites"));
        else if (eventName->equals("Demo: animate")) {
            animate();
            spritePage->everySecond();
        } else
            spritePage->onNamedEvent(*eventName);
    }
    // Changes screens at once, without a transition, and leaves the other screen as it is.
    void showSpritesPage(bool on) {
        spritesPage->setVisible(on);
        menu->setVisible(!on);
        repaint = true;
    }
    // The old screen has been captured: the screens swap underneath it.
    void transitionHook(int) override {
        // Decides by what shows now, so the same hook serves both directions, and exactly one of
        // menu and other is visible afterwards.
        bool showOther = !other->isVisible();
        other->setVisible(showOther);
        menu->setVisible(!showOther);
        repaint = true;
    }
    void transitionFinished() override { ++transitionsDone; }
    // Decides before painting whether this frame is the one to capture. With a negative
    // captureAtTransitionFrame the next paint will do; otherwise a transition must be running, be
    // on layer -1 and have reached that frame.
    void paintFrame() override {
        bool transitionDue =
            captureAtTransitionFrame < 0 || (transition && transition->getCurrentLayer() == -1 &&
                                             transition->getElapsed() >= captureAtTransitionFrame);
        probe->due = probe->pixels && transitionDue;
        // Added again at the end for each capture: the probe must be painted last, or the picture
        // would miss the sprites painted after it.
        if (probe->due)
            addSprite("probe", probe, -1);
        GameCanvas3::paintFrame();
    }

    // As the game's canvas builds its screen transitions.
    void startTransition(int kind) {
        ++transitionsStarted;
        auto* mask = new sprite::TransitionMask("FennimoorCanvasTransitionFrom",
                                                "FennimoorCanvasTransitionTo", 20);
        lang::String piece("+iTransitionMask");
        // One of three mask pictures is drawn by lot, so the frames in the middle differ from run
        // to run. The script therefore counts pixels there and does not expect a fixed picture.
        piece.append(sprite::sharedRandom->nextInt(3));
        int index = mask->addPiece(piece);
        mask->setPieceCenter(index, getBounds().width / 2, getBounds().height / 2);
        // This program passes only 0 and 1: the swap to the other screen grows the mask from 0.125
        // to 4.1, and the way back shrinks it from 4.1 to 0.125.
        bool shrinking = kind == 1 || kind == 2 || kind == 3 || kind == 6;
        if (shrinking)
            mask->setScaleRange(4.1f, 0.125f);
        else
            mask->setScaleRange(0.125f, 4.1f);
        mask->setCrossFade(false);
        mask->setUsesMask(false);
        setTransition(mask);
        mask->setCurrentLayer(0);
        // Gives up the local reference; from here on the mask belongs to the stage's transition.
        mask->release();
        repaint = true;
    }

    // Sends the card to the end it is not at, judged by its left edge. At the start it is 40,
    // below 300, so the card goes to 450, 30 and fades to 40 while the spinner grows to 1.6; the
    // next call reverses all of this.
    void animate() {
        bool out = card->getX() < 300;
        card->moveTo(out ? 450 : 40, out ? 30 : 20, 25);
        card->fadeTo(out ? 40 : 128, 25, 0);
        spinner->scaleTo(out ? 1.6 : 0.7, out ? 1.6 : 0.7, 25);
    }

    ~DemoStage() override {
        // Drops the stage's own reference to each sprite kept in a member. Sprites given to
        // addOwned are not listed, as their reference has already been given up. A new sprite
        // member must be added here too.
        for (sprite::SpriteBase* s : std::vector<sprite::SpriteBase*>{
                 menu, other, panel, ok, cancel, disabled, swap, popup, sparkle, logo, card,
                 spinner, back, probe, spritesPage, toSprites, fromSprites})
            lang::safeRelease(s);
        // SpritePage is not reference counted, so it is deleted; its destructor does not use the
        // dialog released just above.
        delete spritePage;
    }

    sprite::DialogSprite* menu = nullptr;
    sprite::DialogSprite* other = nullptr;
    sprite::DialogSprite* panel = nullptr;
    sprite::DialogSprite* popup = nullptr;
    sprite::ButtonSprite* ok = nullptr;
    sprite::ButtonSprite* cancel = nullptr;
    sprite::ButtonSprite* disabled = nullptr;
    sprite::ButtonSprite* swap = nullptr;
    sprite::ButtonSprite* back = nullptr;
    sprite::AnimateSprite* sparkle = nullptr;
    sprite::AnimateSprite* logo = nullptr;
    sprite::ImageSprite* card = nullptr;
    sprite::ImageSprite* spinner = nullptr;
    // Exists from the start but joins the stage only when paintFrame finds a capture due.
    CaptureProbe* probe = new CaptureProbe();
    sprite::DialogSprite* spritesPage = nullptr;
    SpritePage* spritePage = nullptr;
    sprite::ButtonSprite* toSprites = nullptr;
    sprite::ButtonSprite* fromSprites = nullptr;
    int captureAtTransitionFrame = -1; // a capture waits for this frame of the transition
    // Running totals that the script compares with the clicks and swaps it has caused.
    int transitionsStarted = 0, okClicks = 0, cancelClicks = 0, disabledClicks = 0,
        transitionsDone = 0;

private:
    // The caller still holds its own reference after this.
    static void add(sprite::DialogSprite* parent, const char* childName,
                    sprite::SpriteBase* child) {
        parent->addNamed(lang::String(childName), child);
        child->setVisible(true); // the named insertion hides it
    }
    // Adds a sprite that only the dialog keeps.
    static void addOwned(sprite::DialogSprite* parent, const char* childName,
                         sprite::SpriteBase* child) {
        add(parent, childName, child);
        // Must come after the insertion: before it, this is the only reference and the sprite
        // would be gone.
        child->release();
    }
    static sprite::AnimateSprite* strip(const char* item, int columns, int left, int top) {
        window::ImageWinDX* image = picture(item);
        auto* made = new sprite::AnimateSprite(image, columns, 1);
        image->release();
        made->setLocation(left, top);
        made->animate(1, true);
        return made;
    }
};

// Global because the timer procedure has no argument that could carry the stage.
DemoStage* stage = nullptr;

class DemoFrame : public window::Frame {
public:
    DemoFrame() {
        width = Width;
        height = Height;
    }
    // Makes GetMessageA in main return 0, which ends the message loop.
    void onDestroy() override { PostQuitMessage(0); }
    bool keyDown(window::Event*, int key) override {
        if (key != 27)
            return false;
        // The close is posted and not carried out here, so this key message is finished before the
        // window goes.
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Only the script's own timer is taken here, and only when a script is set; everything
        // else goes on to the frame.
        if (msg == WM_TIMER && wParam == scriptTimer && script) {
            script();
            return 0;
        }
        return Frame::handleMessage(msg, wParam, lParam);
    }
    // Stays nullptr unless the program was started with --script.
    void (*script)() = nullptr;
};

DemoFrame* frame = nullptr;

void CALLBACK stageTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    // The pointer is nullptr before main has made the stage and again after it is released, so a
    // tick at those times does nothing.
    if (stage)
        stage->timerTick();
}

// ---- The script -------------------------------------------------------------------------------

int step = 0;
// Timer ticks to let pass before the next step. With 2, two ticks only count down and the third
// runs the step, 450 ms after the one that set it.
int wait = 0;
std::vector<uint32_t> menuShot, midShot, otherShot;
// Filled by the first paint that suits the request, so a step reads what an earlier step asked
// for.
std::vector<uint32_t> shot;

void savePpm(const std::vector<uint32_t>& pixels, const char* name) {
    demo::savePpm(pixels, Width, Height, "STAGE_DEMO_SHOTS", name);
}

using demo::check;

// Kind 0 moves the pointer, 1 changes the mouse button and 2 is a key. The input is only queued
// here, so its effect can be checked in a later step at the earliest.
void give(int kind, int x, int y, bool down, UINT key = 0) {
    winuser::pushNativeInput(winuser::NativeInput{kind, frame->hwnd, x, y, 0, down, key});
}

void clickAt(int x, int y) {
    // The move goes first, so the pointer is already over the target when the button goes down.
    give(0, x, y, false);
    give(1, x, y, true);
    give(1, x, y, false);
}

// Asks the next paint for its pixels.
void askCapture() {
    // Sizes the vector before the probe writes into it. The repaint request is needed because a
    // stage where nothing changes might not paint by itself.
    shot.assign(Width * Height, 0);
    stage->probe->pixels = &shot;
    stage->repaint = true;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top,
              int right, int bottom) {
    return demo::differing(a, b, Width, left, top, right, bottom);
}

// Screen coordinates of a point of the panel.
int px(int x) {
    // The 220 here and the 150 in py repeat the panel's place in build and must change with it.
    // For example, px(60), py(55) is 280, 205, which lies 20 and 15 pixels into the OK button.
    return 220 + x;
}
int py(int y) {
    return 150 + y;
}

// Runs one step per timer tick. A step first checks what the input of the step before has done and
// then gives the next input, which the message loop handles between two ticks.
void runScript() {
    if (wait > 0) {
        --wait;
        return;
    }
    // The counter moves on before the step runs, so a step that wants to run again has to take one
    // off.
    switch (step++) {
    case 0:
        askCapture();
        break;
    case 1:
        menuShot = shot;
        savePpm(shot, "menu");
        give(0, px(60), py(55), false); // onto "OK"
        break;
    case 2:
        check(stage->ok->getState() == 2, "the pointer over OK lights it");
        clickAt(px(60), py(55));
        break;
    case 3:
        check(stage->okClicks == 1, "a click on OK reaches the stage as its name");
        give(0, px(60), py(135), false);
        // Only the press is given here; the release waits for step 5 so that the pressed state can
        // be seen in between.
        give(1, px(60), py(135), true); // press "Cancel" (click on release)
        break;
    case 4:
        check(stage->cancel->getState() == 5, "Cancel shows pressed");
        check(stage->cancelClicks == 0, "click-on-release: nothing on the press");
        give(0, px(60), py(135), false);
        give(1, px(60), py(135), false);
        break;
    case 5:
        check(stage->cancelClicks == 1, "the release over Cancel clicks it");
        clickAt(px(220), py(55)); // the disabled button
        break;
    case 6: {
        check(stage->disabledClicks == 0, "the disabled button gives nothing");
        // Drag the pop-up by its background, in small steps as a hand moves.
        give(0, 700, 110, false);
        give(1, 700, 110, true);
        break;
    }
    case 7: {
        // The window system passes on the latest pointer position only, so one move a tick.
        static int moved = 0;
        // Holds on the first visit only, before any drag movement has been given.
        if (moved == 0)
            check(stage->popup->isDragging(), "a press on the pop-up's background starts a drag");
        // Five visits move the pointer to 160, 210, 260, 310 and 360 and repeat the step; the
        // sixth releases the button. From 110 to 360 makes the 250 pixels that take the pop-up
        // from top 30 to 280.
        if (moved < 5) {
            ++moved;
            give(0, 700, 110 + 50 * moved, false);
            --step;
            break;
        }
        give(1, 700, 360, false);
        break;
    }
    case 8:
        std::printf("pop-up at %d, %d\n", stage->popup->getX(), stage->popup->getY());
        check(stage->popup->getX() == 620 && stage->popup->getY() == 280,
              "the pop-up was dragged 250 pixels down");
        clickAt(px(240), py(135)); // "swap"
        // Holds the capture back until the swap's transition is under way; otherwise the next
        // paint would deliver the plain menu.
        stage->captureAtTransitionFrame = 6;
        askCapture();
        wait = 2;
        break;
    case 9:
        check(stage->transitionsStarted == 1, "the swap started a transition");
        break;
    case 10:
        midShot = shot;
        savePpm(shot, "mid");
        // Back to capturing at the next paint. Left at 6, the request in step 11 would wait for a
        // transition that has already ended.
        stage->captureAtTransitionFrame = -1;
        check(stage->other->isVisible(), "the screens swapped under the captured old one");
        // Seven ticks of 150 ms, about a second, for the transition to end before step 11 checks
        // it.
        wait = 6;
        break;
    case 11:
        check(stage->transition == nullptr && stage->transitionsDone == 1,
              "the transition ended and left the stage");
        askCapture();
        break;
    case 12: {
        otherShot = shot;
        savePpm(shot, "other");
        int changed = differing(menuShot, otherShot, 0, 0, Width, Height);
        std::printf("pixels changed by the swap: %d\n", changed);
        check(changed > Width * Height / 2, "the other screen shows");
        // Turns the count of differing pixels into a count of matching ones. A pixel that looks
        // alike on both screens counts for both, so the two sums may overlap. The bound of 20000
        // is about 4 percent of the 480000 pixels.
        int mixedOld = Width * Height - differing(midShot, menuShot, 0, 0, Width, Height);
        int mixedNew = Width * Height - differing(midShot, otherShot, 0, 0, Width, Height);
        std::printf("mid-transition: %d pixels as the old screen, %d as the new\n", mixedOld,
                    mixedNew);
        check(mixedOld > 20000 && mixedNew > 20000, "mid-transition shows both screens");
        clickAt(360, 520); // "back"
        wait = 14;
        break;
    }
    case 13:
        check(stage->transitionsDone == 2 && stage->menu->isVisible(), "back on the first screen");
        // The first capture was taken with no button lit, so the pointer is parked at 370, 330 on
        // bare panel to make the two pictures comparable.
        give(0, px(150), py(180), false); // over the panel, off its buttons
        wait = 1;
        break;
    case 14:
        askCapture();
        break;
    case 15: {
        // The panel stands still: it looks as it did at the start, within the tolerance.
        savePpm(shot, "back");
        // Compares only the panel, 360 x 300 pixels from 220, 150, since cards and strips move
        // elsewhere on the menu. The dragged pop-up starts at 620 and stays outside. Up to 108000
        // / 50 = 2160 pixels may differ.
        int changed = differing(shot, menuShot, 220, 150, 580, 450);
        std::printf("panel pixels differing from the first capture: %d\n", changed);
        check(changed < 360 * 300 / 50, "the panel is as it was");
        give(2, 0, 0, true, VK_ESCAPE);
        give(2, 0, 0, false, VK_ESCAPE);
        break;
    }
    default:
        // After step 15 the counter stands at 16 and grows by one each tick while the window stays
        // open. The 25th such tick, after almost four seconds, makes it 41, records a failure and
        // ends the loop.
        if (step > 40) {
            check(false, "Escape closes the program");
            PostQuitMessage(0);
        }
        break;
    }
}

// Looks for the archive beside the program, not in the current folder: build/demo gives
// build/Fennimoor.bin, and a name without a slash gives ./Fennimoor.bin.
std::string archivePath(const char* argv0) {
    std::string program(argv0);
    size_t slash = program.rfind('/');
    std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    return folder + "/Fennimoor.bin";
}

} // namespace

int main(int argc, char** argv) {
    bool scripted = argc > 1 && std::strcmp(argv[1], "--script") == 0;
    // The second screen has nothing that moves: the stage stands still (for idle measurements).
    bool still = argc > 1 && std::strcmp(argv[1], "--still") == 0;
    // Opens on the page of cards, text, numbers and fireworks.
    bool sprites = argc > 1 && std::strcmp(argv[1], "--sprites") == 0;
    lang::StartupTable& table = lang::startupTable();
    // The layer's globals have to be in the table before startGlobals works through it, and both
    // calls come before any sprite or picture is made.
    sprite::placeAllLayerGlobals(table);
    lang::startGlobals();

    std::string archive = archivePath(argv[0]);
    // Tested before anything is opened, so that a missing archive ends with 77, the code for a run
    // that could not take place, and not with a failure.
    if (access(archive.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no archive at %s\n", archive.c_str());
        return 77;
    }
    lang::ResourceFile::addResourceFile(archive.c_str());

    frame = new DemoFrame();
    if (!frame->create(nullptr, util::Rectangle(0, 0, Width, Height))) {
        std::fprintf(stderr, "no window could be made\n");
        return 77;
    }
    SetWindowTextA(frame->hwnd, "Fennimoor stage demo");
    stage = new DemoStage();
    // The stage is set up and placed in the frame before build fills it, and the timers start only
    // after that, so no tick meets a half-built stage.
    stage->init(lang::String("demo"), nullptr, lang::String(""), 0);
    stage->create(frame, util::Rectangle(0, 0, Width, Height));
    stage->build();
    if (still) {
        // Swaps the screens directly, since a transition would bring movement into a run that is
        // meant to stand still.
        stage->menu->setVisible(false);
        stage->other->setVisible(true);
    }
    if (sprites)
        stage->showSpritesPage(true);
    frame->setVisible(true);
    stage->requestFocus();
    stage->start();
    SetTimer(frame->hwnd, stageTimer, 16, &stageTimerProc);
    if (scripted) {
        frame->script = &runScript;
        // Without a timer procedure the tick arrives as a window message, which
        // DemoFrame::handleMessage passes to the script.
        SetTimer(frame->hwnd, scriptTimer, 150, nullptr);
    }

    MSG message;
    // GetMessageA gives 0 for the quit message and -1 for an error; the comparison ends the loop
    // on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Taken down in the reverse of the order of making: the stage, then the frame it sits in, then
    // the archive its pictures came from.
    stage->shutdown();
    stage->release();
    stage = nullptr;
    frame->release();
    lang::ResourceFile::getRoot()->release();
    if (scripted) {
        // Catches a window closed too early, when the remaining checks never ran: the counter
        // exceeds 15 only once step 15 has been reached.
        check(step > 15, "the script ran to its end");
        std::printf("%s\n", demo::failures() ? "demo script FAILED" : "demo script passed");
        return demo::failures() ? 1 : 0;
    }
    return 0;
}
