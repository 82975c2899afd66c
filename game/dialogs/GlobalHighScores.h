// GlobalHighScores, the client of the global high-score service: it fetches the top entries of a
// board, submits a profile's result, and turns a board into the one-line text of the main menu's
// ticker. Requests run one at a time on a worker thread, so a slow or dead server never holds the
// window thread; until a reply arrives the ticker shows the board it already holds.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Thread.h"
#include "util/Hashtable.h"
#include "util/Vector.h"

class ScoreBoard;
class ScoreRequest;

class GlobalHighScores : public lang::Object {
public:
    // One line of a board, as the service gave it (the name already in the 8-bit code page).
    class Score : public lang::Object {
    public:
        Score(const lang::String& name, int score, int rank)
            : name(name), score(score), rank(rank) {}

        bool isInstanceOf(const char* className) const override {
            return lstrcmpA(className, "Scores") == 0 || Object::isInstanceOf(className);
        }
        const char* getClassName() const override { return "Scores"; }

        lang::String name;
        int score;
        int rank;
    };

    // Talks to the service's own address, or to FENNIMOOR_SCORES_URL when that is set.
    GlobalHighScores();
    // Talks to the given base address (the paths are appended to it as they stand).
    explicit GlobalHighScores(const lang::String& baseAddress);
    ~GlobalHighScores() override;
    GlobalHighScores(const GlobalHighScores&) = delete;
    GlobalHighScores& operator=(const GlobalHighScores&) = delete;

    // Sends a result of 1 or more for the board of mode: the submission stays pending until a
    // reply with entries confirms it. Answers whether a board of that mode is in hand right now;
    // the reply of the submission itself is read later, as that board.
    bool submitScore(const lang::String& name, int mode, int score);

    // The styled ticker line of the board of mode, or the text saying why there is none.
    lang::String getTickerText(int mode, bool percentBoard);

    // Waits at most ms milliseconds (0: without limit) for the request under way to end.
    void waitForRequest(int ms);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "GlobalHighScores"; }

    // The check text the service verifies a submission by (r is drawn by the caller, 1..998).
    static lang::String checkText(const lang::String& name, int score, int r);
    // The name as the submit address carries it: every byte but A-Z, a-z, 0-9, "-", ".", "_"
    // and "~" written as %XX.
    static lang::String encodeName(const lang::String& name);

protected:
    // The pending submission of mode, else its board.
    lang::String boardAddress(int mode);
    // Sends the request of mode (boardAddress) on a worker thread; its reply is taken in by a
    // later load. No request is under way when this is called.
    virtual void startRequest(int mode);

private:
    bool load(int mode, bool& connected);
    // Takes in the reply of a finished request, if there is one.
    void collectReply();
    void clearBoard();
    lang::String tickerLine(ScoreBoard& board, bool percentBoard);

    util::Hashtable pendingRequests;
    int loadedMode;
    int highlight;
    util::Vector entries;

    lang::String m_baseAddress;
    // The last board read for each mode (decimal text), shown while a new request is under way.
    util::Hashtable m_heldBoards;
    ScoreRequest* m_request;
    lang::Thread* m_worker;
};
