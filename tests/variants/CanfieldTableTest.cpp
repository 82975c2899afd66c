// Canfield on the canvas over the built archive, started from the main menu as a player starts
// it: the deal, a drag and a click through the pointer, a refused drop, undo, and leaving for the
// menu and coming back to the same position. After each step every card sprite agrees with the
// position.
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/variants/Canfield.h"
#include "game/shell/PositionText.h"
#include "game/variants/CanfieldState.h"
#include "tests/variants/CanfieldFixture.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <set>
#include <string>

namespace {

const int kSeed = 21;

class CanfieldTableTest : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    static void SetUpTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeKlondikeGlobals(*table);
        placeCanfieldGlobals(*table);
        table->buildAll();
    }
    static void TearDownTestSuite() {
        table->destroyAll();
        delete table;
        table = nullptr;
    }

    void SetUp() override {
        if (!std::filesystem::exists(Archive)) {
            GTEST_SKIP() << "the archive is not built";
        }
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        startProgram();
    }

    // The program as it starts over the store: the canvas loads, the main menu shows.
    void startProgram() {
        releaseArchive();
        lang::ResourceFile::addResourceFile(Archive);
        settings = new sprite::User();
        settings->open(loadText("REGISTRYNAME"));
        settings->setString(lang::String("LASTPROFILE"), lang::String("Ann"));
        canvas = new FennimoorCanvas();
        canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
        setCanvas(canvas);
        canvas->init(lang::String("canvas"), settings, lang::String("+datfile"), 0);
        ASSERT_TRUE(canvas->beforeLoad());
        ASSERT_TRUE(canvas->load());
        context = std::make_unique<CanvasContext>(canvas);
        canvas->hideAllDialogs();
        canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
        if (canvas->getChoosePlayerDialog() != nullptr) {
            canvas->getChoosePlayerDialog()->setVisible(false);
        }
        menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
        ASSERT_NE(menu, nullptr);
        menu->setVisible(true);
    }

    void stopProgram() {
        context.reset();
        if (canvas != nullptr) {
            setCanvas(nullptr);
            canvas->release();
            canvas = nullptr;
        }
        lang::safeRelease(settings);
        settings = nullptr;
        releaseArchive();
    }

    void TearDown() override {
        stopProgram();
        store.reset();
    }

    static void releaseArchive() {
        if (lang::ResourceFile::getRoot() != nullptr) {
            lang::ResourceFile::getRoot()->release();
        }
    }

    // The main menu's Canfield button (or a challenge by its name), its lights run to the end.
    void chooseCanfield(const char* name = "bStartGame_Canfield") {
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(0);
        lang::String event(name);
        canvas->onNamedEvent(nullptr, &event);
        menu->getMarquee()->setStopped(true);
        frame();
        CardGame* running = canvas->getCurrentGame();
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(running->isInstanceOf("Canfield"));
        game = static_cast<Canfield*>(running);
    }

    void sendEvent(const char* name) {
        lang::String event(name);
        canvas->onNamedEvent(nullptr, &event);
    }

    void dealFromInstructions() {
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        game->setDeckSeed(kSeed);
        sendEvent("Start game");
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            frame();
        }
        settle();
        for (int i = 0; i < 30 && canvas->notifications.size() > 0; ++i) {
            frame();
        }
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    void frame() {
        canvas->stepFrame();
        clock.advanceMilliseconds(40);
    }

    void settle() {
        for (int i = 0; i < 300 && anyCardMoving(game); ++i) {
            frame();
        }
        for (int i = 0; i < 20; ++i) {
            frame();
        }
    }

    CanfieldState* state() { return game->getCanfieldState(); }

    window::Event* event(int id, int x, int y, int count = 1) {
        auto* e = new window::Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->when = GetTickCount();
        e->count = count;
        return e;
    }

    std::pair<int, int> cardPoint(int pile, int index) {
        sprite::RotateCardSprite* card = game->spriteAt(pile, index);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + game->getCardWidth() / 2, card->getY() + 5};
    }

    std::pair<int, int> pilePoint(int pile) {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(game->getPileRect(pile, left, top, width, height));
        return {left + width / 2, top + height / 2};
    }

    void press(int x, int y, int count = 1) {
        window::Event* down = event(window::Event::MOUSE_DOWN, x, y, count);
        game->mousePressed(down);
        down->release();
    }

    void release(int x, int y, int count = 1) {
        window::Event* up = event(window::Event::MOUSE_UP, x, y, count);
        game->mouseReleased(up);
        up->release();
    }

    void click(int x, int y) {
        press(x, y);
        clock.advanceMilliseconds(50);
        release(x, y);
        settle();
    }

    void drag(int pile, int index, int toX, int toY) {
        std::pair<int, int> from = cardPoint(pile, index);
        press(from.first, from.second);
        clock.advanceMilliseconds(300);
        window::Event* move = event(window::Event::MOUSE_MOVE, toX, toY);
        game->mouseMoved(move);
        move->release();
        release(toX, toY);
        settle();
    }

    // Each card has one sprite on its pile and index, face or back as the position shows it (the
    // stock always as backs), at the place the layout gives it.
    ::testing::AssertionResult spritesAgree() {
        CanfieldState* position = state();
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0) {
                continue;
            }
            if (card->pile > CanfieldState::DISCARD || card->index < 0 ||
                card->index >= position->getPileSize(card->pile)) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << canfield_fixture::text(*position);
            }
            if (!seen.insert({card->pile, card->index}).second) {
                return ::testing::AssertionFailure()
                       << "two sprites on " << card->pile << "/" << card->index;
            }
            int shown = position->getShownValue(card->pile, card->index);
            bool turning =
                card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
            int row = turning ? card->getPendingRow() : card->getRow();
            int column = turning ? card->getPendingColumn() : card->getColumn();
            if ((shown < 0) != (column == 0) ||
                (shown >= 0 && (row != shown / 13 || column != shown % 13 + 1))) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index
                       << " shows row " << row << " column " << column << " for " << shown;
            }
            int x = 0;
            int y = 0;
            game->placeOf(card->pile, card->index, x, y);
            if (!card->isHeld() && (card->getX() != x || card->getY() != y || !card->isVisible())) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                       << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
            }
        }
        int cards = 0;
        for (int pile = CanfieldState::RESERVE; pile <= CanfieldState::DISCARD; ++pile) {
            cards += position->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    // A legal move of the position (from, to, count), tableau and reserve first.
    bool findMove(int& from, int& to, int& count) {
        for (int f : {0, 5, 6, 7, 8, 10}) {
            int size = state()->getPileSize(f);
            for (int t = CanfieldState::FIRST_FOUNDATION; t <= CanfieldState::LAST_TABLEAU; ++t) {
                for (int n : {1, size}) {
                    if (n > 0 && state()->canMove(f, t, n)) {
                        from = f;
                        to = t;
                        count = n;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"canfield-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    MainMenuDialog* menu = nullptr;
    Canfield* game = nullptr;
    kernel_testing::FakeClock clock{1000};
};

lang::StartupTable* CanfieldTableTest::table = nullptr;

TEST_F(CanfieldTableTest, PlaysFromTheMenuByThePointerAndResumes) {
    chooseCanfield();
    EXPECT_EQ(canvas->getCurrentId(), 6);
    dealFromInstructions();
    ASSERT_NE(state(), nullptr);
    EXPECT_TRUE(spritesAgree());
    EXPECT_EQ(state()->getPileSize(CanfieldState::RESERVE), 10);
    EXPECT_EQ(state()->getPileSize(CanfieldState::STOCK), 37);
    EXPECT_EQ(game->getMarkerFrame(), state()->getBaseRank() - 1);

    // A click on the stock turns three cards.
    std::pair<int, int> stock = pilePoint(CanfieldState::STOCK);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 3);
    EXPECT_TRUE(spritesAgree());

    // A drop on no pile flies back with the refusal's sound.
    drag(CanfieldState::DISCARD, 2, 300, 450);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 3);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(spritesAgree());

    // Turn the stock until a move shows, then make it by dragging.
    int from = -1;
    int to = -1;
    int count = 0;
    for (int turns = 0; turns < 40 && !findMove(from, to, count); ++turns) {
        click(stock.first, stock.second);
    }
    ASSERT_TRUE(findMove(from, to, count)) << canfield_fixture::text(*state());
    int records = state()->getUndoCount();
    int size = state()->getPileSize(from);
    std::pair<int, int> target = state()->getPileSize(to) > 0
                                     ? cardPoint(to, state()->getPileSize(to) - 1)
                                     : pilePoint(to);
    drag(from, size - count, target.first, target.second + 20);
    EXPECT_GT(state()->getUndoCount(), records) << canfield_fixture::text(*state());
    EXPECT_TRUE(spritesAgree());
    EXPECT_TRUE(canvas->isGameInProgress());

    // Undo takes the move back, sprites and all.
    std::string played = canfield_fixture::text(*state(), true);
    game->undo();
    settle();
    EXPECT_EQ(state()->getUndoCount(), records);
    EXPECT_TRUE(spritesAgree());
    drag(from, size - count, target.first, target.second + 20);
    EXPECT_EQ(canfield_fixture::text(*state(), true), played);

    // Leaving for the menu saves; the next start of the program resumes the same position.
    sendEvent("bmainmenupopup");
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    stopProgram();
    startProgram();
    chooseCanfield();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(canfield_fixture::text(*state(), true), played);
    EXPECT_EQ(game->getMarkerFrame(), state()->getBaseRank() - 1);
    EXPECT_TRUE(spritesAgree());
}

// A position put on the table as if it had been played to.
void setPosition(Canfield* game, const std::string& text, int baseRank) {
    CanfieldState* position = game->getCanfieldState();
    std::string error;
    ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
    position->m_spare5 = baseRank;
    position->clearUndoList();
    game->syncCardsToState();
}

TEST_F(CanfieldTableTest, ADoubleClickSendsACardUpAndAnEmptiedPileTakesTheReserveTop) {
    chooseCanfield();
    dealFromInstructions();
    setPosition(game, "0: -9c 4d\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n9: -2s -3s\n", 5);
    ASSERT_TRUE(spritesAgree());
    std::pair<int, int> six = cardPoint(5, 0);
    press(six.first, six.second, 1);
    clock.advanceMilliseconds(60);
    release(six.first, six.second, 1);
    clock.advanceMilliseconds(60);
    press(six.first, six.second, 2);
    release(six.first, six.second, 2);
    settle();
    // The Six went up; the emptied pile took the reserve's Four, and the Nine shows.
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("0: 9c\n1: 5c 6c\n5: 4d\n6: 8h\n7: Kd\n8: Qs\n"
                                           "9: -2s -3s\n"));
    EXPECT_FALSE(game->hasHeldCards());
    EXPECT_TRUE(spritesAgree());
    // One undo takes back the fill and the move together.
    game->undo();
    settle();
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("0: -9c 4d\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n"
                                           "9: -2s -3s\n"));
    EXPECT_TRUE(spritesAgree());
}

// The one-deck-turn challenge plays on its own layout: one card a turn, and the empty stock
// only answers with its sound.
TEST_F(CanfieldTableTest, TheOneDeckTurnChallengeTurnsOnceOneCardAtATime) {
    lang::String name = FennimoorCanvas::makeChallengeName(40);
    chooseCanfield(name.getBytes());
    EXPECT_EQ(canvas->getCurrentId(), 40);
    EXPECT_EQ(canvas->getChallengeMode(), 1);
    EXPECT_STREQ(game->getName().getBytes(), "canfieldonedeckturngame");
    dealFromInstructions();
    EXPECT_EQ(state()->m_drawCount, 1);
    EXPECT_EQ(state()->m_deckTurnLimit, 1);
    setPosition(game, "0: 9c\n1: 5c\n5: 6c\n6: 8h\n7: Kd\n8: Qs\n9: -2s -3s\n", 5);
    std::pair<int, int> stock = pilePoint(CanfieldState::STOCK);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 1);
    click(stock.first, stock.second);
    click(stock.first, stock.second);
    EXPECT_EQ(state()->getPileSize(CanfieldState::STOCK), 0);
    EXPECT_EQ(state()->getPileSize(CanfieldState::DISCARD), 2);
    EXPECT_TRUE(spritesAgree());
}

// Space starts autoplay: the cards that can go up go one at a time, the reserve's first, and a
// tableau pile emptied on the way takes the reserve's next card.
TEST_F(CanfieldTableTest, AutoplayTakesEveryCardUpThatGoes) {
    chooseCanfield();
    dealFromInstructions();
    setPosition(game, "0: -9c 6c\n1: 5c\n5: 7c\n6: 8h\n7: Kd\n8: Qs\n9: -2s\n", 5);
    game->keyPressed(' ');
    for (int i = 0; i < 80; ++i) {
        frame();
    }
    settle();
    EXPECT_EQ(canfield_fixture::text(*state()),
              canfield_fixture::normalized("1: 5c 6c 7c\n5: 9c\n6: 8h\n7: Kd\n8: Qs\n9: -2s\n"));
    EXPECT_FALSE(game->isAutoplayOn());
    EXPECT_TRUE(spritesAgree());
}

} // namespace
