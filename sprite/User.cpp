// sprite::User: settings, profiles, binary values in pieces, credits and high-score tables over
// the registry of the current user.
#include "sprite/User.h"

#include "lang/ObjectLock.h"
#include "lang/ProcessSettings.h"
#include "platform/registry/registry.h"
#include "sprite/UserGlobals.h"
#include "sprite/UserHeldWrites.h"
#include "util/Vector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sprite {

namespace {

// Turns setting names into registry paths and moves values between the registry and the program.
// Reads pass through readValue, which asks HeldWrites for a pending change before it looks at the
// store through withValueKey. Writes become StoreWrite records that commit hands to HeldWrites, to
// be applied or queued. Credits and score tables live in memory between calls: open loads both,
// the destructor writes the credits, and a change to a table rewrites the stored entries. Until
// open has set productPath, commit drops what it is given.
const char kProductRoot[] = "Software\\Tallowick\\";
// Limits in bytes, checked by readValue, which treats a longer value as missing. The terminator
// counts, so the longest text getString gives back has 1022 characters.
const DWORD kStringRoom = 1023;
const DWORD kNumberRoom = 20;
const DWORD kKeyNameRoom = 1024;
// Both the number of entries saveScores stores per table and the size at which addScore starts to
// refuse scores that beat nobody.
const int kSavedPerTable = 10;
const int kStartingCredits = 500000;

// A number stored as text: blanks, one sign and the digits up to the first other character,
// wrapped to 32 bits as every other number of the program is, never left to overflow.
int decimalToInt32(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    // Unsigned arithmetic wraps where signed arithmetic would be undefined: "4294967295" ends as
    // -1. Text without digits gives 0, and "-12x" gives -12.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    }
    // Negating while still unsigned lets "-2147483648" through: 0 - 2147483648 wraps to the same
    // bits, which convert to the lowest int.
    return static_cast<int>(negative ? 0u - value : value);
}

} // namespace

User::User() : key(nullptr), storedScoreCount(0), credits(0) {}

// The credits go first, while the key is still open for commit, and before the flush, so that a
// refused credits write gets one more try.
User::~User() {
    if (credits != 0) {
        setInt(*creditsKey, credits);
    }
    // The last chance for what the store refused so far; a line says what stays unwritten.
    HeldWrites::instance().flush(true);
    if (key != nullptr) {
        RegCloseKey(key);
    }
}

bool User::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "User") == 0 || lang::Object::isInstanceOf(className);
}

// When the key can be neither opened nor created, key stays null but productPath is set. Reads
// then try to open it again in withValueKey, and commit writes by the complete path instead.
void User::open(const lang::String& productKey) {
    if (key != nullptr) {
        RegCloseKey(key);
        key = nullptr;
    }
    const lang::String path = lang::String(kProductRoot) + productKey;
    productPath = path.getBytes();
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.getBytes(), 0, KEY_ALL_ACCESS, &opened) !=
            ERROR_SUCCESS &&
        RegCreateKeyExA(HKEY_CURRENT_USER, path.getBytes(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS) {
        opened = nullptr;
    }
    key = opened;
    // These reads need key and productPath in place. loadScores also uses scorePrefix as it stands
    // now, so setProductKey has to come before open for the tables to be read from its sub-key.
    credits = getInt(*creditsKey, 0);
    loadScores();
    lang::String fontName = getString(lang::String("fontName"), *emptyKey);
    // Without a stored name the default font is left as it is.
    if (!fontName.isEmpty()) {
        setDefaultFontName(fontName);
    }
    setNonAscentDescent(getInt(lang::String("nonAscentDescent"), 2));
}

// The handle passed to use is valid during that call: a sub-key is closed straight after it, and
// the product's key stays with the object. When no key can be had, use is not run, so a caller
// must start from a result that means failure, as readValue does with found.
template <typename Use> void User::withValueKey(const lang::String& name, Use use) {
    if (key == nullptr && !productPath.empty()) {
        // The store would not open before: it may have come free since.
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, productPath.c_str(), 0, KEY_ALL_ACCESS, &opened) ==
            ERROR_SUCCESS) {
            key = opened;
        }
    }
    if (key == nullptr) {
        return;
    }
    // "Ann\Stats\WINS" is split into the path "Ann\Stats" and the value name "WINS"; a name
    // without a backslash goes to the open key unchanged.
    const int slash = name.lastIndexOf('\\');
    if (slash < 0) {
        use(key, name.getBytes());
        return;
    }
    const lang::String path = name.substring(0, slash);
    const lang::String value = name.substring(slash + 1);
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, path.getBytes(), 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS &&
        RegCreateKeyExA(key, path.getBytes(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &sub, nullptr) != ERROR_SUCCESS) {
        return;
    }
    use(sub, value.getBytes());
    RegCloseKey(sub);
}

// A held removal answers false at once, because the store may still contain the old value. Held
// data is measured against room just as stored data is, so a value reads the same before and after
// it gets through.
bool User::readValue(const lang::String& name, DWORD room, DWORD& type, std::string& data) {
    switch (HeldWrites::instance().find(fullPath(name), type, data)) {
    case HeldAnswer::Removed:
        return false;
    case HeldAnswer::Held:
        return data.size() <= room;
    case HeldAnswer::Unknown:
        break;
    }
    bool found = false;
    withValueKey(name, [&](HKEY at, const char* value) {
        // The first query asks for the size alone, so that an oversized value is turned down
        // before memory is set aside for it.
        DWORD size = 0;
        if (RegQueryValueExA(at, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            size > room) {
            return;
        }
        data.resize(size);
        found = RegQueryValueExA(at, value, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                 &size) == ERROR_SUCCESS;
        // The second query reports the bytes it really delivered, which can be fewer than
        // announced if the value was replaced between the two calls.
        data.resize(size);
    });
    return found;
}

// Accepts both forms a number may be stored in. Any other type, or a REG_DWORD that is not four
// bytes long, gives the default.
int User::getInt(const lang::String& name, int defaultValue) {
    DWORD type = REG_NONE;
    std::string data;
    if (!readValue(name, kNumberRoom, type, data)) {
        return defaultValue;
    }
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        return static_cast<int>(number);
    }
    if (type == REG_SZ) {
        // The std::string ends in a zero of its own, so text stored without a terminator is still
        // read within bounds.
        return decimalToInt32(data.c_str());
    }
    return defaultValue;
}

// The four bytes are kept as they lie in memory, so negative numbers survive: -1 is stored as
// 0xFFFFFFFF and getInt casts it back to -1.
void User::setInt(const lang::String& name, int value) {
    const DWORD number = static_cast<DWORD>(value);
    commit(StoreWrite{StoreWrite::Value, fullPath(name), REG_DWORD,
                      std::string(reinterpret_cast<const char*>(&number), sizeof number)},
           name);
}

lang::String User::getString(const lang::String& name, const lang::String& defaultValue) {
    DWORD type = REG_NONE;
    std::string data;
    if (readValue(name, kStringRoom, type, data) && type == REG_SZ) {
        // Building from c_str stops at the first zero, which keeps the stored terminator out of
        // the String's length.
        return lang::String(data.c_str());
    }
    return defaultValue;
}

// The extra byte is the terminator, which REG_SZ data has to include: "ab" is stored as three
// bytes.
void User::setString(const lang::String& name, const lang::String& value) {
    commit(StoreWrite{StoreWrite::Value, fullPath(name), REG_SZ,
                      std::string(value.getBytes(), static_cast<size_t>(value.length()) + 1)},
           name);
}

// Whether the name is a value or a sub-key is decided when the write is applied, possibly much
// later if it is held.
void User::remove(const lang::String& name) {
    commit(StoreWrite{StoreWrite::Remove, fullPath(name)}, name);
}

// The result serves as the registry path from HKEY_CURRENT_USER and as the name by which
// HeldWrites matches reads to pending writes, so both sides must build it here.
std::string User::fullPath(const lang::String& name) const {
    return productPath + "\\" + name.getBytes();
}

// The record carries the full path even when the write goes through the open key, since a replay
// starts from HKEY_CURRENT_USER and no longer has that key.
void User::commit(const StoreWrite& write, const lang::String& name) {
    if (productPath.empty()) {
        return; // never opened: nowhere to write
    }
    if (key != nullptr) {
        HeldWrites::instance().write(write, key, name.getBytes());
    } else {
        HeldWrites::instance().write(write, HKEY_CURRENT_USER, write.path);
    }
}

void User::removeKey(const lang::String& name) {
    // An empty name would open the product's key itself, and deleteTree would then remove the
    // sub-keys of all profiles.
    if (name.isEmpty()) {
        return;
    }
    commit(StoreWrite{StoreWrite::RemoveKey, fullPath(name)}, name);
}

void User::setBinary(const lang::String& name, const lang::ByteArray& data) {
    const size_t length = data.length > 0 ? static_cast<size_t>(data.length) : 0;
    commit(StoreWrite{StoreWrite::Value, fullPath(name), REG_BINARY,
                      std::string(reinterpret_cast<const char*>(data.data), length)},
           name);
}

// The data travels as one record and is cut up when it is applied, so a held value stays whole.
// Empty data leaves no pieces, and getBinaryChunked then answers false.
void User::setBinaryChunked(const lang::String& name, const lang::ByteArray& data) {
    const size_t length = data.length > 0 ? static_cast<size_t>(data.length) : 0;
    commit(StoreWrite{StoreWrite::Pieces, fullPath(name), REG_BINARY,
                      std::string(reinterpret_cast<const char*>(data.data), length)},
           name);
}

// The type is not checked, so a value of another type gives its raw bytes. The size limit is
// INT_MAX because a ByteArray counts in int. On false, out is left alone.
bool User::getBinary(const lang::String& name, lang::ByteArray* out) {
    DWORD type = REG_NONE;
    std::string data;
    if (out == nullptr || !readValue(name, static_cast<DWORD>(INT_MAX), type, data)) {
        return false;
    }
    out->resize(static_cast<int>(data.size()));
    if (!data.empty()) {
        std::memcpy(out->data, data.data(), data.size());
    }
    return true;
}

// Reads "name\0", "name\1" and so on until one is missing; 10000 bytes come back as 4096, 4096 and
// 1808. The first piece replaces what out held, and without a first piece out is not touched.
bool User::getBinaryChunked(const lang::String& name, lang::ByteArray* out) {
    if (out == nullptr) {
        return false;
    }
    lang::ByteArray piece;
    bool any = false;
    for (int i = 0; getBinary(name + "\\" + i, &piece); ++i) {
        if (!any) {
            *out = piece;
            any = true;
        } else if (piece.length > 0 && out->length <= INT_MAX - piece.length) {
            const int old = out->length;
            out->resize(old + piece.length);
            std::memcpy(out->data + old, piece.data, static_cast<size_t>(piece.length));
        }
    }
    return any;
}

void User::listKeys(lang::ObjectArray* out) {
    if (out == nullptr) {
        return;
    }
    // Holds one reference to each String. Those still listed at the end pass to out, and one
    // struck off by a held removal is released here.
    std::vector<lang::String*> names;
    for (DWORD index = 0; key != nullptr; ++index) {
        char name[kKeyNameRoom];
        DWORD size = kKeyNameRoom;
        LONG status = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        names.push_back(new lang::String(name));
    }
    // What held writes make or remove, as the store will show it once they are through.
    for (const auto& [name, made] : HeldWrites::instance().keysBelow(productPath)) {
        // The changes come oldest first, so for a profile removed and then made again the later
        // one decides. Names are compared without regard to case, as registry keys are.
        auto same = std::find_if(names.begin(), names.end(), [&name](lang::String* listed) {
            return lstrcmpiA(listed->getBytes(), name.c_str()) == 0;
        });
        if (made && same == names.end()) {
            names.push_back(new lang::String(name.c_str()));
        } else if (!made && same != names.end()) {
            (*same)->release();
            names.erase(same);
        }
    }
    out->resize(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        out->data[i] = names[i];
    }
}

// With the prefix "Games\" and k = 3 the score is found at "Games\SCORE3". The five values of one
// entry share the same k.
lang::String User::storedName(const lang::String& valueKey, int k) const {
    return scorePrefix + valueKey + k;
}

// Entries are numbered from 0 without gaps across all tables, so the first index without a score
// ends the list. A score of -1 cannot be stored as an entry for that reason. Nothing is sorted:
// within a table the entries keep the order of their numbers, which is how saveScores wrote them.
void User::loadScores() {
    ObjectLock guard(this, true);
    scoreTables.clear();
    int k = 0;
    for (;; ++k) {
        const int score = getInt(storedName(*scoreKey, k), -1);
        if (score == -1) {
            break;
        }
        const lang::String name = getString(storedName(*scoreNameKey, k), *emptyKey);
        lang::String table = getString(storedName(*scoreModeKey, k), *emptyKey);
        const int setting = getInt(storedName(*scoreSettingKey, k), 0);
        const int level = getInt(storedName(*levelKey, k), 0);
        util::Vector* entries = static_cast<util::Vector*>(scoreTables.get(&table));
        if (entries == nullptr) {
            entries = new util::Vector();
            scoreTables.put(table, entries);
            // The table's own reference keeps the Vector alive from here on; the one from new is
            // given up. The entries below are handled the same way.
            entries->release();
        }
        ScoreObject* entry = new ScoreObject(name, score, level, setting);
        entries->addElement(entry);
        entry->release();
    }
    storedScoreCount = k;
}

// The index k runs on from table to table: with tables of 10 and 3 entries, the numbers 0 to 12
// are used. Numbers above the new count are not removed here, so a caller that shrinks a table
// must run removeStoredEntries first.
void User::saveScores() {
    ObjectLock guard(this, true);
    int k = 0;
    util::Hashtable::HTEnum* tables = scoreTables.keys();
    while (tables->hasMoreElements()) {
        lang::String* table = static_cast<lang::String*>(tables->nextElement());
        util::Vector* entries = static_cast<util::Vector*>(scoreTables.get(table));
        const int count = entries != nullptr ? entries->size() : 0;
        for (int i = 0; i < count && i < kSavedPerTable; ++i, ++k) {
            ScoreObject* entry = static_cast<ScoreObject*>(entries->elementAt(i));
            setString(storedName(*scoreNameKey, k), entry->name);
            setString(storedName(*scoreModeKey, k), *table);
            setInt(storedName(*scoreKey, k), entry->score);
            setInt(storedName(*levelKey, k), entry->level);
            setInt(storedName(*scoreSettingKey, k), entry->setting);
        }
    }
    tables->release();
    storedScoreCount = k;
}

// Relies on storedScoreCount from the last load or save, so it has to run before saveScores
// replaces that count. Running it twice does no harm, as deleting a missing value counts as done.
void User::removeStoredEntries() {
    // Values only: a profile that happens to be called "SCORE0" is not a score entry.
    for (int k = 0; k < storedScoreCount; ++k) {
        for (lang::String* valueKey :
             {&*scoreNameKey, &*scoreModeKey, &*scoreKey, &*levelKey, &*scoreSettingKey}) {
            const lang::String name = storedName(*valueKey, k);
            commit(StoreWrite{StoreWrite::RemoveValue, fullPath(name)}, name);
        }
    }
}

// "Games" and "Games\" give the same prefix. Entries already loaded or stored are not moved.
void User::setProductKey(const lang::String& productKey) {
    ObjectLock guard(this, true);
    scorePrefix = productKey;
    if (!scorePrefix.endsWith("\\")) {
        scorePrefix.append('\\');
    }
}

int User::addScore(const lang::String& name, const lang::String& table, int level, int score,
                   int setting) {
    ObjectLock guard(this, true);
    util::Vector* entries = static_cast<util::Vector*>(scoreTables.get(&table));
    if (entries == nullptr) {
        entries = new util::Vector();
        scoreTables.put(table, entries);
        entries->release();
    }
    const int count = entries->size();
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        // The strict comparison puts a tie behind the earlier entry: adding 700 to 900, 700, 500
        // gives index 2.
        if (static_cast<ScoreObject*>(entries->elementAt(i))->score < score) {
            index = i;
        }
    }
    // No entry is lower, so the score could only go last, and a table of ten has no place there.
    if (index < 0 && count >= kSavedPerTable) {
        return -1;
    }
    ScoreObject* entry = new ScoreObject(name, score, level, setting);
    if (index < 0) {
        index = count;
        entries->addElement(entry);
    } else {
        entries->insertElementAt(entry, index);
    }
    entry->release();
    saveScores();
    return index;
}

int User::addScoreDefault(const lang::String& name, int level, int score, int setting) {
    return addScore(name, *emptyKey, level, score, setting);
}

// The entry is borrowed: no reference is added and the lock ends with the call, so the pointer
// holds for as long as the entry stays in its table.
ScoreObject* User::entry(const lang::String& table, int i) {
    ObjectLock guard(this, true);
    util::Vector* entries = static_cast<util::Vector*>(scoreTables.get(&table));
    if (entries == nullptr || i < 0 || i >= entries->size()) {
        return nullptr;
    }
    return static_cast<ScoreObject*>(entries->elementAt(i));
}

// Points into the entry or at the shared emptyKey. No String is made, so the caller has nothing to
// release.
lang::String* User::getScoreName(const lang::String& table, int i) {
    ScoreObject* found = entry(table, i);
    return found != nullptr ? &found->name : &*emptyKey;
}

lang::String* User::getScoreNameDefault(int i) {
    return getScoreName(*emptyKey, i);
}

// A missing entry gives 0, which a real entry may hold too; getScore tells them apart with -1.
int User::getScoreLevel(const lang::String& table, int i) {
    ScoreObject* found = entry(table, i);
    return found != nullptr ? found->level : 0;
}

int User::getScoreLevelDefault(int i) {
    return getScoreLevel(*emptyKey, i);
}

int User::getScore(const lang::String& table, int i) {
    ScoreObject* found = entry(table, i);
    return found != nullptr ? found->score : -1;
}

int User::getScoreDefault(int i) {
    return getScore(*emptyKey, i);
}

int User::getScoreSetting(const lang::String& table, int i) {
    ScoreObject* found = entry(table, i);
    return found != nullptr ? found->setting : 0;
}

void User::clearScores(const lang::String& table) {
    ObjectLock guard(this, true);
    if (!scoreTables.containsKey(&table)) {
        return;
    }
    scoreTables.remove(&table);
    // The old entries go while storedScoreCount still covers them. The remaining tables are then
    // numbered afresh from 0, which closes the gap that would end loadScores early.
    removeStoredEntries();
    saveScores();
}

// The next addScore that succeeds, or a clearScores on a known table, stores the tables held in
// memory again.
void User::eraseStoredScores() {
    ObjectLock guard(this, true);
    removeStoredEntries();
}

int User::getCreditsRaw() {
    ObjectLock guard(this, true);
    return credits;
}

// This read can change the balance: after it a 0 has become 500000, and the destructor will store
// that. getCreditsRaw shows the balance untouched.
int User::getCredits() {
    ObjectLock guard(this, true);
    if (credits == 0) {
        credits = kStartingCredits;
    }
    return credits;
}

// The sum is formed unsigned so that it wraps: 2147483647 plus 1 becomes -2147483648. No limit is
// applied, and the result stays in memory until the destructor.
int User::addCredits(int n) {
    ObjectLock guard(this, true);
    credits = static_cast<int>(static_cast<uint32_t>(credits) + static_cast<uint32_t>(n));
    return credits;
}

// A balance brought down to exactly 0 is refilled by the next getCredits.
int User::subtractCredits(int n) {
    ObjectLock guard(this, true);
    credits = static_cast<int>(static_cast<uint32_t>(credits) - static_cast<uint32_t>(n));
    return credits;
}

void User::resetCredits() {
    ObjectLock guard(this, true);
    credits = kStartingCredits;
}

int User::getExtra() {
    return 0;
}

} // namespace sprite
