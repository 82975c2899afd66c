// util::Hashtable: chains, growth by rehashing, and snapshots for enumeration.
#include "util/Hashtable.h"

#include "lang/ObjectLock.h"

#include <cstdlib>

namespace util {

// Stores entries in singly linked chains, one per bucket, and each entry owns a reference to its
// key and, unless null, to its value. put links a new entry at the head without searching, while
// get, containsKey and remove go through find. Once entries outnumber half the buckets, rehash
// relinks the same entries into a wider array. bucketOf, find and rehash take no lock themselves
// and rely on their callers to hold the monitor.
Hashtable::Hashtable() : m_bucketCount(100), m_buckets(new Entry*[100]()), m_entryCount(0) {}

Hashtable::~Hashtable() {
    clear();
    delete[] m_buckets;
}

// With 100 buckets a hash of -205 leaves -5 and so lands in bucket 5, together with 5 and 205.
int Hashtable::bucketOf(const lang::Object* key) const {
    // The remainder keeps the hash's sign; its magnitude is the bucket.
    return std::abs(key->hashCode() % m_bucketCount);
}

// Returns the address of the pointer that leads to the match, either a bucket head or the next
// field of the entry before it, so remove can unlink through it. Without a match it is the address
// of the chain's closing null. The key must not be null.
Hashtable::Entry** Hashtable::find(const lang::Object* key) {
    Entry** link = &m_buckets[bucketOf(key)];
    while (*link != nullptr && !key->equals((*link)->key)) {
        link = &(*link)->next;
    }
    return link;
}

void Hashtable::put(lang::Object* key, lang::Object* value) {
    if (key == nullptr) {
        return;
    }
    ObjectLock hold(this, true);
    Entry** head = &m_buckets[bucketOf(key)];
    *head = new Entry{key, value, *head};
    key->addRef();
    if (value != nullptr) {
        value->addRef();
    }
    ++m_entryCount;
    // From 100 buckets, the 51st entry (102 > 100) brings 204 buckets, and the 103rd (206 > 204)
    // brings 412.
    if (m_entryCount * 2 > m_bucketCount) {
        rehash(4 * m_entryCount);
    }
}

void Hashtable::put(const lang::String& key, lang::Object* value) {
    lang::String* own = new lang::String(key);
    put(own, value);
    // Drops the reference held since creation, which leaves the table's own.
    own->release();
}

void Hashtable::put(const char* key, lang::Object* value) {
    lang::String* own = new lang::String(key);
    put(own, value);
    own->release();
}

void Hashtable::rehash(int buckets) {
    Entry** moved = new Entry*[buckets]();
    Entry** old = m_buckets;
    int oldCount = m_bucketCount;
    // Both fields must change before the walk, because bucketOf divides by m_bucketCount.
    m_buckets = moved;
    m_bucketCount = buckets;
    for (int i = 0; i < oldCount; ++i) {
        Entry* entry = old[i];
        while (entry != nullptr) {
            Entry* next = entry->next;
            Entry** head = &m_buckets[bucketOf(entry->key)];
            entry->next = *head;
            *head = entry;
            entry = next;
        }
    }
    delete[] old;
}

// Null can also mean that the key is present with a null value; containsKey tells the two apart.
lang::Object* Hashtable::get(const lang::Object* key) {
    if (key == nullptr) {
        return nullptr;
    }
    ObjectLock hold(this, true);
    Entry* entry = *find(key);
    return entry != nullptr ? entry->value : nullptr;
}

bool Hashtable::containsKey(const lang::Object* key) {
    if (key == nullptr) {
        return false;
    }
    ObjectLock hold(this, true);
    return *find(key) != nullptr;
}

bool Hashtable::remove(const lang::Object* key) {
    if (key == nullptr) {
        return false;
    }
    ObjectLock hold(this, true);
    Entry** link = find(key);
    Entry* entry = *link;
    if (entry == nullptr) {
        return false;
    }
    *link = entry->next;
    // The entry is already unlinked and uncounted when the releases run, so a destructor that
    // calls back finds no trace of it.
    --m_entryCount;
    entry->key->release();
    lang::safeRelease(entry->value);
    delete entry;
    return true;
}

void Hashtable::clear() {
    ObjectLock hold(this, true);
    for (int i = 0; i < m_bucketCount; ++i) {
        Entry* entry = m_buckets[i];
        // Detached first, so that code run by a release cannot reach entries being freed.
        m_buckets[i] = nullptr;
        while (entry != nullptr) {
            Entry* next = entry->next;
            entry->key->release();
            lang::safeRelease(entry->value);
            delete entry;
            entry = next;
        }
    }
    m_entryCount = 0;
}

// Every entry fills one slot, so m_entryCount sizes the array exactly. A null value stays in as a
// null element, so a walk over the values should end on hasMoreElements, not on the first null.
Hashtable::HTEnum* Hashtable::snapshot(bool values) {
    ObjectLock hold(this, true);
    HTEnum* walk = new HTEnum(m_entryCount);
    int n = 0;
    for (int i = 0; i < m_bucketCount; ++i) {
        for (Entry* entry = m_buckets[i]; entry != nullptr; entry = entry->next) {
            lang::Object* object = values ? entry->value : entry->key;
            if (object != nullptr) {
                object->addRef();
            }
            walk->m_array[n++] = object;
        }
    }
    return walk;
}

Hashtable::HTEnum* Hashtable::keys() {
    return snapshot(false);
}

Hashtable::HTEnum* Hashtable::elements() {
    return snapshot(true);
}

int Hashtable::size() {
    ObjectLock hold(this, true);
    return m_entryCount;
}

int Hashtable::bucketCount() {
    ObjectLock hold(this, true);
    return m_bucketCount;
}

bool Hashtable::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Hashtable") == 0 || Object::isInstanceOf(className);
}

const char* Hashtable::getClassName() const {
    return "Hashtable";
}

} // namespace util
