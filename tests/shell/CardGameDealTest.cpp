// The deal counted in frames on a headless canvas with the small test game: the timetable of the
// shuffle, the dealer and the cards, the end of the deal, hurrying, skipping the dealer, and
// every card shown by exactly one sprite however the order ends.
#include "tests/shell/CardTableFixture.h"

#include "game/shell/SolitaireState.h"
#include "sprite/AnimateSprite.h"

#include <map>
#include <utility>

namespace {

using CardGameDealTest = CardTableFixture;

// Sprites that show (pile, index) of the position, by place.
std::map<std::pair<int, int>, int> spritesByPlace(CardGame* game) {
    std::map<std::pair<int, int>, int> count;
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        if (card->isVisible() && card->pile >= 0)
            count[{card->pile, card->index}]++;
    }
    return count;
}

void expectEveryCardShownOnce(CardGame* game) {
    auto count = spritesByPlace(game);
    SolitaireState* state = game->getState();
    int cards = 0;
    for (int pile = 0; pile <= TinyState::LastColumn; pile++) {
        for (int i = 0; i < state->getPileSize(pile); i++, cards++)
            EXPECT_EQ((count[{pile, i}]), 1) << "pile " << pile << " card " << i;
    }
    EXPECT_EQ(int(count.size()), cards);
}

TEST_F(CardGameDealTest, FollowsItsTimetableFrameByFrame) {
    game->startNewGameAndDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_DEALING);
    canvas->played.clear();
    // Step 1 and 2: the shuffle sound (entry 3) at the second.
    frame();
    EXPECT_TRUE(canvas->played.empty());
    frame();
    EXPECT_EQ(canvas->played, std::vector<int>{3});
    // The dealer is called at step 17, not before.
    for (int step = 3; step <= 16; step++)
        frame();
    EXPECT_FALSE(isPending("Set up dealer"));
    frame();
    EXPECT_TRUE(isPending("Set up dealer"));
    std::map<std::string, int> delays;
    for (const auto& entry : pending())
        delays[entry.first] = entry.second;
    EXPECT_EQ(delays["Set up dealer"], 8);
    EXPECT_EQ(delays["Start dealer dealing"], 15);
    // The first card leaves the deal source at step 31, then one every 6 frames.
    for (int step = 18; step <= 30; step++)
        frame();
    EXPECT_FALSE(game->getCardSprite(0)->isVisible());
    std::vector<int> dealtAt;
    for (int step = 31; step <= 80 && canvas->getState() == FennimoorCanvas::STATE_DEALING;
         step++) {
        int before = game->getCardIndexCurrentlyDealing();
        frame();
        if (game->getCardIndexCurrentlyDealing() == before + 1)
            dealtAt.push_back(step);
        if (canvas->getState() != FennimoorCanvas::STATE_DEALING)
            dealtAt.push_back(-step); // the end
    }
    EXPECT_EQ(dealtAt, (std::vector<int>{31, 37, 43, 49, 55, 61, -67}));
}

TEST_F(CardGameDealTest, EndsWithTheStockPlacedAndTheTableHandedOver) {
    dealToTheEnd();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(game->getCardIndexCurrentlyDealing(), CardGame::DealFinished);
    std::map<std::string, int> delays;
    for (const auto& entry : pending())
        delays[entry.first] = entry.second;
    EXPECT_EQ(delays["Finished dealing cards"], 10);
    EXPECT_EQ(delays["Stop dealer hands"], 1);
    EXPECT_EQ(delays["Dealer done"], 3);
    expectEveryCardShownOnce(game);
    // The stock's cards start at the deal source and fly to the stock face down.
    int stockSprites = 0;
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        if (card->pile == TinyState::Stock) {
            ++stockSprites;
            EXPECT_EQ(card->getColumn(), 0);
        }
    }
    EXPECT_EQ(stockSprites, 46);
}

TEST_F(CardGameDealTest, HurryingDealsACardEveryFrame) {
    game->startNewGameAndDeal();
    for (int step = 1; step <= 31; step++)
        frame();
    ASSERT_EQ(game->getCardIndexCurrentlyDealing(), 1);
    game->hurryDeal();
    EXPECT_EQ(game->getDealInterval(), 1);
    for (int i = 2; i <= 6; i++) {
        frame();
        EXPECT_EQ(game->getCardIndexCurrentlyDealing(), i);
    }
    frame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
}

TEST_F(CardGameDealTest, SkippingTheDealerPostsNothingButDealsEveryCard) {
    canvas->setSkipDealer(true);
    game->startNewGameAndDeal();
    canvas->played.clear();
    for (int i = 0; i < 400 && canvas->getState() == FennimoorCanvas::STATE_DEALING; i++)
        frame();
    EXPECT_FALSE(isPending("Set up dealer"));
    EXPECT_FALSE(isPending("Start dealer dealing"));
    EXPECT_FALSE(canvas->isSkipDealer());
    for (int sound : canvas->played)
        EXPECT_NE(sound, 3) << "no shuffle without the dealer";
    expectEveryCardShownOnce(game);
}

TEST_F(CardGameDealTest, ASecondStartDuringTheDealChangesNothing) {
    game->startNewGameAndDeal();
    for (int step = 1; step <= 40; step++)
        frame();
    int countdown = game->getDealCountdown();
    int dealing = game->getCardIndexCurrentlyDealing();
    int pile = -1;
    int index = -1;
    game->startDealing();
    EXPECT_EQ(game->getDealCountdown(), countdown);
    EXPECT_EQ(game->getCardIndexCurrentlyDealing(), dealing);
    // Two cards are out (steps 31 and 37): the order goes on with its third entry.
    EXPECT_TRUE(game->getNextDealToPosition(pile, index));
    EXPECT_EQ(pile, 3);
    EXPECT_EQ(index, 0);
}

// A game that deals its stock as part of the order uses every sprite before the end: the end
// must see that nothing is left to place instead of reaching for sprite -99.
TEST_F(CardGameDealTest, AnOrderThatUsesEverySpriteEndsWithoutPlacingMore) {
    game->dealStockInOrder = true;
    dealToTheEnd(1000);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(game->getCardIndexCurrentlyDealing(), CardGame::DealFinished);
    expectEveryCardShownOnce(game);
}

// A game without a stock pile (its pile 0 dealt like any other) places nothing at the end.
TEST_F(CardGameDealTest, AGameWithoutAStockPlacesNothingAtTheEnd) {
    game->stockPile = -1;
    dealToTheEnd();
    auto count = spritesByPlace(game);
    for (const auto& entry : count)
        EXPECT_NE(entry.first.first, TinyState::Stock);
    EXPECT_EQ(int(count.size()), 6);
}

TEST_F(CardGameDealTest, TheDealerStartsItsHandsWithTheFirstCard) {
    DealerSprite* dealer = canvas->getDealerSprite();
    ASSERT_NE(dealer, nullptr);
    dealer->setDealDirection(2);
    game->startNewGameAndDeal();
    for (int step = 1; step <= 31; step++)
        frame();
    EXPECT_EQ(dealer->getMainDealer()->getFirstFrame(), 12);
    EXPECT_EQ(dealer->getMainDealer()->getLastFrame(), 17);
}

TEST_F(CardGameDealTest, SameDealRestoresTheDealtPosition) {
    dealToTheEnd();
    auto* state = static_cast<TinyState*>(game->getState());
    std::vector<int> dealt;
    for (int pile = 0; pile <= TinyState::LastColumn; pile++)
        for (int i = 0; i < state->getPileSize(pile); i++)
            dealt.push_back(state->getShownValue(pile, i) * 100 + state->getCard(pile, i));
    state->moveCards(3, 2, 1);
    ASSERT_TRUE(game->restoreSameDealState());
    auto* restored = game->getState();
    EXPECT_NE(restored, state);
    std::vector<int> now;
    for (int pile = 0; pile <= TinyState::LastColumn; pile++)
        for (int i = 0; i < restored->getPileSize(pile); i++)
            now.push_back(restored->getShownValue(pile, i) * 100 + restored->getCard(pile, i));
    EXPECT_EQ(now, dealt);
    EXPECT_EQ(restored->getUndoCount(), 0);
}

} // namespace
