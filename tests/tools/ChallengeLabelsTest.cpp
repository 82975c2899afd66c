// Every challenge name fits its label in the challenge menu: the ink of the longest names stops
// short of the label's right edge instead of being cut off there.
#include <gtest/gtest.h>

#include "tools/assetgen/AnimationArt.h"
#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/TextTable.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using assetgen::AnimationArt;

TEST(ChallengeLabelsTest, EveryNameEndsInsideItsLabel) {
    assetgen::TextTable texts;
    ASSERT_TRUE(texts.read(std::string(FENNIMOOR_SOURCE_DIR) + "/data/text/strings.txt"));
    std::string pattern = (fs::temp_directory_path() / "labels-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    assetgen::Catalog catalog(pattern, pattern);
    AnimationArt::paintRuleLabels(catalog, texts);

    const int cellW = AnimationArt::kRuleLabelWidth;
    const int columns = 4;
    for (const char* name : {"ichallengenames", "ichallengenames_done"}) {
        const assetgen::Picture* strip = catalog.find(name);
        ASSERT_NE(strip, nullptr) << name;
        const int cellH = strip->height() / (AnimationArt::kRuleTypes / columns);
        const std::vector<uint8_t> rgba = strip->rgba();
        for (int t = 0; t < AnimationArt::kRuleTypes; ++t) {
            ASSERT_TRUE(texts.has(AnimationArt::ruleKey(t))) << AnimationArt::ruleKey(t);
            const int left = (t % columns) * cellW, top = (t / columns) * cellH;
            int inkRight = -1;
            for (int y = top; y < top + cellH; ++y) {
                for (int x = left; x < left + cellW; ++x) {
                    if (rgba[(static_cast<size_t>(y) * strip->width() + x) * 4 + 3] != 0) {
                        inkRight = std::max(inkRight, x - left);
                    }
                }
            }
            EXPECT_GT(inkRight, 40) << name << " " << AnimationArt::ruleKey(t) << " is blank";
            EXPECT_LT(inkRight, cellW - AnimationArt::kRuleLabelMargin / 2)
                << name << " " << texts.get(AnimationArt::ruleKey(t), "") << " reaches the edge";
        }
    }
    fs::remove_all(pattern);
}

} // namespace
