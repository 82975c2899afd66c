// The "<sounds>" section of a description: which tokens become clips, of what kind and from
// where; a later section replacing an earlier one; the stage taking the clips over on a load and
// playing one from disk through the engine's capture output.
#include "sprite/DataLoader.h"
#include "sprite/GameCanvas3.h"

#include "sound/AudioClip.h"
#include "sound/rorozu.h"
#include "sound/rorozu_init.h"
#include "sound/rorozu_testing.h"

#include "platform/user/user_testing.h"
#include "tests/sound/WavChunkWriter.h"
#include "tests/sprite/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds what the tests compare of a clip, so that a whole sound table can be checked against a
// list with one EXPECT_EQ.
struct Clip {
    std::string name;
    int kind;
    bool operator==(const Clip& other) const { return name == other.name && kind == other.kind; }
};

// GoogleTest finds this by argument-dependent lookup; without it a failed comparison would print
// the raw bytes of a Clip.
void PrintTo(const Clip& clip, std::ostream* out) {
    *out << "{" << clip.name << ", " << clip.kind << "}";
}

class DescriptionSounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        directory = fs::temp_directory_path() /
                    ("description-sounds-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
        dir = directory.string();
        // Counts message boxes instead of showing them, so a run cannot stop at a dialog; the last
        // test expects the count to stay 0.
        winuser::setMessageBoxHook([this](HWND, const char*, const char*, UINT) {
            ++boxes;
            return IDOK;
        });
        stage = new sprite::GameCanvas3();
        // File names in a description are resolved against the stage's name, so it has to be the
        // directory that write() fills.
        stage->name = dir.c_str();
    }
    void TearDown() override {
        // The stage goes first because it may still hold clips; the sound engine is closed after
        // it, and its settings are then reset for the next test.
        stage->release();
        window::AudioClip::closeSound();
        sndStateDefaults();
        winuser::setMessageBoxHook(nullptr);
        fs::remove_all(directory);
    }
    void write(const std::string& fileName, const std::string& bytes) {
        // Binary mode keeps the CRLF line ends and the wave bytes as they were given.
        std::ofstream(directory / fileName, std::ios::binary) << bytes;
    }
    static std::vector<Clip> clipsOf(const lang::ObjectArray& table) {
        std::vector<Clip> clips;
        for (int i = 0; i < table.length; i++) {
            auto* clip = static_cast<window::AudioClip*>(table.data[i]);
            clips.push_back({clip->getName().getBytes(), clip->getKind()});
        }
        return clips;
    }

    // As the first member it is constructed before the other members and destroyed after them, and
    // in both cases outside SetUp() and TearDown().
    spritetest::SpriteGlobalsScope globals;
    fs::path directory;
    std::string dir;
    sprite::GameCanvas3* stage = nullptr;
    int boxes = 0;
};

} // namespace

TEST_F(DescriptionSounds, TokensBecomeClipsOfTheirKind) {
    // Eleven tokens give nine clips: "ab" and "*x" are under three characters and are dropped,
    // with the "*" counted in the length.
    write("main.txt", "<sounds>\r\n"
                      " ab *x *xy +click click.wav *+hum *music.wav +tune.s3m *+song.mod field.xm\r\n"
                      " \"two words.wav\"\r\n"
                      "<data>\r\n 1\r\n");
    auto* loader = new sprite::DataLoader(lang::String(dir.c_str()), stage, nullptr);
    EXPECT_EQ(9, loader->countDescription("main.txt"));
    ASSERT_TRUE(loader->loadDescription("main.txt"));
    const int sample = window::AudioClip::SAMPLE, stream = window::AudioClip::STREAM,
              song = window::AudioClip::SONG;
    // A leading "*" is taken off and asks for a stream, but a module extension wins over it, so
    // "*+song.mod" becomes the song "+song.mod". Names with "+" stay as they are; the others get
    // the directory and a backslash in front.
    const std::vector<Clip> expected = {
        {dir + "\\xy", stream}, // "*x" has two characters, "*xy" three: a stream
        {"+click", sample},
        {dir + "\\click.wav", sample},
        {"+hum", stream},
        {dir + "\\music.wav", stream},
        {"+tune.s3m", song},
        {"+song.mod", song},
        {dir + "\\field.xm", song},
        {dir + "\\two words.wav", sample},
    };
    EXPECT_EQ(expected, clipsOf(loader->sounds));
    // Progress moves one step for a clip, so it ends at the number countDescription() gave; the
    // dropped tokens are in neither.
    EXPECT_EQ(9, stage->progress.load());
    loader->release();
}

TEST_F(DescriptionSounds, ALaterSectionReplacesTheEarlierClips) {
    // The <data> section between the two sound sections makes the second one a fresh start; had
    // the clips been added up, the table would hold three.
    write("main.txt", "<sounds>\r\n +one +two\r\n<data>\r\n 1\r\n<sounds>\r\n +three\r\n");
    auto* loader = new sprite::DataLoader(lang::String(dir.c_str()), stage, nullptr);
    ASSERT_TRUE(loader->loadDescription("main.txt"));
    EXPECT_EQ((std::vector<Clip>{{"+three", window::AudioClip::SAMPLE}}),
              clipsOf(loader->sounds));
    loader->release();
}

// The stage keeps the clips after the loader is gone; a clip loads from disk on its first play
// and a missing file only stays silent.
TEST_F(DescriptionSounds, TheStageTakesTheClipsAndPlaysThemFromDisk) {
    // One second of mono 16-bit sound at 22050 Hz. The constant level of 7000 makes a block taken
    // from anywhere in the clip loud enough to measure.
    std::vector<uint8_t> data;
    for (int i = 0; i < 22050; ++i)
        wavtest::put16(data, 7000);
    std::vector<uint8_t> wav = wavtest::ChunkWriter()
                                   .chunk("fmt ", wavtest::pcmFormat(1, 16, 22050))
                                   .chunk("data", data)
                                   .bytes();
    write("click.wav", std::string(wav.begin(), wav.end()));
    // gone.wav is named here but not written, so entry 1 of the table is the clip without a file.
    write("stage.txt", "<sounds>\r\n click.wav gone.wav\r\n");
    stage->descriptionPath = "stage.txt";
    ASSERT_TRUE(stage->load());
    ASSERT_EQ(2, stage->sounds.length);

    rorozu_testing::BlockCapture capture;
    // The output is chosen before initSound() opens it; in this mode the test itself drives the
    // mixing by calling sndUpdate().
    sndSetOutput(SND_OUTPUT_NONREALTIME);
    ASSERT_TRUE(window::AudioClip::initSound(nullptr, -1, false));
    auto* gone = static_cast<window::AudioClip*>(stage->sounds.data[1]);
    stage->playSound(gone);
    EXPECT_FALSE(gone->isPlaying());
    auto* click = static_cast<window::AudioClip*>(stage->sounds.data[0]);
    stage->loopSound(click);
    EXPECT_TRUE(click->isPlaying());
    // Drops what was captured so far, so the peak below comes from the single update that follows.
    capture.clear();
    sndUpdate();
    int peak = 0;
    for (int16_t v : capture.samples())
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    // The limit lies well under the 7000 of the source, which leaves room for volume scaling but
    // still rules out silence.
    EXPECT_GT(peak, 1000);
    // Stops by table index: click is entry 0.
    stage->stopSoundAt(0);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_EQ(0, boxes);
}
