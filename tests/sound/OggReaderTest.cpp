// The Ogg Vorbis reader: files made by oggenc decode bit for bit as oggdec decodes them, with the
// length libvorbisfile reports; three channels, other data, damaged files and failing reads
// answer an error code.
#include "sound/format_oggvorbis.h"
#include "sound/rorozu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Owns a scratch directory for one test and deletes it with everything in it when the test ends.
// If mkdtemp fails, path stays empty and the destructor then runs no command at all, so rm is
// never given an empty name.
struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/fennimoor-ogg-XXXXXX";
        if (mkdtemp(name)) {
            path = name;
        }
    }
    ~Folder() {
        if (!path.empty() && std::system(("rm -rf " + path).c_str()) != 0) {
            ADD_FAILURE() << "could not remove " << path;
        }
    }
};

bool run(const std::string& command) {
    // A tool that is not installed makes the shell exit non-zero, so it counts as a failure just
    // like a command that ran and failed.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which callers check for instead of an
    // error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// An Ogg Vorbis file of a sweep with noise at 22050 Hz, made with oggenc; empty on failure.
std::vector<uint8_t> makeOgg(const Folder& folder, int channels, const std::string& name) {
    const std::string wav = folder.path + "/" + name + ".wav";
    const std::string ogg = folder.path + "/" + name + ".ogg";
    if (!run("sox -R -n -r 22050 -c " + std::to_string(channels) + " -b 16 " + wav +
             " synth 1.5 sine 200-4000 whitenoise vol -10dB") ||
        !run("oggenc -Q -q 3 -o " + ogg + " " + wav)) {
        return {};
    }
    return readAll(ogg);
}

// Holds one attempt at opening and whatever came of it. The bytes live as long as the file opened
// on them, and the file handed to the second constructor is owned from then on. Do not copy an
// Opened: both copies would close the same handles.
struct Opened {
    std::vector<uint8_t> bytes;
    sndFile* file = nullptr;
    bool ok = false;
    int error = 0;
    uint32_t mode = 0;
    // readBlock starts at -1 so that the 0 expected after a successful open must have been written
    // by oggOpen.
    int frequency = 0, fileLength = 0, pcmLength = 0, readBlock = -1, rawStart = 0, lengthMs = 0;
    OggVorbis_File* state = nullptr;

    explicit Opened(std::vector<uint8_t> data) : bytes(std::move(data)) {
        file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(bytes.size()));
        open();
    }
    explicit Opened(sndFile* f) : file(f) { open(); }
    void open() {
        // Cleared first, so the error kept below belongs to this open and not to an earlier case.
        sndSetError(SND_ERR_NONE);
        ok = oggOpen(file, &mode, &frequency, &fileLength, &pcmLength, &state, &readBlock,
                     &rawStart, &lengthMs);
        error = sndGetError();
    }
    std::vector<uint8_t> readToEnd() {
        std::vector<uint8_t> out;
        uint8_t block[4096];
        for (;;) {
            // Capacity on the way in, bytes produced on the way out, so it has to be set again for
            // each call.
            int bytes = sizeof(block);
            if (!oggRead(state, block, &bytes) || bytes == 0) {
                return out;
            }
            out.insert(out.end(), block, block + bytes);
        }
    }
    ~Opened() {
        // The decoder state was opened over the file, so it goes first. After a refused open the
        // state is still null here.
        oggClose(state);
        sndFileClose(file);
    }
};

TEST(OggReaderTest, DecodesAsOggdecDoes) {
    oggInit();
    Folder folder;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<uint8_t> ogg = makeOgg(folder, channels, "c" + std::to_string(channels));
        ASSERT_FALSE(ogg.empty());
        const std::string raw = folder.path + "/ref" + std::to_string(channels) + ".raw";
        // Headerless signed 16-bit little-endian output, the layout the mode check below expects,
        // so the byte comparison starts at the first sample.
        ASSERT_TRUE(run("oggdec -Q -R -b 16 -e 0 -s 1 -o " + raw + " " + folder.path + "/c" +
                        std::to_string(channels) + ".ogg"));
        const std::vector<uint8_t> reference = readAll(raw);

        Opened o(ogg);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.mode,
                  uint32_t(SND_16BITS | SND_SIGNED | (channels == 1 ? SND_MONO : SND_STEREO)));
        EXPECT_EQ(o.frequency, 22050);
        EXPECT_EQ(o.fileLength, int(ogg.size()));
        EXPECT_EQ(o.readBlock, 0);
        EXPECT_GT(o.rawStart, 0);
        // Length counts frames, not samples: 1.5 s at 22050 Hz is 33075 frames, in stereo 132300
        // bytes / 2 / 2.
        EXPECT_EQ(o.pcmLength, int(reference.size()) / 2 / channels);
        EXPECT_EQ(o.lengthMs, 1500);
        const std::vector<uint8_t> decoded = o.readToEnd();
        EXPECT_EQ(decoded.size(), reference.size());
        EXPECT_TRUE(decoded == reference);
    }
}

TEST(OggReaderTest, RefusesWhatItCannotPlay) {
    Folder folder;
    const std::vector<uint8_t> three = makeOgg(folder, 3, "three");
    ASSERT_FALSE(three.empty());
    const std::vector<uint8_t> stereo = makeOgg(folder, 2, "two");
    std::vector<uint8_t> headersOnly(stereo.begin(), stereo.begin() + 200);
    // The right capture pattern followed by filler, so checking the magic alone would not be
    // enough to refuse it.
    std::vector<uint8_t> notVorbis = {'O', 'g', 'g', 'S'};
    notVorbis.resize(300, 0x11);
    const std::vector<uint8_t> cases[] = {three, headersOnly, notVorbis,
                                          std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0}};
    for (const auto& data : cases) {
        Opened o(data);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
        EXPECT_EQ(o.state, nullptr);
    }
    // Cut in the middle: opens on what it holds and reads to the cut without failing for ever.
    std::vector<uint8_t> half(stereo.begin(), stereo.begin() + long(stereo.size() / 2));
    Opened cut(half);
    if (cut.ok) {
        // The whole stereo sound is 22050 * 1.5 * 4 = 132300 bytes, and half the file must give
        // less.
        EXPECT_LT(cut.readToEnd().size(), size_t(22050 * 1.5 * 4));
    }
}

// A file layer whose reads fail answers -1; the reader must see "no bytes", not a huge count.
std::vector<uint8_t>* failingSource = nullptr;
// Counts the reads that still succeed: with 1, the first read delivers four bytes and the
// following ones answer -1.
int failingReads = 0;
int openFailing(const char*) {
    return 1;
}
void closeFailing(int) {}
int readFailing(void* buffer, int bytes, int) {
    if (failingReads-- > 0) {
        std::memcpy(buffer, failingSource->data(), size_t(std::min<int>(bytes, 4)));
        return std::min(bytes, 4);
    }
    return -1;
}
// Seeking reports success and the position is a constant 0, so only the reads signal failure.
int seekFailing(int, int, int) {
    return 0;
}
int tellFailing(int) {
    return 0;
}

TEST(OggReaderTest, AFailingReadIsNoData) {
    std::vector<uint8_t> bytes = {'O', 'g', 'g', 'S', 0, 0, 0, 0};
    failingSource = &bytes;
    failingReads = 1; // the magic arrives, then every read fails
    // Installed before the open, because a SND_FILE_USER file is reached through these callbacks.
    sndFileSetCallbacks(openFailing, closeFailing, readFailing, seekFailing, tellFailing);
    sndFile* file = sndFileOpen("failing", SND_FILE_USER, 0);
    ASSERT_NE(file, nullptr);
    Opened o(file);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, SND_ERR_FILE_FORMAT);
    sndFileSetCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace
