// Undo: one move of a position's undo list. Every game records (from, to, count, extra, flag);
// Pyramid records six ints (two piles, two cards, two indexes) in the second form.
#pragma once

#include "lang/Object.h"

class Undo : public lang::Object {
public:
    Undo(int from, int to, int count, int extra, bool flag);
    Undo(int from, int to, int count, int extra, int fifth, int sixth);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Undo"; }

    int m_from;
    int m_to;
    int m_count;
    int m_extra;
    // The first form keeps 0 or 1 here, the second a full int.
    int m_flag;
    // Set only by the second form.
    int m_sixth;
};
