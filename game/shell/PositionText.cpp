// Writing and reading the position notation.
#include "game/shell/PositionText.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Turns positions into lines of text and back. format walks the piles of a PositionFormat and
// writes the cards through cardName; parse splits the text into lines, sends card names through
// cardValue and the undo line through parseUndo, and fills the SolitaireState as it goes. Both
// directions take rank and suit from the two strings here, whose order is the card numbering, so
// reordering either one changes which card a name stands for. Refusals go through fail, which puts
// the line number in front of the reason.
const char kRanks[] = "A23456789TJQK";
const char kSuits[] = "cshd";

bool fail(std::string* error, int lineNumber, const std::string& what) {
    if (error != nullptr) {
        *error = "line " + std::to_string(lineNumber) + ": " + what;
    }
    return false;
}

// The whole word must be a number: for "12x" strtol stops at the x and the word is refused. The
// empty word is turned away first, since it would otherwise pass as 0. value is written only on
// success.
bool readInt(const std::string& word, int* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, 10);
    // The lower bound is written as a subtraction because 2147483648 does not fit a 32-bit long.
    if (*end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

// Replaces the state's undo list with the records between the semicolons. Blank pieces are
// skipped, so a closing semicolon is allowed; records added before a bad one stay in the list when
// it returns false.
bool parseUndo(const std::string& records, SolitaireState& state, const PositionFormat& layout,
               int lineNumber, std::string* error) {
    size_t valuesPerRecord = layout.undoForm == PositionFormat::SIX_VALUES ? 6 : 5;
    state.clearUndoList();
    std::istringstream in(records);
    std::string record;
    while (std::getline(in, record, ';')) {
        std::vector<std::string> parts = words(record);
        if (parts.empty()) {
            continue;
        }
        if (parts.size() != valuesPerRecord) {
            return fail(error, lineNumber,
                        "an undo record needs " + std::to_string(valuesPerRecord) + " numbers");
        }
        int v[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!readInt(parts[i], &v[i])) {
                return fail(error, lineNumber, "not a number: " + parts[i]);
            }
        }
        Undo* undo = valuesPerRecord == 6 ? new Undo(v[0], v[1], v[2], v[3], v[4], v[5])
                                          : new Undo(v[0], v[1], v[2], v[3], v[4] != 0);
        state.addUndo(undo);
        undo->release();
    }
    return true;
}

} // namespace

std::string PositionText::cardName(int card) {
    if (card < 0 || card > 51) {
        return "??";
    }
    // Card 45 is 3 * 13 + 6, so rank index 6 and suit index 3 give "7d".
    return std::string(1, kRanks[card % 13]) + kSuits[card / 13];
}

int PositionText::cardValue(const std::string& name) {
    if (name.size() != 2) {
        return -1;
    }
    const char* rank = std::strchr(kRanks, name[0]);
    const char* suit = std::strchr(kSuits, name[1]);
    // strchr also finds a string's closing zero, so a name holding a zero character has to be
    // refused by hand, or it would count as rank index 13.
    if (rank == nullptr || suit == nullptr || name[0] == '\0' || name[1] == '\0') {
        return -1;
    }
    return static_cast<int>(suit - kSuits) * 13 + static_cast<int>(rank - kRanks);
}

std::string PositionText::format(const SolitaireState& state, const PositionFormat& layout,
                                 bool withUndo) {
    std::string out;
    for (int pile = layout.firstPile; pile <= layout.lastPile; ++pile) {
        out += std::to_string(pile) + ":";
        for (int i = 0, n = state.getPileSize(pile); i < n; ++i) {
            int card = state.getCard(pile, i);
            int shown = state.getShownValue(pile, i);
            out += ' ';
            if (shown == -1) {
                out += '-';
            }
            out += cardName(card);
            if (shown != -1 && shown != card) {
                out += '!'; // the lists disagree: no notation reads this back
            }
        }
        out += '\n';
    }
    if (withUndo) {
        out += "undo:";
        for (int i = 0, n = state.getUndoCount(); i < n; ++i) {
            const Undo* record = state.getUndo(i);
            out += i == 0 ? " " : "; ";
            out += std::to_string(record->m_from) + ' ' + std::to_string(record->m_to) + ' ' +
                   std::to_string(record->m_count) + ' ' + std::to_string(record->m_extra) + ' ' +
                   std::to_string(record->m_flag);
            if (layout.undoForm == PositionFormat::SIX_VALUES) {
                out += ' ' + std::to_string(record->m_sixth);
            }
        }
        out += '\n';
    }
    return out;
}

// initPiles comes first, so a pile without a line ends up empty. The state is filled line by line
// and may be left partly filled when false comes back. Cards are checked for spelling, not against
// a deck.
bool PositionText::parse(const std::string& text, SolitaireState& state,
                         const PositionFormat& layout, std::string* error) {
    state.initPiles(layout.firstPile, layout.lastPile);
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        size_t colon = line.find(':');
        // Blank lines are passed over before the missing colon is reported, yet they count in
        // lineNumber, so messages match the text.
        if (words(line).empty()) {
            continue;
        }
        if (colon == std::string::npos) {
            return fail(error, lineNumber, "no colon");
        }
        std::string head = line.substr(0, colon);
        std::string rest = line.substr(colon + 1);
        std::vector<std::string> headWords = words(head);
        if (headWords.size() == 1 && headWords[0] == "undo") {
            if (!parseUndo(rest, state, layout, lineNumber, error)) {
                return false;
            }
            continue;
        }
        int pile = 0;
        if (headWords.size() != 1 || !readInt(headWords[0], &pile) || pile < layout.firstPile ||
            pile > layout.lastPile) {
            return fail(error, lineNumber, "not a pile of the range: " + head);
        }
        if (state.getPileSize(pile) != 0) {
            return fail(error, lineNumber, "pile " + headWords[0] + " given twice");
        }
        for (const std::string& word : words(rest)) {
            // For "-Kc" the name is "Kc", card 12, appended with shown value -1. A lone "-" leaves
            // an empty name, which cardValue answers with -1.
            bool faceDown = word[0] == '-';
            int card = cardValue(faceDown ? word.substr(1) : word);
            if (card < 0) {
                return fail(error, lineNumber, "not a card: " + word);
            }
            state.appendCard(pile, card, faceDown ? -1 : card);
        }
    }
    return true;
}
