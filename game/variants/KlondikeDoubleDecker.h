// KlondikeDoubleDecker: Klondike with two decks (challenge 12) on nine columns and eight
// foundations, two per suit, drawn with the small cards. The rules are KlondikeState's for id 12;
// this class binds the larger layout and places the small cards, and otherwise plays as Klondike.
#pragma once

#include "game/variants/Klondike.h"

class KlondikeDoubleDecker : public Klondike {
public:
    // Creates a KlondikeDoubleDecker by the name "KlondikeDoubleDecker".
    class KlondikeDoubleDeckerClass : public lang::Class {
    public:
        KlondikeDoubleDeckerClass() : lang::Class("KlondikeDoubleDecker") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<KlondikeDoubleDeckerClass> classObject;

    // The layout rectangles of piles 0..18, in pile order.
    static const int DD_RECT_COUNT = 19;
    static const char* const DD_PILE_RECT_NAMES[DD_RECT_COUNT];
    // The discard's last three cards lie this far apart, the first of them this far left of the
    // point the pile's count moves it to.
    static const int DD_DISCARD_FAN = 14;
    static const int DD_DISCARD_FAN_START = 30;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "KlondikeDoubleDecker"; }

    int getLastFoundation() override { return 9; }
    int getPileRectCount() const override { return DD_RECT_COUNT; }
    const char* const* getPileRectNames() const override { return DD_PILE_RECT_NAMES; }
    // Klondike's placement for the small cards.
    void placeOf(int pile, int index, int& x, int& y) override;
    // Klondike's rebuild with every card brought forward in pile order, then the undo button
    // follows the position.
    void rebuildCardSprites() override;
};

// Places the double decker's class object at its position of the second start-up run.
void placeKlondikeDoubleDeckerGlobals(lang::StartupTable& table);
