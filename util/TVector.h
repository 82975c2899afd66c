// util::TVector, a typed list of plain pointers (textures, tiles, particles) over
// util::TVectorBase; it never counts references.
#pragma once

#include "util/TVectorBase.h"

namespace util {

// T is the element pointer type, as in TVector<window::TileDX*>.
template <typename T> class TVector : public TVectorBase {
public:
    TVector() : TVectorBase(10) { m_array = new void*[10](); }

    void add(T element) { addPointer(element); }
    // First index holding that very pointer, or -1.
    int indexOf(T element) { return indexOfPointer(element); }
    // The caller passes an index in [0, count).
    void removeElementAt(int index) { removePointerAt(index); }
    bool removeElement(T element) { return removePointer(element); }

    int size() const { return m_count; }
    T elementAt(int index) const { return static_cast<T>(m_array[m_start + index]); }
};

} // namespace util
