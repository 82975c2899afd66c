// Forty Thieves on the table: chosen on the main menu and dealt, played by the pointer (drags,
// clicks, the double click, the stock), undone, autoplayed, left for the menu and resumed; the
// face-down challenge on the table; and the layout the board is drawn from.
#include "tests/variants/FortyTableFixture.h"

#include <fstream>
#include <sstream>

namespace {

class FortyTableTest : public FortyTableFixture {
protected:
    void showMenu() { showMainMenu(); }
    void choose(const char* name) { chooseOnMenu(name); }
};

TEST_F(FortyTableTest, ChosenOnTheMenuItDealsLeavesAndResumes) {
    showMenu();
    choose("bStartGame_FortyThieves");
    ASSERT_EQ(canvas->getCurrentGame(), game);
    EXPECT_EQ(canvas->getCurrentId(), 8);
    EXPECT_STREQ(canvas->getGameKey().getBytes(), loadText("IDS_FORTY_GAMENAME").getBytes());
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_TRUE(game->getSprite("ifortytable")->isVisible()) << "the plain game's board";

    game->setDeckSeed(21);
    sendEvent("Start game");
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(game->getCardWidth(), 56) << "small cards";
    EXPECT_EQ(game->getCardSpriteCount(), 104);
    for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU; ++pile) {
        EXPECT_EQ(state()->getPileSize(pile), 4);
    }
    EXPECT_EQ(state()->getPileSize(FortyState::STOCK), 64);
    EXPECT_TRUE(spritesAgree());

    // Moves by the pointer: the stock turned by a click, and by each click after it.
    for (int turned = 1; turned <= 3; ++turned) {
        click(cardPoint(FortyState::STOCK, 64 - turned));
        wait(2000);
        frame();
        EXPECT_EQ(state()->getPileSize(FortyState::DISCARD), turned);
    }
    EXPECT_TRUE(canvas->isGameInProgress());
    EXPECT_TRUE(spritesAgree());
    std::string played = forty_fixture::text(*state(), true);

    // Leaving for the menu saves the game; choosing it again resumes it.
    sendEvent("bmainmenupopup");
    for (int i = 0; i < 40; ++i) {
        frame();
    }
    showMenu();
    choose("bStartGame_FortyThieves");
    ASSERT_EQ(canvas->getCurrentGame(), game);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(forty_fixture::text(*state(), true), played);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, MovesByDragAndClickAndUndo) {
    deal(5);
    setPosition("2: Ah\n8: 9c 3h\n9: Kd 8c\n10: 5s 2h\n11: Qs\n12: Js\n18: -4d -7h\n");
    ASSERT_TRUE(spritesAgree());

    // A card below the top picks nothing up.
    std::pair<int, int> under = cardPoint(8, 0);
    press(under.first, under.second);
    EXPECT_FALSE(game->hasHeldCards());
    release(under.first, under.second);

    // 8c dropped on 3h (the 9c lies under it): refused and put back.
    drag(9, 1, cardPoint(8, 1));
    EXPECT_EQ(state()->getPileSize(9), 2);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());

    // Js onto Qs by a drag.
    drag(12, 0, cardPoint(11, 0));
    EXPECT_EQ(forty_fixture::text(*state()).find("11: Qs Js") != std::string::npos, true)
        << forty_fixture::text(*state());
    EXPECT_TRUE(spritesAgree());

    // A click picks 2h up, the next click puts it on the foundation.
    click(cardPoint(10, 1));
    EXPECT_TRUE(game->hasHeldCards());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
    click(pilePoint(2));
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_EQ(state()->getPileSize(2), 2);
    EXPECT_TRUE(spritesAgree());

    // A double click sends 3h up.
    std::pair<int, int> top = cardPoint(8, 1);
    click(top);
    click(top, 2);
    EXPECT_EQ(state()->getPileSize(2), 3);
    EXPECT_EQ(state()->getPileSize(8), 1);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());

    // Undo takes the moves back one by one, the sprites with them.
    int records = state()->getUndoCount();
    ASSERT_EQ(records, 3);
    game->undo();
    settle();
    EXPECT_EQ(state()->getPileSize(8), 2);
    EXPECT_TRUE(spritesAgree());
    game->undo();
    game->undo();
    settle();
    EXPECT_EQ(state()->getUndoCount(), 0);
    EXPECT_EQ(state()->getPileSize(12), 1);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, AQuickClickHandledLateStillPicksUp) {
    deal(5);
    setPosition("8: 9c 3h\n9: 4h\n");
    // The window stamped both events before the game got to them.
    std::pair<int, int> at = cardPoint(8, 1);
    window::Event* down = event(window::Event::MOUSE_DOWN, at.first, at.second);
    window::Event* up = event(window::Event::MOUSE_UP, at.first, at.second);
    down->when -= 120;
    up->when -= 60;
    game->mousePressed(down);
    game->mouseReleased(up);
    down->release();
    up->release();
    EXPECT_TRUE(game->hasHeldCards()) << "a click leaves the card in the hand";
    click(cardPoint(9, 0));
    EXPECT_EQ(state()->getPileSize(9), 2);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, EndingTheMoveSoundsOnlyForCardsInTheHand) {
    deal(5);
    setPosition("8: 9c 3h\n9: 4h\n");
    click(cardPoint(8, 1));
    expectEndOfMoveSoundsOnce(game);
}

TEST_F(FortyTableTest, DropsOntoThePilesTheRulesAllow) {
    deal(6);
    setPosition("0: Ac\n8: 7h 2c\n9: 8h\n10: 6d 7h\n11: 9s\n");
    // 2c dropped on the spades foundation: refused, back on its pile.
    drag(8, 1, pilePoint(1));
    EXPECT_EQ(state()->getPileSize(8), 2);
    // On the clubs foundation: taken.
    drag(8, 1, pilePoint(0));
    EXPECT_EQ(state()->getPileSize(0), 2);
    // 7h onto 8h; then the discard pile takes nothing from the tableau.
    drag(8, 0, cardPoint(9, 0));
    EXPECT_EQ(state()->getPileSize(9), 2);
    drag(10, 1, pilePoint(FortyState::DISCARD));
    EXPECT_EQ(state()->getPileSize(10), 2);
    // An empty pile takes any card.
    drag(10, 1, pilePoint(8));
    EXPECT_EQ(state()->getPileSize(8), 1);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, AutoplaySendsCardsUpFromPileToPile) {
    deal(7);
    setPosition("8: 5d Ah\n9: 3s Ac\n19: 2h Ad\n18: -9c\n");
    game->setAutoplayOn(true);
    // One step moves a card; the steps it posts go on until nothing is left to send up.
    ASSERT_TRUE(game->autoplayStep());
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    settle();
    const int sizes[][2] = {{0, 1}, {2, 2}, {3, 1}, {8, 1}, {9, 1}};
    for (const auto& pile : sizes) {
        EXPECT_EQ(state()->getPileSize(pile[0]), pile[1]) << forty_fixture::text(*state());
    }
    EXPECT_EQ(state()->getPileSize(FortyState::DISCARD), 0);
    EXPECT_FALSE(game->isAutoplayOn()) << "a step that finds nothing stops autoplay";
    EXPECT_TRUE(spritesAgree());
    // With autoplay on, a card dropped anywhere goes up first when it can.
    game->setAutoplayOn(true);
    setPosition("0: Ac\n8: 2c\n9: 3h\n");
    drag(8, 0, cardPoint(9, 0));
    EXPECT_EQ(state()->getPileSize(0), 2);
}

TEST_F(FortyTableTest, FaceDownChallengeShowsOnlyTheTopsAndTurnsUpWhatAMoveUncovers) {
    canvas->setChallengeMode(1);
    canvas->setCurrentId(50);
    deal(9);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());
    for (int pile = FortyState::FIRST_TABLEAU; pile <= FortyState::LAST_TABLEAU; ++pile) {
        EXPECT_EQ(state()->getShownValue(pile, 2), -1);
        EXPECT_GE(state()->getShownValue(pile, 3), 0);
    }
    setPosition("8: -Kd -5c 6h\n9: 7h\n18: -2c\n");
    drag(8, 2, cardPoint(9, 0));
    settle();
    EXPECT_EQ(state()->getShownValue(8, 1), state()->getCard(8, 1));
    EXPECT_TRUE(spritesAgree());
    game->undo();
    settle();
    EXPECT_EQ(state()->getShownValue(8, 1), -1);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, ADamagedRecordGivesAFreshStartAndLeavesTheStore) {
    sprite::User* profile = canvas->getProfileStore();
    ASSERT_NE(profile, nullptr);
    const std::string name = std::string(loadText("IDS_FORTY_REG").getBytes()) + "_Current";
    const unsigned char junk[] = {0xA3, 0x07, 0, 0, 1, 2, 3};
    lang::ByteArray bytes(static_cast<int>(sizeof(junk)));
    for (size_t i = 0; i < sizeof(junk); ++i) {
        bytes.data[i] = junk[i];
    }
    profile->setBinary(lang::String(name.c_str()), bytes);
    showMenu();
    choose("bStartGame_FortyThieves");
    ASSERT_EQ(canvas->getCurrentGame(), game);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    lang::ByteArray kept;
    ASSERT_TRUE(profile->getBinary(lang::String(name.c_str()), &kept));
    ASSERT_EQ(kept.length, static_cast<int>(sizeof(junk)));
    game->setDeckSeed(3);
    sendEvent("Start game");
    runDeal();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(FortyTableTest, LayoutIsTheBoardsAndItsNumbersFitTheGame) {
    std::ifstream layout(FENNIMOOR_SOURCE_DIR "/data/layout/forty.txt");
    ASSERT_TRUE(layout.good());
    std::string line;
    int rects = 0;
    while (std::getline(layout, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string word;
        std::string name;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (!(words >> word) || word != "rect" || !(words >> name >> x >> y >> w >> h)) {
            continue;
        }
        int pile = 0;
        while (pile < Forty::RECT_COUNT && name != Forty::PILE_RECT_NAMES[pile]) {
            ++pile;
        }
        ASSERT_LT(pile, Forty::RECT_COUNT) << name;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(game->getPileRect(pile, left, top, width, height)) << name;
        EXPECT_EQ(left, x) << name;
        EXPECT_EQ(top, y) << name;
        EXPECT_EQ(width, w) << name;
        EXPECT_EQ(height, h) << name;
        ++rects;
    }
    EXPECT_EQ(rects, Forty::RECT_COUNT);
    EXPECT_EQ(game->getDecksToShow(), 2);
    EXPECT_EQ(canvas->getConfiguredReshuffles() > 0, false) << "a reshuffle holds off every loss";
    EXPECT_EQ(game->getConfiguredReshuffles(), -1);
    EXPECT_EQ(game->getDrawCount(), 1);
    deal(4);
    // A full stock or discard pile steps up and to the right: it stays on the table and clear
    // of the pile beside it.
    int stockX = 0;
    int stockY = 0;
    int discardX = 0;
    int discardY = 0;
    game->placeOf(FortyState::STOCK, 63, stockX, stockY);
    game->placeOf(FortyState::DISCARD, 63, discardX, discardY);
    std::pair<int, int> discardSlot = pilePoint(FortyState::DISCARD);
    std::pair<int, int> clubsSlot = pilePoint(0);
    EXPECT_GE(stockY, 0);
    // A deck's worth of card edges, no more: the full stock's top card stands at most eight
    // pixels above its bottom card, level with the discard pile beside it, not a slab above it.
    int bottomX = 0;
    int bottomY = 0;
    game->placeOf(FortyState::STOCK, 0, bottomX, bottomY);
    EXPECT_LE(bottomY - stockY, 8);
    EXPECT_LE(stockX - bottomX, 8);
    EXPECT_LT(stockX + game->getCardWidth(), discardSlot.first - game->getCardWidth() / 2);
    EXPECT_LT(discardX + game->getCardWidth(), clubsSlot.first - game->getCardWidth() / 2);
    // A full tableau pile stays clear of the console.
    int x = 0;
    int y = 0;
    setPosition("8: 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc 2d 3d 4d\n");
    game->placeOf(8, 14, x, y);
    EXPECT_LT(y + game->getCardHeight(), 480);
}

} // namespace
