// The recording test game: each operation notes itself, then does what the small game does.
#include "tests/shell/RecordingGame.h"

#include "game/shell/FennimoorCanvas.h"
#include "sprite/DataLoader.h"
#include "sprite/User.h"

#include <cstring>
#include <fstream>

namespace {

// Logs the operations called on the game while it still plays as TinyGame does. Each game
// operation overridden here opens an Entry, which writes down the name and arguments and keeps
// m_depth raised until the override returns, then hands the call to the base class. placeOn
// creates such a game through the description loader and puts it on the canvas, and count searches
// the outer log afterwards.
const char* const TopDescription = "recordtop.txt";

// The leading blank separates the argument from the operation's name, as in "gatherCards true";
// count relies on that blank.
std::string flag(bool on) {
    return on ? " true" : " false";
}

} // namespace

// The log is chosen before the depth goes up, so an outermost call lands in calls and whatever
// runs inside it, however deep, in innerCalls. Nesting decides this, not the caller: a canvas call
// made while an operation is running counts as inner too.
RecordingGame::Entry::Entry(RecordingGame* game, std::string call) : m_game(game) {
    (m_game->m_depth == 0 ? m_game->calls : m_game->innerCalls).push_back(std::move(call));
    ++m_game->m_depth;
}

RecordingGame* RecordingGame::placeOn(FennimoorCanvas* canvas, sprite::User* settings,
                                      const std::string& folder) {
    // The small game's layout, under an entry of this class; CRLF line ends for the tokenizer.
    TinyGame::writeDescriptions(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader reads it.
    std::ofstream(folder + "/" + TopDescription, std::ios::binary)
        << "<sprites>\r\n " << SpriteName
        << "  RecordingGame:tinylayout.txt  0 0 800 600 0 1\r\n<end>\r\n";
    auto* loader = new sprite::DataLoader(lang::String(folder.c_str()), canvas, settings);
    RecordingGame* game = nullptr;
    if (loader->loadDescription(lang::String(TopDescription))) {
        lang::String name(SpriteName);
        auto* made = static_cast<sprite::SpriteBase*>(loader->names->get(&name));
        // The class is checked before the downcast; a missing name or a sprite of another class
        // leaves game null, just as a failed load does.
        if (made != nullptr && made->isInstanceOf("RecordingGame")) {
            game = static_cast<RecordingGame*>(made);
            canvas->addSprite(SpriteName, game, -1);
        }
    }
    loader->release();
    return game;
}

bool RecordingGame::isInstanceOf(const char* className) const {
    return std::strcmp(className, "RecordingGame") == 0 || TinyGame::isInstanceOf(className);
}

int RecordingGame::count(const std::string& operation) const {
    int n = 0;
    for (const std::string& call : calls)
        if (call == operation || call.compare(0, operation.size() + 1, operation + " ") == 0)
            ++n;
    return n;
}

int RecordingGame::keyPressed(int key) {
    Entry entry(this, "keyPressed " + std::to_string(key));
    // The entry is a named local, so it lives until the base call has returned; the TinyGame
    // qualifier keeps the call from coming back to this override.
    return TinyGame::keyPressed(key);
}

void RecordingGame::startDealing() {
    Entry entry(this, "startDealing");
    TinyGame::startDealing();
}

void RecordingGame::undo() {
    Entry entry(this, "undo");
    TinyGame::undo();
}

void RecordingGame::saveSameDealState() {
    Entry entry(this, "saveSameDealState");
    TinyGame::saveSameDealState();
}

bool RecordingGame::resumeGame() {
    Entry entry(this, "resumeGame");
    return TinyGame::resumeGame();
}

bool RecordingGame::loadSavedGame() {
    Entry entry(this, "loadSavedGame");
    return TinyGame::loadSavedGame();
}

void RecordingGame::gatherCards(bool clearHeld) {
    Entry entry(this, "gatherCards" + flag(clearHeld));
    TinyGame::gatherCards(clearHeld);
}

void RecordingGame::redeal() {
    Entry entry(this, "redeal");
    TinyGame::redeal();
}

bool RecordingGame::dropHeldCards(window::Event* event) {
    Entry entry(this, "dropHeldCards");
    return TinyGame::dropHeldCards(event);
}

void RecordingGame::endCardMove() {
    Entry entry(this, "endCardMove");
    TinyGame::endCardMove();
}

void RecordingGame::startNewGame() {
    Entry entry(this, "startNewGame");
    TinyGame::startNewGame();
}

bool RecordingGame::newDeal(int first, int second) {
    Entry entry(this, "newDeal " + std::to_string(first) + " " + std::to_string(second));
    return TinyGame::newDeal(first, second);
}

bool RecordingGame::autoplayStep() {
    Entry entry(this, "autoplayStep");
    return TinyGame::autoplayStep();
}

bool RecordingGame::cheatToEndgame() {
    Entry entry(this, "cheatToEndgame");
    return TinyGame::cheatToEndgame();
}

bool RecordingGame::restoreSameDealState() {
    Entry entry(this, "restoreSameDealState");
    return TinyGame::restoreSameDealState();
}

void RecordingGame::setCardBack(int design) {
    Entry entry(this, "setCardBack " + std::to_string(design));
    TinyGame::setCardBack(design);
}

void RecordingGame::setAllCardBacksShown(bool on) {
    Entry entry(this, "setAllCardBacksShown" + flag(on));
    TinyGame::setAllCardBacksShown(on);
}

void RecordingGame::stopAutoplay() {
    Entry entry(this, "stopAutoplay");
    TinyGame::stopAutoplay();
}

void RecordingGame::sparkleWinFoundation() {
    Entry entry(this, "sparkleWinFoundation");
    TinyGame::sparkleWinFoundation();
}

void RecordingGame::resetReshuffles() {
    Entry entry(this, "resetReshuffles");
    TinyGame::resetReshuffles();
}

void RecordingGame::startNewGameAndDeal() {
    Entry entry(this, "startNewGameAndDeal");
    TinyGame::startNewGameAndDeal();
}

void RecordingGame::hurryDeal() {
    Entry entry(this, "hurryDeal");
    TinyGame::hurryDeal();
}
