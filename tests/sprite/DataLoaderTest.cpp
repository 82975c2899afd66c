// The description loader over small CRLF files written by the tests, image packs, counted
// tables, and the game's own "datfile" over the built archive.
#include "sprite/DataLoader.h"
#include "io/StreamTokenizer.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user_testing.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/GameCanvas3.h"
#include "sprite/SpriteBase.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/support/ArchiveBytes.h"
#include "window/ImageArray.h"
#include "window/ImageBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records what each entry handed to createSprite; can be told to throw at an entry.
class EntryCanvas : public sprite::GameCanvas3 {
public:
    // A copy of one createSprite() call. Pictures are kept as null or not null, and loadingDepth
    // is the value at the moment of the call, since it changes while a description is read.
    struct Entry {
        std::string className;
        std::vector<bool> imageIsNull;
        std::vector<int> numbers;
        int loadingDepth;
    };
    // Returning null leaves the entry to the loader, which then makes the classes it knows, such
    // as BoundsSprite, by itself. The canvas is thus asked about unknown classes too.
    sprite::SpriteBase* createSprite(lang::String className, lang::ObjectArray* images,
                                     lang::IntArray* numbers, sprite::DataLoader*) override {
        Entry entry{className.getBytes(), {}, {}, window::ImageBase::loadingDepth.load()};
        for (int i = 0; i < images->length; i++)
            entry.imageIsNull.push_back(images->data[i] == nullptr);
        for (int i = 0; i < numbers->length; i++)
            entry.numbers.push_back(numbers->data[i]);
        // Recorded before the throw, so the entry that fails is in the list as well.
        entries.push_back(entry);
        if (entry.className == throwAt)
            throw new lang::Exception("bad entry");
        return nullptr;
    }
    std::vector<Entry> entries;
    std::string throwAt;
};

class DataLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("dataloader-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
        // The hook gets the text before the caption but stores them as "caption|text", which is
        // the form the tests compare.
        winuser::setMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back(std::string(caption) + "|" + text);
            return IDOK;
        });
        canvas = new EntryCanvas();
        canvas->name = directory.string().c_str();
    }
    // The hook captures this fixture, so it must be gone before the fixture is. Tests release
    // their loader themselves before this point.
    void TearDown() override {
        winuser::setMessageBoxHook(nullptr);
        canvas->release();
        fs::remove_all(directory);
    }
    // Writes a file with CRLF line ends (lines given with "\n").
    void write(const std::string& fileName, const std::string& text, bool crlf = true) {
        // With crlf false the bytes are written untouched, which the binary image packs and the
        // LF-only test need.
        std::string out;
        for (char c : text) {
            if (c == '\n' && crlf)
                out += '\r';
            out += c;
        }
        std::ofstream(directory / fileName, std::ios::binary) << out;
    }
    // Hands a new loader to the caller, who must release() it. It reads from the same directory
    // that write() fills.
    sprite::DataLoader* loader() {
        return new sprite::DataLoader(lang::String(directory.string().c_str()), canvas, nullptr);
    }
    // The key is a temporary string on the stack, so the lookup goes by its characters and not by
    // its address. Null means that the name was not entered.
    static lang::Object* imageOf(sprite::DataLoader* l, const char* key) {
        lang::String text(key);
        return l->images.get(&text);
    }
    static std::string spriteClass(sprite::DataLoader* l, int i) {
        return static_cast<lang::Object*>(l->sprites->elementAt(i))->getClassName();
    }

    spritetest::SpriteGlobalsScope globals;
    fs::path directory;
    EntryCanvas* canvas = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(DataLoaderTest, EverySectionAndTheCountMatchesTheProgress) {
    // Mixes what counts as progress (images, sounds, entries) with what does not (numbers,
    // strings). The sound "ab" is too short to become a clip, and the entry after <end> must not
    // be read.
    write("main.txt", "; a comment <sprites> that hides nothing\n"
                      "<images>\n face +noitem star *custom\n<sounds>\n +sfx_a ab +sfx_b\n"
                      "<data>\n 1 -2 0xFF000000 2.9 -2.9\n"
                      "<strings>\n hello \"two words\" 7\n"
                      "<sprites>\n"
                      " first BoundsSprite 1 2 3 4\n"
                      " second RectSprite face \"\" 0 0 10 10 0x80102030 1\n"
                      " unknown NoSuchClass 0 0 1 1\n"
                      "<end>\n ignored BoundsSprite 0 0 1 1\n");
    sprite::DataLoader* l = loader();
    // Counting is a separate pass that makes nothing, so it includes the entry of the unknown
    // class; the load then ends one step short, at 6 of 7.
    int count = l->countDescription("main.txt");
    EXPECT_EQ(count, 2 + 2 + 3) << "two images, two sounds, three entries";
    ASSERT_TRUE(l->loadDescription("main.txt"));
    EXPECT_EQ(canvas->progress.load(), 2 + 2 + 2) << "the unknown class made no sprite";
    ASSERT_EQ(l->data.length, 5);
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. 0xFF000000 does not fit a
    // signed int and keeps its bits as a negative number.
    EXPECT_EQ(std::vector<int>(l->data.data, l->data.data + 5),
              (std::vector<int>{1, -2, int(0xFF000000u), 2, -2}));
    ASSERT_EQ(l->strings.length, 3);
    EXPECT_STREQ(l->strings.get(1)->getBytes(), "two words");
    EXPECT_STREQ(l->strings.get(2)->getBytes(), "7");
    ASSERT_EQ(l->sprites->size(), 2);
    EXPECT_EQ(spriteClass(l, 0), "BoundsSprite");
    EXPECT_EQ(spriteClass(l, 1), "RectSprite");
    // All three entries reached the canvas, the unknown class among them; the one after <end> did
    // not.
    ASSERT_EQ(canvas->entries.size(), 3u);
    EXPECT_EQ(canvas->entries[1].imageIsNull, (std::vector<bool>{false, true}))
        << "a key gives its image, an empty quoted string a null image";
    // Index 4 is the colour after the four numbers 0 0 10 10; its top bit is set, so it is also
    // stored as a negative int.
    EXPECT_EQ(canvas->entries[1].numbers[4], int(0x80102030u));
    EXPECT_NE(imageOf(l, "face"), nullptr);
    ASSERT_NE(imageOf(l, "star"), nullptr);
    EXPECT_STREQ(static_cast<window::ImageBase*>(imageOf(l, "star"))->name.getBytes(), "+custom")
        << "without an owner a customisable image is the archive's";
    EXPECT_TRUE(boxes.empty());
    l->release();
}

TEST_F(DataLoaderTest, DataKeepsFiveHundredNumbersAndLaterSectionsReplace) {
    // Both <data> sections have 600 numbers, 100 more than are kept. The second starts at 1000, so
    // the result shows whether it replaced the first or was cut off behind it.
    std::string text = "<data>\n";
    for (int i = 0; i < 600; i++)
        text += " " + std::to_string(i);
    text += "\n<strings>\n old\n<data>\n";
    for (int i = 0; i < 600; i++)
        text += " " + std::to_string(i + 1000);
    text += "\n<strings>\n new\n";
    write("data.txt", text);
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("data.txt"));
    ASSERT_EQ(l->data.length, 500);
    EXPECT_EQ(l->data.data[0], 1000);
    // The first 500 numbers are kept and the rest dropped: 1000 + 499 = 1499.
    EXPECT_EQ(l->data.data[499], 1499);
    ASSERT_EQ(l->strings.length, 1);
    EXPECT_STREQ(l->strings.get(0)->getBytes(), "new");
    l->release();
}

TEST_F(DataLoaderTest, DuplicateNamesShowOneBoxAndTheLaterWins) {
    // The two entries differ in class, so the class found under the name tells which of them the
    // name table holds.
    write("dup.txt", "<sprites>\n twin BoundsSprite 0 0 1 1\n twin RectSprite 0 0 1 1 0\n");
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("dup.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    // The caption names the file and the text is the repeated name. The load still succeeds.
    EXPECT_EQ(boxes[0], "Duplicate name in dup.txt|twin");
    lang::String twin("twin");
    EXPECT_STREQ(static_cast<lang::Object*>(l->names->get(&twin))->getClassName(), "RectSprite");
    l->release();
}

TEST_F(DataLoaderTest, FailuresEndThePass) {
    sprite::DataLoader* l = loader();
    // A file that cannot be opened counts as 0 entries and fails the load, both on disk and, with
    // "+", in the archive.
    EXPECT_EQ(l->countDescription("missing.txt"), 0);
    EXPECT_FALSE(l->loadDescription("missing.txt"));
    EXPECT_FALSE(l->loadDescription("+missing"));

    // The first entry is good, so the failure comes in the middle of a section. The exception is
    // caught inside loadDescription(), which shows its message and returns false.
    write("throws.txt", "<sprites>\n a BoundsSprite 0 0 1 1\n b Boom 0 0 1 1\n");
    canvas->throwAt = "Boom";
    EXPECT_FALSE(l->loadDescription("throws.txt"));
    // The boxes add up over the whole test, so a count of 1 also shows that the missing files
    // above showed none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|bad entry");
    l->release();
}

TEST_F(DataLoaderTest, AnEntryWithoutNumbersStopsAtTheNextSection) {
    // Words after the class are read as pictures until a number comes. Entry a has no number, so
    // reading it has to stop at <data> or that section would be swallowed.
    write("few.txt",
          "<sprites>\n a BoundsSprite img\n<data>\n 5 6\n<sprites>\n b BoundsSprite 0 0 1 "
          "1\n");
    kernel_testing::DebugCapture debug;
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("few.txt"));
    EXPECT_NE(debug.text().find("entry a in few.txt has no numbers before <data>"),
              std::string::npos);
    EXPECT_EQ(l->data.length, 2) << "the section word was not taken for an image";
    // The one sprite is b, from the second <sprites> section, which shows that reading went on
    // normally after the incomplete entry.
    ASSERT_EQ(l->sprites->size(), 1) << "a BoundsSprite without its numbers is refused";
    l->release();
}

TEST_F(DataLoaderTest, AnLfOnlyFileLosesEverythingAfterItsFirstComment) {
    // A comment ends at a carriage return. Without one it runs to the end of the file, so the
    // section below is never seen, yet the load counts as a success.
    write("lf.txt", "; comment\n<sprites>\n a BoundsSprite 0 0 1 1\n", false);
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("lf.txt"));
    EXPECT_EQ(l->sprites->size(), 0);
    l->release();
}

TEST_F(DataLoaderTest, NestedFilesFillContainersAndCyclesAreRefused) {
    // The inner file names both the outer file and itself, so the longer and the direct cycle are
    // tried in one load.
    write("outer.txt", "<sprites>\n box FancyContainer:inner.txt 0 0 50 50\n");
    write("inner.txt", "<sprites>\n c1 BoundsSprite 0 0 1 1\n c2 BoundsSprite 1 1 1 1\n"
                       " loop FancyContainer:outer.txt 0 0 5 5\n"
                       " self FancyContainer:inner.txt 0 0 5 5\n");
    kernel_testing::DebugCapture debug;
    sprite::DataLoader* l = loader();
    int count = l->countDescription("outer.txt");
    // One entry in the outer file and four in the inner one. The two refused containers count as
    // entries, but their files are not counted again.
    EXPECT_EQ(count, 1 + 4);
    ASSERT_TRUE(l->loadDescription("outer.txt"));
    // The load refuses the same files as the count did; otherwise progress would not end exactly
    // at the total.
    EXPECT_EQ(canvas->progress.load(), count);
    ASSERT_EQ(l->sprites->size(), 1);
    auto* box = static_cast<sprite::FancyContainer*>(l->sprites->elementAt(0));
    ASSERT_EQ(box->getChildCount(), 4);
    // Child 2 is the container that points back to outer.txt. The container itself is made; it
    // just stays empty.
    auto* loop = static_cast<sprite::FancyContainer*>(box->getChildAt(2));
    EXPECT_EQ(loop->getChildCount(), 0);
    loop->release();
    EXPECT_NE(debug.text().find("outer.txt is already loading"), std::string::npos);
    EXPECT_NE(debug.text().find("inner.txt is already loading"), std::string::npos);
    l->release();
}

TEST_F(DataLoaderTest, TheChildrenOfAHiddenContainerLoadOnlyTheirSizes) {
    // Both dialogs use the same file and differ in the last number, 1 for the shown one and 0 for
    // the hidden one.
    write("dialogs.txt", "<sprites>\n shown DialogSprite:kids.txt 0 0 9 9 0 1\n"
                         " hidden DialogSprite:kids.txt 0 0 9 9 0 0\n");
    write("kids.txt", "<sprites>\n kid BoundsSprite 0 0 1 1\n");
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("dialogs.txt"));
    std::vector<int> depths;
    for (const auto& entry : canvas->entries)
        depths.push_back(entry.loadingDepth);
    // A container is handed to createSprite() before its children, so the order is shown, kid,
    // hidden, kid. Only the last call, the child of the hidden dialog, sees a raised depth.
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 0, 1}));
    // The depth must come back to 0 after the hidden dialog, or pictures loaded later would be
    // sized without being decoded.
    EXPECT_EQ(window::ImageBase::loadingDepth.load(), 0);
    l->release();
}

TEST_F(DataLoaderTest, DialogsFindTheirNestedChildrenByName) {
    write("dialogs.txt", "<sprites>\n shown DialogSprite:kids.txt 0 0 9 9 0 1\n"
                         " hidden DialogSprite:kids.txt 0 0 9 9 0 0\n");
    // The file is loaded twice in one description. That is no cycle, because the first reading has
    // ended before the second begins.
    write("kids.txt", "<sprites>\n kid BoundsSprite 0 0 1 1\n other BoundsSprite 2 2 1 1\n");
    sprite::DataLoader* l = loader();
    ASSERT_TRUE(l->loadDescription("dialogs.txt"));
    ASSERT_EQ(l->sprites->size(), 2);
    for (int i = 0; i < 2; i++) {
        auto* dialog = static_cast<sprite::DialogSprite*>(l->sprites->elementAt(i));
        ASSERT_EQ(dialog->getChildCount(), 2) << "dialog " << i;
        // The names are looked up within a dialog, so the second dialog must find its own "kid"
        // and not the one of the first, though both come from the same file.
        EXPECT_EQ(dialog->getSprite("kid"), dialog->getChildAt(0)) << "dialog " << i;
        EXPECT_EQ(dialog->getSprite("other"), dialog->getChildAt(1)) << "dialog " << i;
        EXPECT_EQ(dialog->getSprite("missing"), nullptr);
    }
    l->release();
}

TEST_F(DataLoaderTest, NestingDeeperThanSixteenIsRefused) {
    // A chain in which n0 names n1, n1 names n2 and so on. It is longer than the limit, so the
    // nesting rule ends the reading and not the absent n20.txt.
    for (int i = 0; i < 20; i++)
        write("n" + std::to_string(i) + ".txt",
              "<sprites>\n b FancyContainer:n" + std::to_string(i + 1) + ".txt 0 0 1 1\n");
    kernel_testing::DebugCapture debug;
    sprite::DataLoader* l = loader();
    // n0 is the top level and n1 to n16 are the sixteen nested ones, each adding one entry, which
    // makes 17. n17 is the first to be refused.
    EXPECT_EQ(l->countDescription("n0.txt"), 17);
    ASSERT_TRUE(l->loadDescription("n0.txt"));
    EXPECT_NE(debug.text().find("n17.txt is nested too deep"), std::string::npos);
    l->release();
}

// Counts the lines of text that contain part.
int linesWith(const std::string& text, const std::string& part) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; it then reaches to the end of the text.
        if (end == std::string::npos)
            end = text.size();
        // A line counts once even when it contains the part twice.
        if (text.substr(start, end - start).find(part) != std::string::npos)
            count++;
        // Steps over the newline. After an unfinished last line this lies past the end, which
        // stops the loop.
        start = end + 1;
    }
    return count;
}

// Pictures and nested descriptions that are missing or broken used to end empty without a word.
// Each is now named on one line, however often it is asked for, and the load goes on; the
// questions that only probe (an entry's automask) stay silent.
TEST_F(DataLoaderTest, EachMissingItemIsNamedOnceAndTheLoadGoesOn) {
    const std::string dot = archive_bytes::dotPicture();
    // Covers the ways an item can be absent: pictures listed in <images>, a picture named directly
    // by an entry, a file on disk, and nested descriptions in the archive and on disk. A good
    // entry comes last to show that reading gets that far.
    const std::string main = "<images>\r\n dot +dot\r\n lost +lostpicture\r\n"
                             " broken +brokenpicture\r\n file lost.png\r\n"
                             "<sprites>\r\n"
                             " first BoundsSprite dot lostkey 0 0 1 1\r\n"
                             " box FancyContainer:+lostdescription 0 0 5 5\r\n"
                             " disk FancyContainer:lost.txt 0 0 5 5\r\n"
                             " last BoundsSprite dot 0 0 1 1\r\n";
    const std::string archive = (directory / "items.bin").string();
    // The archive holds three items. The other names with "+" are absent on purpose, and
    // brokenpicture is present but cannot be decoded.
    std::ofstream(archive, std::ios::binary)
        << archive_bytes::plain({{"main", main}, {"dot", dot}, {"brokenpicture", "not a picture"}});
    // The old root is released first so that the small archive becomes the root and the names are
    // looked up in it.
    if (lang::ResourceFile::getRoot() != nullptr)
        lang::ResourceFile::getRoot()->release();
    lang::ResourceFile::addResourceFile(archive.c_str());

    kernel_testing::DebugCapture debug;
    sprite::DataLoader* l = loader();
    // Four images and four entries. Missing pictures still count, and a missing nested description
    // adds nothing beyond its container's own entry.
    EXPECT_EQ(l->countDescription("+main"), 4 + 4);
    ASSERT_TRUE(l->loadDescription("+main"));
    ASSERT_TRUE(l->loadDescription("+main")) << "asked again: still one line each";
    const std::string file = directory.string() + "\\lost.png";
    // "lostkey" is not listed in <images>, so the entry's word is tried as an archive name, which
    // is why its message has a "+" in front.
    const struct {
        const char* item;
        std::string line;
    } cases[] = {
        {"a picture of <images>", "ImageBase: the picture \"+lostpicture\" is missing"},
        {"an entry's picture", "ImageBase: the picture \"+lostkey\" is missing"},
        {"a file beside the description", "ImageBase: the picture \"" + file + "\" is missing"},
        {"an item that is no picture",
         "ImageBase: the picture \"+brokenpicture\" could not be decoded"},
        {"a nested description", "DataLoader: the description \"+lostdescription\" is missing"},
        {"a nested file", "DataLoader: the description \"lost.txt\" is missing or unreadable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesWith(debug.text(), c.line), 1) << c.item << "\n" << debug.text();
    // Each expected line was found once above, so a total equal to the number of cases leaves no
    // room for a message about anything else.
    EXPECT_EQ(linesWith(debug.text(), "ImageBase: the picture") +
                  linesWith(debug.text(), "DataLoader: the description"),
              int(std::size(cases)))
        << "the picture that is there and its automask probe stay silent\n"
        << debug.text();

    // Four and not eight, although the description was loaded twice: the second load starts a new
    // sprite list.
    ASSERT_EQ(l->sprites->size(), 4) << "every entry was made";
    EXPECT_STREQ(
        static_cast<sprite::SpriteBase*>(l->sprites->elementAt(3))->getName().getBytes(), "last");
    auto* dotImage = static_cast<window::ImageBase*>(imageOf(l, "dot"));
    ASSERT_NE(dotImage, nullptr);
    EXPECT_NE(dotImage->pixels, nullptr);
    // The second load repeats the names of the first, so a name table carried over would have
    // shown duplicate boxes here.
    EXPECT_TRUE(boxes.empty());
    l->release();
    lang::ResourceFile::getRoot()->release();
}

// An image pack: entries of (size, name, data) with big-endian counts, data XORed with the key.
std::string packBytes(const std::vector<std::pair<std::string, std::string>>& entries,
                      int emptyNameAt = -1) {
    // Most significant byte first: 258 becomes the bytes 0, 0, 1, 2.
    auto u32 = [](unsigned v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string body;
    for (int i = 0; i < int(entries.size()); i++) {
        const auto& [name, bytes] = entries[i];
        body += u32(unsigned(bytes.size()));
        // Writes a name length of 0 and no name at all, which is the broken entry the reader has
        // to stop at. Its size and data are still written.
        if (i == emptyNameAt) {
            body += char(0);
        } else {
            // The length byte includes the closing zero, so "one" is stored with length 4.
            body += char(name.size() + 1) + name + char(0);
        }
        // Only the data is combined with the key; sizes and names stay readable.
        for (char c : bytes)
            body += char(c ^ sprite::DataLoader::PackKey);
    }
    // The second number is the size of the whole pack with its own 8 header bytes. One entry "one"
    // with the data "xx" takes 4 + 1 + 4 + 2 = 11 bytes, so the number is 19.
    return u32(unsigned(entries.size())) + u32(unsigned(body.size() + 8)) + body;
}

TEST_F(DataLoaderTest, ImagePacksEnterTheirEntriesUntilOneIsBroken) {
    // "zero" has no data and is passed over, and "two" behind it is still read. In the second pack
    // the empty name at index 1 ends the reading, so "never" is lost although its own bytes are
    // whole.
    write("good.bin", packBytes({{"one", "xx"}, {"zero", ""}, {"two", "yyy"}}), false);
    write("cut.bin", packBytes({{"three", "zz"}, {"gone", "zz"}, {"never", "zz"}}, 1), false);
    write("packs.txt", "<images>\n good.bin cut.bin\n");
    sprite::DataLoader* l = loader();
    // A pack counts as one step however many pictures it holds.
    EXPECT_EQ(l->countDescription("packs.txt"), 2);
    ASSERT_TRUE(l->loadDescription("packs.txt"));
    for (const char* present : {"one", "two", "three"})
        EXPECT_NE(imageOf(l, present), nullptr) << present;
    for (const char* absent : {"zero", "gone", "never"})
        EXPECT_EQ(imageOf(l, absent), nullptr) << absent;
    l->release();
}

// The file has no sections: four tables follow one another, each led by its count, in the order
// strings, strings, numbers, strings.
TEST_F(DataLoaderTest, CountedTablesReadOnlyTheTokensPresent) {
    struct Case {
        const char* text;
        std::vector<std::string> first, second;
        std::vector<int> numbers;
        std::vector<std::string> fourth;
    } cases[] = {
        {"2 a b 1 \"c d\" 3 1 -2 0xFFFFFFFF 1 z\n", {"a", "b"}, {"c d"}, {1, -2, -1}, {"z"}},
        {"5 a b\n", {"a", "b"}, {}, {}, {}},
        {"0 1 x 2 7\n", {}, {"x"}, {7}, {}},
        {"", {}, {}, {}, {}},
    };
    // The same canvas serves all cases, so the empty text at the end also shows that the tables of
    // the case before do not linger.
    for (const Case& c : cases) {
        write("tables.txt", c.text);
        canvas->descriptionPath = "tables.txt";
        canvas->loadTables(lang::String(directory.string().c_str()));
        auto texts = [](lang::StringArray* a) {
            std::vector<std::string> out;
            for (int i = 0; i < a->length; i++)
                out.push_back(a->get(i)->getBytes());
            return out;
        };
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(canvas->getFirstStringTable()), c.first);
        EXPECT_EQ(texts(canvas->getSecondStringTable()), c.second);
        EXPECT_EQ(std::vector<int>(canvas->data.data, canvas->data.data + canvas->data.length),
                  c.numbers);
        EXPECT_EQ(texts(&canvas->strings), c.fourth);
    }
    canvas->descriptionPath = "absent.txt";
    canvas->loadTables(lang::String(directory.string().c_str()));
    // The short and empty files above showed no box; the one counted here belongs to the absent
    // file.
    ASSERT_EQ(boxes.size(), 1u);
    // Compares just the caption and the separator, 16 characters, and leaves the wording of the
    // text open.
    EXPECT_EQ(boxes[0].substr(0, 16), "Tallowick Error|");
}

TEST_F(DataLoaderTest, TheStageTakesTheResultsOver) {
    write("stage.txt", "<data>\n 4 5\n<strings>\n s\n<sprites>\n a BoundsSprite 0 0 1 1\n");
    canvas->descriptionPath = "stage.txt";
    ASSERT_TRUE(canvas->load());
    // Numbers and strings are not counted, so the single sprite entry is the whole count.
    EXPECT_EQ(canvas->descriptionCount, 1);
    EXPECT_TRUE(canvas->dataReady);
    EXPECT_EQ(canvas->data.length, 2);
    ASSERT_EQ(canvas->strings.length, 1);
    EXPECT_STREQ(canvas->strings.get(0)->getBytes(), "s");
    EXPECT_NE(canvas->getSprite("a"), nullptr);

    // The same stage is used again, so a load that worked before must not hide the failure of this
    // one.
    canvas->descriptionPath = "absent.txt";
    EXPECT_FALSE(canvas->load());
}

const char* const builtArchive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

// The built archive as the resource chain's root.
void useBuiltArchive() {
    // The previous root has to go first, so that names are looked up in the built archive and not
    // in one left by another test.
    if (lang::ResourceFile::getRoot() != nullptr)
        lang::ResourceFile::getRoot()->release();
    lang::ResourceFile::addResourceFile(builtArchive);
}

TEST(DataLoaderArchive, TheGameDescriptionLoadsWhole) {
    // Skips instead of failing, since the archive comes from a separate build step.
    if (!fs::exists(builtArchive))
        GTEST_SKIP() << "the archive is not built";
    spritetest::SpriteGlobalsScope globals;
    useBuiltArchive();
    std::vector<std::string> boxes;
    winuser::setMessageBoxHook([&](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + "|" + text);
        return IDOK;
    });
    auto* stage = new sprite::GameCanvas3();
    // The "+" takes the description from the archive, so the stage needs no directory as its name.
    stage->descriptionPath = "+datfile";
    kernel_testing::DebugCapture debug;
    EXPECT_TRUE(stage->load());
    EXPECT_EQ(linesWith(debug.text(), "ImageBase: the picture") +
                  linesWith(debug.text(), "DataLoader: the description"),
              0)
        << "every picture and description the game names is in its archive\n"
        << debug.text();
    EXPECT_GE(stage->descriptionCount, 44) << "at least the sound table";
    EXPECT_GT(stage->progress.load(), 44);
    // An entry whose class makes no sprite is counted but adds no progress, so the two need not be
    // equal.
    EXPECT_LE(stage->progress.load(), stage->descriptionCount);
    // The streamed message is evaluated only on failure, when boxes has an element, so front() is
    // not called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    stage->release();
    // The hook refers to the local vector, so it is removed before the function returns.
    winuser::setMessageBoxHook(nullptr);
    lang::ResourceFile::getRoot()->release();
}

// Keeps each entry's first picture and whether it had its pixels when the entry was made.
class PictureCanvas : public sprite::GameCanvas3 {
public:
    // Gives back the references taken in createSprite().
    ~PictureCanvas() override {
        for (window::ImageBase* picture : pictures)
            picture->release();
    }
    // Expects at least one picture that is not null in an entry, as both entries of the test below
    // have.
    sprite::SpriteBase* createSprite(lang::String, lang::ObjectArray* images, lang::IntArray*,
                                     sprite::DataLoader*) override {
        auto* picture = static_cast<window::ImageBase*>(images->data[0]);
        // The reference keeps the picture alive after the loader is gone, so the test can look at
        // it once the load has ended.
        picture->addRef();
        pictures.push_back(picture);
        // Must be noted now: the pixels are filled in later during load(), so a check afterwards
        // could not tell when that happened.
        decodedWhenMade.push_back(picture->pixels != nullptr);
        return nullptr;
    }
    std::vector<window::ImageBase*> pictures;
    std::vector<bool> decodedWhenMade;
};

TEST(DataLoaderArchive, AStageSizesItsTopLevelPicturesWhileReadingAndHasThemDecodedWhenLoaded) {
    if (!fs::exists(builtArchive))
        GTEST_SKIP() << "the archive is not built";
    spritetest::SpriteGlobalsScope globals;
    useBuiltArchive();
    const fs::path directory =
        fs::temp_directory_path() / ("toplevel-pictures-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    // There is no <images> section, so the two names are looked up in the archive directly.
    std::ofstream(directory / "top.txt", std::ios::binary)
        << "<sprites>\r\n a Sprite bkg_alacart 0 0\r\n b Sprite bkg_challenge 0 0\r\n";
    // The game's stage lets description pictures be sized only; loading is forced otherwise.
    const unsigned char forced = window::ImageBase::loadingForced.exchange(0);
    auto* stage = new PictureCanvas();
    stage->name = directory.string().c_str();
    stage->descriptionPath = "top.txt";
    EXPECT_TRUE(stage->load());
    // The flag is shared by all pictures, so it is restored right after the load, before an ASSERT
    // can leave the test early.
    window::ImageBase::loadingForced = forced;
    ASSERT_EQ(stage->pictures.size(), 2u);
    EXPECT_EQ(stage->decodedWhenMade, (std::vector<bool>{false, false}))
        << "sized only while the description was read";
    for (window::ImageBase* picture : stage->pictures) {
        // The size is there along with the pixels; during the reading the same pictures had no
        // pixels yet.
        EXPECT_EQ(picture->width, 800);
        EXPECT_NE(picture->pixels, nullptr) << "decoded by the end of the load";
    }
    EXPECT_EQ(window::ImageBase::loadingDepth.load(), 0);
    stage->release();
    fs::remove_all(directory);
    lang::ResourceFile::getRoot()->release();
}

} // namespace
