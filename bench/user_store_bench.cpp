// What a setting costs through the settings store: sprite::User's setInt and getInt on a store
// file in a fresh temporary folder, for a value of the open key and one in a profile's sub-key
// (which opens and closes the sub-key around each call). Every write is its own transaction.
#include "sprite/User.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The store the benchmarks share: pointed at a temporary file before the first registry call,
// removed with its folder at exit.
class BenchStore {
public:
    BenchStore() {
        m_folder = (std::filesystem::temp_directory_path() / "fennimoor-bench-XXXXXX").string();
        if (mkdtemp(m_folder.data()) == nullptr) {
            std::abort();
        }
        setenv("FENNIMOOR_REGISTRY", (m_folder + "/registry.sqlite").c_str(), 1);
        user = new sprite::User();
        user->open(lang::String("Bench"));
    }
    ~BenchStore() {
        user->release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    sprite::User* user;

private:
    std::string m_folder;
};

sprite::User* store() {
    static BenchStore shared;
    return shared.user;
}

void setIntNamed(benchmark::State& state, const char* name) {
    sprite::User* user = store();
    const lang::String key(name);
    int value = 0;
    for (auto _ : state) {
        user->setInt(key, ++value);
    }
}

void getIntNamed(benchmark::State& state, const char* name) {
    sprite::User* user = store();
    const lang::String key(name);
    user->setInt(key, 42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(user->getInt(key, 0));
    }
}

void BM_SetInt(benchmark::State& state) {
    setIntNamed(state, "NORMALEXIT");
}
void BM_GetInt(benchmark::State& state) {
    getIntNamed(state, "NORMALEXIT");
}
void BM_SetIntInProfile(benchmark::State& state) {
    setIntNamed(state, "Player\\Klondike_Won");
}
void BM_GetIntInProfile(benchmark::State& state) {
    getIntNamed(state, "Player\\Klondike_Won");
}

BENCHMARK(BM_SetInt);
BENCHMARK(BM_GetInt);
BENCHMARK(BM_SetIntInProfile);
BENCHMARK(BM_GetIntInProfile);

} // namespace
