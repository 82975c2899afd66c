// sprite::ScoreObject: a plain record.
#include "sprite/ScoreObject.h"

namespace sprite {

// The four values are stored as given, with no range check, and stay public, so callers can change
// them afterwards.
ScoreObject::ScoreObject(const lang::String& name, int score, int level, int setting)
    : name(name), score(score), level(level), setting(setting) {}

bool ScoreObject::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ScoreObject") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace sprite
