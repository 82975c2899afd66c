// The PNG, JPEG and GIF decoders on images the tests write themselves, compared pixel by pixel
// (JPEG within a tolerance), and on broken input, which gives no pixels and one diagnostic line.
#include "ImageFixtures.h"

#include "platform/kernel/kernel_testing.h"
#include "window/ImageBase.h"
#include "window/ImageDecoding.h"

#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

using fixtures::Bytes;
using fixtures::GifBuilder;

namespace {

// A decoded picture, freed with the decoder's allocator.
struct Decoded {
    // Stays null when a decode fails or finds only the size, so the tests can compare it with
    // nullptr, and the free in the destructor then does nothing.
    uint32_t* pixels = nullptr;
    // Starts at -1, which no picture can have, so a decoder that leaves the sizes unset fails the
    // comparison instead of matching by chance.
    int width = -1;
    int height = -1;
    bool hasAlpha = false;
    bool ok = false;
    ~Decoded() { std::free(pixels); }
    // Rows lie one after the other with no padding, the top row first. There is no range check, so
    // a test must first assert that the decode succeeded and that the width is the expected one.
    uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// This wrapper and the two below share one signature although the decoders take their outputs in
// different orders. That lets the size limit test keep them in a table as function pointers.
void png(const Bytes& data, Decoded& d) {
    d.ok = window::decodePNG(data.data(), static_cast<int>(data.size()), &d.pixels, &d.width,
                             &d.height, &d.hasAlpha);
}
void jpeg(const Bytes& data, Decoded& d) {
    // The JPEG decoder has no alpha output, so the flag is set here to give the three wrappers the
    // same results to look at.
    d.hasAlpha = false;
    d.ok = window::decodeJPEG(data.data(), static_cast<int>(data.size()), &d.pixels, &d.width,
                              &d.height);
}
void gif(const Bytes& data, Decoded& d) {
    d.ok = window::decodeGIF(data.data(), static_cast<int>(data.size()), &d.width, &d.height,
                             &d.pixels, &d.hasAlpha) != 0;
}

// Counts line ends, not text: a message without its final newline would count as zero lines.
int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Sixteen colours: index i is (i * 16, 255 - i * 16, i) so every index is told apart.
Bytes sixteenColours() {
    Bytes colours;
    for (int i = 0; i < 16; ++i) {
        colours.push_back(static_cast<unsigned char>(i * 16));
        colours.push_back(static_cast<unsigned char>(255 - i * 16));
        colours.push_back(static_cast<unsigned char>(i));
    }
    return colours;
}
// Gives the word expected for an entry of sixteenColours, opaque and in ARGB order. Index 5 is
// (80, 175, 5), hence 0xFF50AF05. It holds for 0 to 15 only; a larger index would spill into the
// neighbouring channel.
uint32_t colourOf(int i) {
    return 0xFF000000u | (i * 16u << 16) | ((255u - i * 16) << 8) | i;
}

// While alive, decoders only find sizes, as during description loading.
class SizeOnly {
public:
    // The old flag is saved before it is cleared, so the destructor can put back whatever was set.
    // Both values belong to ImageBase and not to this object, so an instance must live no longer
    // than the decodes it is meant for, or later tests would get sizes without pixels.
    SizeOnly() : m_forced(window::ImageBase::loadingForced.load()) {
        window::ImageBase::loadingForced = 0;
        ++window::ImageBase::loadingDepth;
    }
    ~SizeOnly() {
        --window::ImageBase::loadingDepth;
        window::ImageBase::loadingForced = m_forced;
    }

private:
    unsigned char m_forced;
};

TEST(PngDecoding, EachLayoutBecomesArgbWords) {
    struct Case {
        const char* name;
        int colorType, bitDepth;
        // Channel values in file order, or palette indexes. For 16 bits, makePng writes the value
        // into both bytes, so 0x12 becomes 0x1212 and comes back as exactly 0x12.
        std::vector<int> samples; // two pixels
        Bytes palette, transparency;
        // Expected words as alpha, red, green, blue from the top byte down. Colours are not
        // multiplied by alpha: grey 0x40 with alpha 0x80 is 0x80404040, and a fully transparent
        // palette entry (10, 20, 30) keeps its colour as 0x000A141E.
        uint32_t first, second;
        // What the decoder reports, which is not the same as having alpha in the words: the grey
        // and alpha case has 0x80 in its first word and still expects false.
        bool hasAlpha;
    } cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xC0}, {}, {}, 0xFF404040, 0xFFC0C0C0, false},
        {"grey and alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {0x40, 0x80, 0xC0, 0xFF},
         {},
         {},
         0x80404040,
         0xFFC0C0C0,
         false},
        {"rgb",
         PNG_COLOR_TYPE_RGB,
         8,
         {1, 2, 3, 250, 251, 252},
         {},
         {},
         0xFF010203,
         0xFFFAFBFC,
         false},
        {"rgba",
         PNG_COLOR_TYPE_RGBA,
         8,
         {1, 2, 3, 4, 250, 251, 252, 253},
         {},
         {},
         0x04010203,
         0xFDFAFBFC,
         true},
        {"rgb 16 bit",
         PNG_COLOR_TYPE_RGB,
         16,
         {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF},
         {},
         {},
         0xFF123456,
         0xFFABCDEF,
         false},
        {"palette with tRNS",
         PNG_COLOR_TYPE_PALETTE,
         8,
         {0, 1},
         {10, 20, 30, 40, 50, 60},
         {0x00},
         0x000A141E,
         0xFF28323C,
         true},
        // A transparent colour: grey keeps the alpha in its words without counting as alpha.
        {"grey with tRNS", PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xC0}, {}, {0x40}, 0x00404040,
         0xFFC0C0C0, false},
        {"rgb with tRNS",
         PNG_COLOR_TYPE_RGB,
         8,
         {1, 2, 3, 250, 251, 252},
         {},
         {250, 251, 252},
         0xFF010203,
         0x00FAFBFC,
         true},
    };
    for (const Case& c : cases) {
        Decoded d;
        png(fixtures::makePng(2, 1, c.colorType, c.bitDepth, c.samples, c.palette, c.transparency),
            d);
        // Stops the test here on failure, because at() would otherwise read through a null
        // pointer.
        ASSERT_TRUE(d.ok) << c.name;
        ASSERT_EQ(d.width, 2);
        ASSERT_EQ(d.height, 1);
        EXPECT_EQ(d.at(0, 0), c.first) << c.name;
        EXPECT_EQ(d.at(1, 0), c.second) << c.name;
        EXPECT_EQ(d.hasAlpha, c.hasAlpha) << c.name;
    }
}

TEST(PngDecoding, RowsStayTopDown) {
    Decoded d;
    // Three rows of different greys, so a picture stored bottom-up would show 3 in row 0 and 1 in
    // row 2.
    png(fixtures::makePng(1, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3}), d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(0, 0), 0xFF010101u);
    EXPECT_EQ(d.at(0, 2), 0xFF030303u);
}

TEST(PngDecoding, InterlacedPicturesLandEveryPixelInPlace) {
    const int w = 11, h = 9; // every Adam7 pass has pixels
    std::vector<int> samples;
    // Since 37 is odd and there are only 99 pixels, i * 37 modulo 256 never repeats within a
    // channel. A pixel put in another's place therefore always differs from what is expected
    // there, and the 71 keeps the four channels of one pixel apart.
    for (int i = 0; i < w * h; ++i)
        for (int channel = 0; channel < 4; ++channel)
            samples.push_back((i * 37 + channel * 71) & 0xFF);
    Decoded d;
    png(fixtures::makePng(w, h, PNG_COLOR_TYPE_RGBA, 8, samples, {}, {}, true), d);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    for (int i = 0; i < w * h; ++i) {
        // The file holds red, green, blue, alpha while the word has alpha on top, so the fourth
        // sample is shifted highest.
        const int* s = &samples[size_t(i) * 4];
        uint32_t expected = uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 |
                            uint32_t(s[2]);
        EXPECT_EQ(d.at(i % w, i / w), expected) << i % w << "," << i / w;
    }
    EXPECT_TRUE(d.hasAlpha);
}

TEST(PngDecoding, BrokenFilesGiveNoPixelsAndOneLine) {
    Bytes good = fixtures::makePng(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<int>(48, 7));
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    // The signature and the header chunk take the first 33 bytes and stay whole, as do the last
    // 12, the end chunk. The damage starts in the type of the chunk between them, so the header is
    // still read and the failure comes after it.
    Bytes corrupt = good;
    for (size_t i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] ^= 0x5A;
    // A header claiming 20000 x 1 pixels (its CRC mended, so only the size is wrong).
    Bytes huge = fixtures::makePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
    // The width is stored at bytes 16 to 19, high byte first: 0x4E20 is 20000.
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x4E;
    huge[19] = 0x20;
    // The checksum of a chunk covers its four type letters and its data but not its length: 4 + 13
    // = 17 bytes from offset 12. It must be computed after the size is changed, or the file would
    // be refused for its checksum and not for its size.
    uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    const Bytes* inputs[] = {&truncated, &corrupt, &huge};
    for (const Bytes* input : inputs) {
        // Has to exist before the decode, since the lines to count are written during it.
        kernel_testing::DebugCapture capture;
        Decoded d;
        png(*input, d);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(lines(capture.text()), 1) << capture.text();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // line begins with the prefix.
        EXPECT_EQ(capture.text().rfind("PNG: ", 0), 0u) << capture.text();
    }
}

TEST(JpegDecoding, RgbAndGreyWithinTolerance) {
    Bytes rgb, grey;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The largest value is 15 * 16 = 240, and for grey (15 + 15) * 8 = 240, so the ramps
            // never wrap round a byte. The gentle slopes keep the loss of the compression small.
            rgb.push_back(static_cast<unsigned char>(x * 16));
            rgb.push_back(static_cast<unsigned char>(y * 16));
            rgb.push_back(128);
            grey.push_back(static_cast<unsigned char>((x + y) * 8));
        }
    Decoded colour, plain;
    jpeg(fixtures::makeJpeg(16, 16, 3, rgb), colour);
    jpeg(fixtures::makeJpeg(16, 16, 1, grey), plain);
    ASSERT_TRUE(colour.ok);
    ASSERT_TRUE(plain.ok);
    ASSERT_EQ(colour.width, 16);
    ASSERT_EQ(colour.height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t p = colour.at(x, y), q = plain.at(x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            // Colour gets twice the tolerance of grey: it goes through a conversion to luminance
            // and chrominance, and the library's default settings store the chrominance at half
            // resolution.
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), x * 16, 12);
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), y * 16, 12);
            EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 12);
            EXPECT_EQ(q >> 24, 0xFFu);
            EXPECT_EQ((q >> 16) & 0xFF, q & 0xFF); // grey: blue, green and red equal
            EXPECT_NEAR(static_cast<int>(q & 0xFF), (x + y) * 8, 6);
        }
}

TEST(JpegDecoding, CutShortAfterItsHeaderStillGivesTheWholeSizeAndAWarning) {
    // The numbers of these codes follow from their place in the library's list, so building
    // against a list with another order stops here at compile time.
    static_assert(JWRN_JPEG_EOF == 120 && JERR_INPUT_EMPTY == 42, "the library's message codes");
    Bytes image = fixtures::makeJpeg(32, 24, 3, Bytes(32 * 24 * 3, 200));
    // Cut just after the start-of-scan header: no picture data at all.
    size_t scan = 0;
    // Looks for the bytes FF DA, the start-of-scan marker. The scan + 1 bound keeps the second
    // byte inside the vector when nothing is found.
    while (scan + 1 < image.size() && !(image[scan] == 0xFF && image[scan + 1] == 0xDA))
        ++scan;
    ASSERT_LT(scan + 4, image.size());
    // The two length bytes count themselves but not the marker, hence the extra 2. With three
    // components the length is 12, so the file ends 14 bytes after the marker begins.
    image.resize(scan + 2 + ((image[scan + 2] << 8) | image[scan + 3]));
    kernel_testing::DebugCapture capture;
    Decoded d;
    jpeg(image, d);
    // Unlike broken input, a cut after the headers counts as success: the caller gets a full block
    // of 32 x 24 pixels, and only the warning tells that data was absent. The pixel values are not
    // checked.
    EXPECT_TRUE(d.ok);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 32);
    EXPECT_EQ(d.height, 24);
    EXPECT_NE(capture.text().find("JPEG: Premature end of JPEG file"), std::string::npos)
        << capture.text();
}

TEST(JpegDecoding, EmptyAndBrokenInputFailWithOneLine) {
    Bytes good = fixtures::makeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 90));
    Bytes noImage(good.begin(), good.begin() + 2); // only the start marker
    // A start marker, then a frame header whose length of 3 leaves a single byte of content, too
    // little for the precision, size and component count it must hold.
    Bytes garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01, 0x02, 0x03};
    struct Case {
        Bytes data;
        // Null where the wording is not checked; the line count is checked in each case.
        const char* message;
    } cases[] = {{Bytes(), "Empty input file"}, {noImage, nullptr}, {garbage, nullptr}};
    for (const Case& c : cases) {
        kernel_testing::DebugCapture capture;
        Decoded d;
        jpeg(c.data, d);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_GE(lines(capture.text()), 1);
        EXPECT_LE(lines(capture.text()), 2) << capture.text(); // a warning may precede the error
        if (c.message) {
            EXPECT_NE(capture.text().find(c.message), std::string::npos) << capture.text();
        }
    }
}

TEST(GifDecoding, FirstFrameWithTransparencyAndTheLoopExtensionReadSafely) {
    struct Case {
        const char* name;
        bool transparency;
    } cases[] = {{"opaque", false}, {"transparent index 2", true}};
    for (const Case& c : cases) {
        GifBuilder builder(3, 2, sixteenColours());
        // Both extensions stand before the frame, so the decoder has to step over their sub-blocks
        // to reach the picture.
        builder.loopExtension(0).comment("made by the test");
        if (c.transparency)
            builder.graphicControl(2, 10);
        builder.frame(0, 0, 3, 2, {0, 1, 2, 3, 4, 15}).trailer();
        Decoded d;
        gif(builder.bytes(), d);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.width, 3);
        EXPECT_EQ(d.height, 2);
        EXPECT_EQ(d.at(0, 0), colourOf(0));
        EXPECT_EQ(d.at(1, 0), colourOf(1));
        // A transparent pixel becomes the whole word 0, not its colour with zero alpha: index 2
        // would otherwise be 0xFF20DF02.
        EXPECT_EQ(d.at(2, 0), c.transparency ? 0u : colourOf(2)) << c.name;
        EXPECT_EQ(d.at(2, 1), colourOf(15));
        EXPECT_EQ(d.hasAlpha, c.transparency);
    }
}

TEST(GifDecoding, InterlacedRowsArriveInFourPasses) {
    // Height 5: the data holds rows 0, 4, 2, 1, 3 in that order.
    Bytes rows = {0, 4, 2, 1, 3};
    GifBuilder builder(1, 5, sixteenColours());
    builder.frame(0, 0, 1, 5, rows, true).trailer();
    Decoded d;
    gif(builder.bytes(), d);
    ASSERT_TRUE(d.ok);
    // The bytes were chosen so that each row's index equals its row number once in place. Kept in
    // file order, row 1 would show index 4.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(d.at(0, y), colourOf(y)) << y;
}

TEST(GifDecoding, OnlyTheFirstOfSeveralFramesAndGif87a) {
    for (bool version89 : {true, false}) {
        GifBuilder builder(2, 1, sixteenColours(), version89);
        // The second frame uses other indexes than the first, so decoding on and painting it over
        // the first would be noticed.
        builder.frame(0, 0, 2, 1, {5, 6}).frame(0, 0, 2, 1, {7, 8}).trailer();
        Decoded d;
        gif(builder.bytes(), d);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.at(0, 0), colourOf(5));
        EXPECT_EQ(d.at(1, 0), colourOf(6));
    }
}

TEST(GifDecoding, LocalColourTableReplacesTheGlobalOne) {
    Bytes local = {9, 9, 9, 200, 100, 50};
    GifBuilder builder(2, 1, sixteenColours());
    // Index 1 comes first, so the first pixel takes the second local entry, (200, 100, 50) or
    // 0xC86432. Read through the global table it would be 0xFF10EF01.
    builder.frame(0, 0, 2, 1, {1, 0}, false, local).trailer();
    Decoded d;
    gif(builder.bytes(), d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(0, 0), 0xFFC86432u);
    EXPECT_EQ(d.at(1, 0), 0xFF090909u);
}

TEST(GifDecoding, AFrameReachingPastTheScreenIsClippedToIt) {
    // Mended: the frame is copied into the screen only where it lies inside it.
    GifBuilder builder(3, 3, sixteenColours());
    // The frame covers columns 2 to 5 and rows 1 to 4 of a 3 x 3 screen, so only (2, 1) and (2, 2)
    // fall inside. A copy without clipping would run on into the next row or past the block.
    builder.frame(2, 1, 4, 4, Bytes(16, 9)).trailer();
    Decoded d;
    gif(builder.bytes(), d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.at(2, 1), colourOf(9));
    EXPECT_EQ(d.at(2, 2), colourOf(9));
    EXPECT_EQ(d.at(1, 1), colourOf(0)); // uncovered pixels take index 0
    EXPECT_EQ(d.at(0, 0), colourOf(0));
}

TEST(GifDecoding, StringCodesIncludingTheCodeAboutToBeMade) {
    // Minimum code size 2: clear (4), literal 1, then code 6, the entry being made ("1 1"),
    // then end (5): three pixels of index 1. The first code is a clear code.
    GifBuilder builder(3, 1, sixteenColours());
    // Codes are 3 bits each, lowest bits first. 0x8C holds 4, then 1, then the low two bits of 6;
    // 0x0B holds the high bit of 6 and then 5.
    builder.rawFrame(3, 1, 2, {0x8C, 0x0B}).trailer();
    Decoded d;
    gif(builder.bytes(), d);
    ASSERT_TRUE(d.ok);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(d.at(x, 0), colourOf(1)) << x;
}

TEST(GifDecoding, DataEndingEarlyKeepsTheRowsDecodedSoFar) {
    GifBuilder builder(4, 2, sixteenColours());
    builder.frame(0, 0, 4, 2, {3, 3, 3, 3, 4, 4, 4, 4}).trailer();
    Bytes cut = builder.bytes();
    // The ten 5-bit codes fill 7 bytes, followed by the block terminator and the trailer. Dropping
    // 5 bytes leaves 4 of data, which hold the clear code and five indexes: row 0 is complete, and
    // row 1 has just begun. The block's length byte still says 7.
    cut.resize(cut.size() - 5); // keeps the codes of the first row only
    Decoded d;
    gif(cut, d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(0, 0), colourOf(3));
    EXPECT_EQ(d.at(3, 0), colourOf(3));
}

TEST(GifDecoding, BrokenFilesGiveNoPixelsAndOneLine) {
    // Neither a global nor a local colour table, so the indexes have no colours to refer to.
    GifBuilder noTable(2, 2, Bytes());
    noTable.frame(0, 0, 2, 2, {0, 0, 0, 0}).trailer();
    GifBuilder noFrame(2, 2, sixteenColours());
    noFrame.comment("nothing else").trailer();
    GifBuilder emptyScreen(0, 5, sixteenColours());
    emptyScreen.frame(0, 0, 1, 1, {0}).trailer();
    Bytes notGif = {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0};
    // Ends after the low byte of the width.
    Bytes shortHeader = {'G', 'I', 'F', '8', '9', 'a', 1};
    GifBuilder cutTable(2, 2, sixteenColours());
    Bytes table = cutTable.bytes();
    // The header takes 13 bytes, so 7 of the table's 48 remain: two colours and one byte of a
    // third.
    table.resize(20);
    // These addresses point at the builders' own bytes, so the builders must outlive the loop and
    // not be added to before it ends.
    const Bytes* inputs[] = {&noTable.bytes(), &noFrame.bytes(), &emptyScreen.bytes(),
                             &notGif,          &shortHeader,     &table};
    for (const Bytes* input : inputs) {
        kernel_testing::DebugCapture capture;
        Decoded d;
        gif(*input, d);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(lines(capture.text()), 1) << capture.text();
        EXPECT_EQ(capture.text().rfind("GIF: ", 0), 0u) << capture.text();
    }
}

TEST(GifDecoding, TwoDecodesAtOnceDoNotDisturbEachOther) {
    // Mended: each decode keeps its LZW state to itself.
    GifBuilder a(16, 16, sixteenColours()), b(16, 16, sixteenColours());
    Bytes ia, ib;
    for (int i = 0; i < 256; ++i) {
        ia.push_back(static_cast<unsigned char>(i % 16));
        // Stays within 9 to 15 and repeats every 7 pixels, while the other picture repeats every
        // 16, so state leaking from one decode to the other would change pixels.
        ib.push_back(static_cast<unsigned char>(15 - i % 7));
    }
    a.frame(0, 0, 16, 16, ia).trailer();
    b.frame(0, 0, 16, 16, ib).trailer();
    // Each thread writes only its own element, and the test reads them after both joins, so no
    // lock is needed.
    bool allGood[2] = {true, true};
    auto run = [](const Bytes& file, const Bytes& expected, bool* good) {
        // Many rounds make it likely that the two decodes really overlap in time.
        for (int round = 0; round < 200; ++round) {
            Decoded d;
            gif(file, d);
            // The test on d.ok keeps a failed decode, which has no pixels, from being read; the
            // failure itself is recorded after the loop.
            for (int i = 0; i < 256 && d.ok; ++i)
                if (d.pixels[i] != colourOf(expected[i]))
                    *good = false;
            *good = *good && d.ok;
        }
    };
    // A thread copies its arguments unless they are wrapped. The wrapped vectors must stay alive
    // and unchanged until the joins.
    std::thread first(run, std::cref(a.bytes()), std::cref(ia), &allGood[0]);
    std::thread second(run, std::cref(b.bytes()), std::cref(ib), &allGood[1]);
    first.join();
    second.join();
    EXPECT_TRUE(allGood[0]);
    EXPECT_TRUE(allGood[1]);
}

TEST(ImageDecoding, WhileLoadingIsNotAllowedOnlyTheSizeIsFound) {
    GifBuilder builder(5, 7, sixteenColours());
    builder.frame(0, 0, 1, 1, {0}).trailer();
    Bytes pngFile = fixtures::makePng(6, 3, PNG_COLOR_TYPE_GRAY, 8, std::vector<int>(18, 1));
    Bytes jpegFile = fixtures::makeJpeg(9, 4, 1, Bytes(36, 1));
    // Declared after the files are made and before the decodes; it stays in force until the end of
    // the test.
    SizeOnly sizeOnly;
    Decoded g, p, j;
    gif(builder.bytes(), g);
    png(pngFile, p);
    jpeg(jpegFile, j);
    for (Decoded* d : {&g, &p, &j}) {
        // Success together with null pixels is the mark of a size-only decode, so a caller cannot
        // take ok to mean that there is a picture.
        EXPECT_TRUE(d->ok);
        EXPECT_EQ(d->pixels, nullptr);
    }
    // Both sizes are below 10, so one number checks them together: 5 and 7 give 57. Sizes left at
    // -1 would give -11.
    EXPECT_EQ(g.width * 10 + g.height, 57);
    EXPECT_EQ(p.width * 10 + p.height, 63);
    EXPECT_EQ(j.width * 10 + j.height, 94);
}

TEST(ImageDecoding, PixelBlocksAreRefusedBeyondTheLimitPerSide) {
    struct Case {
        int width, height;
        bool made;
    } cases[] = {{1, 1, true},  {4096, 4096, true}, {4097, 1, false},     {1, 4097, false},
                 {0, 5, false}, {-3, 5, false},     {65535, 65535, false}};
    for (const Case& c : cases) {
        // The limit holds for each side, not for the area: 4096 x 4096 is made while 4097 x 1 is
        // refused. For 65535 x 65535 the pixel count alone is past the range of a signed 32-bit
        // int, so the sides must be checked before they are multiplied.
        uint32_t* block = window::allocatePixels(c.width, c.height);
        EXPECT_EQ(block != nullptr, c.made) << c.width << "x" << c.height;
        std::free(block);
    }
}

// A PNG header stating width x height, its CRC mended so that only the size is wrong.
Bytes pngStating(int width, int height) {
    Bytes bytes = fixtures::makePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
    // Width at byte 16 and height at byte 20, both high byte first: 16384 is stored as 00 00 40
    // 00.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // Must follow the two writes above, because the checksum covers the size fields.
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return bytes;
}

// Pictures larger than 4096 on a side are refused with one line, before any pixel block is made
// (a 35-byte GIF or a small PNG stating 16384 x 16384 took gigabytes); 4096 itself decodes.
TEST(ImageDecoding, PicturesPastFourThousandNinetySixOnASideAreRefused) {
    struct Case {
        const char* what;
        Bytes data;
        void (*decode)(const Bytes&, Decoded&);
        bool decodes;
        // Empty for pictures that decode, where the captured text is not looked at.
        const char* linePrefix;
    };
    GifBuilder gifScreen(16384, 16384, sixteenColours());
    gifScreen.frame(0, 0, 1, 1, {1}).trailer();
    GifBuilder gifFrame(2, 2, sixteenColours());
    // The screen is small and only the frame states a large size, so a check of the screen alone
    // would let it through. The frame carries no codes at all; its data is just the terminator.
    gifFrame.rawFrame(16384, 16384, 4, {}).trailer();
    GifBuilder gifWidest(4096, 1, sixteenColours());
    gifWidest.frame(0, 0, 1, 1, {1}).trailer();
    const Case cases[] = {
        {"GIF screen 16384 x 16384", gifScreen.bytes(), gif, false, "GIF: "},
        {"GIF frame 16384 x 16384", gifFrame.bytes(), gif, false, "GIF: "},
        {"GIF 4096 x 1", gifWidest.bytes(), gif, true, ""},
        {"PNG 16384 x 16384", pngStating(16384, 16384), png, false, "PNG: "},
        {"PNG 4097 x 1", pngStating(4097, 1), png, false, "PNG: "},
        {"PNG 1 x 4097", pngStating(1, 4097), png, false, "PNG: "},
        {"JPEG 4097 x 1", fixtures::makeJpeg(4097, 1, 1, Bytes(4097, 100)), jpeg, false, "JPEG: "},
        {"JPEG 4096 x 1", fixtures::makeJpeg(4096, 1, 1, Bytes(4096, 100)), jpeg, true, ""},
    };
    for (const Case& c : cases) {
        kernel_testing::DebugCapture capture;
        Decoded d;
        c.decode(c.data, d);
        EXPECT_EQ(d.ok, c.decodes) << c.what;
        // Pixels must be there exactly when the decode succeeds, so a refusal may not hand back a
        // block either.
        EXPECT_EQ(d.pixels != nullptr, c.decodes) << c.what;
        if (!c.decodes) {
            EXPECT_EQ(lines(capture.text()), 1) << c.what << ": " << capture.text();
            EXPECT_EQ(capture.text().rfind(c.linePrefix, 0), 0u)
                << c.what << ": " << capture.text();
        }
    }
}

} // namespace
