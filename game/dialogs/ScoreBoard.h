// ScoreBoard, one board of the high-score service as read from a reply: its lines in reply order
// and the rank to highlight. The reply is XML read without network access, DTD loading or entity
// substitution; a reply that does not parse gives no board.
#pragma once

#include "game/dialogs/GlobalHighScores.h"
#include "lang/Object.h"
#include "util/Vector.h"

class ScoreBoard : public lang::Object {
public:
    // Longest name kept, in characters of the 8-bit code page.
    static const int kNameLength = 32;

    ScoreBoard();
    ~ScoreBoard() override;
    ScoreBoard(const ScoreBoard&) = delete;
    ScoreBoard& operator=(const ScoreBoard&) = delete;

    // The board of a reply (count 1, the caller's), or null when the text is not XML with a root.
    static ScoreBoard* read(const char* text, int length);

    // A number as atoi reads it (blanks, a sign, digits), held to the int range.
    static int readNumber(const char* text);
    // A name of the reply: UTF-8 to the 8-bit code page, controls dropped, cut to kNameLength.
    static lang::String readName(const char* utf8);

    // GlobalHighScores::Score lines in reply order.
    util::Vector entries;
    // The rank to highlight, -1 for none.
    int highlight;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ScoreBoard"; }
};
