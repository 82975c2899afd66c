// The classes the descriptions name, every layer's and the game's own, built for a test suite as
// the program builds them at its start, and destroyed after it.
#pragma once

#include "game/shell/GameUnitGlobals.h"
#include "lang/Startup.h"
#include "sprite/LayerGlobals.h"

namespace test_support {

class GameClasses {
public:
    static void build() {
        table() = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table());
        placeGameUnitGlobals(*table());
        table()->buildAll();
    }
    static void destroy() {
        table()->destroyAll();
        delete table();
        table() = nullptr;
    }

private:
    static lang::StartupTable*& table() {
        static lang::StartupTable* built = nullptr;
        return built;
    }
};

} // namespace test_support
