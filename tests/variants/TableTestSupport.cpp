/*
 * Runs the whole game headless for the table tests: it builds the class tables once per suite,
 * starts a canvas over a redirected profile store for each test, and feeds it named events and
 * pointer input. Time advances through frame(), which the other frame loops call, so a suite can
 * hook in after each step. cardSpritesAgree is the common check that what the sprites show matches
 * the position. The store outlives stopProgram, so a test can stop and start the program again and
 * find what it saved.
 */
#include "tests/variants/TableTestSupport.h"

#include "lang/ResourceFile.h"

// Any nonzero rotation count means the card is moving, while the move and scale counts must be
// above zero.
bool isCardMoving(sprite::RotateCardSprite* card) {
    return card->getMoveFrames() > 0 || card->getScaleFrames() > 0 ||
           card->getRotationFrames() != 0 || card->isFlipping();
}

// A null game has nothing moving, so the answer is false.
bool anyCardMoving(CardGame* game) {
    for (int i = 0; game != nullptr && i < game->getCardSpriteCount(); ++i) {
        if (isCardMoving(game->getCardSprite(i))) {
            return true;
        }
    }
    return false;
}

::testing::AssertionResult cardSpritesAgree(const CardTable& table) {
    const SolitaireState* position = table.position;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < table.game->getCardSpriteCount(); ++i) {
        sprite::RotateCardSprite* card = table.game->getCardSprite(i);
        // A sprite with a negative pile stands for no card; it is skipped here and stays out of
        // the final count.
        if (card->pile < 0) {
            continue;
        }
        // The range check comes before getShownValue and placeOf, so neither is asked about a card
        // the position doesn't hold.
        if (card->pile > table.lastPile || card->index < 0 ||
            card->index >= position->getPileSize(card->pile)) {
            return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile << "/"
                                                 << card->index << " past its pile\n"
                                                 << table.describe();
        }
        if (!seen.insert({card->pile, card->index}).second) {
            return ::testing::AssertionFailure()
                   << "two sprites on " << card->pile << "/" << card->index;
        }
        int shown = position->getShownValue(card->pile, card->index);
        // A turn under way ends on its pending side (headless, nothing paints it over).
        bool turning =
            card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
        int row = turning ? card->getPendingRow() : card->getRow();
        int column = turning ? card->getPendingColumn() : card->getColumn();
        // Column 0 is the card back, which must go with a negative shown value. Faces start at
        // column 1: a shown value of 27 needs row 27 / 13 = 2 and column 27 % 13 + 1 = 2.
        bool back = column == 0;
        if ((shown < 0) != back ||
            (shown >= 0 && (row != shown / 13 || column != shown % 13 + 1))) {
            return ::testing::AssertionFailure()
                   << "sprite " << i << " on " << card->pile << "/" << card->index << " shows row "
                   << row << " column " << column << " for " << shown;
        }
        int x = 0;
        int y = 0;
        table.placeOf(card->pile, card->index, x, y);
        // A held card may be anywhere if the table allows it, but its pile, index and face have
        // still been checked.
        bool away = table.heldCardsMayBeAway && card->isHeld();
        if (!away && (card->getX() != x || card->getY() != y || !card->isVisible())) {
            return ::testing::AssertionFailure()
                   << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                   << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
        }
    }
    int cards = 0;
    for (int pile = table.firstPile; pile <= table.lastPile; ++pile) {
        cards += position->getPileSize(pile);
    }
    // Each place in seen is within its pile and unique, so a smaller count means some card has no
    // sprite. The sum starts at firstPile, so a sprite on a lower pile adds to seen but not to
    // cards.
    if (static_cast<int>(seen.size()) != cards) {
        return ::testing::AssertionFailure()
               << seen.size() << " sprites placed for " << cards << " cards";
    }
    return ::testing::AssertionSuccess();
}

lang::StartupTable* TableTestSupport::table = nullptr;

// Must run before the suite's tests, since TearDownTestSuite uses the table without a null check.
// Every placer has to add its classes before buildAll.
void TableTestSupport::buildClasses(std::initializer_list<ClassPlacer> placers) {
    table = new lang::StartupTable();
    sprite::placeAllLayerGlobals(*table);
    for (ClassPlacer place : placers) {
        place(*table);
    }
    table->buildAll();
}

void TableTestSupport::TearDownTestSuite() {
    table->destroyAll();
    delete table;
    table = nullptr;
}

void TableTestSupport::SetUp() {
    // The skip returns from SetUp, but TearDown still runs, so stopProgram must cope with a canvas
    // that was never made.
    if (!std::filesystem::exists(Archive)) {
        GTEST_SKIP() << "the archive is not built";
    }
    // A store that already exists is kept, so one set up before this call is not replaced.
    if (store == nullptr) {
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
    }
    startProgram();
}

void TableTestSupport::TearDown() {
    stopProgram();
    store.reset();
}

void TableTestSupport::startProgram() {
    releaseArchive();
    lang::ResourceFile::addResourceFile(Archive);
    settings = new sprite::User();
    settings->open(loadText("REGISTRYNAME"));
    // The profile name is written before the canvas receives the settings in init.
    settings->setString(lang::String("LASTPROFILE"), lang::String("Ann"));
    canvas = new FennimoorCanvas();
    canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
    setCanvas(canvas);
    canvas->init(lang::String("canvas"), settings, lang::String("+datfile"), 0);
    // A failed assertion returns from here with canvas set and context empty; stopProgram still
    // releases the canvas.
    ASSERT_TRUE(canvas->beforeLoad());
    ASSERT_TRUE(canvas->load());
    context = std::make_unique<CanvasContext>(canvas);
}

void TableTestSupport::stopProgram() {
    // The context was made from the canvas, so it goes first; the global canvas pointer is cleared
    // before the release so that it never dangles.
    context.reset();
    if (canvas != nullptr) {
        setCanvas(nullptr);
        canvas->release();
        canvas = nullptr;
    }
    lang::safeRelease(settings);
    settings = nullptr;
    menu = nullptr;
    releaseArchive();
}

void TableTestSupport::releaseArchive() {
    if (lang::ResourceFile::getRoot() != nullptr) {
        lang::ResourceFile::getRoot()->release();
    }
}

void TableTestSupport::hideDialogs() {
    canvas->hideAllDialogs();
    if (canvas->getChoosePlayerDialog() != nullptr) {
        canvas->getChoosePlayerDialog()->setVisible(false);
    }
    canvas->hideDimIfNoDialog();
}

void TableTestSupport::showMainMenu() {
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    if (canvas->getChoosePlayerDialog() != nullptr) {
        canvas->getChoosePlayerDialog()->setVisible(false);
    }
    if (canvas->getCurrentGame() != nullptr) {
        canvas->getCurrentGame()->setVisible(false);
    }
    menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isInstanceOf("MainMenuDialog"));
    menu->setVisible(true);
}

// Needs showMainMenu first, which sets menu. The lights are started and then stopped by hand
// rather than played to their end, and one frame is stepped before the current game is read.
CardGame* TableTestSupport::chooseOnMenu(const char* name) {
    menu->setButtonsEnabled(false);
    menu->getMarquee()->startShow(0);
    sendEvent(name);
    menu->getMarquee()->setStopped(true);
    frame();
    return canvas->getCurrentGame();
}

void TableTestSupport::sendEvent(const char* name) {
    lang::String event(name);
    canvas->onNamedEvent(nullptr, &event);
}

void TableTestSupport::leaveForMenu() {
    sendEvent("bmainmenupopup");
    frames(30);
}

void TableTestSupport::frame() {
    canvas->stepFrame();
    wait(40);
    // The hook sees the state after both the step and the wait; an override can check every frame
    // here.
    afterFrame();
}

void TableTestSupport::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

// Reaching the limit is not reported, here or in the two loops below, so the caller has to check
// the state it was waiting for.
void TableTestSupport::framesWhileDealing(int limit) {
    for (int i = 0; i < limit && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        frame();
    }
}

void TableTestSupport::framesWhileNotified(int limit) {
    for (int i = 0; i < limit && canvas->notifications.size() > 0; ++i) {
        frame();
    }
}

void TableTestSupport::framesWhileMoving(CardGame* game, int limit) {
    for (int i = 0; i < limit && anyCardMoving(game); ++i) {
        frame();
    }
}

// The caller owns the returned event and must release it.
window::Event* TableTestSupport::event(int id, int x, int y, int count) {
    auto* e = new window::Event(canvas, id, nullptr);
    e->x = x;
    e->y = y;
    e->when = GetTickCount();
    e->count = count;
    return e;
}

// Calls the game's handlers directly, bypassing the canvas's input queue. Any id other than
// MOUSE_DOWN or MOUSE_MOVE is treated as a release.
void TableTestSupport::pointerEvent(CardGame* game, int id, int x, int y, int count,
                                    int modifiers) {
    window::Event* e = event(id, x, y, count);
    e->modifiers = modifiers;
    if (id == window::Event::MOUSE_DOWN) {
        game->mousePressed(e);
    } else if (id == window::Event::MOUSE_MOVE) {
        game->mouseMoved(e);
    } else {
        game->mouseReleased(e);
    }
    e->release();
}

void TableTestSupport::dragPointer(CardGame* game, std::pair<int, int> from,
                                   std::pair<int, int> to) {
    pointerEvent(game, window::Event::MOUSE_DOWN, from.first, from.second);
    // The longer wait, 300 against 50 in clickPointer, sets a drag apart from a quick click. No
    // frame is stepped, so the caller must run frames for the cards to settle.
    wait(300);
    pointerEvent(game, window::Event::MOUSE_MOVE, to.first, to.second);
    pointerEvent(game, window::Event::MOUSE_UP, to.first, to.second);
}

void TableTestSupport::clickPointer(CardGame* game, std::pair<int, int> at, int count) {
    pointerEvent(game, window::Event::MOUSE_DOWN, at.first, at.second, count);
    wait(50);
    pointerEvent(game, window::Event::MOUSE_UP, at.first, at.second, count);
}

std::pair<int, int> TableTestSupport::spritePoint(CardGame* game, int pile, int index, int down) {
    sprite::RotateCardSprite* card = game->spriteAt(pile, index);
    EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
    if (card == nullptr) {
        // EXPECT_NE lets the test go on, so a missing sprite gives a point outside the 800 by 600
        // canvas.
        return {-100, -100};
    }
    // The point is centred across the card but only down pixels below its top edge: a card at
    // 100,200 that is 56 wide, with down 5, gives 128,205.
    return {card->getX() + game->getCardWidth() / 2, card->getY() + down};
}
