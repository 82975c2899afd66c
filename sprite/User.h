// sprite::User, the settings and profile store: every setting, profile, statistic, high-score
// table and saved game of the program, kept under "Software\Tallowick\" + the product key in the
// current user's registry. Every operation goes straight to the registry; only the credits and
// the score tables are also held here. Reads that fail give their defaults; writes the store
// refuses are held in memory (and read back from there) until a later write gets them through.
//
// A value name without a backslash is a value of the open key; one with backslashes is split at
// the last into a sub-key path (opened, or created when missing, for that one call) and a value
// name.
#pragma once

#include "lang/ByteArray.h"
#include "lang/ObjectArray.h"
#include "lang/String.h"
#include "platform/kernel/wintypes.h"
#include "sprite/ScoreObject.h"
#include "sprite/UserHeldWrites.h"
#include "util/Hashtable.h"

#include <string>

namespace sprite {

class User : public lang::Object {
public:
    User();
    // Writes "CREDITS" when the credits are not 0, then closes the key.
    ~User() override;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // Closes an open key and opens (or creates) the product's; reads the credits and the score
    // tables, and the process-wide "fontName" and "nonAscentDescent" settings.
    virtual void open(const lang::String& productKey);
    // A REG_DWORD's value, or a REG_SZ's text as a decimal number wrapped to 32 bits.
    virtual int getInt(const lang::String& name, int defaultValue);
    virtual void setInt(const lang::String& name, int value);
    virtual lang::String getString(const lang::String& name, const lang::String& defaultValue);
    virtual void setString(const lang::String& name, const lang::String& value);
    // Deletes the value; when there is none, the sub-key of that name with everything below it.
    virtual void remove(const lang::String& name);
    virtual void setBinary(const lang::String& name, const lang::ByteArray& data);
    // Stores data as pieces of 4096 bytes, REG_BINARY values "0", "1", ... in the sub-key name.
    // The pieces are written, and those of an older, longer value removed, in one transaction:
    // a reader sees the old value or the new one, never a mix.
    virtual void setBinaryChunked(const lang::String& name, const lang::ByteArray& data);
    // False when the value is missing.
    virtual bool getBinary(const lang::String& name, lang::ByteArray* out);
    // The pieces joined in order, up to the first missing one; false when there is none.
    virtual bool getBinaryChunked(const lang::String& name, lang::ByteArray* out);
    // The names of the open key's sub-keys (the profiles) in the registry's order, as new Strings
    // the caller releases.
    virtual void listKeys(lang::ObjectArray* out);
    virtual void loadScores();
    // Score values are stored under this sub-key from now on.
    virtual void setProductKey(const lang::String& key);
    // Inserts the entry by score, best first; its index, or -1 when a full table has no room.
    virtual int addScore(const lang::String& name, const lang::String& table, int level, int score,
                         int setting);
    virtual int addScoreDefault(const lang::String& name, int level, int score, int setting);
    // The entry's name (owned by the entry), or the empty String when there is no such entry.
    virtual lang::String* getScoreName(const lang::String& table, int i);
    virtual lang::String* getScoreNameDefault(int i);
    virtual int getScoreLevel(const lang::String& table, int i);
    virtual int getScoreLevelDefault(int i);
    // -1 when there is no such entry.
    virtual int getScore(const lang::String& table, int i);
    virtual int getScoreDefault(int i);
    virtual void clearScores(const lang::String& table);
    // Removes the stored entries; the tables held here stay.
    virtual void eraseStoredScores();
    virtual int getScoreSetting(const lang::String& table, int i);
    virtual int getCreditsRaw();
    // A balance of 0 is first set to 500000.
    virtual int getCredits();
    virtual int addCredits(int n);
    virtual int subtractCredits(int n);
    virtual void resetCredits();
    virtual int getExtra();
    // Deletes the sub-key of that name with everything below it; a value of that name stays
    // (deleting a profile never touches a setting that shares its name).
    virtual void removeKey(const lang::String& name);

    // The open key's path under HKEY_CURRENT_USER ("Software\Tallowick\" + the product key); empty
    // before open.
    const std::string& keyPath() const { return productPath; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "User"; }

private:
    // Runs use on the key a value name lives in, with the value's own name; nothing without one.
    template <typename Use> void withValueKey(const lang::String& name, Use use);
    // The value's type and bytes as a read sees them: a write still held back answers before the
    // store. False when there is none, or when it is longer than room bytes.
    bool readValue(const lang::String& name, DWORD room, DWORD& type, std::string& data);
    void saveScores();
    void removeStoredEntries();
    // The entry, or null.
    ScoreObject* entry(const lang::String& table, int i);
    lang::String storedName(const lang::String& key, int k) const;
    // The value's path under HKEY_CURRENT_USER.
    std::string fullPath(const lang::String& name) const;
    // Writes through the open key (or from HKEY_CURRENT_USER while none is open), held for a
    // later write when the store refuses it.
    void commit(const StoreWrite& write, const lang::String& name);

    HKEY key;
    std::string productPath; // "Software\Tallowick\" + the product key, once opened
    util::Hashtable scoreTables;
    lang::String scorePrefix;
    int storedScoreCount;
    int credits;
};

} // namespace sprite
