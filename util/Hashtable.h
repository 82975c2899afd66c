// util::Hashtable, a chained hash table from object keys (nearly always lang::String names) to
// object values, holding a reference to each key and value; every operation under its monitor.
// Its enumeration HTEnum walks a snapshot, so it is independent of later changes.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "util/Enumeration.h"

namespace util {

class Hashtable : public lang::Object {
public:
    class HTEnum : public Enumeration {
    public:
        explicit HTEnum(int size);
        ~HTEnum() override;
        HTEnum(const HTEnum&) = delete;
        HTEnum& operator=(const HTEnum&) = delete;

        bool hasMoreElements() override;
        // Null once every element has been handed out.
        lang::Object* nextElement() override;
        bool isInstanceOf(const char* className) const override;
        const char* getClassName() const override;

    private:
        friend class Hashtable;
        int m_size;
        int m_index;
        lang::Object** m_array;
    };

    Hashtable();
    ~Hashtable() override;
    Hashtable(const Hashtable&) = delete;
    Hashtable& operator=(const Hashtable&) = delete;

    // Adds an entry before any older one of an equal key (which is kept, and found again once the
    // newer is removed). A null key is not stored.
    void put(lang::Object* key, lang::Object* value);
    // The table keeps its own copy of the key.
    void put(const lang::String& key, lang::Object* value);
    void put(const char* key, lang::Object* value);
    // The value of the newest entry whose key the argument equals (no reference added), or null.
    lang::Object* get(const lang::Object* key);
    bool containsKey(const lang::Object* key);
    // Takes out the newest matching entry and drops its references; false when none matched.
    bool remove(const lang::Object* key);
    void clear();
    // New enumerations (count 1, owned by the caller) over snapshots of the keys or values.
    HTEnum* keys();
    HTEnum* elements();

    int size();
    int bucketCount();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override;

private:
    struct Entry {
        lang::Object* key;
        lang::Object* value;
        Entry* next;
    };

    int bucketOf(const lang::Object* key) const;
    Entry** find(const lang::Object* key);
    void rehash(int buckets);
    HTEnum* snapshot(bool values);

    int m_bucketCount;
    Entry** m_buckets;
    int m_entryCount;
};

} // namespace util
