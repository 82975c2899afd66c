// The text keys that name the 24 challenge rule types, indexed by the rule type. Free of any
// other header, so that the tool that draws the challenge menu's rule labels reads the same
// table as the ladder.
#pragma once

inline constexpr int CHALLENGE_RULE_TYPE_COUNT = 24;

inline constexpr const char* const CHALLENGE_RULE_SHORT_KEYS[CHALLENGE_RULE_TYPE_COUNT] = {
    "IDS_BEATTHECLOCK",
    "IDS_NOSHUFFLES",
    "IDS_NOUNDOS",
    "IDS_TWOINAROW",
    "IDS_THREEINAROW",
    "IDS_NOHINTS",
    "IDS_DEALACESANDTWOSFIRST",
    "IDS_DOUBLEDECKER",
    "IDS_FLIPONEDISCARD",
    "IDS_REVERSEORDER",
    "IDS_LIMITEDDECKTURNS",
    "IDS_KINGSTOEMPTYTABLEAUS",
    "IDS_LIMITEDSHUFFLES",
    "IDS_ACESNOTREMOVED",
    "IDS_LIMITEDRESERVEPILES",
    "IDS_FACEDOWN",
    "IDS_UPSIDEDOWN",
    "IDS_LIMITEDFREECELLS",
    "IDS_SEVENINAROW",
    "IDS_NOWRAPPING",
    "IDS_LIMITEDRESERVEPILECOUNT",
    "IDS_TWOSUITS",
    "IDS_ONESUIT",
    "IDS_THREEDECKS",
};
