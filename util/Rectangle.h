// util::Rectangle, an axis-aligned rectangle (x, y, width, height) for bounds, clips and layouts.
#pragma once

#include "lang/Object.h"

namespace util {

class Rectangle : public lang::Object {
public:
    Rectangle() : x(0), y(0), width(0), height(0) {}
    Rectangle(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
    Rectangle(const Rectangle& other) = default;
    Rectangle& operator=(const Rectangle& other) = default;

    // Field equality with another rectangle; the inherited equals stays the identity test.
    virtual bool equals(const Rectangle& other) const;
    using lang::Object::equals;

    int hashCode() const override;
    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Rectangle"; }

    void setBounds(const Rectangle& other);
    // Whether (px, py) lies inside; the right and bottom edges are outside.
    bool contains(int px, int py) const;
    // Becomes the overlap with other, or all zeros when they do not overlap.
    void intersect(const Rectangle& other);

    int x;
    int y;
    int width;
    int height;
};

} // namespace util
