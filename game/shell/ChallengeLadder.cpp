// The ladder's tables and the questions answered from them.
#include "game/shell/ChallengeLadder.h"

#include "lang/loadText.h"

namespace {

// Holds one row for each challenge and answers questions about a game or challenge id from it. Ids
// below 10 stand for the plain games themselves and have no row, so lookups by id treat them apart
// or report that nothing was found. A row's game and rule numbers are indexes into the key tables,
// whose texts form titles and stored names. setUpChallenge goes the other way, from a stored name
// back to the row.
struct Challenge {
    // Unique in the table. It also becomes part of the value names for results, so a renumbered
    // challenge would look for its results under other names.
    int id;
    // Index into the GAME_ tables, used by getChallengeTexts without a range check.
    int game;
    // Index into the RULE_ tables, likewise used unchecked when the texts are loaded.
    int ruleType;
    // The challenge's own layout, or null for the base game's.
    const char* layout;
    // Covers challenges only; usesSmallCards names the plain games with small cards itself.
    bool smallCards;
};

typedef ChallengeLadder L;

// In the set-up's order of comparison: per game ascending, but Freecell tries 46 before 45.
const Challenge kLadder[] = {
    {11, L::KLONDIKE, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {12, L::KLONDIKE, L::CHALLENGE_RULE_DOUBLE_DECKER, "klondikeddgame", true},
    {13, L::KLONDIKE, L::CHALLENGE_RULE_THREE_IN_A_ROW, nullptr, false},
    {14, L::KLONDIKE, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {15, L::KLONDIKE, L::CHALLENGE_RULE_REVERSE_ORDER, "klondikereverseordergame", false},
    {16, L::LABELLELUCIE, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {17, L::LABELLELUCIE, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {18, L::LABELLELUCIE, L::CHALLENGE_RULE_LIMITED_SHUFFLES, nullptr, false},
    {19, L::LABELLELUCIE, L::CHALLENGE_RULE_ACES_NOT_REMOVED, nullptr, false},
    {20, L::NESTOR, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {21, L::NESTOR, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {22, L::NESTOR, L::CHALLENGE_RULE_LIMITED_RESERVE_PILES, "nestorlimitedreservepilegame", false},
    {23, L::NESTOR, L::CHALLENGE_RULE_FACE_DOWN, nullptr, false},
    {24, L::PYRAMID, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {25, L::PYRAMID, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {26, L::PYRAMID, L::CHALLENGE_RULE_UPSIDE_DOWN, "pyramidupsidedowngame", false},
    {27, L::PYRAMID, L::CHALLENGE_RULE_FACE_DOWN, nullptr, false},
    {28, L::TRIPEAKS, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {29, L::TRIPEAKS, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {30, L::TRIPEAKS, L::CHALLENGE_RULE_SEVEN_IN_A_ROW, nullptr, false},
    {31, L::TRIPEAKS, L::CHALLENGE_RULE_FACE_DOWN, nullptr, false},
    {32, L::TRIPEAKS, L::CHALLENGE_RULE_NO_WRAPPING, nullptr, false},
    {33, L::ADDICTION, L::CHALLENGE_RULE_NO_UNDOS, nullptr, true},
    {34, L::ADDICTION, L::CHALLENGE_RULE_LIMITED_SHUFFLES, nullptr, true},
    {35, L::ADDICTION, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, true},
    {36, L::ADDICTION, L::CHALLENGE_RULE_NO_HINTS, nullptr, true},
    {37, L::CANFIELD, L::CHALLENGE_RULE_LIMITED_RESERVE_PILE_COUNT, nullptr, false},
    {38, L::CANFIELD, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {39, L::CANFIELD, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {40, L::CANFIELD, L::CHALLENGE_RULE_LIMITED_DECK_TURNS, "canfieldonedeckturngame", false},
    {41, L::FREECELL, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {42, L::FREECELL, L::CHALLENGE_RULE_KINGS_TO_EMPTY_TABLEAUS, nullptr, false},
    {43, L::FREECELL, L::CHALLENGE_RULE_DEAL_ACES_AND_TWOS_FIRST, nullptr, false},
    {44, L::FREECELL, L::CHALLENGE_RULE_THREE_IN_A_ROW, nullptr, false},
    {46, L::FREECELL, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
    {45, L::FREECELL, L::CHALLENGE_RULE_LIMITED_FREECELLS, "freecelltwofreecellgame", false},
    {47, L::FORTY, L::CHALLENGE_RULE_NO_UNDOS, nullptr, true},
    {48, L::FORTY, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, true},
    {49, L::FORTY, L::CHALLENGE_RULE_DEAL_ACES_AND_TWOS_FIRST, nullptr, true},
    {50, L::FORTY, L::CHALLENGE_RULE_FACE_DOWN, nullptr, true},
    {51, L::SPIDER, L::CHALLENGE_RULE_TWO_SUITS, nullptr, false},
    {52, L::SPIDER, L::CHALLENGE_RULE_ONE_SUIT, nullptr, false},
    {53, L::SPIDER, L::CHALLENGE_RULE_BEAT_THE_CLOCK, nullptr, false},
    {54, L::SPIDER, L::CHALLENGE_RULE_THREE_DECKS, "spiderthreedeckgame", true},
    {55, L::SPIDER, L::CHALLENGE_RULE_NO_UNDOS, nullptr, false},
};

// Null for the plain games, for 10 and for ids outside the table. The pointer leads into the
// constant table, so it stays valid and is not to be freed.
const Challenge* findChallenge(int id) {
    for (const Challenge& challenge : kLadder) {
        if (challenge.id == id) {
            return &challenge;
        }
    }
    return nullptr;
}

} // namespace

// Every rule has a description of its own: the challenge menu showing a rule's name again as
// its description told the player nothing.
const char* const ChallengeLadder::RULE_DESCRIPTION_KEYS[RULE_COUNT] = {
    "IDS_BEATTHECLOCK_DESCRIPTION",
    "IDS_NOSHUFFLES_DESCRIPTION",
    "IDS_NOUNDOS_DESCRIPTION",
    "IDS_TWOINAROW_DESCRIPTION",
    "IDS_THREEINAROW_DESCRIPTION",
    "IDS_NOHINTS_DESCRIPTION",
    "IDS_DEALACESANDTWOSFIRST_DESCRIPTION",
    "IDS_DOUBLEDECKER_DESCRIPTION",
    "IDS_FLIPONEDISCARD_DESCRIPTION",
    "IDS_REVERSEORDER_DESCRIPTION",
    "IDS_LIMITEDDECKTURNS_DESCRIPTION",
    "IDS_KINGSTOEMPTYTABLEAUS_DESCRIPTION",
    "IDS_LIMITEDSHUFFLES_DESCRIPTION",
    "IDS_ACESNOTREMOVED_DESCRIPTION",
    "IDS_LIMITEDRESERVEPILES_DESCRIPTION",
    "IDS_FACEDOWN_DESCRIPTION",
    "IDS_UPSIDEDOWN_DESCRIPTION",
    "IDS_LIMITEDFREECELLS_DESCRIPTION",
    "IDS_SEVENINAROW_DESCRIPTION",
    "IDS_NOWRAPPING_DESCRIPTION",
    "IDS_LIMITEDRESERVEPILECOUNT_DESCRIPTION",
    "IDS_TWOSUITS_DESCRIPTION",
    "IDS_ONESUIT_DESCRIPTION",
    "IDS_THREEDECKS_DESCRIPTION",
};

// These keys give the game's part of a challenge name in makeChallengeName, whereas GAME_NAME_KEYS
// gives the name put in titles. The order must follow the game numbers.
const char* const ChallengeLadder::GAME_REG_KEYS[GAME_COUNT] = {
    "IDS_KLONDIKE_REG", "IDS_LABELLELUCIE_REG", "IDS_NESTOR_REG",   "IDS_PYRAMID_REG",
    "IDS_TRIPEAKS_REG", "IDS_ADDICTION_REG",    "IDS_CANFIELD_REG", "IDS_FREECELL_REG",
    "IDS_FORTY_REG",    "IDS_SPIDER_REG",
};

const char* const ChallengeLadder::GAME_NAME_KEYS[GAME_COUNT] = {
    "IDS_KLONDIKE_GAMENAME", "IDS_LABELLELUCIE_GAMENAME", "IDS_NESTOR_GAMENAME",
    "IDS_PYRAMID_GAMENAME",  "IDS_TRIPEAKS_GAMENAME",     "IDS_ADDICTION_GAMENAME",
    "IDS_CANFIELD_GAMENAME", "IDS_FREECELL_GAMENAME",     "IDS_FORTY_GAMENAME",
    "IDS_SPIDER_GAMENAME",
};

// The layout a game uses unless its challenge row names another.
const char* const ChallengeLadder::GAME_LAYOUTS[GAME_COUNT] = {
    "klondikegame",  "labelleluciegame", "nestorgame",   "pyramidgame", "tripeaksgame",
    "addictiongame", "canfieldgame",     "freecellgame", "fortygame",   "spidergame",
};

// An id below 10 comes back unchanged, negative ones included, so callers that use the result as
// an index must check it. 14 gives Klondike, 10 gives -1.
int ChallengeLadder::baseGameOf(int id) {
    if (id < 10) {
        return id;
    }
    const Challenge* challenge = findChallenge(id);
    return challenge != nullptr ? challenge->game : -1;
}

// -1 for a plain game as well as for an unknown id.
int ChallengeLadder::ruleTypeOf(int id) {
    const Challenge* challenge = findChallenge(id);
    return challenge != nullptr ? challenge->ruleType : -1;
}

// Challenge 22 has a layout of its own, while 20 falls back to Nestor's. An id without a game
// gives null, which the caller must expect.
const char* ChallengeLadder::layoutOf(int id) {
    const Challenge* challenge = findChallenge(id);
    if (challenge != nullptr && challenge->layout != nullptr) {
        return challenge->layout;
    }
    int game = baseGameOf(id);
    return game >= 0 && game < GAME_COUNT ? GAME_LAYOUTS[game] : nullptr;
}

// An unknown id empties ruleName but leaves gameName as the caller had it.
bool ChallengeLadder::getChallengeTexts(int id, lang::String& gameName, lang::String& ruleName) {
    ruleName = "";
    const Challenge* challenge = findChallenge(id);
    if (challenge == nullptr) {
        return false;
    }
    gameName = loadText(GAME_NAME_KEYS[challenge->game]);
    ruleName = loadText(RULE_SHORT_KEYS[challenge->ruleType]);
    return true;
}

lang::String ChallengeLadder::getChallengeTitle(int id) {
    lang::String gameName;
    lang::String ruleName;
    // The result is not needed: for an unknown id both texts are empty and the title is just the
    // line break.
    getChallengeTexts(id, gameName, ruleName);
    lang::String title(gameName);
    title.append('\n');
    title.append(ruleName);
    return title;
}

// An unknown id gives the bare prefix, the same as numbers out of range give in the overload
// below.
lang::String ChallengeLadder::makeChallengeName(int id) {
    const Challenge* challenge = findChallenge(id);
    if (challenge == nullptr) {
        return lang::String("Challenge_");
    }
    return makeChallengeName(challenge->game, challenge->ruleType);
}

lang::String ChallengeLadder::makeChallengeName(int game, int ruleType) {
    lang::String name("Challenge_");
    if (game < 0 || game >= GAME_COUNT || ruleType < 0 || ruleType >= RULE_COUNT) {
        return name;
    }
    name.append(loadText(GAME_REG_KEYS[game]));
    name.append('_');
    // The rule's text comes last, and setUpChallenge relies on that when it compares the end of
    // the name.
    name.append(loadText(RULE_SHORT_KEYS[ruleType]));
    return name;
}

// The selector decides only the game, and the end of the name decides the rule: selector 16 with a
// name ending in the rule of 17 sets currentId to 17. The selector may therefore be a plain game
// or any challenge of it.
bool ChallengeLadder::setUpChallenge(const lang::String& challengeName, int selector,
                                     int& currentId, lang::String& layoutName, lang::String& title,
                                     lang::String& gameName, lang::String& ruleName) {
    int game = baseGameOf(selector);
    if (game < 0 || game >= GAME_COUNT) {
        return false;
    }
    // Set before the search, so layoutName and gameName change even when no rule fits and false is
    // returned; currentId, title and ruleName change only on a match.
    layoutName = GAME_LAYOUTS[game];
    gameName = loadText(GAME_NAME_KEYS[game]);
    for (const Challenge& challenge : kLadder) {
        if (challenge.game != game) {
            continue;
        }
        lang::String rule = loadText(RULE_SHORT_KEYS[challenge.ruleType]);
        // The first row that fits wins, so the order of kLadder matters wherever one rule's text
        // is the ending of another's. Both texts must come from the same language, as the rule is
        // loaded afresh here.
        if (!challengeName.endsWith(rule)) {
            continue;
        }
        currentId = challenge.id;
        if (challenge.layout != nullptr) {
            layoutName = challenge.layout;
        }
        ruleName = rule;
        title = gameName;
        title.append(": ");
        title.append(ruleName);
        return true;
    }
    return false;
}

// False for plain games whatever the rule, since they have no row.
bool ChallengeLadder::hasRule(int id, int ruleType) {
    const Challenge* challenge = findChallenge(id);
    return challenge != nullptr && challenge->ruleType == ruleType;
}

// Plain games have the button, and so do challenges that allow undoing. Challenge 11 shows it
// although its rule is no undos; 16, with the same rule, does not. An id of 10 or more without a
// row gets none.
bool ChallengeLadder::showsUndoButton(int id) {
    return id < 10 || (findChallenge(id) != nullptr && (!isNoUndoChallenge(id) || id == 11));
}

bool ChallengeLadder::usesSmallCards(int id) {
    // The plain games have no row to carry the flag, so the two with small cards are named here.
    if (id == ADDICTION || id == FORTY) {
        return true;
    }
    const Challenge* challenge = findChallenge(id);
    return challenge != nullptr && challenge->smallCards;
}

// Wins in a row that a challenge asks for; 1 for ids without such a rule.
int ChallengeLadder::getRunLength(int id) {
    if (isThreeInARowChallenge(id)) {
        return 3;
    }
    if (isSevenInARowChallenge(id)) {
        return 7;
    }
    return 1;
}

// Challenge 14 is kept under "Challenge14_Won".
lang::String ChallengeLadder::wonValueName(int id) {
    lang::String name("Challenge");
    name.append(id);
    return name.append("_Won");
}

lang::String ChallengeLadder::longestStreakValueName(int id) {
    lang::String name("Challenge");
    name.append(id);
    return name.append("_LWS");
}

// For an in-a-row challenge the number of wins does not count, only the longest streak: with seven
// in a row asked for, nine wins and a best streak of 6 are not enough. Elsewhere one win will do.
bool ChallengeLadder::isChallengeAchieved(int id, int won, int longestStreak) {
    if (isInARowChallenge(id)) {
        return longestStreak >= getRunLength(id);
    }
    return won >= 1;
}
