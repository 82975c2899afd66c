// soundgen: makes the game's sound effects (16-bit mono WAV at 22050 Hz) and its menu music (an
// S3M module) for every item the sound table names. Runs at build time; the same sources give
// the same bytes.
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/MenuMusic.h"
#include "tools/soundgen/S3mFixtures.h"
#include "tools/soundgen/SoundTable.h"
#include "tools/soundgen/WavFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// Runs in one of two modes. With --seeds it writes S3M modules into a folder; otherwise it reads
// the sound table, walks its items, builds the bytes of each in memory and writes them as one file
// under the items folder. The first failure ends the run with status 1 and leaves the files
// written so far in place, while arguments that do not fit give status 2.
int usage() {
    fprintf(stderr, "usage: soundgen --table FILE --items DIR\n"
                    "       soundgen --seeds DIR   (S3M modules for the loader's fuzz target)\n");
    return 2;
}

} // namespace

// The menu music and every one-effect test module, as seeds of the S3M loader's fuzz target.
int writeSeeds(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The fixture names become file names next to menu.s3m, so a fixture called menu would
    // overwrite the music.
    std::vector<std::pair<std::string, soundgen::S3mModule>> modules = {
        {"menu", soundgen::MenuMusic::compose()}};
    for (const soundgen::S3mFixture& fixture : soundgen::S3mFixtures::all()) {
        modules.emplace_back(fixture.name, fixture.module);
    }
    for (const auto& [name, module] : modules) {
        std::string path = folder + "/" + name + ".s3m";
        if (!soundgen::writeFile(path, soundgen::writeS3m(module))) {
            fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--seeds") == 0) {
        return writeSeeds(argv[2]);
    }
    std::string table, items;
    // Options come as name and value, so i moves by two, and a repeated option takes its last
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--table") == 0) {
            table = argv[i + 1];
        } else if (strcmp(argv[i], "--items") == 0) {
            items = argv[i + 1];
        } else {
            return usage();
        }
    }
    // argc counts the program name, so complete pairs make it odd. With "--table t --items" it is
    // 4, and the loop above has skipped the name that lacks a value.
    if (table.empty() || items.empty() || argc % 2 == 0) {
        return usage();
    }
    soundgen::SoundTable sounds;
    std::string reason;
    if (!sounds.read(table, reason)) {
        fprintf(stderr, "soundgen: %s: %s\n", table.c_str(), reason.c_str());
        return 1;
    }
    std::error_code error;
    // This overload reports failure through error instead of throwing, which matters because the
    // call stands outside the try block below.
    std::filesystem::create_directories(items, error);
    if (error) {
        fprintf(stderr, "soundgen: cannot make %s\n", items.c_str());
        return 1;
    }
    try {
        for (const std::string& item : sounds.items()) {
            std::vector<uint8_t> bytes;
            std::string file;
            if (item == soundgen::SoundTable::kMusicItem) {
                bytes = soundgen::writeS3m(soundgen::MenuMusic::compose());
                // The music keeps the item's name as it stands, whereas an effect gets .wav added.
                file = item;
            } else if (soundgen::Effects::has(item)) {
                soundgen::Effect effect = soundgen::Effects::render(item);
                bytes =
                    soundgen::wavBytes(soundgen::toPcm16(effect.samples), soundgen::kSampleRate);
                file = item + ".wav";
            } else {
                fprintf(stderr, "soundgen: %s: no recipe for the item %s\n", table.c_str(),
                        item.c_str());
                return 1;
            }
            std::string path = items + "/" + file;
            if (!soundgen::writeFile(path, bytes)) {
                fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
