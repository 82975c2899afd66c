// Loading a generated description of 2,000 entries: 20 containers, each filled from a nested file
// of 99 boxes, counted and then loaded as the stage does.
#include "lang/Startup.h"
#include "sprite/DataLoader.h"
#include "sprite/GameCanvas3.h"
#include "sprite/SpriteGlobals.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Each of the 20 containers names the same inner.txt, giving 20 + 20 * 99 = 2,000 entries. Both
// streams close on return, so the text is on file before a loader opens it.
void writeDescriptions(const std::filesystem::path& directory) {
    std::ofstream outer(directory / "outer.txt", std::ios::binary);
    outer << "<data>\r\n 1 2 3 0xFF000000\r\n<sprites>\r\n";
    for (int i = 0; i < 20; i++)
        outer << " box" << i << " FancyContainer:inner.txt 0 0 800 600\r\n";
    std::ofstream inner(directory / "inner.txt", std::ios::binary);
    inner << "; the children of every container\r\n<sprites>\r\n";
    // Child 3, for example, becomes "child3 BoundsSprite 3 6 10 10", followed by a remark.
    for (int i = 0; i < 99; i++)
        inner << " child" << i << " BoundsSprite " << i << " " << i * 2 << " 10 10 ; a box\r\n";
}

void BM_LoadNestedDescription(benchmark::State& state) {
    // The process id keeps benchmarks running at the same time out of each other's files.
    auto directory = std::filesystem::temp_directory_path() /
                     ("description-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    writeDescriptions(directory);
    // The globals are placed and built before the first sprite object is made.
    lang::StartupTable table;
    sprite::placeSpriteGlobals(table);
    table.buildAll();
    auto* stage = new sprite::GameCanvas3();
    int entries = 0;
    for (auto _ : state) {
        // A new loader each time puts its construction and release inside the measured time; the
        // stage is shared by all iterations.
        auto* loader =
            new sprite::DataLoader(lang::String(directory.string().c_str()), stage, nullptr);
        entries = loader->countDescription("outer.txt");
        bool ok = loader->loadDescription("outer.txt");
        benchmark::DoNotOptimize(ok);
        loader->release();
    }
    state.counters["entries"] = entries;
    // The stage goes before the globals that were built ahead of it.
    stage->release();
    table.destroyAll();
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_LoadNestedDescription)->Unit(benchmark::kMillisecond);

} // namespace
