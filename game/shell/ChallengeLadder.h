// The challenge ladder: the 45 challenges 11..55, each one base game with one changed rule, the
// 24 rule types and their text keys, the challenge name that carries a choice from the menu to
// the game start, the set-up that turns it back into an id, and when a challenge is achieved.
// Pure code over the text items; the canvas answers its questions through these.
#pragma once

#include "game/shell/ChallengeRuleKeys.h"
#include "lang/String.h"

class ChallengeLadder {
public:
    // Base games.
    static const int KLONDIKE = 0;
    static const int LABELLELUCIE = 1;
    static const int NESTOR = 2;
    static const int PYRAMID = 3;
    static const int TRIPEAKS = 4;
    static const int ADDICTION = 5;
    static const int CANFIELD = 6;
    static const int FREECELL = 7;
    static const int FORTY = 8;
    static const int SPIDER = 9;
    static const int GAME_COUNT = 10;
    static const int FIRST_CHALLENGE = 11;
    static const int LAST_CHALLENGE = 55;

    // Rule types, indexes of the short-key table.
    static const int CHALLENGE_RULE_BEAT_THE_CLOCK = 0;
    static const int CHALLENGE_RULE_NO_SHUFFLES = 1;
    static const int CHALLENGE_RULE_NO_UNDOS = 2;
    static const int CHALLENGE_RULE_TWO_IN_A_ROW = 3;
    static const int CHALLENGE_RULE_THREE_IN_A_ROW = 4;
    static const int CHALLENGE_RULE_NO_HINTS = 5;
    static const int CHALLENGE_RULE_DEAL_ACES_AND_TWOS_FIRST = 6;
    static const int CHALLENGE_RULE_DOUBLE_DECKER = 7;
    static const int CHALLENGE_RULE_FLIP_ONE_DISCARD = 8;
    static const int CHALLENGE_RULE_REVERSE_ORDER = 9;
    static const int CHALLENGE_RULE_LIMITED_DECK_TURNS = 10;
    static const int CHALLENGE_RULE_KINGS_TO_EMPTY_TABLEAUS = 11;
    static const int CHALLENGE_RULE_LIMITED_SHUFFLES = 12;
    static const int CHALLENGE_RULE_ACES_NOT_REMOVED = 13;
    static const int CHALLENGE_RULE_LIMITED_RESERVE_PILES = 14;
    static const int CHALLENGE_RULE_FACE_DOWN = 15;
    static const int CHALLENGE_RULE_UPSIDE_DOWN = 16;
    static const int CHALLENGE_RULE_LIMITED_FREECELLS = 17;
    static const int CHALLENGE_RULE_SEVEN_IN_A_ROW = 18;
    static const int CHALLENGE_RULE_NO_WRAPPING = 19;
    static const int CHALLENGE_RULE_LIMITED_RESERVE_PILE_COUNT = 20;
    static const int CHALLENGE_RULE_TWO_SUITS = 21;
    static const int CHALLENGE_RULE_ONE_SUIT = 22;
    static const int CHALLENGE_RULE_THREE_DECKS = 23;
    static const int RULE_COUNT = CHALLENGE_RULE_TYPE_COUNT;

    // Text keys by rule type and by base game.
    static constexpr const char* const (&RULE_SHORT_KEYS)[RULE_COUNT] = CHALLENGE_RULE_SHORT_KEYS;
    static const char* const RULE_DESCRIPTION_KEYS[RULE_COUNT];
    static const char* const GAME_REG_KEYS[GAME_COUNT];
    static const char* const GAME_NAME_KEYS[GAME_COUNT];
    static const char* const GAME_LAYOUTS[GAME_COUNT];

    // Ids below 10 as they are; a challenge's base game; -1 for 10 and above 55.
    static int baseGameOf(int id);
    // The challenge's rule type, -1 outside 11..55.
    static int ruleTypeOf(int id);
    // The sprite name of the game object that plays the id ("klondikeddgame" for 12).
    static const char* layoutOf(int id);

    // ruleName := "" at once; for 11..55 the base game's name and the rule's text, true.
    static bool getChallengeTexts(int id, lang::String& gameName, lang::String& ruleName);
    // Game name, line feed, rule name (a lone line feed outside the ladder).
    static lang::String getChallengeTitle(int id);
    // "Challenge_" + registry key text + "_" + rule text; "Challenge_" outside 11..55.
    static lang::String makeChallengeName(int id);
    // The challenge menu's form from a base game and a rule type; "Challenge_" when either is
    // out of range.
    static lang::String makeChallengeName(int game, int ruleType);
    // Matches the end of the challenge name against the rules of the selector's base game in
    // the ladder's order; on a match sets the current id, layout, title and rule name.
    static bool setUpChallenge(const lang::String& challengeName, int selector, int& currentId,
                               lang::String& layoutName, lang::String& title,
                               lang::String& gameName, lang::String& ruleName);

    // True when the id is a challenge of that rule type; each rule's question below asks it.
    static bool hasRule(int id, int ruleType);
    static bool isNoUndoChallenge(int id) { return hasRule(id, CHALLENGE_RULE_NO_UNDOS); }
    // Below 10 and every challenge but the no-undo ones, 11 included (its undo button is hidden
    // through isNoUndoChallenge).
    static bool showsUndoButton(int id);
    static bool isBeatTheClockChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_BEAT_THE_CLOCK);
    }
    static bool isInARowChallenge(int id) {
        return isThreeInARowChallenge(id) || isSevenInARowChallenge(id);
    }
    static bool isThreeInARowChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_THREE_IN_A_ROW);
    }
    static bool isSevenInARowChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_SEVEN_IN_A_ROW);
    }
    static bool isFaceDownChallenge(int id) { return hasRule(id, CHALLENGE_RULE_FACE_DOWN); }
    static bool isLimitedShufflesChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_LIMITED_SHUFFLES);
    }
    static bool isNoWrappingChallenge(int id) { return hasRule(id, CHALLENGE_RULE_NO_WRAPPING); }
    static bool isDoubleDeckerChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_DOUBLE_DECKER);
    }
    static bool isAcesNotRemovedChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_ACES_NOT_REMOVED);
    }
    static bool isUpsideDownChallenge(int id) { return hasRule(id, CHALLENGE_RULE_UPSIDE_DOWN); }
    static bool isReverseOrderChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_REVERSE_ORDER);
    }
    static bool isLimitedReservePilesChallenge(int id) {
        return hasRule(id, CHALLENGE_RULE_LIMITED_RESERVE_PILES);
    }
    static bool usesSmallCards(int id);

    // Wins in a row a run challenge asks for (3 or 7), 1 for the others.
    static int getRunLength(int id);
    // The profile value names of a challenge: "Challenge" + id + "_Won", "_LWS".
    static lang::String wonValueName(int id);
    static lang::String longestStreakValueName(int id);
    // Run challenges count once their longest streak reaches the run; the others at one win.
    static bool isChallengeAchieved(int id, int won, int longestStreak);
};
