// The description check on small broken descriptions: each case breaks one rule of the loader's
// grammar, the authoring rules, the archive's items, the class table or the bound names, and must
// be reported; the well-formed file they come from passes.
#include "tools/desccheck/DescriptionCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using desccheck::ArchiveItems;
using desccheck::BoundNames;
using desccheck::ClassTable;
using desccheck::DescriptionCheck;
using desccheck::ItemKind;

// Puts a CR before each LF, so the descriptions can be written with plain "\n" in this source. The
// input must not hold CRs already, or they would be doubled: "a\r\n" would become "a\r\r\n".
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// What one run of the check gets as input. The defaults suit kGoodTop: the sounds stand in the
// order it lists them, and an empty bound table asks for no names, so a test sets only the part it
// is about.
struct Fixture {
    std::map<std::string, std::string> descriptions; // item -> text with LF line ends
    std::string boundTable;
    std::vector<std::string> tableSounds = {"snd_a", "snd_b"};
    bool rawLineEnds = false; // store the descriptions as written, not converted to CRLF
};

// Runs the whole check on a fixture and returns the problems in a fixed order: first those met
// while reading the class and bound tables, then those of the check itself. Tests that compare the
// entire report rely on this.
std::vector<std::string> check(const Fixture& fixture) {
    std::vector<std::string> problems;
    ClassTable classes;
    // The class table is the project's real one, so a change to its classes or their number counts
    // can alter the results expected here.
    classes.load(FENNIMOOR_SOURCE_DIR "/data/description-classes.tbl", &problems);
    BoundNames bound;
    bound.parse(fixture.boundTable, "names.tbl", &problems);
    ArchiveItems items;
    // The pictures, sounds and text registered here are all the archive holds besides the
    // fixture's descriptions. Names such as nopic or +snd_c are missing because they are not in
    // this list, and TXT is there to be used wrongly as a picture.
    for (const char* picture : {"pic", "mask", "strip", "fnt", "fnt_metrics"}) {
        items.add(picture, ItemKind::Picture);
    }
    items.add("snd_a", ItemKind::Sound);
    items.add("snd_b", ItemKind::Sound);
    items.add("TXT", ItemKind::Text);
    for (const auto& description : fixture.descriptions) {
        items.add(description.first, ItemKind::Description,
                  fixture.rawLineEnds ? description.second : crlf(description.second));
    }
    DescriptionCheck run(items, classes);
    run.checkTree("top");
    run.checkSounds("top", fixture.tableSounds);
    run.checkBound(bound);
    run.checkAllReached("top");
    problems.insert(problems.end(), run.problems().begin(), run.problems().end());
    return problems;
}

// Gives each problem a line of its own, ending in a line feed. No problems give an empty string,
// so a comparison with "" shows that nothing at all was reported.
std::string joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) {
        text += p + "\n";
    }
    return text;
}

// A description that keeps every rule; each case below changes one part of it.
const char* const kGoodTop = "; top\n"
                             "<images>\n"
                             " masked +pic|+mask\n"
                             "<sounds>\n"
                             " +snd_a +snd_b\n"
                             "<data>\n"
                             " 1 2 3 4 0xFF000000 -6\n"
                             "<strings>\n"
                             " any \"thing\" 12\n"
                             "<sprites>\n"
                             " back     Sprite         pic 0 0\n"
                             " nothing  Sprite         \"\" 5 5\n"
                             " shaded   Sprite         masked 0 0\n"
                             " frames   AnimateSprite  strip 0 0 4 1 -1 2 0 1\n"
                             " button   ButtonSprite   strip 10 10 3 1 1 0 2 1\n"
                             " label    NewFontSprite  fnt fnt_metrics 400 20 1\n"
                             " box      DialogSprite:+child  0 0 100 100 1 0\n"
                             " dim      RectSprite     0 0 800 600 0x8C000000 0\n"
                             "<end>\n";
// Ends inside its <sprites> section without an <end>, so a case can append a further sprite entry
// to it. Its button has 7 numbers where the one in kGoodTop has 8; both counts are accepted.
const char* const kGoodChild = "<data>\n 7 8\n<sprites>\n ok ButtonSprite strip 0 0 3 1 1 0 2\n";

TEST(DescriptionCheck, WellFormedDescriptionsPass) {
    Fixture fixture;
    fixture.descriptions = {{"top", kGoodTop}, {"child", kGoodChild}};
    // Each line asks for something the descriptions do offer. The numbers asked for are exactly
    // those present, 6 in top and 2 in the child, and several sprites are asked for under a more
    // general class than the one they are written with.
    fixture.boundTable = "data top 6\n"
                         "data top/box 2\n"
                         "name top back ImageSprite\n"
                         "name top button Sprite        ; a ButtonSprite is an ImageSprite\n"
                         "name top box FancyContainer\n"
                         "name top dim SpriteBase\n"
                         "name top/box ok ButtonSprite\n";
    EXPECT_EQ(joined(check(fixture)), "");
}

// Replaces the first occurrence of `from` in the text.
std::string with(std::string text, const std::string& from, const std::string& to) {
    // The spaces in the searched text must match the column padding of kGoodTop. When the text is
    // not found the test fails, so a case left behind by an edit of the good description cannot go
    // on unnoticed with nothing broken.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Each case spoils one place in an otherwise good pair of descriptions and looks for the problem
// it must cause.
TEST(DescriptionCheck, EachBrokenRuleIsReported) {
    struct Case {
        const char* label;
        std::string top;
        std::string child;
        std::string expected; // part of one problem line
    };
    // Held as strings rather than literals so that cases can join text in front of them or behind
    // them with +.
    const std::string t = kGoodTop;
    const std::string c = kGoodChild;
    const Case cases[] = {
        {"entry without numbers swallows the next entry", with(t, "pic 0 0", "pic"), c,
         "top:11: sprite back has no numbers: the next entry's class Sprite is read as one of its "
         "images"},
        {"last entry without numbers swallows <end>",
         with(t, "RectSprite     0 0 800 600 0x8C000000 0", "Sprite pic"), c,
         "top:18: sprite \"dim\" has no numbers"},
        {"token before any section", "stray\n" + t, c, "\"stray\" lies outside any section"},
        {"word ending <data>", with(t, "0xFF000000 -6", "0xFF000000 -6 oops"), c,
         "\"oops\" lies outside any section"},
        {"misspelt section", with(t, "<strings>", "<string>"), c, "unknown section <string>"},
        {"text after <end>", t + "late Sprite pic 0 0\n", c, "text after <end> is never read"},
        {"second <data>", with(t, "<sprites>", "<data> 9\n<sprites>"), c,
         "a second <data> section replaces the first"},
        {"short sound token", with(t, "+snd_a +snd_b", "+snd_a ab +snd_b"), c,
         "sound token \"ab\" is too short"},
        {"sound not in the archive", with(t, "+snd_b", "+snd_c"), c,
         "sound +snd_c is not in the archive"},
        {"picture given as a sound", with(t, "+snd_b", "+pic"), c, "sound +pic is a picture"},
        {"sound from disk", with(t, "+snd_b", "click.wav"), c, "sound click.wav is a file on disk"},
        {"picture not in the archive", with(t, "back     Sprite         pic", "back Sprite nopic"),
         c, "sprite back: picture nopic is not in the archive"},
        {"text used as a picture", with(t, "back     Sprite         pic", "back Sprite TXT"), c,
         "picture TXT is a text"},
        {"image file on disk", with(t, "+pic|+mask", "pic.png"), c,
         "names pic.png, a file on disk"},
        {"mask not in the archive", with(t, "+pic|+mask", "+pic|+nomask"), c,
         "image masked: +nomask is not in the archive"},
        {"image pack", with(t, " masked +pic|+mask", " pack.bin"), c, "image pack pack.bin"},
        {"image key read as a number", with(t, " masked +pic|+mask", " 3masked +pic|+mask"), c,
         "image key \"3\" starts like a number"},
        {"image key without file", with(t, " masked +pic|+mask\n<sounds>", " masked\n<sounds>"), c,
         "image key \"masked\" has no file name"},
        {"unregistered class name", with(t, "back     Sprite", "back ImageSprite"), c,
         "class ImageSprite is not a registered sprite class"},
        {"too many numbers", with(t, "pic 0 0", "pic 0 0 7"), c, "Sprite reads 2 numbers, not 3"},
        {"animation numbers init half-reads", with(t, "0 0 4 1 -1 2 0 1", "0 0 4 1 -1 2"), c,
         "AnimateSprite reads 4 or 5 or 8 numbers, not 6"},
        {"rectangle with too few numbers", with(t, "0 0 800 600 0x8C000000 0", "0 0 800"), c,
         "RectSprite reads 5 or 6 or 7 numbers, not 3"},
        {"font without its metrics", with(t, "fnt fnt_metrics", "fnt"), c,
         "NewFontSprite takes 2 images, not 1"},
        {"duplicate name", with(t, " nothing  Sprite", " back Sprite"), c,
         "top:12: duplicate sprite name back"},
        {"name read as a number", with(t, " nothing  Sprite", " \"3d\" Sprite"), c,
         "sprite name \"3d\" starts like a number"},
        {"nested file missing", with(t, "+child", "+nochild"), c,
         "description nochild is not in the archive"},
        {"nested item is a picture", with(t, "+child", "+pic"), c, "description pic is a picture"},
        {"nested file on disk", with(t, "+child", "child.txt"), c, "child.txt is a file on disk"},
        {"nesting in a sprite that holds no children",
         with(t, "back     Sprite", "back Sprite:+child"), c, "Sprite holds no children"},
        {"nested files form a cycle", t, c + " again DialogSprite:+top 0 0 1 1\n",
         "nested descriptions form a cycle: top -> child -> top"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Fixture fixture;
        // The child is supplied in every case, because the box sprite of the good top nests it.
        fixture.descriptions = {{"top", k.top}, {"child", k.child}};
        const std::string problems = joined(check(fixture));
        // Only part of the report is compared, since one break may cause further problems: nesting
        // +nochild instead of +child also leaves child with no file that names it.
        EXPECT_NE(problems.find(k.expected), std::string::npos) << problems;
    }
}

TEST(DescriptionCheck, DataBeyondTheLoadersLimitIsReported) {
    std::string numbers;
    // One number more than the 500 the loader keeps. The leading space keeps the numbers apart as
    // separate tokens.
    for (int i = 0; i < 501; ++i) {
        numbers += " 1";
    }
    Fixture fixture;
    fixture.descriptions = {{"top", with(kGoodTop, " 1 2 3 4 0xFF000000 -6", numbers)},
                            {"child", kGoodChild}};
    EXPECT_NE(
        joined(check(fixture)).find("<data> holds 501 numbers; the loader keeps the first 500"),
        std::string::npos);
}

TEST(DescriptionCheck, LineFeedsWithoutCarriageReturnsAreReported) {
    // The tokenizer ends a comment on CR only: in this file the first comment hides everything.
    Fixture fixture;
    fixture.rawLineEnds = true;
    fixture.descriptions = {{"top", kGoodTop}, {"child", crlf(kGoodChild)}};
    const std::string problems = joined(check(fixture));
    EXPECT_NE(problems.find("top:1: line end without CR"), std::string::npos) << problems;
}

TEST(DescriptionCheck, DescriptionNoFileNestsIsReported) {
    Fixture fixture;
    // The orphan has the same valid text as the child, so the one thing wrong with it is that no
    // description nests it.
    fixture.descriptions = {{"top", kGoodTop}, {"child", kGoodChild}, {"orphan", kGoodChild}};
    // The problem concerns the item as a whole rather than a place in its text, and is given line
    // number 0.
    EXPECT_EQ(joined(check(fixture)),
              "orphan:0: description is never loaded: no file nested from top names it\n");
}

// Sounds are played by their place in the table, so having the right names is not enough: their
// order and their number must agree as well.
TEST(DescriptionCheck, SoundTableMustMatchInOrderAndCount) {
    struct Case {
        std::vector<std::string> table;
        std::string expected;
    };
    // Two swapped sounds give one problem for each place, counted from 0. In the second case the
    // first two places agree, so the surplus third sound shows up only as a difference in count.
    const Case cases[] = {
        {{"snd_b", "snd_a"},
         "top:5: sound 0 is +snd_a, the table's is +snd_b\n"
         "top:5: sound 1 is +snd_b, the table's is +snd_a\n"},
        {{"snd_a", "snd_b", "snd_a"},
         "top:5: <sounds> lists 2 sounds; the canvas plays 3 by their place in the table\n"},
    };
    for (const Case& k : cases) {
        Fixture fixture;
        fixture.descriptions = {{"top", kGoodTop}, {"child", kGoodChild}};
        fixture.tableSounds = k.table;
        EXPECT_EQ(joined(check(fixture)), k.expected);
    }
}

// A path names the sprites that lead to a description, not the archive item: top/box is the file
// nested by the sprite box of top, which is the item child.
TEST(DescriptionCheck, BoundNamesAndNumbersAreFoundWithAUsableClass) {
    struct Case {
        const char* table;
        const char* expected; // the whole report
    };
    // A class fits when the sprite's own class is that class or derives from it, and not the other
    // way round: button, a ButtonSprite, may be used as AnimateSprite, but frames, an
    // AnimateSprite, may not be used as ButtonSprite. A data line gives a minimum, so asking 7 of
    // the 6 numbers in top fails, while asking 6 passes in the test of well-formed descriptions.
    const Case cases[] = {
        {"name top missing DialogSprite\n",
         "names.tbl:1: top lacks the sprite missing, which the code uses as DialogSprite\n"},
        {"name top back NewFontSprite\n",
         "names.tbl:1: top: sprite back is a Sprite, which the code cannot use as NewFontSprite\n"},
        {"name top frames ButtonSprite\n",
         "names.tbl:1: top: sprite frames is a AnimateSprite, which the code cannot use as "
         "ButtonSprite\n"},
        {"name top button AnimateSprite\nname top box DialogSprite\n", ""},
        {"name top/box missing ButtonSprite\n",
         "names.tbl:1: top/box lacks the sprite missing, which the code uses as ButtonSprite\n"},
        {"name top/nobox ok ButtonSprite\n",
         "names.tbl:1: top/nobox: top has no sprite nobox with a nested description\n"},
        {"name top/back ok ButtonSprite\n",
         "names.tbl:1: top/back: top has no sprite back with a nested description\n"},
        {"name top back Widget\n", "names.tbl:1: class Widget is not in the class table\n"},
        {"data top 7\n", "names.tbl:1: top: <data> holds 6 numbers; the code reads 7\n"},
        {"data top/box 3\n", "names.tbl:1: top/box: <data> holds 2 numbers; the code reads 3\n"},
        {"nonsense line\n",
         "names.tbl:1: expected \"name PATH NAME CLASS\" or \"data PATH MINIMUM\"\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.table);
        Fixture fixture;
        fixture.descriptions = {{"top", kGoodTop}, {"child", kGoodChild}};
        fixture.boundTable = k.table;
        // The full report is compared: the descriptions are good, so anything beyond the expected
        // line would be a false alarm.
        EXPECT_EQ(joined(check(fixture)), k.expected);
    }
}

TEST(DescriptionCheck, MalformedClassTableLinesAreReported) {
    struct Case {
        const char* line;
        bool accepted;
    };
    // The two accepted lines show the forms a line can take: a single number or a range in the
    // fourth field, alternatives parted by bars in the fifth, and an optional closing word. The
    // others lack the fifth field, have a letter for a number, a range that runs downwards, or an
    // unknown closing word.
    const Case cases[] = {
        {"Thing Thing SpriteBase 0 2", true},
        {"Thing Thing SpriteBase 0-2 4|5|8 container", true},
        {"Thing Thing SpriteBase 0", false},
        {"Thing Thing SpriteBase x 2", false},
        {"Thing Thing SpriteBase 0 5-2", false},
        {"Thing Thing SpriteBase 0 2 holder", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        ClassTable table;
        std::vector<std::string> problems;
        table.parse(k.line, "classes.tbl", &problems);
        EXPECT_EQ(problems.empty(), k.accepted);
        // A rejected line must also leave no entry behind, so that later lookups do not find a
        // class that was only half read.
        EXPECT_EQ(table.find("Thing") != nullptr, k.accepted);
    }
}

} // namespace
