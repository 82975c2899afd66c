// The challenge ladder: every challenge from its name back to its id, the fallbacks, the
// predicates, the base games and when a challenge counts as achieved.
#include "game/shell/ChallengeLadder.h"

#include "tests/shell/TextTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the challenge ladder against a second, hand-typed table, so that a slip in one of the two
// shows up as a mismatch. A TextTable built from known texts stands behind each test that reads
// names or titles. The main test takes each rung from its id to a name and feeds that name back
// through setUpChallenge, which must return the same id. The other tests cover the edges: ids and
// rule types just out of range, names that match nothing, the order in which rules are tried, and
// the ids for which each predicate holds.
typedef ChallengeLadder L;

// The archive's texts as the game would ship them (any distinct texts would do).
std::vector<std::pair<std::string, std::string>> ladderTexts() {
    // The _REG texts go into challenge names and the _GAMENAME texts into titles. They differ for
    // three games only (LaBelleLucie and La Belle Lucie, TriPeaks and Tri Peaks, Forty and Forty
    // Thieves), so those rows are the ones that catch a mix-up of the two key families.
    return {
        {"IDS_KLONDIKE_REG", "Klondike"},
        {"IDS_LABELLELUCIE_REG", "LaBelleLucie"},
        {"IDS_NESTOR_REG", "Nestor"},
        {"IDS_PYRAMID_REG", "Pyramid"},
        {"IDS_TRIPEAKS_REG", "TriPeaks"},
        {"IDS_ADDICTION_REG", "Addiction"},
        {"IDS_CANFIELD_REG", "Canfield"},
        {"IDS_FREECELL_REG", "Freecell"},
        {"IDS_FORTY_REG", "Forty"},
        {"IDS_SPIDER_REG", "Spider"},
        {"IDS_KLONDIKE_GAMENAME", "Klondike"},
        {"IDS_LABELLELUCIE_GAMENAME", "La Belle Lucie"},
        {"IDS_NESTOR_GAMENAME", "Nestor"},
        {"IDS_PYRAMID_GAMENAME", "Pyramid"},
        {"IDS_TRIPEAKS_GAMENAME", "Tri Peaks"},
        {"IDS_ADDICTION_GAMENAME", "Addiction"},
        {"IDS_CANFIELD_GAMENAME", "Canfield"},
        {"IDS_FREECELL_GAMENAME", "Freecell"},
        {"IDS_FORTY_GAMENAME", "Forty Thieves"},
        {"IDS_SPIDER_GAMENAME", "Spider"},
        {"IDS_BEATTHECLOCK", "Beat the Clock"},
        {"IDS_NOSHUFFLES", "No Shuffles"},
        {"IDS_NOUNDOS", "No Undos"},
        {"IDS_TWOINAROW", "Two in a Row"},
        {"IDS_THREEINAROW", "Three in a Row"},
        {"IDS_NOHINTS", "No Hints"},
        {"IDS_DEALACESANDTWOSFIRST", "Aces and Twos First"},
        {"IDS_DOUBLEDECKER", "Double Decker"},
        {"IDS_FLIPONEDISCARD", "Flip One"},
        {"IDS_REVERSEORDER", "Reverse Order"},
        {"IDS_LIMITEDDECKTURNS", "One Deck Turn"},
        {"IDS_KINGSTOEMPTYTABLEAUS", "Kings to Empty Piles"},
        {"IDS_LIMITEDSHUFFLES", "Limited Shuffles"},
        {"IDS_ACESNOTREMOVED", "Aces Stay"},
        {"IDS_LIMITEDRESERVEPILES", "Fewer Reserve Piles"},
        {"IDS_FACEDOWN", "Face Down"},
        {"IDS_UPSIDEDOWN", "Upside Down"},
        {"IDS_LIMITEDFREECELLS", "Two Free Cells"},
        {"IDS_SEVENINAROW", "Seven in a Row"},
        {"IDS_NOWRAPPING", "No Wrapping"},
        {"IDS_LIMITEDRESERVEPILECOUNT", "Deep Reserve"},
        {"IDS_TWOSUITS", "Two Suits"},
        {"IDS_ONESUIT", "One Suit"},
        {"IDS_THREEDECKS", "Three Decks"},
    };
}

// Searches the same list that the TextTable is filled from, so expected and actual texts cannot
// drift apart when a text is edited. The list is rebuilt on each call, and the first entry with
// the key wins.
std::string textOf(const std::string& key) {
    for (const auto& text : ladderTexts()) {
        if (text.first == key) {
            return text.second;
        }
    }
    return "";
}

// The ladder as the design lays it out, typed in apart from the code's own table.
struct Rung {
    // Runs from 11 to 55 without a gap, one row per id.
    int id;
    // Key of the game's text inside the challenge name; GAME_REG_KEYS must hold the same key at
    // the index of the base game.
    const char* regKey;
    // Key of the game's text as titles show it, which may be spelled differently from the one in
    // the name.
    const char* nameKey;
    // Key of the rule's text, which serves both as the end of the challenge name and as the second
    // half of the title.
    const char* ruleKey;
    // Index into RULE_SHORT_KEYS and second argument of makeChallengeName. It belongs to the rule
    // and not to the game: no undos is 2 for id 11 as well as for id 55.
    int ruleType;
    // Most rungs share the plain game's layout; a rung whose rule changes the table has its own,
    // as id 12 has klondikeddgame where id 13 keeps klondikegame.
    const char* layout;
};

// Rows stand in id order with the rungs of one game together. Rule types 1, 3 and 8 occur in no
// row, so the loop over this table does not check those entries of RULE_SHORT_KEYS.
const Rung kRungs[] = {
    {11, "IDS_KLONDIKE_REG", "IDS_KLONDIKE_GAMENAME", "IDS_NOUNDOS", 2, "klondikegame"},
    {12, "IDS_KLONDIKE_REG", "IDS_KLONDIKE_GAMENAME", "IDS_DOUBLEDECKER", 7, "klondikeddgame"},
    {13, "IDS_KLONDIKE_REG", "IDS_KLONDIKE_GAMENAME", "IDS_THREEINAROW", 4, "klondikegame"},
    {14, "IDS_KLONDIKE_REG", "IDS_KLONDIKE_GAMENAME", "IDS_BEATTHECLOCK", 0, "klondikegame"},
    {15, "IDS_KLONDIKE_REG", "IDS_KLONDIKE_GAMENAME", "IDS_REVERSEORDER", 9,
     "klondikereverseordergame"},
    {16, "IDS_LABELLELUCIE_REG", "IDS_LABELLELUCIE_GAMENAME", "IDS_NOUNDOS", 2, "labelleluciegame"},
    {17, "IDS_LABELLELUCIE_REG", "IDS_LABELLELUCIE_GAMENAME", "IDS_BEATTHECLOCK", 0,
     "labelleluciegame"},
    {18, "IDS_LABELLELUCIE_REG", "IDS_LABELLELUCIE_GAMENAME", "IDS_LIMITEDSHUFFLES", 12,
     "labelleluciegame"},
    {19, "IDS_LABELLELUCIE_REG", "IDS_LABELLELUCIE_GAMENAME", "IDS_ACESNOTREMOVED", 13,
     "labelleluciegame"},
    {20, "IDS_NESTOR_REG", "IDS_NESTOR_GAMENAME", "IDS_NOUNDOS", 2, "nestorgame"},
    {21, "IDS_NESTOR_REG", "IDS_NESTOR_GAMENAME", "IDS_BEATTHECLOCK", 0, "nestorgame"},
    {22, "IDS_NESTOR_REG", "IDS_NESTOR_GAMENAME", "IDS_LIMITEDRESERVEPILES", 14,
     "nestorlimitedreservepilegame"},
    {23, "IDS_NESTOR_REG", "IDS_NESTOR_GAMENAME", "IDS_FACEDOWN", 15, "nestorgame"},
    {24, "IDS_PYRAMID_REG", "IDS_PYRAMID_GAMENAME", "IDS_NOUNDOS", 2, "pyramidgame"},
    {25, "IDS_PYRAMID_REG", "IDS_PYRAMID_GAMENAME", "IDS_BEATTHECLOCK", 0, "pyramidgame"},
    {26, "IDS_PYRAMID_REG", "IDS_PYRAMID_GAMENAME", "IDS_UPSIDEDOWN", 16, "pyramidupsidedowngame"},
    {27, "IDS_PYRAMID_REG", "IDS_PYRAMID_GAMENAME", "IDS_FACEDOWN", 15, "pyramidgame"},
    {28, "IDS_TRIPEAKS_REG", "IDS_TRIPEAKS_GAMENAME", "IDS_NOUNDOS", 2, "tripeaksgame"},
    {29, "IDS_TRIPEAKS_REG", "IDS_TRIPEAKS_GAMENAME", "IDS_BEATTHECLOCK", 0, "tripeaksgame"},
    {30, "IDS_TRIPEAKS_REG", "IDS_TRIPEAKS_GAMENAME", "IDS_SEVENINAROW", 18, "tripeaksgame"},
    {31, "IDS_TRIPEAKS_REG", "IDS_TRIPEAKS_GAMENAME", "IDS_FACEDOWN", 15, "tripeaksgame"},
    {32, "IDS_TRIPEAKS_REG", "IDS_TRIPEAKS_GAMENAME", "IDS_NOWRAPPING", 19, "tripeaksgame"},
    {33, "IDS_ADDICTION_REG", "IDS_ADDICTION_GAMENAME", "IDS_NOUNDOS", 2, "addictiongame"},
    {34, "IDS_ADDICTION_REG", "IDS_ADDICTION_GAMENAME", "IDS_LIMITEDSHUFFLES", 12, "addictiongame"},
    {35, "IDS_ADDICTION_REG", "IDS_ADDICTION_GAMENAME", "IDS_BEATTHECLOCK", 0, "addictiongame"},
    {36, "IDS_ADDICTION_REG", "IDS_ADDICTION_GAMENAME", "IDS_NOHINTS", 5, "addictiongame"},
    {37, "IDS_CANFIELD_REG", "IDS_CANFIELD_GAMENAME", "IDS_LIMITEDRESERVEPILECOUNT", 20,
     "canfieldgame"},
    {38, "IDS_CANFIELD_REG", "IDS_CANFIELD_GAMENAME", "IDS_NOUNDOS", 2, "canfieldgame"},
    {39, "IDS_CANFIELD_REG", "IDS_CANFIELD_GAMENAME", "IDS_BEATTHECLOCK", 0, "canfieldgame"},
    {40, "IDS_CANFIELD_REG", "IDS_CANFIELD_GAMENAME", "IDS_LIMITEDDECKTURNS", 10,
     "canfieldonedeckturngame"},
    {41, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_BEATTHECLOCK", 0, "freecellgame"},
    {42, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_KINGSTOEMPTYTABLEAUS", 11,
     "freecellgame"},
    {43, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_DEALACESANDTWOSFIRST", 6,
     "freecellgame"},
    {44, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_THREEINAROW", 4, "freecellgame"},
    {45, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_LIMITEDFREECELLS", 17,
     "freecelltwofreecellgame"},
    {46, "IDS_FREECELL_REG", "IDS_FREECELL_GAMENAME", "IDS_NOUNDOS", 2, "freecellgame"},
    {47, "IDS_FORTY_REG", "IDS_FORTY_GAMENAME", "IDS_NOUNDOS", 2, "fortygame"},
    {48, "IDS_FORTY_REG", "IDS_FORTY_GAMENAME", "IDS_BEATTHECLOCK", 0, "fortygame"},
    {49, "IDS_FORTY_REG", "IDS_FORTY_GAMENAME", "IDS_DEALACESANDTWOSFIRST", 6, "fortygame"},
    {50, "IDS_FORTY_REG", "IDS_FORTY_GAMENAME", "IDS_FACEDOWN", 15, "fortygame"},
    {51, "IDS_SPIDER_REG", "IDS_SPIDER_GAMENAME", "IDS_TWOSUITS", 21, "spidergame"},
    {52, "IDS_SPIDER_REG", "IDS_SPIDER_GAMENAME", "IDS_ONESUIT", 22, "spidergame"},
    {53, "IDS_SPIDER_REG", "IDS_SPIDER_GAMENAME", "IDS_BEATTHECLOCK", 0, "spidergame"},
    {54, "IDS_SPIDER_REG", "IDS_SPIDER_GAMENAME", "IDS_THREEDECKS", 23, "spiderthreedeckgame"},
    {55, "IDS_SPIDER_REG", "IDS_SPIDER_GAMENAME", "IDS_NOUNDOS", 2, "spidergame"},
};

// Builds the expected strings from the row's keys, compares them with each way the ladder offers
// to get them, then sends the name through setUpChallenge and expects the id it came from.
TEST(ChallengeLadderTest, EveryChallengeGoesFromNameThroughSetUpBackToItsId) {
    TextTable texts(ladderTexts());
    // Ids 11 to 55 make 45 rungs. The loop cannot notice a row that is absent, so the count is
    // checked first.
    ASSERT_EQ(sizeof(kRungs) / sizeof(kRungs[0]), 45u);
    for (const Rung& rung : kRungs) {
        // Adds the id to each failure message below, since the expectations themselves do not say
        // which rung they belong to.
        SCOPED_TRACE(testing::Message() << "id " << rung.id);
        std::string rule = textOf(rung.ruleKey);
        std::string game = textOf(rung.nameKey);
        // For id 16 this gives "Challenge_LaBelleLucie_No Undos", while the title of the same rung
        // says "La Belle Lucie".
        std::string name = "Challenge_" + textOf(rung.regKey) + "_" + rule;
        // The base game comes from the code under test; the comparison with GAME_REG_KEYS below
        // ties it to the row.
        int base = L::baseGameOf(rung.id);
        EXPECT_EQ(L::makeChallengeName(rung.id).getBytes(), name);
        // Both overloads must agree: id 12 and the pair of base game 0 and rule type 7 both give
        // "Challenge_Klondike_Double Decker".
        EXPECT_EQ(L::makeChallengeName(base, rung.ruleType).getBytes(), name);
        EXPECT_STREQ(L::RULE_SHORT_KEYS[rung.ruleType], rung.ruleKey);
        EXPECT_STREQ(L::GAME_REG_KEYS[base], rung.regKey);
        EXPECT_STREQ(L::layoutOf(rung.id), rung.layout);

        // Starting from a text that no rung uses proves that the call wrote both outputs.
        lang::String gameName("unchanged");
        lang::String ruleName("unchanged");
        EXPECT_TRUE(L::getChallengeTexts(rung.id, gameName, ruleName));
        EXPECT_EQ(gameName.getBytes(), game);
        EXPECT_EQ(ruleName.getBytes(), rule);
        // This title puts a line break between game and rule, whereas setUpChallenge joins the
        // same two texts with a colon and a space.
        EXPECT_EQ(L::getChallengeTitle(rung.id).getBytes(), game + "\n" + rule);

        // The selector only picks the base game: the plain game's id serves as well.
        for (int selector : {rung.id, base}) {
            // No rung has the id -1, so finding the rung's id here afterwards shows that the call
            // set it.
            int currentId = -1;
            lang::String layout, title, setUpGame, setUpRule;
            // An ASSERT, because the outputs compared below mean nothing once the set-up has
            // failed.
            ASSERT_TRUE(L::setUpChallenge(lang::String(name.c_str()), selector, currentId, layout,
                                          title, setUpGame, setUpRule));
            EXPECT_EQ(currentId, rung.id);
            EXPECT_EQ(layout.getBytes(), std::string(rung.layout));
            EXPECT_EQ(title.getBytes(), game + ": " + rule);
            EXPECT_EQ(setUpGame.getBytes(), game);
            EXPECT_EQ(setUpRule.getBytes(), rule);
        }
    }
}

TEST(ChallengeLadderTest, IdsOutsideTheLadderFallBack) {
    TextTable texts(ladderTexts());
    // 0 and 9 are the first and last plain games, 10 is the gap before the ladder and 56 is one
    // past its end. Plain games have a base game but no challenge, so they fall back like the
    // rest.
    for (int id : {-1, 0, 9, 10, 56, 1000}) {
        SCOPED_TRACE(testing::Message() << "id " << id);
        EXPECT_STREQ(L::makeChallengeName(id).getBytes(), "Challenge_");
        lang::String gameName("kept");
        lang::String ruleName("cleared");
        // The two outputs behave differently on failure: the game text keeps what the caller
        // passed in, while the rule text is overwritten. A caller that reuses its strings depends
        // on this.
        EXPECT_FALSE(L::getChallengeTexts(id, gameName, ruleName));
        EXPECT_STREQ(gameName.getBytes(), "kept");
        EXPECT_STREQ(ruleName.getBytes(), "");
        EXPECT_STREQ(L::getChallengeTitle(id).getBytes(), "\n");
    }
    // Each limit is tried from outside while the other value is good: games run from 0 to 9 and
    // rule types from 0 to 23. The last pair has both out of range.
    const int outOfRange[][2] = {{-1, 2}, {10, 2}, {0, -1}, {0, 24}, {-1, -1}};
    for (const auto& pair : outOfRange) {
        EXPECT_STREQ(L::makeChallengeName(pair[0], pair[1]).getBytes(), "Challenge_")
            << pair[0] << ", " << pair[1];
    }
    // A rule type that belongs to no challenge still makes a name.
    EXPECT_STREQ(L::makeChallengeName(7, L::CHALLENGE_RULE_NO_SHUFFLES).getBytes(),
                 "Challenge_Freecell_No Shuffles");
}

TEST(ChallengeLadderTest, SetUpRefusesUnknownGamesAndUnmatchedNames) {
    TextTable texts(ladderTexts());
    // None of these selectors has a base game. The name used below is a good one, that of id 11,
    // so the refusal can only come from the selector.
    for (int selector : {-1, 10, 56}) {
        // Each output starts with a value of its own, so the checks below show that a refused
        // selector leaves all five alone.
        int currentId = 7;
        lang::String layout("a"), title("b"), gameName("c"), ruleName("d");
        EXPECT_FALSE(L::setUpChallenge(lang::String("Challenge_Klondike_No Undos"), selector,
                                       currentId, layout, title, gameName, ruleName));
        EXPECT_EQ(currentId, 7);
        EXPECT_STREQ(layout.getBytes(), "a");
        EXPECT_STREQ(title.getBytes(), "b");
        EXPECT_STREQ(gameName.getBytes(), "c");
        EXPECT_STREQ(ruleName.getBytes(), "d");
    }
    // A rule of another game: no match, the current id stays (the game start then falls back
    // to plain Klondike).
    int currentId = 3;
    lang::String layout, title, gameName, ruleName;
    // The selector 0 is good this time, but Two Suits belongs to Spider's id 51, so none of
    // Klondike's five rules fits the name. Only the result and the current id are checked here,
    // not the other four outputs.
    EXPECT_FALSE(L::setUpChallenge(lang::String("Challenge_Klondike_Two Suits"), 0, currentId,
                                   layout, title, gameName, ruleName));
    EXPECT_EQ(currentId, 3);
}

// With texts that the archive lacks, the empty rule text matches every name and the first rule
// tried wins: for Freecell, no-undos (46) is tried before limited free cells (45).
TEST(ChallengeLadderTest, SetUpTriesRulesInTheLadderOrder) {
    // Four rule texts and one game name are present; the others, among them those for no undos and
    // limited free cells, are left out on purpose.
    TextTable texts({{"IDS_BEATTHECLOCK", "Beat the Clock"},
                     {"IDS_KINGSTOEMPTYTABLEAUS", "Kings"},
                     {"IDS_DEALACESANDTWOSFIRST", "Aces First"},
                     {"IDS_THREEINAROW", "Three"},
                     {"IDS_FREECELL_GAMENAME", "Freecell"}});
    // In the first case the four known rules do not fit "anything", so 46 wins as the first rule
    // without a text. In the second, 44 must be tried before 46, which would otherwise have taken
    // the name. The Canfield case shows that 37 comes before 38. Freecell's order is therefore not
    // the order of ids, and sorting the rules by id would break the first case.
    struct Case {
        const char* name;
        int selector;
        int id;
    } cases[] = {
        {"Challenge_Freecell_anything", 45, 46},
        {"Challenge_Freecell_Three", 7, 44},
        {"Challenge_Klondike_anything", 0, 11},
        {"Challenge_Canfield_anything", 6, 37},
    };
    for (const Case& c : cases) {
        int currentId = -1;
        lang::String layout, title, gameName, ruleName;
        EXPECT_TRUE(L::setUpChallenge(lang::String(c.name), c.selector, currentId, layout, title,
                                      gameName, ruleName))
            << c.name;
        EXPECT_EQ(currentId, c.id) << c.name;
    }
}

TEST(ChallengeLadderTest, BaseGames) {
    // Holds the first and last id of each game's run, so a boundary moved by one is caught: 15 is
    // still Klondike (0) and 16 is already La Belle Lucie (1). Plain ids map to themselves, and
    // 10, 56 and other ids outside give -1.
    const int cases[][2] = {{-1, -1}, {0, 0},  {7, 7},  {9, 9},  {10, -1}, {11, 0},   {15, 0},
                            {16, 1},  {19, 1}, {20, 2}, {23, 2}, {24, 3},  {27, 3},   {28, 4},
                            {32, 4},  {33, 5}, {36, 5}, {37, 6}, {40, 6},  {41, 7},   {46, 7},
                            {47, 8},  {50, 8}, {51, 9}, {55, 9}, {56, -1}, {1000, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(L::baseGameOf(c[0]), c[1]) << c[0];
    }
}

TEST(ChallengeLadderTest, PredicatesHoldForExactlyTheirIds) {
    // One pointer type fits all the predicates because each takes just an id and needs no object.
    typedef bool (*Predicate)(int);
    struct Case {
        const char* name;
        Predicate predicate;
        // The complete list of ids for which the predicate is true; an id in the tested range that
        // is absent here must give false. A new rung therefore has to be added to each set it
        // belongs to.
        std::set<int> ids;
    } cases[] = {
        {"isNoUndoChallenge", L::isNoUndoChallenge, {11, 16, 20, 24, 28, 33, 38, 46, 47, 55}},
        {"showsUndoButton", L::showsUndoButton, {-2, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23, 25,
                                                 26, 27, 29, 30, 31, 32, 34, 35, 36, 37, 39, 40,
                                                 41, 42, 43, 44, 45, 48, 49, 50, 51, 52, 53, 54}},
        {"isBeatTheClockChallenge",
         L::isBeatTheClockChallenge,
         {14, 17, 21, 25, 29, 35, 39, 41, 48, 53}},
        {"isInARowChallenge", L::isInARowChallenge, {13, 30, 44}},
        {"isThreeInARowChallenge", L::isThreeInARowChallenge, {13, 44}},
        {"isSevenInARowChallenge", L::isSevenInARowChallenge, {30}},
        {"isFaceDownChallenge", L::isFaceDownChallenge, {23, 27, 31, 50}},
        {"isLimitedShufflesChallenge", L::isLimitedShufflesChallenge, {18, 34}},
        {"isNoWrappingChallenge", L::isNoWrappingChallenge, {32}},
        {"isDoubleDeckerChallenge", L::isDoubleDeckerChallenge, {12}},
        {"isAcesNotRemovedChallenge", L::isAcesNotRemovedChallenge, {19}},
        {"isUpsideDownChallenge", L::isUpsideDownChallenge, {26}},
        {"isReverseOrderChallenge", L::isReverseOrderChallenge, {15}},
        {"isLimitedReservePilesChallenge", L::isLimitedReservePilesChallenge, {22}},
        {"usesSmallCards", L::usesSmallCards, {5, 8, 12, 33, 34, 35, 36, 47, 48, 49, 50, 54}},
    };
    for (const Case& c : cases) {
        // Goes past both ends of the ladder and through the gap at 10. That matters for
        // showsUndoButton, which is true for -2 and -1 but false for 10 and for 56 to 60.
        for (int id = -2; id <= 60; ++id) {
            EXPECT_EQ(c.predicate(id), c.ids.count(id) == 1) << c.name << "(" << id << ")";
        }
    }
}

// An ordinary challenge is achieved with one win, while the run challenges look at the longest
// streak: three for 13 and 44, seven for 30. Five wins with a streak of 1 do not achieve 44, yet a
// streak of 9 achieves 30 although the win count says 1.
TEST(ChallengeLadderTest, RunChallengesCountByTheirLongestStreak) {
    struct Case {
        int id;
        int won;
        int longestStreak;
        bool achieved;
    } cases[] = {
        {11, 1, 1, true}, {11, 0, 0, false}, {54, 2, 1, true}, {13, 3, 2, false},
        {13, 1, 3, true}, {44, 5, 1, false}, {44, 3, 3, true}, {30, 7, 6, false},
        {30, 7, 7, true}, {30, 1, 9, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L::isChallengeAchieved(c.id, c.won, c.longestStreak), c.achieved)
            << c.id << " won " << c.won << " streak " << c.longestStreak;
    }
    // The id sits in the middle of the value's name, so renumbering a challenge would also change
    // the names under which its results are looked up.
    EXPECT_STREQ(L::wonValueName(13).getBytes(), "Challenge13_Won");
    EXPECT_STREQ(L::longestStreakValueName(30).getBytes(), "Challenge30_LWS");
}

} // namespace
