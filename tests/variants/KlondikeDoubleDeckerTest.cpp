// The double decker (challenge 12) on the real canvas, headless: its two-deck deal on nine
// columns with the small cards, play by drags, clicks and a double click, undo, the drop rating
// below a column, the small-card placement, and a game left and resumed; the card sprites are
// checked against the position after each of them.
#include "game/variants/KlondikeDoubleDecker.h"

#include "sprite/ButtonMixin.h"
#include "tests/variants/KlondikePlayer.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/LayoutText.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using klondike_player::Action;

class KlondikeDoubleDeckerTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() {
        buildClasses(
            {placeGameUnitGlobals, placeKlondikeGlobals, placeKlondikeDoubleDeckerGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        game->setVisible(false);
        canvas->setChallengeMode(1);
        canvas->setCurrentId(12);
        runOnTable("klondikeddgame", "KlondikeDoubleDecker", game);
        canvas->hideAllDialogs();
        canvas->hideDimIfNoDialog();
    }

    // How far each of the pile's first count cards lies from the first, along x or y.
    std::vector<int> offsets(int pile, int count, bool alongY) {
        std::vector<int> out;
        int x0 = 0;
        int y0 = 0;
        game->placeOf(pile, 0, x0, y0);
        for (int i = 0; i < count; ++i) {
            int x = 0;
            int y = 0;
            game->placeOf(pile, i, x, y);
            out.push_back(alongY ? y - y0 : x - x0);
        }
        return out;
    }
};

TEST_F(KlondikeDoubleDeckerTest, DealsTwoDecksOnNineColumnsWithTheSmallCards) {
    deal(7);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(game->getCardWidth(), 56);
    EXPECT_EQ(game->getCardHeight(), 80);
    EXPECT_EQ(game->getCardSpriteCount(), 104);
    ASSERT_EQ(state()->m_lastPile, 18);
    int columns = 0;
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(state()->getPileSize(10 + column), column + 1);
        columns += state()->getPileSize(10 + column);
    }
    EXPECT_EQ(columns, 45);
    EXPECT_EQ(state()->getPileSize(KlondikeState::STOCK), 59);
    EXPECT_EQ(game->getLastFoundation(), 9);
    EXPECT_TRUE(spritesAgree());
    deal(8, true);
    EXPECT_TRUE(spritesAgree());

    // A turn of the stock can be taken back at once: the console's undo button says so.
    sprite::DialogSprite* console = canvas->getConsoleDialog();
    ASSERT_NE(console, nullptr);
    console->setVisible(true);
    auto* undo = dynamic_cast<sprite::ButtonMixin*>(console->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    canvas->updateUndoButton();
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
    EXPECT_EQ(state()->getPileSize(KlondikeState::DISCARD), 1);
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
}

TEST_F(KlondikeDoubleDeckerTest, PlaysByDragsClicksAndADoubleClickAndTakesBack) {
    deal(7);
    KlondikeState* shadow = static_cast<KlondikeState*>(state()->clone());
    klondike_player::GreedyPlayer player;
    Action action;
    bool doubleClicked = false;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        if (!player.choose(*state(), action)) {
            break;
        }
        klondike_player::apply(*shadow, action);
        if (action.kind == Action::TURN) {
            click(pilePoint(KlondikeState::STOCK).first, pilePoint(KlondikeState::STOCK).second);
        } else if (state()->isFoundation(action.to) && !doubleClicked) {
            std::pair<int, int> point = cardPoint(action.from, action.index);
            click(point.first, point.second, 2);
            doubleClicked = true;
        } else {
            std::pair<int, int> target = pilePoint(action.to);
            drag(action.from, action.index, target.first, target.second);
        }
        ASSERT_EQ(klondike_fixture::text(*state(), true), klondike_fixture::text(*shadow, true))
            << action.describe();
        ASSERT_TRUE(spritesAgree()) << action.describe();
    }
    EXPECT_TRUE(doubleClicked);
    game->undo();
    settle();
    shadow->undoMove();
    EXPECT_EQ(klondike_fixture::text(*state(), true), klondike_fixture::text(*shadow, true));
    EXPECT_TRUE(spritesAgree());
    shadow->release();

    // Left for the menu: the challenge's record holds both decks and comes back as it was.
    std::string played = klondike_fixture::text(*state(), true);
    lang::String leave("bmainmenupopup");
    game->onNamedEvent(&leave);
    EXPECT_EQ(canvas->getProfileStore()->getInt(FennimoorCanvas::getChallengeSaveKey(), -1), 12);
    game->setRunningState(new KlondikeState());
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    ASSERT_TRUE(game->resumeGame());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(klondike_fixture::text(*state(), true), played);
    EXPECT_EQ(state()->m_decks, 2);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeDoubleDeckerTest, ADoubleClickSendsAnAceToTheLowestFoundationThatTakesIt) {
    deal(7);
    // The first ace of clubs starts pile 2, the second pile 6.
    setPosition(game, "10: Ac\n11: Ac\n12: 5h\n");
    std::pair<int, int> point = cardPoint(10, 0);
    click(point.first, point.second, 2);
    EXPECT_EQ(state()->getPileSize(2), 1);
    point = cardPoint(11, 0);
    click(point.first, point.second, 2);
    EXPECT_EQ(state()->getPileSize(6), 1);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(KlondikeDoubleDeckerTest, DropBelowAColumnCountsAndSmallCardsArePlacedByTheirSteps) {
    deal(7);
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(game->getPileRect(18, left, top, width, height));
    EXPECT_EQ(game->rateDropTarget(18, left + 2, top + 300), +Klondike::RATING_TAKEN);
    EXPECT_EQ(game->rateDropTarget(18, left - 30, top + 300), +Klondike::RATING_REFUSED);
    EXPECT_EQ(game->rateDropTarget(18, left + 2, top - 30), +Klondike::RATING_REFUSED);
    ASSERT_TRUE(game->getPileRect(6, left, top, width, height));
    EXPECT_EQ(game->rateDropTarget(6, left + 2, top + 2), +Klondike::RATING_TAKEN);
    EXPECT_EQ(game->rateDropTarget(6, left + 2, top + 150), +Klondike::RATING_REFUSED);

    // The small card lies 7 left of and 10 above its rectangle.
    int x = 0;
    int y = 0;
    game->placeOf(10, 0, x, y);
    ASSERT_TRUE(game->getPileRect(10, left, top, width, height));
    EXPECT_EQ(x, left - 7);
    EXPECT_EQ(y, top - 10);
    setPosition(game, "1: 2c 3c 4c 5c 6c\n"
                      "10: -Kc -Qc -Jc -Tc -9c -8c Kh Qs Jh Ts 9h 8s 7h 6s 5h 4s\n"
                      "11: -Kd 9d 8c\n");
    // Six hidden and ten face up: 6 x 14 + 10 x 16 passes 220, so the hidden steps shrink
    // first (to 10: 60 + 160 = 220).
    std::vector<int> column = offsets(10, 16, true);
    EXPECT_EQ(column[6], 6 * 10);
    EXPECT_EQ(column.back(), 6 * 10 + 9 * 16);
    EXPECT_EQ(offsets(11, 3, true), (std::vector<int>{0, 14, 30}));
    // The discard: a pixel for every fifth card, then its last three at -12, +2 and +16.
    EXPECT_EQ(offsets(1, 5, false), (std::vector<int>{0, 0, -12, 2, 16}));
    setPosition(game, "1: 2c 3c\n");
    EXPECT_EQ(offsets(1, 2, false), (std::vector<int>{0, 14}));
    EXPECT_TRUE(spritesAgree());
}

// The layout description's rectangles lie 7 right of and 10 below the slots the board is drawn
// from, where the small cards land; the numbers deal two decks and never hold off a loss.
TEST(KlondikeDoubleDeckerLayoutTest, RectanglesSitOverTheBoardsSlotsAndNumbersFitTwoDecks) {
    const std::string source = FENNIMOOR_SOURCE_DIR;
    using layout_text::words;
    std::map<std::string, std::vector<int>> slots;
    std::ifstream board(source + "/data/layout/klondikedd.txt");
    ASSERT_TRUE(board.good());
    std::string line;
    while (std::getline(board, line)) {
        std::vector<std::string> parts = words(line);
        if (parts.size() >= 6 && parts[0] == "rect") {
            slots[parts[1]] = {std::stoi(parts[2]) + 7, std::stoi(parts[3]) + 10,
                               std::stoi(parts[4]), std::stoi(parts[5])};
        } else if (parts.size() == 2 && parts[0] == "board") {
            EXPECT_EQ(parts[1], FennimoorCanvas::boardPictureName(12) + 1);
        }
    }
    EXPECT_EQ(slots.size(), 19u);
    std::ifstream description(source + "/data/descriptions/games/lay_klondikedd.txt");
    ASSERT_TRUE(description.good());
    std::string section;
    std::vector<int> numbers;
    int rects = 0;
    while (std::getline(description, line)) {
        std::vector<std::string> parts = words(line);
        if (parts.empty()) {
            continue;
        }
        if (parts[0][0] == '<') {
            section = parts[0];
        } else if (section == "<data>") {
            for (const std::string& number : parts) {
                numbers.push_back(std::stoi(number));
            }
        } else if (section == "<sprites>" && parts[1] == "BoundsSprite" && parts[0][0] == 'i') {
            ++rects;
            ASSERT_EQ(slots.count(parts[0]), 1u) << parts[0];
            EXPECT_EQ(slots[parts[0]], (std::vector<int>{std::stoi(parts[2]), std::stoi(parts[3]),
                                                         std::stoi(parts[4]), std::stoi(parts[5])}))
                << parts[0];
        }
    }
    EXPECT_EQ(rects, 19);
    for (const char* name : KlondikeDoubleDecker::DD_PILE_RECT_NAMES) {
        EXPECT_EQ(slots.count(name), 1u) << name;
    }
    ASSERT_EQ(numbers.size(), 8u);
    EXPECT_EQ(numbers[0], 2) << "decks to show";
    EXPECT_EQ(numbers[1], -1) << "a reshuffle left would hold off every loss";
    EXPECT_TRUE(numbers[2] == -1 || numbers[2] == 1) << "deck-turn limit";
}

} // namespace
