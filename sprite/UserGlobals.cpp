// The settings store's value names and their places in the sprite units' run.
#include "sprite/UserGlobals.h"

namespace sprite {

// Defines the Strings from which the settings store builds its value names, and enters them in the
// start-up table. A lambda constructs each String in the storage it is handed, and
// placeUserGlobals gives each a position in the SpriteUnits run. The texts are part of the stored
// format: with a changed text, values saved earlier would no longer be found.
lang::StartupGlobal<lang::String> creditsKey([](void* at) { new (at) lang::String("CREDITS"); });
lang::StartupGlobal<lang::String> scoreKey([](void* at) { new (at) lang::String("SCORE"); });
lang::StartupGlobal<lang::String> levelKey([](void* at) { new (at) lang::String("LEVEL"); });
lang::StartupGlobal<lang::String> scoreNameKey([](void* at) {
    new (at) lang::String("SCORENAME");
});
lang::StartupGlobal<lang::String> scoreModeKey([](void* at) {
    new (at) lang::String("SCOREMODE");
});
lang::StartupGlobal<lang::String> scoreSettingKey([](void* at) {
    new (at) lang::String("SCORESETTING");
});
lang::StartupGlobal<lang::String> emptyKey([](void* at) { new (at) lang::String(""); });

// A further name needs its definition above, an order constant in lang::startup and an entry here.
// The last argument is a label that shows the String's text.
void placeUserGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    namespace order = lang::startup;
    const lang::StartupRun run = lang::StartupRun::SpriteUnits;
    table.place(globalEntry<creditsKey>(run, order::UserValueCredits, "\"CREDITS\""));
    table.place(globalEntry<scoreKey>(run, order::UserValueScore, "\"SCORE\""));
    table.place(globalEntry<levelKey>(run, order::UserValueLevel, "\"LEVEL\""));
    table.place(globalEntry<scoreNameKey>(run, order::UserValueScoreName, "\"SCORENAME\""));
    table.place(globalEntry<scoreModeKey>(run, order::UserValueScoreMode, "\"SCOREMODE\""));
    table.place(
        globalEntry<scoreSettingKey>(run, order::UserValueScoreSetting, "\"SCORESETTING\""));
    table.place(globalEntry<emptyKey>(run, order::UserValueEmpty, "\"\" (empty name)"));
}

} // namespace sprite
