// The console's title over the archive's own console: every challenge's title, with its run
// count or clock, stays clear of the console's buttons, and leaves with the console.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/ChallengeLadder.h"
#include "lang/loadText.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"

#include <string>

namespace {

struct Span {
    int left, right;
};

Span spanOf(sprite::SpriteBase* sprite, int dx = 0) {
    return {dx + sprite->getX(), dx + sprite->getX() + sprite->getWidth()};
}

// A button's body: its picture less the room kept around it for the hover glow.
Span bodyOf(sprite::SpriteBase* button, int dx) {
    const int glow = 5;
    Span span = spanOf(button, dx);
    return {span.left + glow, span.right - glow};
}

bool overlaps(Span a, Span b) {
    return a.left < b.right && b.left < a.right;
}

} // namespace

class ConsoleTitle : public LoadedCanvas {
protected:
    // The card table on show, with the console and the pop-up menu, whose button closes the
    // console's row on the right.
    void toConsole() {
        toTable();
        console = ConsoleDialog::cast(canvas->getConsoleDialog());
        menu = PopUpMenu::cast(canvas->getPopUpMenu());
        ASSERT_NE(console, nullptr);
        ASSERT_NE(menu, nullptr);
    }

    ConsoleDialog* console = nullptr;
    PopUpMenu* menu = nullptr;
};

// Long challenge titles ran under the give-up button (and over the deal button before the deal).
TEST_F(ConsoleTitle, EveryChallengeTitleStaysClearOfTheConsoleButtons) {
    ASSERT_NO_FATAL_FAILURE(toConsole());
    const int cx = console->getX();
    const Span leftButtons = {bodyOf(console->getUndoButton(), cx).left,
                              std::max(bodyOf(console->getGiveUpButton(), cx).right,
                                       bodyOf(console->getSprite("btn_deal"), cx).right)};
    const Span menuButton = bodyOf(menu->getMenuButton(), menu->getX());
    const Span reshuffle = bodyOf(console->getReshuffleButton(), cx);
    canvas->setChallengeMode(1);
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        lang::String game, rule;
        if (!ChallengeLadder::getChallengeTexts(id, game, rule))
            continue;
        const int base = ChallengeLadder::baseGameOf(id);
        const bool reshuffles =
            base == ChallengeLadder::LABELLELUCIE || base == ChallengeLadder::ADDICTION;
        canvas->setCurrentId(id);
        canvas->setConfiguredReshuffles(reshuffles ? 3 : -1);
        const int width = canvas->showConsoleTitle(game, rule);
        console->fitTitleFrame(1, id, width);
        const std::string where =
            std::to_string(id) + " " + game.getBytes() + ": " + rule.getBytes();
        std::vector<sprite::SpriteBase*> shown;
        for (int part = 0; part < 3; ++part)
            shown.push_back(canvas->getConsoleTitle(part));
        shown.push_back(canvas->getConsoleTimerIcon());
        shown.push_back(canvas->getConsoleTimerNumber());
        for (sprite::SpriteBase* sprite : shown) {
            if (sprite == nullptr || !sprite->isVisible())
                continue;
            const Span span = spanOf(sprite);
            EXPECT_FALSE(overlaps(span, leftButtons)) << where;
            EXPECT_FALSE(overlaps(span, menuButton)) << where;
            if (reshuffles) {
                EXPECT_FALSE(overlaps(span, reshuffle)) << where;
            }
        }
        // The frame keeps off the left buttons and the menu; only where no look of the title
        // fits may it reach under the reshuffle button.
        int frameLeft = 0, frameRight = 0;
        ASSERT_TRUE(console->getTitleFrameSpan(1, width, &frameLeft, &frameRight));
        EXPECT_FALSE(overlaps({frameLeft, frameRight}, leftButtons)) << where;
        EXPECT_FALSE(overlaps({frameLeft, frameRight}, menuButton)) << where;
    }
}

// Every game's and every challenge's title as the canvas shows it: its frame stays in the room
// between the console's left buttons and the reshuffle button (the menu button in a game without
// reshuffles), and the title stays between the frame's ends. The longest clock titles ran their
// frame under the reshuffle button, and the longest ones otherwise ran over the frame's ends.
TEST_F(ConsoleTitle, EveryTitleSitsInsideItsFrameAndTheFrameInItsRoom) {
    ASSERT_NO_FATAL_FAILURE(toConsole());
    const int cx = console->getX();
    sprite::SpriteBase* plainFrame = console->getSprite("frameAlacarte");
    sprite::SpriteBase* leftEnd = console->getSprite("ileft_titleendpiece");
    sprite::SpriteBase* rightEnd = console->getSprite("iright_titleendpiece");
    ASSERT_NE(plainFrame, nullptr);
    ASSERT_NE(leftEnd, nullptr);
    ASSERT_NE(rightEnd, nullptr);
    // On the left the frame may reach into the glow kept around the deal and give-up buttons,
    // as the widest frames always have; on the right it keeps short of the button's picture.
    const int roomLeft = std::max(bodyOf(console->getGiveUpButton(), cx).right,
                                  bodyOf(console->getDealButton(), cx).right);
    for (int id = 0; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        const int base = ChallengeLadder::baseGameOf(id);
        if (base < 0)
            continue;
        const int mode = id < ChallengeLadder::GAME_COUNT ? 0 : 1;
        lang::String game, rule;
        if (mode == 0)
            game = loadText(ChallengeLadder::GAME_NAME_KEYS[id]);
        else
            ASSERT_TRUE(ChallengeLadder::getChallengeTexts(id, game, rule));
        const bool reshuffles =
            base == ChallengeLadder::LABELLELUCIE || base == ChallengeLadder::ADDICTION;
        canvas->setChallengeMode(mode);
        canvas->setCurrentId(id);
        canvas->setConfiguredReshuffles(reshuffles ? 3 : -1);
        canvas->fitConsoleTitleFrame(canvas->showConsoleTitle(game, rule));
        SCOPED_TRACE(std::to_string(id) + " " + game.getBytes() + ": " + rule.getBytes());

        const int roomRight = reshuffles ? spanOf(console->getReshuffleButton(), cx).left
                                         : spanOf(menu->getMenuButton(), menu->getX()).left;
        const bool grown = leftEnd->isVisible();
        EXPECT_EQ(rightEnd->isVisible(), grown);
        const Span frame = grown ? Span{spanOf(leftEnd, cx).left, spanOf(rightEnd, cx).right}
                                 : spanOf(plainFrame, cx);
        const Span inside =
            grown ? Span{spanOf(leftEnd, cx).right, spanOf(rightEnd, cx).left} : frame;
        EXPECT_GE(frame.left, roomLeft);
        EXPECT_LE(frame.right, roomRight);
        std::vector<sprite::SpriteBase*> parts = {
            canvas->getConsoleTitle(0), canvas->getConsoleTitle(1), canvas->getConsoleTitle(2),
            canvas->getConsoleTimerIcon(), canvas->getConsoleTimerNumber()};
        for (sprite::SpriteBase* part : parts) {
            if (part == nullptr || !part->isVisible())
                continue;
            EXPECT_GE(spanOf(part).left, inside.left);
            EXPECT_LE(spanOf(part).right, inside.right);
        }
    }
}

TEST_F(ConsoleTitle, AShortTitleKeepsTheConsoleFaceAndALongOneTakesTheCompactOne) {
    toTable();
    sprite::NewFontSprite* first = canvas->getConsoleTitle(0);
    ASSERT_NE(first, nullptr);
    canvas->setChallengeMode(0);
    canvas->showConsoleTitle(lang::String("La Belle Lucie"), lang::String());
    window::ImageBase* regular = first->getFontPicture();
    const int regularTop = first->getY();
    lang::String game, rule;
    // Limited shuffles, in a game whose reshuffle button narrows the room on the right.
    ASSERT_TRUE(ChallengeLadder::getChallengeTexts(18, game, rule));
    canvas->setChallengeMode(1);
    canvas->setCurrentId(18);
    canvas->setConfiguredReshuffles(2);
    canvas->showConsoleTitle(game, rule);
    EXPECT_NE(first->getFontPicture(), regular);
    EXPECT_NE(first->getY(), regularTop) << "the smaller lines sit in the middle of the frame";
    EXPECT_EQ(canvas->getConsoleTitle(1)->getFontPicture(), first->getFontPicture());
    // Back to a plain game: the console's own face again, at its own height.
    canvas->setChallengeMode(0);
    canvas->showConsoleTitle(lang::String("Klondike"), lang::String());
    EXPECT_EQ(first->getFontPicture(), regular);
    EXPECT_EQ(first->getY(), regularTop);
}

// Before its first move a beat-the-clock game's clock shows the time the challenge gives: a 0
// there read as time already up. Once the game is under way the title leaves the clock alone.
TEST_F(ConsoleTitle, BeforeTheFirstMoveTheClockShowsTheChallengesTime) {
    // The ids with the time each gives, as the clock shows it (minutes and seconds).
    const std::pair<int, int> clocks[] = {{14, 500}, {25, 400}, {29, 300}, {53, 700}};
    sprite::NumberSprite* number = canvas->getConsoleTimerNumber();
    ASSERT_NE(number, nullptr);
    toTable();
    canvas->setChallengeMode(1);
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.first);
        canvas->setCurrentId(clock.first);
        lang::String gameName, ruleName;
        ASSERT_TRUE(ChallengeLadder::getChallengeTexts(clock.first, gameName, ruleName));
        number->setValue(0);
        canvas->setGameInProgress(false);
        canvas->showConsoleTitle(gameName, ruleName);
        EXPECT_TRUE(number->isVisible());
        EXPECT_EQ(number->getValue(), clock.second);
        number->setValue(123);
        canvas->setGameInProgress(true);
        canvas->showConsoleTitle(gameName, ruleName);
        EXPECT_EQ(number->getValue(), 203) << "2:03, as the game left it";
    }
}
