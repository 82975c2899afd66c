// The high-score client: addresses, the check text, the held boards and the ticker line.
#include "game/dialogs/GlobalHighScores.h"

#include "game/dialogs/ScoreBoard.h"
#include "game/dialogs/ScoreRequest.h"
#include "lang/loadText.h"
#include "platform/inet/inet.h"
#include "util/Random.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The service on the project's own host; FENNIMOOR_SCORES_URL points a run elsewhere.
const char kServiceAddress[] = "https://fennimoor.example.org/scores/";
// The game identifier the service files our boards under.
const char kGameId[] = "tarn";
// Lines of a board the ticker shows, besides the highlighted one.
const int kTickerLines = 10;

lang::String baseAddressOfRun() {
    const char* chosen = std::getenv("FENNIMOOR_SCORES_URL");
    return lang::String(chosen != nullptr && *chosen != '\0' ? chosen : kServiceAddress);
}

lang::String modeText(int mode) {
    return lang::String(mode);
}

// Markup in a name shows as text: each backquote is doubled, which the styled text reads as one.
lang::String markupSafe(const lang::String& name) {
    lang::String safe;
    for (int i = 0; i < name.length(); ++i) {
        safe.append(name.charAt(i));
        if (name.charAt(i) == '`') {
            safe.append('`');
        }
    }
    return safe;
}

} // namespace

GlobalHighScores::GlobalHighScores() : GlobalHighScores(baseAddressOfRun()) {}

GlobalHighScores::GlobalHighScores(const lang::String& baseAddress)
    : loadedMode(-1), highlight(-1), entries(10), m_baseAddress(baseAddress), m_request(nullptr),
      m_worker(nullptr) {}

GlobalHighScores::~GlobalHighScores() {
    // A request still under way is given up rather than waited out: the program is closing.
    if (m_request != nullptr) {
        m_request->cancel();
    }
    waitForRequest(0);
    lang::safeRelease(m_worker);
    lang::safeRelease(m_request);
}

bool GlobalHighScores::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "GlobalHighScores") == 0 || Object::isInstanceOf(className);
}

lang::String GlobalHighScores::checkText(const lang::String& name, int score, int r) {
    uint32_t h = 0;
    const auto mix = [&h](const char* bytes, int count) {
        for (int i = 0; i < count; ++i) {
            // The byte is taken signed: from 0x80 on it sets the upper 24 bits too.
            const int32_t c = static_cast<signed char>(bytes[i]);
            h = ((h << 8) | (h >> 24)) | static_cast<uint32_t>(c);
        }
    };
    mix(name.getBytes(), name.length());
    mix(kGameId, static_cast<int>(sizeof kGameId - 1));
    const int32_t signedH = static_cast<int32_t>(h);
    lang::String text(r);
    while (text.length() < 3) {
        text.prependZero();
    }
    const int32_t middle = (signedH % 1000) ^ r ^ 1;
    const uint32_t last =
        (static_cast<uint32_t>(r) * static_cast<uint32_t>(r) + static_cast<uint32_t>(score)) ^ h;
    text.append("A");
    text.append(middle);
    text.append("A");
    text.append(static_cast<int>(static_cast<int32_t>(last)));
    return text;
}

lang::String GlobalHighScores::encodeName(const lang::String& name) {
    static const char kHex[] = "0123456789ABCDEF";
    lang::String encoded;
    for (int i = 0; i < name.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name.charAt(i));
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.append(static_cast<char>(c));
        } else {
            encoded.append('%');
            encoded.append(kHex[c >> 4]);
            encoded.append(kHex[c & 15]);
        }
    }
    return encoded;
}

bool GlobalHighScores::submitScore(const lang::String& name, int mode, int score) {
    if (score < 1) {
        return false;
    }
    const int r = 1 + static_cast<int>(998 * randomFraction());
    lang::String* address = new lang::String(m_baseAddress + "addglobalhs.jsp?game=" + kGameId +
                                             "&mode=" + mode + "&name=" + encodeName(name) +
                                             "&score=" + checkText(name, score, r) + "&s=" + score);
    const lang::String key = modeText(mode);
    // The table keeps older entries of an equal key behind a newer one: replace, do not stack.
    pendingRequests.remove(&key);
    pendingRequests.put(key, address);
    address->release();
    loadedMode = -1;
    bool connected;
    return load(mode, connected);
}

lang::String GlobalHighScores::boardAddress(int mode) {
    const lang::String key = modeText(mode);
    lang::Object* pending = pendingRequests.get(&key);
    if (pending != nullptr) {
        return *static_cast<lang::String*>(pending);
    }
    return m_baseAddress + "globalhs.jsp?game=" + kGameId + "&mode=" + mode;
}

void GlobalHighScores::clearBoard() {
    entries.removeAllElements();
    loadedMode = -1;
    highlight = -1;
}

void GlobalHighScores::collectReply() {
    if (m_request == nullptr || (m_worker->isRunning() && !m_request->isDone())) {
        return;
    }
    ScoreRequest* request = m_request;
    m_request = nullptr;
    lang::safeRelease(m_worker);
    m_worker = nullptr;
    const int mode = request->getMode();
    const lang::String key = modeText(mode);
    clearBoard();
    const lang::String* reply = request->isDone() ? request->getReply() : nullptr;
    ScoreBoard* board =
        reply != nullptr ? ScoreBoard::read(reply->getBytes(), reply->length()) : nullptr;
    m_heldBoards.remove(&key);
    if (board == nullptr) {
        // Not parsed: the next load of this mode asks again, a pending submission included.
        request->release();
        return;
    }
    for (int i = 0; i < board->entries.size(); ++i) {
        entries.addElement(board->entries.elementAt(i));
    }
    highlight = board->highlight;
    // The held copy keeps only what the ticker shows, so boards held for many modes stay small.
    for (int i = board->entries.size() - 1; i >= kTickerLines; --i) {
        if (static_cast<Score*>(board->entries.elementAt(i))->rank != board->highlight) {
            board->entries.removeElementAt(i);
        }
    }
    m_heldBoards.put(key, board);
    board->release();
    // A submission made while this request was under way has not been sent yet: this board does
    // not stand for it, so the next load of the mode sends it.
    const bool current = boardAddress(mode).equals(request->getAddress());
    if (entries.size() > 0 && pendingRequests.get(&key) != nullptr &&
        static_cast<lang::String*>(pendingRequests.get(&key))->equals(request->getAddress())) {
        pendingRequests.remove(&key);
    }
    if (current) {
        loadedMode = mode;
    }
    request->release();
}

void GlobalHighScores::startRequest(int mode) {
    ScoreRequest* request = new ScoreRequest(mode, boardAddress(mode));
    lang::Thread* worker = new lang::Thread(request);
    worker->start();
    if (!worker->isRunning() && !request->isDone()) {
        // No thread could be made: the next load tries again.
        worker->release();
        request->release();
        return;
    }
    m_request = request;
    m_worker = worker;
}

bool GlobalHighScores::load(int mode, bool& connected) {
    collectReply();
    if (loadedMode == mode) {
        // Answered from the board held: a reply was had for it.
        connected = true;
        return entries.size() > 0;
    }
    if (m_request == nullptr) {
        if (!InternetGetConnectedState(nullptr, 0)) {
            // Nothing is sent; a pending submission waits for the connection.
            clearBoard();
            m_heldBoards.clear();
            connected = false;
            return false;
        }
        startRequest(mode);
    }
    // The request under way found the connection up; until its reply is in, the board held for
    // the mode (if any) stands.
    connected = true;
    return false;
}

void GlobalHighScores::waitForRequest(int ms) {
    if (m_worker != nullptr) {
        m_worker->join(ms);
    }
}

lang::String GlobalHighScores::tickerLine(ScoreBoard& board, bool percentBoard) {
    const lang::String pattern =
        loadText(percentBoard ? "IDS_WIN_PERCENT_ENTRY" : "IDS_WIN_STREAK_ENTRY");
    const lang::String separator = loadText("IDS_WIN_ENTRY_CONCATENATOR");
    lang::String text;
    for (int i = 0; i < board.entries.size(); ++i) {
        Score* score = static_cast<Score*>(board.entries.elementAt(i));
        if (i >= kTickerLines && score->rank != board.highlight) {
            continue;
        }
        if (!text.isEmpty()) {
            text.append(separator);
        }
        // The name goes in last, so a marker inside it stays text.
        lang::String line(pattern);
        line.replace(lang::String("^1"), lang::String(score->rank));
        line.replace(lang::String("^3"), lang::String(score->score));
        line.replace(lang::String("^2"), markupSafe(score->name));
        text.append(line);
    }
    return text;
}

lang::String GlobalHighScores::getTickerText(int mode, bool percentBoard) {
    bool connected = true;
    load(mode, connected);
    // The board held for the mode: the one loaded, or the last one read while a request for the
    // mode is under way.
    const lang::String key = modeText(mode);
    ScoreBoard* board = static_cast<ScoreBoard*>(m_heldBoards.get(&key));
    if (board == nullptr || board->entries.size() == 0) {
        return loadText(connected ? "IDS_WIN_VALUE_NOT_AVAILABLE"
                                  : "IDS_WIN_NETWORK_NOT_AVAILABLE");
    }
    return tickerLine(*board, percentBoard);
}
