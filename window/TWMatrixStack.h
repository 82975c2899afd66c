// The transform stack of the Direct3D graphics (window::GraphicsWWinDX::TWMatrixStack): each
// painting scope pushes a copy of the current transform, scale, rotate and flip multiply onto it,
// and image draws read its top.
#pragma once

#include "lang/Object.h"
#include "platform/d3d9/d3d9.h"

namespace window {

class TWMatrixStack : public lang::Object {
public:
    TWMatrixStack() : m_top(nullptr) {}
    ~TWMatrixStack() override;
    TWMatrixStack(const TWMatrixStack&) = delete;
    TWMatrixStack& operator=(const TWMatrixStack&) = delete;

    // A new entry copying the top's transform (identity on an empty stack).
    void push();
    void pop();
    void loadIdentity();
    void translate(float tx, float ty);
    void scale(float sx, float sy);
    void rotate(float degrees);
    // The current transform, or null on an empty stack (with the error line).
    D3DMATRIX* getTop();
    bool isEmpty() const { return m_top == nullptr; }
    // Pops every entry.
    void clear();

private:
    struct Entry {
        D3DMATRIX current;
        D3DMATRIX second; // identity, carried along
        float translation[2];
        float lastScale[2];
        float lastRotation;
        Entry* next;
    };
    // The top entry, or null after printing the empty-stack error.
    Entry* topOrError();

    Entry* m_top;
};

} // namespace window
