// InstructionsDialog, the rule book of a game: full-page pictures turned with a back and a next
// arrow, closed with a close button. The plain book has two pages; the challenge book has three,
// the first explaining the challenge's rule with its title, the game's logo and the rule's number.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "lang/String.h"
#include "sprite/DialogSprite.h"

namespace sprite {
class AnimateSprite;
class ButtonSprite;
} // namespace sprite

class InstructionsDialog : public sprite::DialogSprite {
public:
    // Creates the dialog by name ("InstructionsDialog").
    class InstructionsDialogClass : public lang::Class {
    public:
        InstructionsDialogClass() : lang::Class("InstructionsDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<InstructionsDialogClass> classObject;

    static constexpr int MaxPages = 3;

    InstructionsDialog();
    // Releases the pages and the bound buttons.
    ~InstructionsDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "InstructionsDialog"; }
    // The page position from the description's first two numbers, the three pages made and
    // added, the buttons bound with a rectangle hit test and raised; then page 1.
    void childrenLoaded(sprite::DataLoader* nested) override;
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<InstructionsDialog>() && childrenAnnounceMotion();
    }
    // The arrows turn the pages; any other button goes to the canvas by its name.
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;

    // 2 for a plain game's book, 3 for a challenge's.
    void setPageCount(int n);
    void showCloseButton(bool show);
    // Loads the pages of the game or challenge id (and a challenge's title, logo and number)
    // and goes to page 1. An id without a base game shows no page.
    void setGame(int id);
    void resetPages();
    // The title, logo and numbers belong to the first page of a challenge book only.
    void hideChallengeInfo();

    int getCurrentPage() const { return m_currentPage; }
    int getPageCount() const { return m_pageCount; }
    int getPageX() const { return m_pageX; }
    int getPageY() const { return m_pageY; }
    // The archive name of a page's picture as the last setGame chose it ("" for none).
    const lang::String& getPageName(int page) const;
    sprite::AnimateSprite* getPage(int page) const;
    bool isLoaded() const { return m_loaded; }

private:
    // Sets the picture named name on page i (none for an empty or missing name).
    void loadPage(int i, const lang::String& name);
    // Fills in the first page of a challenge: its rule page name and the number it shows.
    void chooseRulePage(int id);
    // Shows the page next to the current one (delta -1 or +1).
    void turnPage(int delta);
    void updateArrows();
    void raise(const char* childName);

    int m_currentPage;
    int m_pageCount;
    int m_pageX;
    int m_pageY;
    sprite::AnimateSprite* m_pages[MaxPages];
    lang::String m_pageNames[MaxPages];
    sprite::ButtonSprite* m_closeButton;
    sprite::ButtonSprite* m_nextArrow;
    sprite::ButtonSprite* m_backArrow;
    bool m_loaded;
};
