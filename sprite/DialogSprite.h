// sprite::DialogSprite, the container through which all input reaches the game: it names its
// children, turns a press, release or key into a result name (a button's name, or the empty name
// when the input was consumed), passes input on to nested dialogs, and can be modal or dragged.
// Every screen of the game is a dialog, and so is the running card game.
#pragma once

#include "lang/String.h"
#include "sprite/FancyContainer.h"
#include "util/Hashtable.h"

namespace window {
class Event;
}

namespace sprite {

class DialogSprite : public FancyContainer {
public:
    // Creates DialogSprite(false) by name ("DialogSprite").
    class DialogSpriteClass : public lang::Class {
    public:
        DialogSpriteClass() : lang::Class("DialogSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<DialogSpriteClass> classObject;

    // Answers of the input operations, filterResult, buttonClicked and onNamedEvent.
    enum Result {
        NOT_HANDLED = 0, // not for this dialog
        RESULT = 1,      // resultName holds the name to report
        CLOSED = 2,      // reported as "CLOSED"
        CONSUMED = 3,    // swallowed; no name is reported
    };

    explicit DialogSprite(bool modal);
    ~DialogSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "DialogSprite"; }
    bool isInteractive() override { return true; }

    // numbers[0] to [3] as a BoundsSprite; [4] modal when 1; [5] hidden unless 1; [6] draggable
    // when not 0. Fewer than four numbers fail.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its own work is the base's and the shown and hidden calls of a change of visibility,
    // which setVisible announces; its children answer for theirs.
    bool announcesMotion() override;
    bool contains(int x, int y) override;
    void shown() override;
    void hidden() override;
    // Also takes the child's name out of the name table.
    bool remove(SpriteBase* child) override;

    // ---- Virtual operations added here, in slot order ----
    virtual bool insertNamedAfter(const lang::String& childName, SpriteBase* child,
                                  SpriteBase* after);
    virtual bool addNamed(const lang::String& childName, SpriteBase* child);
    // Inserted right below before (at the bottom when before is null or not a child).
    virtual bool insertBefore(SpriteBase* child, SpriteBase* before);
    virtual bool insertNamedBefore(const lang::String& childName, SpriteBase* child,
                                   SpriteBase* before);
    // For every button child and, through them, every nested dialog's buttons.
    virtual void setClickOnRelease(bool on);
    // Whether the dialog takes keys.
    virtual bool isOpen();
    // Offers a named event to the nested dialogs from the top down; the first answer from 1 to 3.
    virtual int onNamedEvent(lang::String* eventName);
    // Filter of a result produced by a click or a key.
    virtual int buttonClicked(const lang::String& resultName, lang::String* outName, int modifiers);
    // Filter of a result: the base asks the visible nested dialogs from the top down.
    virtual int filterResult(const lang::String& resultName, lang::String* outName);
    virtual int keyPressed(int key);
    virtual int mousePressed(window::Event* event);
    virtual int mouseReleased(window::Event* event);
    // True when the pointer is over something active.
    virtual bool mouseMoved(window::Event* event);
    // The children's images loaded, without touching lastSeenVisible.
    virtual void childrenShown();

    // The child stored under the name (no reference added), or null.
    SpriteBase* getSprite(const lang::String& childName);
    SpriteBase* getSprite(const char* childName);
    void setDraggable(bool on) { draggable = on ? 1 : 0; }
    // The nested description's name table (a reference is taken); with the dialog hidden since
    // it was last seen visible, its children's images are let go at once.
    void adoptNames(util::Hashtable* names);
    // The description loader calls this after adding the children: the dialog takes the nested
    // loader's name table.
    void childrenLoaded(DataLoader* nested) override;

    const lang::String& getResultName() const { return resultName; }
    const lang::String& getPressedName() const { return pressedName; }
    bool isModal() const { return modal != 0; }
    void setModal(bool on) { modal = on ? 1 : 0; }
    bool isDraggable() const { return draggable != 0; }
    bool isDragging() const { return dragging != 0; }
    void setUseOwnBounds(bool on) { useOwnBounds = on ? 1 : 0; }

protected:
    // Maps a nested dialog's filter answer: 0 keeps the nested result, 1 takes outName, 2 and 3
    // swallow the input; any other value gives fallback.
    int mapNestedFilter(int filterAnswer, const lang::String& outName, int fallback);
    // Names the child: a non-empty name goes into the name table.
    void nameChild(const lang::String& childName, SpriteBase* child);

    lang::String resultName;
    lang::String pressedName;
    util::Hashtable* nameTable;
    unsigned char lastSeenVisible;
    unsigned char modal;
    unsigned char useOwnBounds;
    unsigned char draggable;
    unsigned char dragging;
    int lastPointerX;
    int lastPointerY;

private:
    // Filters a nested dialog's answer 1 or 2 through its filterResult.
    int takeNestedResult(DialogSprite* nested, int fallback);
};

} // namespace sprite
