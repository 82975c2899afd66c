// util::Hashtable and its snapshot enumeration: lookups by equality, shadowed keys, negative
// hashes, rehashing, references held and dropped.
#include "util/Hashtable.h"
#include "lang/Integer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// addRef returns the new count, so one less is the count before the call; release undoes the probe
// at once.
int references(lang::Object* o) {
    int count = o->addRef() - 1;
    o->release();
    return count;
}

// -1 stands for nothing found, which works because the tests store no negative values.
int valueOf(lang::Object* o) {
    return o != nullptr ? static_cast<lang::Integer*>(o)->intValue() : -1;
}

// The table takes its own reference on the value. Releasing the creator's leaves the entry as the
// only holder, so the value goes when the entry does.
void putInt(util::Hashtable& table, const char* key, int value) {
    lang::Integer* n = new lang::Integer(value);
    table.put(key, n);
    n->release();
}

// put does not replace: a second SCORE stands in front of the first and hides it until it is
// removed. Hence three entries for two keys.
TEST(HashtableTest, PutGetRemoveWithShadowedKeys) {
    util::Hashtable table;
    lang::String key("SCORE");
    putInt(table, "SCORE", 1);
    putInt(table, "LEVEL", 5);
    putInt(table, "SCORE", 2);
    EXPECT_EQ(table.size(), 3);

    struct Step {
        const char* name;
        bool remove;
        bool removed;
        int found;
    };
    // The steps build on one another and have to run in this order; each works on what the last
    // left in the table.
    const Step steps[] = {
        {"the newer entry stands first", false, false, 2},
        {"removing takes out the newer", true, true, 1},
        {"then the older is found again", false, false, 1},
        {"removing the older too", true, true, -1},
        {"a missing key is no error", true, false, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.remove) {
            EXPECT_EQ(table.remove(&key), step.removed);
        }
        EXPECT_EQ(valueOf(table.get(&key)), step.found);
        EXPECT_EQ(table.containsKey(&key), step.found >= 0);
    }
    lang::String level("LEVEL");
    EXPECT_EQ(valueOf(table.get(&level)), 5);
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.get(nullptr), nullptr);
}

// A key with a chosen hash code, equal to any Probe of the same name.
class Probe : public lang::Object {
public:
    Probe(int hash, int id) : m_hash(hash), m_id(id) {}
    int hashCode() const override { return m_hash; }
    // Equality goes by m_id alone, so keys can share a hash and still differ. isInstanceOf comes
    // before the cast, so an object of another type is simply unequal.
    bool equals(const lang::Object* other) const override {
        return other != nullptr && other->isInstanceOf("Probe") &&
               static_cast<const Probe*>(other)->m_id == m_id;
    }
    bool isInstanceOf(const char* name) const override {
        return lstrcmpA(name, "Probe") == 0 || Object::isInstanceOf(name);
    }

private:
    int m_hash;
    int m_id;
};

TEST(HashtableTest, NegativeAndExtremeHashesAreFoundAgain) {
    // -1 % 100 is negative in C++ and the lowest int has no positive counterpart, so neither a
    // plain remainder nor negating the hash gives a valid bucket for all of these. The lowest int
    // is written as a difference because 2147483648 does not fit an int.
    const int hashes[] = {-1, -100, -2147483647 - 1, 2147483647, 0, -23, 199};
    util::Hashtable table;
    for (int i = 0; i < 7; ++i) {
        Probe* key = new Probe(hashes[i], i);
        lang::Integer* value = new lang::Integer(i);
        table.put(key, value);
        key->release();
        value->release();
    }
    for (int i = 0; i < 7; ++i) {
        Probe probe(hashes[i], i);
        EXPECT_EQ(valueOf(table.get(&probe)), i) << hashes[i];
    }
    // Shares hash -1 with the first key but not its id, so a match of hashes alone must not find
    // it.
    Probe absent(-1, 99);
    EXPECT_EQ(table.get(&absent), nullptr);
}

TEST(HashtableTest, RehashesTo204BucketsAtThe51stEntryAndKeepsEveryKey) {
    util::Hashtable table;
    EXPECT_EQ(table.bucketCount(), 100);
    for (int i = 0; i < 120; ++i) {
        std::string key = "key" + std::to_string(i);
        putInt(table, key.c_str(), i);
        if (i == 49) {
            EXPECT_EQ(table.bucketCount(), 100) << "50 entries fit";
        }
        if (i == 50) {
            EXPECT_EQ(table.bucketCount(), 204) << "the 51st entry rehashes";
        }
    }
    for (int i = 0; i < 120; ++i) {
        lang::String key(("key" + std::to_string(i)).c_str());
        ASSERT_EQ(valueOf(table.get(&key)), i);
    }
}

TEST(HashtableTest, KeepsItsOwnKeyCopyAndOneReferencePerKeyAndValue) {
    util::Hashtable table;
    lang::String* key = new lang::String("name");
    lang::Integer* value = new lang::Integer(3);
    // Passing the String by reference stores a copy of it, while the pointer form below keeps the
    // object itself and adds a reference.
    table.put(*key, value);
    key->append("changed");
    lang::String original("name");
    EXPECT_EQ(table.get(&original), value);
    EXPECT_EQ(references(key), 1) << "the caller's String is not kept";

    table.put(key, value);
    EXPECT_EQ(references(key), 2);
    EXPECT_EQ(references(value), 3);
    table.put(key, nullptr); // null values are allowed
    // get gives null both for a null value and for a missing key; containsKey tells them apart.
    EXPECT_TRUE(table.containsKey(key));
    EXPECT_EQ(table.get(key), nullptr);
    // Takes out the newest entry, the one with the null value, so 3 shows again behind it.
    EXPECT_TRUE(table.remove(key));
    EXPECT_EQ(valueOf(table.get(key)), 3);
    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(references(key), 1);
    EXPECT_EQ(references(value), 1);
    table.put(static_cast<lang::Object*>(nullptr), value); // no key, nothing stored
    EXPECT_EQ(table.size(), 0);
    key->release();
    value->release();
}

TEST(HashtableTest, EnumerationsAreSnapshotsHoldingReferences) {
    util::Hashtable empty;
    util::Hashtable::HTEnum* none = empty.keys();
    EXPECT_FALSE(none->hasMoreElements());
    EXPECT_EQ(none->nextElement(), nullptr);
    none->release();

    util::Hashtable table;
    for (int i = 0; i < 5; ++i) {
        putInt(table, ("k" + std::to_string(i)).c_str(), i);
    }
    util::Hashtable::HTEnum* keys = table.keys();
    util::Hashtable::HTEnum* elements = table.elements();
    table.clear(); // the snapshots keep their objects alive
    std::set<std::string> keyTexts;
    std::set<int> valueSet;
    while (keys->hasMoreElements()) {
        keyTexts.insert(static_cast<lang::String*>(keys->nextElement())->getBytes());
    }
    while (elements->hasMoreElements()) {
        valueSet.insert(valueOf(elements->nextElement()));
    }
    EXPECT_EQ(keyTexts, (std::set<std::string>{"k0", "k1", "k2", "k3", "k4"}));
    EXPECT_EQ(valueSet, (std::set<int>{0, 1, 2, 3, 4}));
    keys->release();
    elements->release();
}

TEST(HashtableTest, EnumerationOrderIsBucketThenNewestFirst) {
    // Integer keys hash to their value: buckets 1, 1 (shadowing) and 3.
    util::Hashtable table;
    // 101 % 100 is 1, so 101 joins 1 in its bucket and, being newer, comes first; 3 was put first
    // but comes last.
    const int keys[] = {3, 1, 101};
    for (int k : keys) {
        lang::Integer* key = new lang::Integer(k);
        table.put(key, key);
        key->release();
    }
    util::Hashtable::HTEnum* walk = table.elements();
    std::vector<int> order;
    while (walk->hasMoreElements()) {
        order.push_back(valueOf(walk->nextElement()));
    }
    walk->release();
    EXPECT_EQ(order, (std::vector<int>{101, 1, 3}));
}

TEST(HashtableTest, SharedBetweenThreads) {
    util::Hashtable table;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&table, t] {
            for (int i = 0; i < 200; ++i) {
                std::string key = std::to_string(t) + ":" + std::to_string(i);
                putInt(table, key.c_str(), i);
                lang::String probe(key.c_str());
                // Other threads may make the table rehash between the put and this lookup, as 800
                // entries far exceed the 50 that fit at first.
                EXPECT_EQ(valueOf(table.get(&probe)), i);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    // put adds an entry every time, so 4 * 200 calls must leave 800; a lost insertion would show
    // here.
    EXPECT_EQ(table.size(), 800);
}

} // namespace
