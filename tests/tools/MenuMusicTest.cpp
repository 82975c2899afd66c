// The menu music as another player renders it (openmpt123, a test-only package): it lasts its
// 24 bars, plays at a sound level without clipping, and repeats over its loop point seamlessly.
#include "tools/soundgen/MenuMusic.h"
#include "tools/soundgen/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace soundgen;
namespace fs = std::filesystem;

class MenuMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "menumusic-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_module = (m_root / "menu.s3m").string();
        ASSERT_TRUE(writeFile(m_module, writeS3m(MenuMusic::compose())));
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Two passes through the song, mono 16-bit at the engine's rate.
    WavData renderTwice() {
        std::string out = (m_root / "menu.wav").string();
        std::string command = "openmpt123 --quiet --batch --samplerate 22050 --channels 1 "
                              "--no-float --repeat 1 --force -o " +
                              out + " " + m_module + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " (openmpt123 installed?)";
        return read(out);
    }

    WavData read(const std::string& path) {
        std::vector<uint8_t> bytes;
        WavData wav;
        std::string reason;
        EXPECT_TRUE(readFile(path, bytes)) << path;
        EXPECT_TRUE(readWav(bytes, wav, &reason)) << reason;
        return wav;
    }

    std::string info() {
        std::string command = "openmpt123 --info " + m_module + " 2>&1";
        std::string text;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            return text;
        }
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            text += buffer;
        }
        pclose(pipe);
        return text;
    }

    fs::path m_root;
    std::string m_module;
};

TEST_F(MenuMusicTest, AnotherPlayerGivesTheSongItsLength) {
    EXPECT_NEAR(MenuMusic::seconds(), 46.08, 1e-9);
    std::string text = info();
    size_t at = text.find("Duration...: ");
    ASSERT_NE(at, std::string::npos) << text;
    int minutes = 0;
    double seconds = 0;
    ASSERT_EQ(sscanf(text.c_str() + at + 13, "%d:%lf", &minutes, &seconds), 2) << text;
    EXPECT_NEAR(minutes * 60 + seconds, MenuMusic::seconds(), 0.05);
    EXPECT_NE(text.find("Channels...: 8"), std::string::npos) << text;
}

// A second opinion: xmp plays the song once through in its 46.08 seconds, without clipping.
TEST_F(MenuMusicTest, ASecondPlayerAgreesOnLengthAndLevel) {
    std::string out = (m_root / "xmp.wav").string();
    std::string command =
        "xmp --quiet -f 22050 -m -o " + out + " " + m_module + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (xmp installed?)";
    WavData wav = read(out);
    ASSERT_EQ(wav.rate, 22050);
    ASSERT_EQ(wav.channels, 1);
    EXPECT_NEAR(double(wav.frames()) / wav.rate, MenuMusic::seconds(), 0.03);
    int peak = 0;
    for (int16_t v : wav.samples) {
        peak = std::max(peak, std::abs(int(v)));
    }
    EXPECT_LT(peak, 32000);
    EXPECT_GT(peak, 32768 / 4);
}

TEST_F(MenuMusicTest, RenderedItPlaysAtItsLevelAndLoopsSeamlessly) {
    WavData wav = renderTwice();
    ASSERT_EQ(wav.rate, 22050);
    ASSERT_EQ(wav.channels, 1);
    const size_t loop = size_t(std::lround(MenuMusic::seconds() * 22050));
    ASSERT_GE(wav.frames(), 2 * loop);
    const std::vector<int16_t>& s = wav.samples;

    // Level over the first pass: well audible, never clipped, no offset.
    double sum = 0, squares = 0;
    int peak = 0;
    for (size_t i = 0; i < loop; ++i) {
        sum += s[i];
        squares += double(s[i]) * s[i];
        peak = std::max(peak, std::abs(int(s[i])));
    }
    double peakDb = 20 * std::log10(peak / 32768.0);
    double rmsDb = 20 * std::log10(std::sqrt(squares / loop) / 32768.0);
    EXPECT_LE(peakDb, -1.0);
    EXPECT_GE(peakDb, -12.0);
    EXPECT_GE(rmsDb, -28.0);
    EXPECT_LE(rmsDb, -10.0);
    EXPECT_LT(std::fabs(sum / loop) / 32768.0, 0.005);
    // Music all the way through: no second of the first pass is silent.
    for (size_t second = 0; second + 22050 <= loop; second += 22050) {
        double e = 0;
        for (size_t i = second; i < second + 22050; ++i) {
            e += double(s[i]) * s[i];
        }
        EXPECT_GT(20 * std::log10(std::sqrt(e / 22050) / 32768.0), -40.0) << second / 22050;
    }

    // At the loop point the waveform steps no more than it does at any bar of the first pass.
    int stepInside = 0;
    for (size_t i = 1; i < loop; ++i) {
        stepInside = std::max(stepInside, std::abs(s[i] - s[i - 1]));
    }
    int stepAtSeam = 0;
    for (size_t i = loop - 441; i < loop + 441; ++i) {
        stepAtSeam = std::max(stepAtSeam, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_LE(stepAtSeam, stepInside);

    // After the loop point the second pass is the first one again: nothing carries over.
    double diff = 0, ref = 0;
    for (size_t i = 22050 / 2; i < 6 * 22050; ++i) {
        double d = double(s[loop + i]) - s[i];
        diff += d * d;
        ref += double(s[i]) * s[i];
    }
    EXPECT_LT(10 * std::log10(diff / ref), -30.0) << "the second pass differs from the first";
}

} // namespace
