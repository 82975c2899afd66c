// What saving the largest Klondike game costs on the window thread, where it runs between frames:
// a long game whose undo list fills the record to its 30000-byte limit, written and stored as
// the game in progress in a profile store on a temporary file. Goal: under 10 ms.
#include "game/shell/SavedGameStore.h"
#include "game/variants/KlondikeState.h"
#include "sprite/User.h"
#include "tests/shell/FakeGameContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class BenchProfile {
public:
    BenchProfile() {
        m_folder = (std::filesystem::temp_directory_path() / "fennimoor-bench-XXXXXX").string();
        if (mkdtemp(m_folder.data()) == nullptr) {
            std::abort();
        }
        setenv("FENNIMOOR_REGISTRY", (m_folder + "/registry.sqlite").c_str(), 1);
        profile = new sprite::User();
        profile->open(lang::String("Bench"));
    }
    ~BenchProfile() {
        profile->release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    sprite::User* profile;

private:
    std::string m_folder;
};

// A dealt game whose stock has been turned through over and over: one undo record a turn, more
// than the record has room for.
KlondikeState* longGame() {
    KlondikeState* state = new KlondikeState();
    state->m_drawCount = 1;
    state->m_deckTurnLimit = -1;
    state->newDeck(0, 30);
    state->m_deck->resetDeck();
    state->deal();
    while (state->getUndoCount() < 2000) {
        state->turnStock();
    }
    return state;
}

void BM_SaveLargestKlondikeGame(benchmark::State& bench) {
    static BenchProfile shared;
    FakeGameContext context;
    context.inProgress = true;
    KlondikeState* game = longGame();
    const PositionFormat format = game->getFormat();
    lang::ByteArray* record = SavedGameRecord::write(game, format);
    bench.counters["record_bytes"] = record->length;
    record->release();
    for (auto _ : bench) {
        SavedGameStore::saveGame(shared.profile, game, format, 0, true);
    }
    game->release();
}
BENCHMARK(BM_SaveLargestKlondikeGame)->Unit(benchmark::kMillisecond);

} // namespace
