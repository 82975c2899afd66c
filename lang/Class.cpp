// lang::Class and the class registry, a util::Hashtable from name to class object.
#include "lang/Class.h"

#include "util/Hashtable.h"

namespace {

// Class objects are made and destroyed by the start-up runs on one thread; from the entry
// function on the registry is only read.
util::Hashtable* classRegistry = nullptr;

} // namespace

namespace lang {

Class::Class(const char* name) : m_name(name) {
    if (classRegistry == nullptr) {
        classRegistry = new util::Hashtable();
    }
    classRegistry->put(m_name, this);
}

Class::~Class() {
    if (classRegistry != nullptr) {
        classRegistry->remove(&m_name);
        if (classRegistry->size() == 0) {
            classRegistry->release();
            classRegistry = nullptr;
        }
    }
}

bool Class::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Class") == 0 || Object::isInstanceOf(className);
}

Class* Class::forName(const String& name) {
    if (classRegistry == nullptr) {
        return nullptr;
    }
    return static_cast<Class*>(classRegistry->get(&name));
}

Class* Class::forName(const char* name) {
    return forName(String(name, true));
}

util::Hashtable* Class::registry() {
    return classRegistry;
}

} // namespace lang
