// lang::Class, the class object through which description files create objects by class name.
// Each creatable class nests one (DialogSprite::DialogSpriteClass), built by the start-up runs
// and entered in the process-wide registry under its name.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace util {
class Hashtable;
}

namespace lang {

class Class : public Object {
public:
    // Enters this class object in the registry under name (the registry is made on first use).
    explicit Class(const char* name);
    // Takes the name out of the registry; the last class object to go releases the registry.
    ~Class() override;
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Class"; }

    // A new object of the class, with one reference owned by the caller.
    virtual Object* newInstance() = 0;

    // The class object registered under exactly this name (the newest when two share it), no
    // reference added; null when none is or there is no registry.
    static Class* forName(const String& name);
    static Class* forName(const char* name);
    // The registry, or null while no class object exists.
    static util::Hashtable* registry();

    const String& getName() const { return m_name; }

private:
    String m_name;
};

} // namespace lang
