// Reference counting shared by every Direct3D object: created with one reference, deleted at the
// last Release, from whichever thread drops it.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <atomic>

namespace d3d9gl {

template <class Interface> class ComObject : public Interface {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;

private:
    std::atomic<ULONG> m_references{1};
};

// Holds one reference to a Direct3D object and drops it when replaced or destroyed.
template <class T> class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* object) : m_object(object) {
        if (m_object)
            m_object->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.m_object) {}
    ComRef& operator=(const ComRef& other) {
        reset(other.m_object);
        return *this;
    }
    ~ComRef() { reset(nullptr); }

    void reset(T* object) {
        if (object)
            object->AddRef();
        T* old = m_object;
        m_object = object;
        if (old)
            old->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace d3d9gl
