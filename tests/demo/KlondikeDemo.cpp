// A demonstration of Klondike in the real frame and canvas with the built archive. The game start
// by name and the console's buttons come with the game flow; until then, once the main menu is
// up, this program puts Klondike on the table the way that start will (the running game taken
// from "klondikegame", then enterGame), deals a seeded game, and takes commands on its standard
// input, one a line, so that a script can play with the pointer alone and check the result:
//   point PILE INDEX   prints "point X Y", the middle of that card (INDEX -1: a free spot on the
//                      pile, below a column's cards)
//   state              prints the canvas state, the won flag and the position in the notation
//   undo               what the console's undo button will do: the game's undo
//   key CODE           a key as the canvas will pass it on to the running game (32: Space, the
//                      autoplay); today the stage offers keys to the topmost box, the pop-up menu
//   click X Y          a left click at that point of the window, given to the window system as a
//                      person gives it
//   quit               closes the window
// It prints "phase: dealt" when the deal has ended. Started with "resume" in place of a seed, it
// puts back the Klondike game saved in progress instead, as choosing Klondike again does, and
// prints "phase: resumed". SIGTERM closes the window as the game's own entry function has it.
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameArchive.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/shell/MessageLoop.h"
#include "game/shell/MyFrame.h"
#include "game/shell/PositionText.h"
#include "game/variants/Klondike.h"
#include "game/variants/KlondikeState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "platform/modules/modules.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/DialogSprite.h"
#include "sprite/LayerGlobals.h"
#include "sprite/RotateCardSprite.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const UINT_PTR kScriptTimer = 77;

MyFrame* frame = nullptr;
Klondike* game = nullptr;
int seed = 30;
bool resume = false;
int step = 0;
std::string pending;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool startKlondike(FennimoorCanvas* canvas) {
    canvas->setCurrentId(0);
    canvas->setChallengeMode(0);
    canvas->setGameName(0);
    game = static_cast<Klondike*>(canvas->setRunningGame("klondikegame"));
    if (game == nullptr || !game->isInstanceOf("Klondike")) {
        say("error: no Klondike under \"klondikegame\"");
        return false;
    }
    game->setDeckSeed(seed);
    canvas->hideAllDialogs();
    if (canvas->getChoosePlayerDialog() != nullptr) {
        canvas->getChoosePlayerDialog()->setVisible(false);
    }
    canvas->hideDimIfNoDialog();
    if (resume) {
        return game->resumeGame();
    }
    canvas->showPlayTable();
    canvas->enterGame(FennimoorCanvas::STATE_PLAYING);
    return true;
}

void answer(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    KlondikeState* state = game != nullptr ? game->getKlondikeState() : nullptr;
    FennimoorCanvas* canvas = getCanvas();
    if (command == "quit") {
        PostMessageA(frame->hwnd, WM_CLOSE, 0, 0);
    } else if (state == nullptr || canvas == nullptr) {
        say("error: no game yet");
    } else if (command == "point") {
        int pile = -1;
        int index = -1;
        in >> pile >> index;
        int x = 0;
        int y = 0;
        if (index < 0) {
            int left = 0;
            int top = 0;
            int width = 0;
            int height = 0;
            game->getPileRect(pile, left, top, width, height);
            int below = state->isTableau(pile) && state->getPileSize(pile) > 0
                            ? 40 + 18 * state->getPileSize(pile)
                            : 0;
            x = left + width / 2;
            y = top + height / 2 + below;
        } else {
            sprite::RotateCardSprite* card = game->spriteAt(pile, index);
            if (card != nullptr) {
                x = card->getX() + game->getCardWidth() / 2;
                y = card->getY() + 8;
            }
        }
        say("point " + std::to_string(x) + " " + std::to_string(y));
    } else if (command == "state") {
        say("canvas " + std::to_string(canvas->getState()) + " won " +
            std::to_string(canvas->isGameWon() ? 1 : 0));
        std::fputs(PositionText::format(*state, state->getFormat(), true).c_str(), stdout);
        say("end");
    } else if (command == "key") {
        int key = 0;
        in >> key;
        game->keyPressed(key);
        say("ok");
    } else if (command == "click") {
        int x = 0;
        int y = 0;
        in >> x >> y;
        winuser::pushNativeInput({0, frame->hwnd, x, y, 0, false, 0});
        winuser::pushNativeInput({1, frame->hwnd, x, y, 0, true, 0});
        winuser::pushNativeInput({1, frame->hwnd, x, y, 0, false, 0});
        say("ok");
    } else if (command == "undo") {
        game->undo();
        say("ok");
    } else {
        say("error: unknown command " + command);
    }
}

void readCommands() {
    pollfd input{0, POLLIN, 0};
    while (poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0) {
        char buffer[256];
        ssize_t got = read(0, buffer, sizeof(buffer));
        if (got <= 0) {
            return;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            answer(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

void CALLBACK script(HWND, UINT, UINT_PTR, DWORD) {
    FennimoorCanvas* canvas = getCanvas();
    if (canvas == nullptr) {
        return;
    }
    if (step == 0 && canvas->getState() == FennimoorCanvas::STATE_MAIN_MENU) {
        step = startKlondike(canvas) ? 1 : 3;
    } else if (step == 1 && canvas->getState() == FennimoorCanvas::STATE_PLAYING &&
               !game->anyCardSpriteMoving()) {
        say(resume ? "phase: resumed" : "phase: dealt");
        step = 2;
    } else if (step == 2) {
        readCommands();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        resume = std::string(argv[1]) == "resume";
        seed = resume ? seed : std::atoi(argv[1]);
    }
    lang::StartupTable& table = lang::startupTable();
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    placeKlondikeGlobals(table);
    lang::startGlobals();
    if (!openGameArchive("Fennimoor.bin")) {
        return 77;
    }
    moduleInstance = GetModuleHandleA(nullptr);
    frame = new MyFrame();
    if (!frame->create(nullptr, util::Rectangle(0, 0, 800, 600))) {
        std::fprintf(stderr, "no window could be made\n");
        return 77;
    }
    SetTimer(frame->hwnd, kScriptTimer, 50, &script);
    closeOnEndSignals(frame->hwnd);
    runMessageLoop();
    lang::safeRelease(frame);
    setCanvas(nullptr);
    if (lang::ResourceFile* root = lang::ResourceFile::getRoot()) {
        root->release();
    }
    return 0;
}
