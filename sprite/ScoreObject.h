// sprite::ScoreObject, one entry of a high-score table of the settings store: who, how much, at
// what level, with which setting.
#pragma once

#include "lang/String.h"

namespace sprite {

class ScoreObject : public lang::Object {
public:
    ScoreObject(const lang::String& name, int score, int level, int setting);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ScoreObject"; }

    lang::String name;
    int score;
    int level;
    int setting;
};

} // namespace sprite
