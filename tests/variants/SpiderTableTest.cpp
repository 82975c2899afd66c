// Spider on the real canvas, headless, started from the main menu: the deal, drags and clicks,
// turning a hidden card, the stock, click-to-move, undo, the completed pile, the end of the game,
// leaving for the menu and resuming, the three-deck challenge, and a damaged saved game, with the
// card sprites checked against the position after each of them.
#include "tests/variants/SpiderTableFixture.h"

#include "game/shell/SavedGameStore.h"
#include "sprite/ButtonMixin.h"

#include <string>
#include <vector>

namespace {

using spider_fixture::text;

const int kSeed = 21;

// A legal move of a single card or a run between two columns, or false.
bool findColumnMove(SpiderState& state, int& from, int& index, int& to) {
    for (from = SpiderState::FIRST_COLUMN; from <= SpiderState::LAST_COLUMN; ++from) {
        for (int n = state.movableRunLength(from); n >= 1; --n) {
            for (to = SpiderState::FIRST_COLUMN; to <= SpiderState::LAST_COLUMN; ++to) {
                if (state.getPileSize(to) > 0 && state.canMove(from, to, n)) {
                    index = state.getPileSize(from) - n;
                    return true;
                }
            }
        }
    }
    return false;
}

class SpiderTableTest : public SpiderTableFixture {
protected:
    std::string valueName(const char* suffix) {
        return std::string(loadText("IDS_SPIDER_REG").getBytes()) + suffix;
    }

    std::vector<unsigned char> stored(const std::string& name) {
        lang::ByteArray bytes;
        if (!canvas->getProfileStore()->getBinary(lang::String(name.c_str()), &bytes)) {
            return {};
        }
        return std::vector<unsigned char>(bytes.data, bytes.data + bytes.length);
    }

    void storeBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        lang::ByteArray array(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array.data);
        canvas->getProfileStore()->setBinary(lang::String(name.c_str()), array);
    }

    // Puts a position on the table as if it had been played to.
    void setPosition(const std::string& position) {
        std::string error;
        ASSERT_TRUE(PositionText::parse(position, *state(), state()->getFormat(), &error)) << error;
        state()->clearUndoList();
        game->rebuildCardSprites();
    }
};

TEST_F(SpiderTableTest, TheMenuStartsSpiderWhichDealsAndPlaysByThePointer) {
    chooseSpider();
    EXPECT_EQ(canvas->getCurrentId(), 9);
    EXPECT_STREQ(canvas->getGameKey().getBytes(), loadText("IDS_SPIDER_GAMENAME").getBytes());
    EXPECT_TRUE(game->getSprite("ispiderboard")->isVisible()) << "the plain game's own board";
    dealFromInstructions(kSeed);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 50);
    int tableau = 0;
    for (int pile = SpiderState::FIRST_COLUMN; pile <= SpiderState::LAST_COLUMN; ++pile) {
        tableau += state()->getPileSize(pile);
    }
    EXPECT_EQ(tableau, 54);
    ASSERT_TRUE(spritesAgree());
    SpiderState* shadow = spider_fixture::deal(9, kSeed);
    EXPECT_EQ(text(*state()), text(*shadow));
    shadow->release();

    // A drag onto a column the rules allow.
    int from = 0;
    int index = 0;
    int to = 0;
    ASSERT_TRUE(findColumnMove(*state(), from, index, to)) << text(*state());
    int moving = state()->getCard(from, index);
    std::pair<int, int> target = pilePoint(to);
    drag(from, index, target.first, target.second);
    ASSERT_EQ(state()->getUndoCount(), 1);
    int moved = state()->getUndo(0)->m_count;
    EXPECT_EQ(state()->getCard(to, state()->getPileSize(to) - moved), moving);
    EXPECT_TRUE(canvas->isGameInProgress());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_TRUE(spritesAgree());

    // A drop where the rules refuse it sends the cards back.
    std::string before = text(*state(), true);
    int top = state()->getPileSize(to) - 1;
    std::pair<int, int> nowhere = pilePoint(SpiderState::COMPLETED);
    drag(to, top, nowhere.first, nowhere.second);
    EXPECT_EQ(text(*state(), true), before);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_TRUE(spritesAgree());

    // A hidden card the move uncovered turns over at a click, and undo turns it back.
    if (state()->getPileSize(from) > 0 && state()->getTopCard(from) == -1) {
        std::pair<int, int> hidden = cardPoint(from, state()->getPileSize(from) - 1);
        click(hidden.first, hidden.second);
        EXPECT_NE(state()->getTopCard(from), -1);
        EXPECT_EQ(state()->getUndoCount(), 2);
        ASSERT_TRUE(spritesAgree());
        sendEvent("Undo button hit");
        settle();
        EXPECT_EQ(state()->getTopCard(from), -1);
        ASSERT_TRUE(spritesAgree());
    }

    // The stock deals one card onto every column; undo takes them back.
    before = text(*state(), true);
    std::pair<int, int> stock = pilePoint(SpiderState::STOCK);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 40);
    ASSERT_TRUE(spritesAgree());
    sendEvent("Undo button hit");
    settle();
    EXPECT_EQ(text(*state(), true), before);
    ASSERT_TRUE(spritesAgree());

    // Click to move: a quick click picks up and holds, the next press puts down.
    click(stock.first, stock.second);
    ASSERT_TRUE(findColumnMove(*state(), from, index, to)) << text(*state());
    std::pair<int, int> pick = cardPoint(from, index);
    click(pick.first, pick.second);
    EXPECT_TRUE(game->hasHeldCards()) << "a click leaves the cards held";
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
    int size = state()->getPileSize(to);
    target = pilePoint(to);
    press(target.first, target.second);
    wait(50);
    release(target.first, target.second);
    settle();
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_GT(state()->getPileSize(to), size);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_TRUE(spritesAgree());

    // The right button sends held cards back.
    ASSERT_TRUE(findColumnMove(*state(), from, index, to)) << text(*state());
    before = text(*state(), true);
    pick = cardPoint(from, index);
    click(pick.first, pick.second);
    ASSERT_TRUE(game->hasHeldCards());
    press(pilePoint(to).first, pilePoint(to).second, 1, 4);
    settle();
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_EQ(text(*state(), true), before);
    ASSERT_TRUE(spritesAgree());
}

TEST_F(SpiderTableTest, AFullRunGoesToTheCompletedPileAndTheLastOneWins) {
    chooseSpider();
    dealFromInstructions(kSeed);
    std::string runs;
    for (int k = 0; k < 6; ++k) {
        runs += " Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h Ah";
    }
    setPosition("1: 4d\n2: Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s\n3: As\n11:" + runs + "\n");
    ASSERT_TRUE(spritesAgree());
    // The ace onto the two makes the run; dragged from its King, all thirteen leave at once.
    std::pair<int, int> two = pilePoint(2);
    drag(3, 0, two.first, two.second);
    ASSERT_EQ(state()->getPileSize(2), 13);
    ASSERT_FALSE(canvas->isGameWon());
    std::pair<int, int> anywhere = pilePoint(5);
    drag(2, 0, anywhere.first, anywhere.second);
    EXPECT_EQ(state()->getPileSize(2), 0);
    EXPECT_EQ(state()->getPileSize(SpiderState::COMPLETED), 91);
    ASSERT_TRUE(spritesAgree());
    EXPECT_FALSE(canvas->isGameWon()) << "a card is left on column one";
    EXPECT_FALSE(canvas->isGameLost()) << "it can still move into an empty column";
    // With nothing but one full run on the table, sending it away wins.
    setPosition("2: Kd Qd Jd Td 9d 8d 7d 6d 5d 4d 3d 2d Ad\n11:" + runs +
                " Kc Qc Jc Tc 9c 8c 7c 6c 5c 4c 3c 2c Ac\n");
    drag(2, 0, anywhere.first, anywhere.second);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(canvas->isGameWon());
    EXPECT_FALSE(canvas->isGameLost());
}

TEST_F(SpiderTableTest, NoMoveLeftWithTheStockEmptyLosesTheGame) {
    chooseSpider();
    dealFromInstructions(kSeed);
    setPosition("1: Ac\n2: 3d\n3: 5h\n4: 7s\n5: 9c\n6: 9d\n7: Kh\n8: As\n9: 3c\n10: 5d Qs\n");
    std::pair<int, int> target = pilePoint(7);
    drag(10, 1, target.first, target.second);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(canvas->isGameLost());
    EXPECT_FALSE(canvas->isGameWon());
}

TEST_F(SpiderTableTest, AGameLeftForTheMenuComesBackAtTheNextStart) {
    chooseSpider();
    dealFromInstructions(kSeed);
    int from = 0;
    int index = 0;
    int to = 0;
    ASSERT_TRUE(findColumnMove(*state(), from, index, to));
    drag(from, index, pilePoint(to).first, pilePoint(to).second);
    std::pair<int, int> stock = pilePoint(SpiderState::STOCK);
    click(stock.first, stock.second);
    std::string left = text(*state(), true);
    leaveForMenu();
    ASSERT_GT(stored(valueName("_Current")).size(), 1u);
    ASSERT_GT(stored(valueName("_SameDeal")).size(), 1u);

    restart();
    chooseSpider();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "resumed without a question";
    EXPECT_EQ(text(*state(), true), left);
    EXPECT_TRUE(spritesAgree());
    // Play goes on, and undo reaches back into the saved moves.
    sendEvent("Undo button hit");
    settle();
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 50);
    EXPECT_TRUE(spritesAgree());
    // The same deal replays the deal the saved game began with.
    SpiderState* dealt = spider_fixture::deal(9, kSeed);
    ASSERT_TRUE(game->restoreSameDealState());
    EXPECT_EQ(text(*state()), text(*dealt));
    dealt->release();
}

TEST_F(SpiderTableTest, ADamagedRecordGivesAFreshDealAndLeavesTheStoreAsItWas) {
    chooseSpider();
    dealFromInstructions(kSeed);
    int from = 0;
    int index = 0;
    int to = 0;
    ASSERT_TRUE(findColumnMove(*state(), from, index, to));
    drag(from, index, pilePoint(to).first, pilePoint(to).second);
    leaveForMenu();
    std::vector<unsigned char> damaged = stored(valueName("_Current"));
    ASSERT_GT(damaged.size(), 100u);
    // A card value no deck has, in the first card of the stock.
    size_t piles = 12 + 4 * 104 + 4 + 4 * 104 + 17 * 4;
    damaged[piles + 4] = 99;
    storeBytes(valueName("_Current"), damaged);

    restart();
    chooseSpider();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal waits";
    EXPECT_EQ(stored(valueName("_Current")), damaged);
    dealFromInstructions(kSeed + 1);
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 50);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(SpiderTableTest, TheThreeDeckChallengeDealsOnSmallCardsAndEndsWithTwoCards) {
    choose(FennimoorCanvas::makeChallengeName(SpiderState::THREE_DECK_ID));
    EXPECT_EQ(canvas->getCurrentId(), SpiderState::THREE_DECK_ID);
    EXPECT_TRUE(canvas->usesSmallCards());
    dealFromInstructions(kSeed);
    EXPECT_EQ(state()->m_decks, 3);
    EXPECT_EQ(game->getCardSpriteCount(), 156);
    EXPECT_EQ(game->getCardWidth(), 56);
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 92);
    EXPECT_EQ(state()->getPileSize(1), 7);
    EXPECT_EQ(state()->getPileSize(10), 6);
    ASSERT_TRUE(spritesAgree());
    std::pair<int, int> stock = pilePoint(SpiderState::STOCK);
    for (int i = 0; i < 10; ++i) {
        stock = pilePoint(SpiderState::STOCK);
        click(stock.first, stock.second);
    }
    EXPECT_EQ(state()->getPileSize(SpiderState::STOCK), 0);
    EXPECT_EQ(state()->getPileSize(5), 16);
    EXPECT_EQ(state()->getPileSize(4), 16);
    EXPECT_EQ(state()->getPileSize(1), 16);
    ASSERT_TRUE(spritesAgree());
    // Every card stays on the screen, the tallest column included.
    for (int i = 0; i < game->getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        EXPECT_LE(card->getY() + game->getCardHeight(), 536) << "above the console";
        EXPECT_LE(card->getX() + game->getCardWidth(), 800);
    }
    // The three-deck save uses a three-deck record, whatever the game's title reads.
    leaveForMenu();
    restart();
    choose(FennimoorCanvas::makeChallengeName(SpiderState::THREE_DECK_ID));
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(state()->m_decks, 3);
    EXPECT_EQ(state()->getPileSize(5), 16);
    EXPECT_TRUE(spritesAgree());
}

// The undo button stayed lit after the last move had been taken back: undo did not tell the
// console that nothing was left to undo.
TEST_F(SpiderTableTest, UndoingTheLastMoveDimsTheUndoButton) {
    chooseSpider();
    dealFromInstructions(kSeed);
    sprite::DialogSprite* console = canvas->getConsoleDialog();
    ASSERT_NE(console, nullptr);
    auto* undo = dynamic_cast<sprite::ButtonMixin*>(console->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    std::pair<int, int> stock = pilePoint(SpiderState::STOCK);
    click(stock.first, stock.second);
    ASSERT_EQ(state()->getUndoCount(), 1);
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
    sendEvent("Undo button hit");
    settle();
    EXPECT_EQ(state()->getUndoCount(), 0);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
}

} // namespace
