// The interface root shared by lang::Object and the interfaces (lang::Runnable): the operations
// every library object answers, so an interface pointer can be counted, locked and asked its class.
#pragma once

namespace lang {

class Object;
class String;

class ObjectI {
public:
    virtual int addRef() = 0;
    // Drops one reference; the object destroys itself when its count falls below 1.
    virtual int release() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual int hashCode() const = 0;
    virtual bool equals(const Object* other) const = 0;
    virtual String toString() const = 0;
    // Waits for a notify or at most ms milliseconds (-1: no limit), with the monitor released.
    virtual void wait(int ms) = 0;
    virtual void wait() = 0;
    virtual void notify() = 0;
    virtual void notifyAll() = 0;
    // True for the class's own short name and every base's ("Object" for every object).
    virtual bool isInstanceOf(const char* className) const = 0;
    virtual const char* getClassName() const = 0;

protected:
    // Objects are destroyed through release, never through an interface pointer.
    ~ObjectI() = default;
};

} // namespace lang
