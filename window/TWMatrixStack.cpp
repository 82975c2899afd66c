// The Direct3D graphics' transform stack.
#include "window/TWMatrixStack.h"

#include "window/MatrixMath.h"

namespace window {

namespace {
// Keeps a linked list of transforms whose head is the current one. push adds a copy to work on and
// pop drops it, which brings back the transform from before the push. translate, scale and rotate
// multiply the head in place and note their arguments beside it; on an empty stack they print the
// error line and change nothing.
const double degreesToRadians = 0.01745329238474369;
}

TWMatrixStack::~TWMatrixStack() {
    clear();
}

void TWMatrixStack::clear() {
    while (m_top) {
        Entry* next = m_top->next;
        delete m_top;
        m_top = next;
    }
}

TWMatrixStack::Entry* TWMatrixStack::topOrError() {
    if (!m_top)
        OutputDebugStringA("Error!  Trying to get a matrix from empty stack!\n");
    return m_top;
}

void TWMatrixStack::push() {
    Entry* entry = new Entry();
    if (m_top)
        entry->current = m_top->current;
    else
        matrix::identity(&entry->current);
    matrix::identity(&entry->second);
    // Only the matrix is inherited; these records start neutral, so they cover just the calls made
    // on this entry.
    entry->translation[0] = entry->translation[1] = 0.0f;
    entry->lastScale[0] = entry->lastScale[1] = 1.0f;
    entry->lastRotation = 0.0f;
    entry->next = m_top;
    m_top = entry;
}

void TWMatrixStack::pop() {
    if (!m_top) {
        OutputDebugStringA("Warning!  Trying to pop matrix from empty stack!\n");
        return;
    }
    Entry* next = m_top->next;
    delete m_top;
    m_top = next;
}

void TWMatrixStack::loadIdentity() {
    // Resets the matrix alone; the recorded translation, scale and rotation keep their values.
    if (Entry* top = topOrError())
        matrix::identity(&top->current);
}

void TWMatrixStack::translate(float tx, float ty) {
    Entry* top = topOrError();
    if (!top)
        return;
    top->translation[0] += tx;
    top->translation[1] += ty;
    D3DMATRIX t;
    matrix::identity(&t);
    t.m[0][3] = tx;
    t.m[1][3] = ty;
    // The new factor goes on the right, so the latest call acts on points first. After
    // translate(10, 0) and scale(2, 2), x 1 maps to 12; with the calls swapped it maps to 22.
    matrix::multiply(top->current, t, &top->current);
}

void TWMatrixStack::scale(float sx, float sy) {
    Entry* top = topOrError();
    if (!top)
        return;
    // Holds the latest factors only, whereas translation adds up over calls.
    top->lastScale[0] = sx;
    top->lastScale[1] = sy;
    D3DMATRIX s;
    matrix::identity(&s);
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    matrix::multiply(top->current, s, &top->current);
}

void TWMatrixStack::rotate(float degrees) {
    Entry* top = topOrError();
    if (!top)
        return;
    top->lastRotation = degrees;
    D3DMATRIX r;
    matrix::rotationZ(static_cast<float>(degrees * degreesToRadians), &r);
    matrix::multiply(top->current, r, &top->current);
}

// The pointer leads into the live entry: writing through it changes the current transform, and it
// dangles once that entry is popped or cleared.
D3DMATRIX* TWMatrixStack::getTop() {
    Entry* top = topOrError();
    return top ? &top->current : nullptr;
}

} // namespace window
