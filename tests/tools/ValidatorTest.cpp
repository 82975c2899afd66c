// The picture validator: each kind of broken input fails with its own message, and the same
// kinds of input made correctly pass.
#include "tools/assetgen/Validator.h"
#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/PngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using assetgen::BitmapFont;
using assetgen::PngFile;
using assetgen::PngImage;

// Gives each test its own temporary directory with an items and a resources folder and a strings
// file, and removes it afterwards. A case writes pictures through item and writeShape or
// writeFont, then a validator built on the same paths checks one inventory line against them.
class ValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "assetcheck-XXXXXX").string();
        // mkdtemp fills in the X's in place, so m_root is set only after it has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "items");
        fs::create_directories(m_root / "resources");
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before a validator reads it. IDS_EMPTY has a key but no text.
        std::ofstream(m_root / "strings.txt") << "IDS_HELLO = Hello\nIDS_EMPTY =\n";
    }
    void TearDown() override { fs::remove_all(m_root); }

public: // the case table below makes its fixtures through these
    // Built anew on each call, so nothing read for one case can carry over into the next.
    assetgen::Validator validator() const {
        return assetgen::Validator({(m_root / "items").string(), (m_root / "resources").string(),
                                    (m_root / "strings.txt").string()});
    }
    std::string item(const std::string& name) const {
        return (m_root / "items" / (name + ".png")).string();
    }
    // A w x h picture, opaque where `inside` answers true.
    void writeShape(const std::string& path, int w, int h,
                    const std::function<bool(int, int)>& inside) const {
        // Starts with every byte zero, so a pixel that inside refuses stays fully transparent; the
        // others get only their alpha raised to 255 and remain black.
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (inside(x, y)) {
                    rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
                }
            }
        }
        ASSERT_TRUE(PngFile::write(path, w, h, rgba));
    }
    // A real small font; `breakIt` may spoil the picture or the table before they are written.
    void writeFont(const std::string& name,
                   const std::function<void(std::vector<uint8_t>&, int, std::vector<uint8_t>&,
                                            std::vector<uint32_t>&)>& breakIt) const {
        assetgen::FontStyle style{name.c_str(), assetgen::Face::Sans, 12, 0};
        assetgen::Picture picture(1, 1);
        std::vector<uint32_t> table;
        ASSERT_TRUE(BitmapFont::bake(style, &picture, &table));
        std::vector<uint8_t> pixels = picture.rgba();
        // Each 32-bit word becomes one pixel: bits 16 to 23 go to red, 8 to 15 to green, 0 to 7 to
        // blue and the top eight to alpha. 0x00010203 becomes 1, 2, 3, 0, so a word below 1 << 24
        // sits in a fully transparent pixel.
        std::vector<uint8_t> tableBytes(table.size() * 4);
        for (size_t i = 0; i < table.size(); ++i) {
            tableBytes[4 * i] = static_cast<uint8_t>(table[i] >> 16);
            tableBytes[4 * i + 1] = static_cast<uint8_t>(table[i] >> 8);
            tableBytes[4 * i + 2] = static_cast<uint8_t>(table[i]);
            tableBytes[4 * i + 3] = static_cast<uint8_t>(table[i] >> 24);
        }
        // The metrics bytes are already made from the table, so a case spoils the metrics through
        // tableBytes; table serves it for finding a glyph, and changing it here would alter
        // nothing written.
        breakIt(pixels, picture.width(), tableBytes, table);
        ASSERT_TRUE(PngFile::write(item(name), picture.width(), picture.height(), pixels));
        ASSERT_TRUE(PngFile::write(item(BitmapFont::metricsName(name)), BitmapFont::kWords,
                                   BitmapFont::kGlyphs, tableBytes));
    }

    // Public because the hot spot cases write into it through a ValidatorTest reference.
    fs::path m_root;
};

struct Case {
    const char* what;
    std::function<void(ValidatorTest&)> make;
    const char* inventoryLine;
    const char* expected; // part of the one problem reported, or "" for none
};

TEST_F(ValidatorTest, EachBrokenInputIsReportedAndGoodInputPasses) {
    auto noBreak = [](std::vector<uint8_t>&, int, std::vector<uint8_t>&, std::vector<uint32_t>&) {};
    const Case cases[] = {
        {"strip that divides",
         [](ValidatorTest& t) {
             // 90 by 20 in 3 columns and 1 row gives cells of 30x20, the size the line names.
             t.writeShape(t.item("strip"), 90, 20, [](int, int) { return true; });
         },
         "strip strip 3 1 30 20", ""},
        {"strip width not divisible by its columns",
         [](ValidatorTest& t) {
             t.writeShape(t.item("strip"), 100, 20, [](int, int) { return true; });
         },
         "strip strip 3 1", "does not divide into 3 columns"},
        {"strip with the wrong cell size",
         [](ValidatorTest& t) {
             t.writeShape(t.item("strip"), 90, 20, [](int, int) { return true; });
         },
         "strip strip 3 1 32 20", "has cells of 30x20"},
        {"missing item", [](ValidatorTest&) {}, "image nothere 10 10", "missing item nothere"},
        {"picture of the wrong size",
         [](ValidatorTest& t) {
             t.writeShape(t.item("pic"), 10, 12, [](int, int) { return true; });
         },
         "image pic 10 10", "expected 10x10"},
        {"complete font", [&](ValidatorTest& t) { t.writeFont("fnt", noBreak); }, "font fnt", ""},
        {"font with a missing glyph",
         [](ValidatorTest& t) {
             t.writeFont("fnt", [](std::vector<uint8_t>& pixels, int width, std::vector<uint8_t>&,
                                   std::vector<uint32_t>& table) {
                 // The table starts at character 32 with six words per glyph, so A has index 33
                 // and its x, y, width and height are words 198 to 201. The message names the
                 // character, 65, not the index.
                 const int g = 'A' - 32; // wipe the letter A from the picture
                 int x = table[g * 6], y = table[g * 6 + 1], w = table[g * 6 + 2],
                     h = table[g * 6 + 3];
                 for (int yy = y; yy < y + h; ++yy) {
                     for (int xx = x; xx < x + w; ++xx) {
                         // Only alpha is cleared, and the metrics still describe the glyph, so the
                         // font must be caught by its picture.
                         pixels[(static_cast<size_t>(yy) * width + xx) * 4 + 3] = 0;
                     }
                 }
             });
         },
         "font fnt", "missing glyph 65"},
        {"metrics image whose transparent pixels lost their colour",
         [](ValidatorTest& t) {
             t.writeFont("fnt", [](std::vector<uint8_t>&, int, std::vector<uint8_t>& bytes,
                                   std::vector<uint32_t>&) {
                 // Does what an image tool does that drops the colour of invisible pixels. With
                 // alpha 0, red, green and blue hold the whole value of a word, so the metrics
                 // would be lost.
                 for (size_t i = 0; i < bytes.size(); i += 4) {
                     if (bytes[i + 3] == 0) {
                         bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
                     }
                 }
             });
         },
         "font fnt", "lossy metrics image fnt_metrics"},
        {"font without its metrics image",
         [](ValidatorTest& t) {
             t.writeShape(t.item("fnt"), 10, 10, [](int, int) { return true; });
         },
         "font fnt", "missing item fnt_metrics"},
        {"mask opaque about its centre",
         [](ValidatorTest& t) {
             // A disc of radius 140 covers the required radius of 122; the transparent corners do
             // not matter.
             t.writeShape(t.item("mask"), 300, 300, [](int x, int y) {
                 return (x - 150) * (x - 150) + (y - 150) * (y - 150) < 140 * 140;
             });
         },
         "mask mask 122", ""},
        {"mask too small to cover the screen",
         [](ValidatorTest& t) {
             // With radius 100 the ring between 100 and 122 stays transparent.
             t.writeShape(t.item("mask"), 300, 300, [](int x, int y) {
                 return (x - 150) * (x - 150) + (y - 150) * (y - 150) < 100 * 100;
             });
         },
         "mask mask 122", "is not opaque within 122"},
        {"text present", [](ValidatorTest&) {}, "text IDS_HELLO", ""},
        {"text missing", [](ValidatorTest&) {}, "text IDS_GONE", "missing text item IDS_GONE"},
        {"text empty", [](ValidatorTest&) {}, "text IDS_EMPTY", "missing text item IDS_EMPTY"},
        {"hot spot inside the cursor",
         [](ValidatorTest& t) {
             std::ofstream(t.m_root / "resources" / "hotspots.txt") << "# ids\n104 12 1\n";
         },
         "hotspot 104 32 32", ""},
        {"hot spot outside the cursor",
         [](ValidatorTest& t) {
             std::ofstream(t.m_root / "resources" / "hotspots.txt") << "104 40 1\n";
         },
         "hotspot 104 32 32", "lies outside the cursor"},
        {"hot spot missing", [](ValidatorTest&) {}, "hotspot 106 32 32",
         "missing hot spot of cursor 106"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the previous case have to go, or the cases about a missing item or hot spot
        // would depend on the order of the table. strings.txt stays, as no case changes it.
        fs::remove_all(m_root / "items");
        fs::create_directories(m_root / "items");
        fs::remove(m_root / "resources" / "hotspots.txt");
        c.make(*this);
        std::vector<std::string> problems;
        validator().checkLine(c.inventoryLine, &problems);
        if (*c.expected == '\0') {
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
        } else {
            // One fault must give exactly one report; stopping on another count also keeps
            // problems[0] valid.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
    }
}

TEST_F(ValidatorTest, CommentsAndBlankInventoryLinesAreNotChecked) {
    std::vector<std::string> problems;
    // Without the semicolon the line would name an item that is not there and be reported.
    validator().checkLine("; image nothere", &problems);
    validator().checkLine("   ", &problems);
    EXPECT_TRUE(problems.empty());
}

TEST_F(ValidatorTest, TheBuildsInventoryPassesOnTheBuildsPictures) {
    // The generated pictures of this build tree against the inventory the build checks them with.
    assetgen::Validator built({std::string(FENNIMOOR_BINARY_DIR) + "/archive-items/pictures",
                               std::string(FENNIMOOR_BINARY_DIR) + "/resources",
                               std::string(FENNIMOOR_SOURCE_DIR) + "/data/text/strings.txt"});
    // Reads pictures and resources from the build tree, so those have to be generated before this
    // test runs.
    std::vector<std::string> problems =
        built.checkInventory(std::string(FENNIMOOR_SOURCE_DIR) + "/tools/assetgen/inventory.txt");
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
}

} // namespace
