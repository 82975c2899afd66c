// Animation strips of the menus and dialogs: sparkles, shimmers, the medal pop, the win and
// game-over titles, spinning suits and logo, the firework rocket, difficulty stars, layout
// previews, game-name banners and the challenge rule labels.
#pragma once

#include "game/shell/ChallengeRuleKeys.h"
#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/TextTable.h"

namespace assetgen {

class AnimationArt {
public:
    static constexpr int kRuleTypes = CHALLENGE_RULE_TYPE_COUNT;
    // One challenge name label: its width, and the clear strip kept at its right edge.
    static constexpr int kRuleLabelWidth = 220;
    static constexpr int kRuleLabelMargin = 6;

    static void paintAll(Catalog& catalog, const TextTable& texts);
    // The text key naming rule type t (0..23).
    static const char* ruleKey(int type);
    // The challenge name labels of the challenge menu, plain and achieved.
    static void paintRuleLabels(Catalog& catalog, const TextTable& texts);

private:
    static void paintSparkles(Catalog& catalog);
    static void paintShimmers(Catalog& catalog);
    static void paintTitles(Catalog& catalog);
    static void paintSpins(Catalog& catalog);
    static void paintSmall(Catalog& catalog);
    static void paintGamePictures(Catalog& catalog, const TextTable& texts);
};

} // namespace assetgen
