// FennimoorCanvas: the four counters of the current game or challenge as the profile keeps them,
// and the win percentage shown with them.
#include "game/shell/FennimoorCanvas.h"

#include "sprite/User.h"

namespace {

// The position is the counter kind that callers pass as a bare number: 0 wins, 1 longest streak, 2
// current streak, 3 losses. Reordering would mix up stored counters.
const char* const CounterSuffixes[] = {"_Won", "_LWS", "_CWS", "_Lost"};

} // namespace

int winPercent(int won, int lost) {
    if (lost == 0)
        return won > 0 ? 100 : 0;
    // Adding 0.5 rounds to the nearest whole, so 299 won and 1 lost (99.67) shows 100 despite the
    // loss.
    return int(double(won) / double(won + lost) * 100.0 + 0.5);
}

lang::String FennimoorCanvas::statisticsValueName(int kind) const {
    if (currentId == -1 || kind < 0 || kind > 3)
        return lang::String("");
    // Ids from 10 up use their number: id 12 with kind 3 gives "Challenge12_Lost".
    lang::String name = currentId < 10 ? gameKey : lang::String("Challenge") + currentId;
    name.append(lang::String(CounterSuffixes[kind]));
    return name;
}

void FennimoorCanvas::getWinLossStats(int& played, int& percent, int& won, int& lost) const {
    won = profileStore != nullptr ? profileStore->getInt(statisticsValueName(0), 0) : 0;
    lost = profileStore != nullptr ? profileStore->getInt(statisticsValueName(3), 0) : 0;
    // Derived, not stored, so an unfinished game counts nowhere.
    played = won + lost;
    percent = winPercent(won, lost);
}

void FennimoorCanvas::getWinStreaks(int& current, int& longest) const {
    current = profileStore != nullptr ? profileStore->getInt(statisticsValueName(2), 0) : 0;
    longest = profileStore != nullptr ? profileStore->getInt(statisticsValueName(1), 0) : 0;
}
