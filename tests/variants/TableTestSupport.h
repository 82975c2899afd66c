// The stage every game's table tests play on: the program's canvas over the built archive with
// its own descriptions, a fake clock, a store file that outlives a canvas as a profile outlives
// the program, the main menu as a player meets it, frames, and the pointer events the window
// would send. Each game's fixture adds its running game, its points and its sprite check.
#pragma once

#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/shell/CardGame.h"
#include "game/shell/DealerSprite.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/shell/SolitaireState.h"
#include "lang/Startup.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "sprite/LayerGlobals.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

// A card sprite still on its way (a turn-over ends on the frame clock, painted or not).
bool isCardMoving(sprite::RotateCardSprite* card);
bool anyCardMoving(CardGame* game);

// The running canvas as the rules see it.
class CanvasContext : public GameContext {
public:
    explicit CanvasContext(FennimoorCanvas* canvas) : m_canvas(canvas) { install(this); }
    ~CanvasContext() override { install(nullptr); }
    CanvasContext(const CanvasContext&) = delete;
    CanvasContext& operator=(const CanvasContext&) = delete;

    int getCurrentId() const override { return m_canvas->getCurrentId(); }
    bool isChallengeMode() const override { return m_canvas->getChallengeMode() == 1; }
    int getConfiguredReshuffles() const override { return m_canvas->getConfiguredReshuffles(); }
    int getRemainingReshuffles() const override { return m_canvas->getRemainingReshuffles(); }
    bool isGameWon() const override { return m_canvas->isGameWon(); }
    bool isGameLost() const override { return m_canvas->isGameLost(); }
    bool isGameInProgress() const override { return m_canvas->isGameInProgress(); }
    bool isDebugMode() const override { return false; }
    bool areCardsMoving() const override { return anyCardMoving(m_canvas->getCurrentGame()); }
    void notifyIn(int delay, const lang::String& name, int flags) override {
        m_canvas->notifyIn(delay, name, flags, nullptr, nullptr);
    }
    void setGameWon(bool won) override { m_canvas->setGameWon(won); }
    void setGameLost(bool lost) override { m_canvas->setGameLost(lost); }

private:
    FennimoorCanvas* m_canvas;
};

// What the one sprite check needs of a game's table: its piles and where the layout puts a card.
struct CardTable {
    CardGame* game;
    const SolitaireState* position;
    // The piles first..last hold the cards; a sprite on a later pile is on none.
    int firstPile;
    int lastPile;
    std::function<void(int pile, int index, int& x, int& y)> placeOf;
    // The position as text, for the failure message.
    std::function<std::string()> describe;
    // A card in the player's hand is away from its place (games that lift cards on a press).
    bool heldCardsMayBeAway;
};

// Each card of the position has one sprite on its pile and index, showing its face or back as
// the position does, at the place the layout gives that pile and index.
::testing::AssertionResult cardSpritesAgree(const CardTable& table);

class TableTestSupport : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
    using ClassPlacer = void (*)(lang::StartupTable&);

    // The classes the descriptions name, built once for the suite as the program does: the
    // layers' and each placer's.
    static void buildClasses(std::initializer_list<ClassPlacer> placers);
    static void TearDownTestSuite();

    // The store over the fixture's file (unless it is open already) and the program started
    // over it; the program stopped and the store closed.
    void SetUp() override;
    void TearDown() override;

    // The next run of the program: the canvas made anew over the same store file.
    void restart() {
        TearDown();
        SetUp();
    }

    // The program as it starts: the archive, the settings of profile "Ann", the canvas loaded and
    // answering the rules.
    void startProgram();
    void stopProgram();
    static void releaseArchive();

    // The table as a game start leaves it: the menus and the profile chooser away.
    void hideDialogs();
    // The program's main menu, as a player meets it with a profile chosen (any running game
    // hidden).
    void showMainMenu();
    // A choice on the main menu (a button's name or a challenge's), its lights run to the end;
    // the game then running.
    CardGame* chooseOnMenu(const char* name);
    // A choice on the main menu that must start a game of the class named, kept in `running`.
    template <class Game> void chooseGame(const char* name, const char* className, Game*& running) {
        CardGame* chosen = chooseOnMenu(name);
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->isInstanceOf(className));
        running = static_cast<Game*>(chosen);
    }
    // The game of the layout running on the table, of the class named, no game dealt yet.
    template <class Game>
    void runOnTable(const char* layout, const char* className, Game*& running) {
        running = static_cast<Game*>(canvas->setRunningGame(layout));
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(running->isInstanceOf(className));
    }
    // The console's deal button under the game's instructions, for a deal of the seed.
    template <class Game> void pressDeal(Game* game, int seed) {
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        game->setDeckSeed(seed);
        sendEvent("Start game");
    }
    // A challenge of the id on its own table, the menu away and its deal from the seed begun.
    template <class Game>
    void startChallengeDeal(int id, const char* layout, int seed, Game*& running) {
        canvas->setChallengeMode(1);
        canvas->setCurrentId(id);
        menu->setVisible(false);
        running = static_cast<Game*>(canvas->setRunningGame(layout));
        ASSERT_NE(running, nullptr);
        running->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
    }
    void sendEvent(const char* name);
    // The pop-up menu's main-menu button, and the frames until the menu's delayed arrival.
    void leaveForMenu();

    // One frame of the stage (notifications and every sprite's tick), then 40 ms.
    void frame();
    // Called after each frame, for a fixture that looks at every one.
    virtual void afterFrame() {}
    void wait(unsigned milliseconds) { clock.advanceMilliseconds(milliseconds); }
    // That many frames.
    void frames(int count);
    // Frames while the canvas deals, at most limit.
    void framesWhileDealing(int limit);
    // Frames while notifications are pending, at most limit.
    void framesWhileNotified(int limit);
    // Frames while a card sprite of the game moves, at most limit.
    void framesWhileMoving(CardGame* game, int limit);

    // A notification of that name waits on the canvas; clearPending drops them all.
    bool isPending(const char* name) {
        for (int i = 0; i < canvas->notifications.size(); ++i) {
            auto* n =
                static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i));
            if (n->name.equals(name))
                return true;
        }
        return false;
    }
    void clearPending() { canvas->notifications.removeAllElements(); }
    // The game holds cards: ending the move puts them down with "Sound: place card" and play
    // goes on; ending it again, with nothing carried, makes no sound.
    void expectEndOfMoveSoundsOnce(CardGame* game) {
        ASSERT_TRUE(game->hasHeldCards());
        clearPending();
        game->endCardMove();
        EXPECT_TRUE(isPending("Sound: place card"));
        EXPECT_FALSE(game->hasHeldCards());
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        clearPending();
        game->endCardMove();
        EXPECT_FALSE(isPending("Sound: place card")) << "nothing was carried";
    }

    // A pointer event of the canvas's kind at the tick count (one reference, the caller's).
    window::Event* event(int id, int x, int y, int count = 1);
    // One pointer event handed to the game as the window hands it on.
    void pointerEvent(CardGame* game, int id, int x, int y, int count = 1, int modifiers = 0);
    // A press, 300 ms, a move to the point and a release there.
    void dragPointer(CardGame* game, std::pair<int, int> from, std::pair<int, int> to);
    // A press and a release 50 ms later on the spot.
    void clickPointer(CardGame* game, std::pair<int, int> at, int count = 1);

    // A point on the card on pile `pile` at `index`: its middle across, `down` below its top.
    std::pair<int, int> spritePoint(CardGame* game, int pile, int index, int down);

    // The middle of a pile's rectangle, as the game's layout gives it.
    template <class Game> std::pair<int, int> pileMiddle(Game* game, int pile) {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(game->getPileRect(pile, left, top, width, height));
        return {left + width / 2, top + height / 2};
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"card-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    MainMenuDialog* menu = nullptr;
    kernel_testing::FakeClock clock{1000};
};
