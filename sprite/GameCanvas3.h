// sprite::GameCanvas3, the stage: the window component that owns the sprites drawn in the window,
// their names, the frame clock, the scheduled named notifications, the queued input and the
// description's sound clips. The frame's window timer calls timerTick; every 40 ms of
// accumulated time it runs one frame step and then paints when something changed. The game's
// canvas derives from it and overrides the hooks.
#pragma once

#include "lang/IntArray.h"
#include "lang/Object.h"
#include "lang/ObjectArray.h"
#include "lang/String.h"
#include "lang/StringArray.h"
#include "lang/Timer.h"
#include "util/Hashtable.h"
#include "util/Vector.h"
#include "window/Component.h"
#include "window/Event.h"

#include <vector>

#include <atomic>

namespace window {
class AudioClip;
}

namespace sprite {

class DataLoader;
class RepaintRegion;
class SpriteBase;
class TransitionSprite;

class GameCanvas3 : public window::Component {
public:
    // One scheduled named notification.
    class FrameNotify : public lang::Object {
    public:
        FrameNotify();
        // Releases listener and arg.
        ~FrameNotify() override;
        FrameNotify(const FrameNotify&) = delete;
        FrameNotify& operator=(const FrameNotify&) = delete;

        bool isInstanceOf(const char* className) const override;
        const char* getClassName() const override { return "FrameNotify"; }

        SpriteBase* listener; // reference held; null = the stage itself
        int frames;           // frames left (one-shot) or the period (repeating)
        lang::Object* arg;    // reference held, may be null
        lang::String name;
        bool repeat;
        int phase;
    };

    // notifyIn's flags.
    enum NotifyFlags {
        NOTIFY_SECONDS = 1,   // the delay is in seconds
        NOTIFY_REUSE = 2,     // reuse the newest pending entry of that name
        NOTIFY_REPEAT = 4,    // fire every delay frames
        NOTIFY_CANCEL = 8,    // take every entry of that name off; schedule nothing
        NOTIFY_SAME_ARGS = 16 // a match must also have the same arg and listener
    };

    GameCanvas3();
    // Shuts down, then releases owner, names, the sprite list and the transition.
    ~GameCanvas3() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GameCanvas3"; }

    // Input from the window is queued for the next tick (Escape only when the frame passes it on).
    bool mouseDown(window::Event* event, int x, int y) override;
    bool mouseUp(window::Event* event, int x, int y) override;
    bool mouseMove(window::Event* event, int x, int y) override;
    bool mouseDrag(window::Event* event, int x, int y) override;
    bool keyDown(window::Event* event, int key) override;
    bool keyUp(window::Event* event, int key) override;
    // The window asked for a paint: fills the background and paints the stage while running.
    void paint(window::Graphics* g) override;
    void update(window::Graphics* g) override;

    // Stores name and path and keeps owner; extra is for the derived canvas.
    virtual void init(const lang::String& stageName, lang::Object* stageOwner,
                      const lang::String& path, int extra);
    // Loader thread: counts and loads the description, then takes its strings, numbers, sprites
    // and names over; false when the description could not be loaded.
    virtual bool load();
    // The game's canvas makes the sprites it knows itself; the stage makes none (null).
    virtual SpriteBase* createSprite(lang::String className, lang::ObjectArray* images,
                                     lang::IntArray* numbers, DataLoader* loader);
    // Reads the description path as four counted lists: two string tables, the numbers, the
    // strings. directory is where a path without "+" is found.
    virtual void loadTables(lang::String directory);
    // The description is loaded: the stage is ready to draw.
    virtual void loaded(DataLoader* loader);
    // Decodes the pictures of the sprites shown now and those of loader's own entries, on a few
    // threads, and books the places of the shown ones (but for those entries' own) in the texture
    // atlas for the next frame, so that the first frame (drawn on the window thread) finds them
    // ready and makes its atlas page once.
    void loadShownPictures(DataLoader* loader);
    virtual lang::StringArray* getSecondStringTable();
    virtual lang::StringArray* getFirstStringTable();
    // Asked by the loader thread before loading; true goes on.
    virtual bool beforeLoad();
    // Starts the clock; ticks run from now on.
    virtual void start();
    virtual void minimized();
    // Stops the clock and drops queued input; events are refused until the next start.
    virtual void stop();
    // Notes where every sprite is drawn now and adds to damage, for each one that changed since
    // the last paint, where it was and where it is; a still sprite with nothing marked since is
    // passed over (the paint does this first).
    void noteRepaints(RepaintRegion* damage);
    // Disposes of the parent frame.
    virtual void closeFrame();
    virtual void shutdown();
    virtual void canvasHook(int value);
    // One frame: due notifications (unless paused), sprite ticks, queued removals, the counter.
    virtual void stepFrame();
    // Schedules, reschedules or cancels a named notification (NotifyFlags).
    virtual void notifyIn(int delay, const lang::String& notifyName, int flags, lang::Object* arg,
                          SpriteBase* listener);
    virtual void setPaused(bool on);
    // Cursor names set the cursor; other names are offered to the visible dialogs, top down.
    virtual void onNamedEvent(lang::Object* source, lang::String* eventName);
    // Dispatches currentEvent; true when it produced a name.
    virtual bool processEvent();
    // Input handlers: true when a name was produced; *source then holds the producer with a
    // reference the caller releases.
    virtual bool mousePressed(window::Event* e, lang::Object** source, lang::String* outName);
    virtual bool mouseReleased(window::Event* e, lang::Object** source, lang::String* outName);
    virtual bool mouseMoved(window::Event* e, lang::Object** source, lang::String* outName);
    virtual bool keyReleased(window::Event* e, lang::Object** source, lang::String* outName);
    virtual bool keyPressed(window::Event* e, lang::Object** source, lang::String* outName);
    // Draws every visible sprite and presents; captures the running transition's layer.
    virtual void paintFrame();
    // The next paint draws the whole screen (the window was exposed, the device came back).
    void repaintWhole() {
        wholeRepaint = true;
        repaint = true;
    }
    // A finished transition was taken off the stage.
    virtual void transitionFinished();
    // After a screen capture for the transition, with the layer number captured.
    virtual void transitionHook(int layer);

    // ---- Sound (GameCanvas3Sound.cpp). A null clip is ignored by every operation. ----
    // Off also stops every clip of the sound table.
    virtual void setSoundEnabled(bool on);
    // Play and loop do nothing while sound is off; stop always stops.
    virtual void playSound(window::AudioClip* clip);
    virtual void loopSound(window::AudioClip* clip);
    virtual void stopSound(window::AudioClip* clip);
    // Start a ramp; the clip is stepped once per frame until the ramp ends.
    virtual void pitchSoundTo(window::AudioClip* clip, float factor, int frames);
    virtual void volumeSoundTo(window::AudioClip* clip, int volume, int frames, bool pauseAtEnd);
    // Stops entry i of the sound table; an index outside the table does nothing.
    void stopSoundAt(int i);
    // The sound table becomes a copy of clips: the stage takes over the references the clips
    // came with (clips of the old table that are not in the new one are released).
    void adoptSounds(const lang::ObjectArray* clips);
    // The sound table becomes the loader's clips, each with a reference of the stage's own.
    void takeSounds(const lang::ObjectArray& loaderClips);
    // Data made without a description: clips become the sound table (adoptSounds), both string
    // tables are emptied and the data counts as ready.
    virtual void setImages(int, lang::ObjectArray* clips);

    lang::ObjectArray sounds; // the description's clips, in file order
    bool soundEnabled = true;
    util::Vector rampingSounds{10}; // clips with a running volume or pitch ramp (no duplicates)

    // A named event from a sprite (its argument a lang::String) goes to onNamedEvent.
    bool receive(window::Event* event) override;

    // The frame's window timer: input, then the frame steps that are due, then the paint.
    void timerTick();

    // ---- Sleeping while nothing is due (GameCanvas3Sleep.cpp) ----
    // The longest the window thread sleeps between ticks, unless its caller asks for no limit.
    static constexpr int MaxSleepMs = 1000;
    // msUntilNextTick's longest for a caller that is woken by every change (its messages wake
    // the stage), and its answer when no step is due until something wakes the stage.
    static constexpr int NoLongestSleep = -1;
    static constexpr int UntilWoken = -1;
    // When the window thread must tick next, in milliseconds from now: queued input at once,
    // else when the next frame step is due or, while the stage sleeps, when the first step that
    // does something is due (at most longest; with no longest, UntilWoken when nothing is due).
    int msUntilNextTick(int longest = MaxSleepMs);
    // Something may have changed the stage from outside a tick (input, a message, a handler):
    // the steps slept through so far are accounted and the stage ticks as usual again. True when
    // it was asleep, so the caller should tick it soon.
    bool wake();
    bool isSleeping() const { return sleeping.load(); }
    // Nothing on the stage but its sprites would change in a frame step: no input waiting, no
    // transition, sound ramp or removal (the sprites answer through spritesIdleFrames).
    virtual bool isQuiet();
    // Frame steps do nothing at all for now (the game's canvas while its window is hidden).
    virtual bool isStepSuspended();
    // The steps a quiet stage may sleep through before its step must look at something outside
    // it (a process it watches); INT32_MAX when it watches nothing.
    virtual int stepsBeforeNextLook();
    // The wait cursor, then closeFrame.
    void quit();

    // The sprite entered under name, or null (no reference added).
    SpriteBase* getSprite(const lang::String& spriteName);
    SpriteBase* getSprite(const char* spriteName);
    // Puts the sprite at index (on top when index < 0 or past the end) under name ("" for none).
    void addSprite(const char* spriteName, SpriteBase* sprite, int index);
    // The same, just under other (at the bottom when other is null or not on the stage).
    void addSpriteBelow(const char* spriteName, SpriteBase* sprite, SpriteBase* other);
    int indexOfSprite(SpriteBase* sprite);
    // The sprite at index with a reference added, or null.
    SpriteBase* getSpriteAt(int index);
    // Queues the sprite to leave the sprite list at the end of the next frame step.
    void removeSprite(SpriteBase* sprite);
    // Takes the current transition off the stage and keeps this one (may be null).
    void setTransition(TransitionSprite* newTransition);
    // Appends the event for the next tick; false for null, before start or while stopping.
    bool queueEvent(window::Event* event);
    // Index of the first sprite a paint draws: the topmost one that covers the whole stage
    // opaquely (0 when none, or while a transition runs).
    int firstUncoveredSprite();
    // Index of the topmost sprite that covers the whole stage opaquely; -1 when none does, or
    // while a transition runs.
    int opaqueCover();
    // Every queued event, oldest first, through processEvent.
    void dispatchQueuedInput();
    // The stage's top-level window is minimised or hidden: frames are stepped but not painted.
    bool isOutOfSight();

    // The string tables and strings hold one reference to each element.
    lang::StringArray firstStringTable;
    lang::StringArray secondStringTable;
    lang::StringArray strings;
    util::Hashtable* names;
    lang::Object* owner;
    lang::String name;
    lang::String descriptionPath;
    lang::IntArray data;
    lang::Timer timer;
    double lastInterval;
    double startTime;
    double accumulator;
    int frameCounter;
    int backlog;
    bool showFps;
    util::Vector* sprites;
    util::Vector removals;
    util::Vector notifications;
    util::Vector inputQueue;
    window::Event* currentEvent;
    lang::String pressedName;
    bool dataReady;
    bool paused;
    bool running;
    bool repaint;
    bool stopping;
    TransitionSprite* transition;
    // Units of the description, counted by the loader thread and read by the loading screen,
    // and the units loaded so far.
    std::atomic<int> descriptionCount;
    std::atomic<int> progress;

protected:
    // Makes the sprite list and the names table of a stage built in code.
    void ensureSpriteList();
    // The notification walk of one frame step (the caller holds the stage's monitor).
    void fireDueNotifications();
    // Ticks every sprite, then takes the queued removals off the list.
    void tickSprites();
    // One step of every running ramp, last entry first; a finished ramp leaves the list.
    void stepSoundRamps();
    // Stop, unload and release of every clip of the sound table.
    void stopAllSounds();
    void unloadSounds();
    void releaseSounds();
    // Width and height of the screen the transition captures: the parent frame's, else ours.
    void captureSize(int* width, int* height);
    // After a step that left the stage quiet: the next msUntilNextTick sleeps until the first
    // notification is due.
    void planSleep();
    // The steps that may run as counting only before a notification fires (INT32_MAX: none).
    int stepsBeforeNextNotification();
    // The steps every sprite may sleep through (INT32_MAX: as many as there are).
    int spritesIdleFrames();
    // Accounts the steps slept through up to now (the caller holds the frame-and-paint monitor).
    void accountSleptSteps();
    // count steps of a quiet stage: the counter and the one-shot notifications' counts.
    virtual void skipQuietSteps(int count);

    std::atomic<bool> sleeping{false};
    int sleepBudget = 0;       // steps the sleep may account without running them
    bool sleepPlanned = false; // the last step left the stage quiet; msUntilNextTick sleeps
    bool paintSkipped = false; // a paint was due while the window was out of sight
    // The load expected pictures at the first frame: the next paint books their atlas places.
    std::atomic<bool> bookingDue{false};
    // The next paint draws everything: nothing painted yet, or the last frame cannot be trusted.
    bool wholeRepaint = true;
    // Steps until what the load left behind goes (decoded pixels the textures hold, the heap's
    // free pages); 0: nothing waits.
    int leftoversDueIn = 0;
    // Lets what the load left behind go: the pictures' pixels their textures hold, and the free
    // pages of the heap back to the system.
    void letLoadLeftoversGo();

private:
    void placeSprite(const char* spriteName, SpriteBase* sprite, int index, SpriteBase* below);
    void drawSprites(window::Graphics* g);
    // Notes where every sprite is drawn now and gathers the stage rectangles that changed,
    // merged into a few, into parts; true when the whole screen must be painted instead
    // (GameCanvas3Repaint.cpp).
    bool planRepaint(window::Graphics* target, std::vector<util::Rectangle>* parts);
    // Draws those rectangles alone over the last frame and presents only them.
    void paintParts(window::Graphics* target, const std::vector<util::Rectangle>& parts);
    void captureTransition(window::Graphics* g);
    void drawFpsOverlay(window::Graphics* g);
    void finishTransition();
};

} // namespace sprite
