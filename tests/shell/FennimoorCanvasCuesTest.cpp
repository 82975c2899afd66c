// The sound cues the dialogs and games post by name, read off the canvas's sound table by entry,
// and the dealer's steps around a deal.
#include "tests/shell/GameFlowFixture.h"

#include "sprite/AnimateSprite.h"

namespace {

class FennimoorCanvasCuesTest : public GameFlowFixture {
protected:
    int storedCardBack() {
        return canvas->getProfileStore()->getInt(lang::String("Kartenruckseite"), -100);
    }
    // Some challenge id of the ladder for which the rule holds.
    static int firstChallengeWhere(bool (*rule)(int)) {
        for (int id = 10; id < 60; id++)
            if (rule(id))
                return id;
        return -1;
    }
    void tickDealer(int frames) {
        for (int i = 0; i < frames; i++)
            canvas->getDealer()->tick(++frame, nullptr, nullptr);
    }
    int frame = 0;
};

TEST_F(FennimoorCanvasCuesTest, EveryCuePlaysItsEntryOfTheSoundTable) {
    ASSERT_GE(canvas->sounds.length, 44);
    struct Case {
        const char* name;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"Sound:  button clicked", {"play 0"}},
        {"Sound: click button", {"play 0"}},
        {"Sound: flip card", {"play 17"}},
        {"Sound: pick up card", {"play 13"}},
        {"Sound: place card", {"play 14"}},
        {"Sound: wrong placement card", {"play 15"}},
        {"Sound: flip cards to discard pile", {"play 16"}},
        {"Sound: expand", {"play 20"}},
        {"Sound: contract", {"play 21"}},
        {"Sound: Roll up pop up menu", {"play 23"}},
        {"Sound: Pop up menu button clicked", {"play 24"}},
        {"Sound: play card sparkle", {"play 26"}},
        {"Sound: autoplay", {"play 41"}},
        {"Sound: Start rollover game button", {"play 42"}},
        {"Sound: shuffle cards", {"play 3"}},
        // Names are compared without regard to case.
        {"SOUND: PLACE CARD", {"play 14"}},
        {"sound: click BUTTON", {"play 0"}},
        // The menu music gives way to the game's jingle: entry 27 + the game.
        {"Sound: glamour lights 3", {"stop 38", "stop 39", "play 30"}},
        {"Sound: glamour lights 0", {"stop 38", "stop 39", "play 27"}},
        {"sound: GLAMOUR LIGHTS 9", {"stop 38", "stop 39", "play 36"}},
        // The windows' lights have no sound, and their end stops nothing.
        {"Sound: window glamour lights 3", {}},
        {"Sound: stop window glamour lights", {}},
        // Cues the table has no entry for, and near misses of real ones.
        {"Sound: button clicked", {}},
        {"Sound: move deck cards", {}},
        {"Sound: Stop rollover game button", {}},
        {"Sound: place card ", {}},
        {"Sound: glamour lights", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->forget();
        send(c.name);
        EXPECT_EQ(canvas->sequence, c.sounds);
    }
}

TEST_F(FennimoorCanvasCuesTest, AGlamourLightOutsideTheTablePlaysNothing) {
    for (const char* name : {"Sound: glamour lights -40", "Sound: glamour lights 2147483647",
                             "Sound: glamour lights 99999999999", "Sound: glamour lights x"}) {
        SCOPED_TRACE(name);
        canvas->forget();
        send(name);
        // The music stops as for any glamour light; no entry past the table is touched.
        EXPECT_EQ(canvas->stopped, (std::vector<int>{38, 39}));
        for (int entry : canvas->played)
            EXPECT_GE(entry, 0);
    }
}

TEST_F(FennimoorCanvasCuesTest, RollingUpThePopUpMenuStopsTheRunningGamesAutoplay) {
    game->setAutoplayOn(true);
    canvas->getAutoplaySign()->setVisible(true);
    send("Sound: Roll up pop up menu");
    EXPECT_FALSE(game->isAutoplayOn());
    EXPECT_FALSE(canvas->getAutoplaySign()->isVisible());
    EXPECT_TRUE(game->wasCalled("stopAutoplay"));
    EXPECT_EQ(canvas->played, std::vector<int>{23});
}

TEST_F(FennimoorCanvasCuesTest, RollingUpWithoutARunningGameOnlyPlaysItsSound) {
    canvas->setRunningGame(lang::String("no such layout"));
    ASSERT_EQ(canvas->getCurrentGame(), nullptr);
    canvas->getAutoplaySign()->setVisible(true);
    send("Sound: Roll up pop up menu");
    EXPECT_TRUE(canvas->getAutoplaySign()->isVisible());
    EXPECT_EQ(canvas->played, std::vector<int>{23});
}

TEST_F(FennimoorCanvasCuesTest, ThePopUpsMainMenuButtonStopsTheClockOnlyInABeatTheClockChallenge) {
    int beatTheClock = firstChallengeWhere(&FennimoorCanvas::isBeatTheClockChallenge);
    ASSERT_GE(beatTheClock, 10);
    toTable();
    canvas->setChallengeMode(1);
    canvas->setCurrentId(beatTheClock);
    canvas->forget();
    send("bmainmenupopup");
    EXPECT_EQ(canvas->stopped, std::vector<int>{25});

    canvas->setChallengeMode(0);
    canvas->setCurrentId(0);
    toTable();
    canvas->forget();
    send("bmainmenupopup");
    EXPECT_TRUE(canvas->stopped.empty());
}

TEST_F(FennimoorCanvasCuesTest, SettingUpTheDealerDealsWithTheStoredCardBack) {
    ASSERT_NE(canvas->getDealerSprite(), nullptr);
    struct Case {
        int stored; // -100: never stored
        int dealtWith;
        int storedAfter;
    };
    // A fresh profile deals with the first back and keeps it; a broken negative value deals
    // with design 0 and is mended in the store.
    const Case cases[] = {{-100, 1, 1}, {2, 2, 2}, {0, 0, 0}, {-1, 0, 0}, {-7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        canvas->getProfileStore()->remove(lang::String("Kartenruckseite"));
        if (c.stored != -100)
            canvas->getProfileStore()->setInt(lang::String("Kartenruckseite"), c.stored);
        canvas->getDealerSprite()->setDealDirection(4);
        canvas->placeDealer();
        send("Set up dealer");
        EXPECT_EQ(storedCardBack(), c.storedAfter);
        EXPECT_EQ(canvas->getDealerSprite()->getDealDirection(), c.dealtWith);
        EXPECT_TRUE(canvas->getDealer()->isVisible());
    }
}

TEST_F(FennimoorCanvasCuesTest, TheDealerComesOverTheTableScaledForTheSmallCardGames) {
    sprite::SpriteBase* dealer = canvas->getDealer();
    ASSERT_NE(dealer, nullptr);
    for (int id : {0, 5, 12, 54}) {
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        canvas->placeDealer();
        send("Set up dealer");
        EXPECT_DOUBLE_EQ(dealer->getScaleX(), id == 0 ? 1.0 : 0.8);
        // On top of everything, arriving at its table place in 6 frames.
        EXPECT_EQ(canvas->sprites->elementAt(canvas->sprites->size() - 1), dealer);
        tickDealer(6);
        EXPECT_EQ(dealer->getX(), canvas->getDealerTableX());
        EXPECT_EQ(dealer->getY(), canvas->getDealerTableY());
    }
}

TEST_F(FennimoorCanvasCuesTest, TheDealerDealsStopsItsHandsAndGoesBackToRest) {
    sprite::SpriteBase* dealer = canvas->getDealer();
    ASSERT_NE(canvas->getDealerSprite(), nullptr);
    game->newDeal(1, 0);
    game->forgetCalls();
    canvas->placeDealer();
    send("Set up dealer");
    tickDealer(6);
    send("Start dealer dealing");
    EXPECT_EQ(game->calls, std::vector<std::string>{"startDealing"});

    canvas->getDealerSprite()->setDealing(true);
    send("Stop dealer hands, then rest");
    tickDealer(8);
    sprite::AnimateSprite* hands = canvas->getDealerSprite()->getMainDealer();
    ASSERT_NE(hands, nullptr);
    EXPECT_EQ(hands->getFrame(), 35);

    send("Dealer done");
    tickDealer(10);
    EXPECT_EQ(dealer->getX(), canvas->getDealerRestX());
    EXPECT_EQ(dealer->getY(), canvas->getDealerRestY());
    // Already at rest: nothing moves.
    send("Dealer done");
    EXPECT_FALSE(dealer->isAnimating());
}

TEST_F(FennimoorCanvasCuesTest, TheDealerStaysAtRestUntilCalledAgain) {
    sprite::SpriteBase* dealer = canvas->getDealer();
    canvas->placeDealer();
    send("Set up dealer");
    tickDealer(6);
    // Already over the table: a second call does not send it off again.
    send("Set up dealer");
    EXPECT_FALSE(dealer->isAnimating());
    EXPECT_EQ(dealer->getY(), canvas->getDealerTableY());
}

} // namespace
