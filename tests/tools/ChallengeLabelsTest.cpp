// Every challenge name fits its label in the challenge menu: the ink of the longest names stops
// short of the label's right edge instead of being cut off there; and all are set in one size, so
// that a long name does not stand out in a smaller face than its neighbours.
#include <gtest/gtest.h>

#include "tools/assetgen/AnimationArt.h"
#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/TextTable.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using assetgen::AnimationArt;

// The labels painted from the data folder's texts into a catalog of a fresh folder.
class ChallengeLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(texts.read(std::string(FENNIMOOR_SOURCE_DIR) + "/data/text/strings.txt"));
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        catalog = std::make_unique<assetgen::Catalog>(folder, folder);
        AnimationArt::paintRuleLabels(*catalog, texts);
    }
    void TearDown() override { fs::remove_all(folder); }

    assetgen::TextTable texts;
    std::string folder = (fs::temp_directory_path() / "labels-XXXXXX").string();
    std::unique_ptr<assetgen::Catalog> catalog;
};

TEST_F(ChallengeLabelsTest, EveryNameEndsInsideItsLabel) {
    const int cellW = AnimationArt::kRuleLabelWidth;
    const int columns = 4;
    for (const char* name : {"ichallengenames", "ichallengenames_done"}) {
        const assetgen::Picture* strip = catalog->find(name);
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
}

TEST_F(ChallengeLabelsTest, EveryNameIsSetInOneSize) {
    const assetgen::Picture* strip = catalog->find("ichallengenames");
    ASSERT_NE(strip, nullptr);
    const int cellW = AnimationArt::kRuleLabelWidth, columns = 4;
    const int cellH = strip->height() / (AnimationArt::kRuleTypes / columns);
    const std::vector<uint8_t> rgba = strip->rgba();
    auto inked = [&](int x, int y) {
        return rgba[(static_cast<size_t>(y) * strip->width() + x) * 4 + 3] > 128;
    };
    // Every name stands on one baseline, so the top of its first letter tells its size; the
    // names that begin with a flat-topped capital (no overshoot) are compared, at the letter's
    // left edge, where it cannot touch the next letter.
    const std::string flatTops = "BDEFHIKLNPRTU";
    std::map<int, std::string> heights;
    for (int t = 0; t < AnimationArt::kRuleTypes; ++t) {
        const std::string name = texts.get(AnimationArt::ruleKey(t), "");
        if (name.empty() || flatTops.find(name[0]) == std::string::npos)
            continue;
        const int left = (t % columns) * cellW, top = (t / columns) * cellH;
        int x = left + 26, firstRow = -1;
        while (x < left + cellW && firstRow < 0) {
            for (int y = top; y < top + cellH && firstRow < 0; ++y)
                if (inked(x, y))
                    firstRow = y;
            ++x;
        }
        for (int cx = x; cx < x + 2; ++cx)
            for (int y = top; y < top + cellH; ++y)
                if (inked(cx, y))
                    firstRow = std::min(firstRow, y);
        heights[firstRow - top] += name + "; ";
    }
    EXPECT_EQ(heights.size(), 1u) << [&] {
        std::string all;
        for (const auto& h : heights)
            all += std::to_string(h.first) + " px: " + h.second + "\n";
        return all;
    }();
}

} // namespace
