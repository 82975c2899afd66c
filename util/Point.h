// util::Point, a position in pixels.
#pragma once

#include "lang/Object.h"

namespace util {

class Point : public lang::Object {
public:
    Point() : x(0), y(0) {}
    Point(int px, int py) : x(px), y(py) {}

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Point"; }

    int x;
    int y;
};

} // namespace util
