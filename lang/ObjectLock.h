// ObjectLock, the scoped monitor guard: holds an object's monitor (and, unless borrowed, a
// reference to it) for the life of a block, so an exception leaving the block releases both.
#pragma once

#include "lang/Object.h"

class ObjectLock {
public:
    explicit ObjectLock(lang::Object* object) : ObjectLock(object, false) {}
    // A borrowed guard takes no reference: the caller keeps the object alive (containers use it
    // on themselves).
    ObjectLock(lang::Object* object, bool borrowed) : m_object(object), borrowed(borrowed) {
        if (!borrowed) {
            m_object->addRef();
        }
        m_object->lock();
    }
    ~ObjectLock() {
        m_object->unlock();
        if (!borrowed) {
            m_object->release();
        }
    }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    lang::Object* m_object;
    bool borrowed;
};
