// Writing a saved game, and reading one back only after every count and value has been checked
// against the deck, the game's piles and the running game.
#include "game/shell/SavedGameRecord.h"

#include "game/shell/GameContext.h"
#include "lang/ObjectLock.h"
#include "platform/kernel/kernel.h"

#include <string>
#include <vector>

namespace {

// Stores a running game as one block of bytes and restores it. write puts down a magic number, the
// deck, the common block, the piles and the undo list, and read takes them in the same order, so a
// change on one side needs its match on the other. Reading has two stages: the parse functions
// draw values through a Cursor into a ParsedRecord and check them, and only then is the record
// applied to the SolitaireState. Later steps lean on earlier ones, as the undo check does on the
// pile sizes. Refusals pass through refuse, which names the thread's current source.
const int kFiveValueBytes = 4 * 4 + 1;
const int kSixValueBytes = 6 * 4;

struct DeckBlock {
    int position = 0;
    std::vector<int> cards;
    std::vector<int> savedOrder;
};

// Wide enough for both undo forms; in the five-value form v[4] is the flag and v[5] stays 0.
struct UndoValues {
    int v[6];
};

struct PileCard {
    int card;
    int shown;
};

// One record as read, before it touches any state.
struct ParsedRecord {
    DeckBlock deck;
    SavedGameRecord::CommonBlock common;
    std::vector<std::vector<PileCard>> piles;
    std::vector<UndoValues> undo;
};

// The stream's own int reader answers -1 for a short read; here a short read is a refusal.
class Cursor {
public:
    explicit Cursor(io::ByteArrayInputStream* in) : m_in(in) {}

    int remaining() const { return m_in->getLength() - m_in->getPosition(); }
    // Looks at the bytes left first, because -1 is also a real value in a record, for a face-down
    // card or in the clock field. With three bytes left it answers false, consumes nothing and
    // leaves value untouched.
    bool readInt(int* value) {
        if (remaining() < 4) {
            return false;
        }
        *value = m_in->readInt();
        return true;
    }
    bool readByte(int* value) {
        if (remaining() < 1) {
            return false;
        }
        *value = m_in->read();
        return true;
    }

private:
    io::ByteArrayInputStream* m_in;
};

// The value the record on this thread is read from, named in its refusal; null when the caller
// gave none.
thread_local const char* t_source = nullptr;

// Sets the source name for one read and puts the outer one back on every way out, so a read nested
// in another does not leave its name behind. It keeps the pointer, not a copy, so the text must
// outlive the scope.
class SourceScope {
public:
    explicit SourceScope(const char* source) : m_outer(t_source) { t_source = source; }
    ~SourceScope() { t_source = m_outer; }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

private:
    const char* m_outer;
};

// Answers false in every case, so a check can report and leave in one return statement.
bool refuse(const std::string& reason) {
    SavedGameRecord::refusal(t_source, reason);
    return false;
}

// How often the deck holds each value 0..51.
std::vector<int> deckCounts(const SolitaireDeck* deck) {
    std::vector<int> counts(52, 0);
    for (int i = 0; i < deck->getCardCount(); ++i) {
        int card = deck->cardAt(i);
        if (card >= 0 && card < 52) {
            ++counts[card];
        }
    }
    return counts;
}

bool isDeckCard(const std::vector<int>& counts, int card) {
    return card >= 0 && card < 52 && counts[card] > 0;
}

// count cards that must be the deck's own cards, each as often as the deck holds it.
bool readOrder(Cursor& cursor, int count, const std::vector<int>& counts, const char* what,
               std::vector<int>* order) {
    std::vector<int> seen(52, 0);
    order->resize(count);
    for (int i = 0; i < count; ++i) {
        int card;
        if (!cursor.readInt(&card)) {
            return refuse(std::string(what) + " cut short");
        }
        // seen is raised only after isDeckCard has passed the value, so the index is in range.
        // With one deck counts[7] is 1: the first 7 makes seen 1 and passes, the second makes it 2
        // and is refused.
        if (!isDeckCard(counts, card) || ++seen[card] > counts[card]) {
            return refuse(std::string(what) + " holds card " + std::to_string(card) +
                          " more often than the deck");
        }
        (*order)[i] = card;
    }
    return true;
}

bool parseDeck(Cursor& cursor, const SolitaireDeck* deck, DeckBlock* block) {
    int count;
    if (!cursor.readInt(&block->position) || !cursor.readInt(&count)) {
        return refuse("deck block cut short");
    }
    // Checked before readOrder sizes its vector, so a wild count never leads to a large
    // allocation.
    if (count != deck->getCardCount()) {
        return refuse("deck of " + std::to_string(count) + " cards, the game has " +
                      std::to_string(deck->getCardCount()));
    }
    if (block->position < 0 || block->position > count) {
        return refuse("deck position " + std::to_string(block->position) + " outside the deck");
    }
    std::vector<int> counts = deckCounts(deck);
    if (!readOrder(cursor, count, counts, "deck order", &block->cards)) {
        return false;
    }
    int savedCount;
    if (!cursor.readInt(&savedCount)) {
        return refuse("saved order cut short");
    }
    if (savedCount != count) {
        return refuse("saved order of " + std::to_string(savedCount) + " cards in a deck of " +
                      std::to_string(count));
    }
    return readOrder(cursor, savedCount, counts, "saved order", &block->savedOrder);
}

// The record must belong to the game running now, so GameContext has to be set to that game before
// a read. As for the decks field, 1073741825 times 52 would wrap to 52 in 32 bits and match a
// single deck; in 64 bits it does not.
bool parseCommon(Cursor& cursor, int deckSize, SavedGameRecord::CommonBlock* common) {
    typedef SavedGameRecord::CommonBlock Block;
    for (int& value : common->values) {
        if (!cursor.readInt(&value)) {
            return refuse("common block cut short");
        }
    }
    GameContext& context = GameContext::get();
    int mode = context.isChallengeMode() ? 1 : 0;
    if (common->values[Block::CHALLENGE_MODE] != mode ||
        common->values[Block::CURRENT_ID] != context.getCurrentId()) {
        return refuse("record of game " + std::to_string(common->values[Block::CURRENT_ID]) +
                      " (challenge mode " + std::to_string(common->values[Block::CHALLENGE_MODE]) +
                      ") loaded into game " + std::to_string(context.getCurrentId()) +
                      " (challenge mode " + std::to_string(mode) + ")");
    }
    // Multiplied in 64 bits: a huge decks field must not wrap onto the deck's size.
    if (static_cast<long long>(common->values[Block::DECKS]) * 52 != deckSize) {
        return refuse("decks field " + std::to_string(common->values[Block::DECKS]) +
                      " does not match the deck");
    }
    if (common->values[Block::CLOCK] < -1) {
        return refuse("clock " + std::to_string(common->values[Block::CLOCK]));
    }
    return true;
}

bool parsePiles(Cursor& cursor, const PositionFormat& format, const SolitaireDeck* deck,
                std::vector<std::vector<PileCard>>* piles) {
    bool shownOnly = format.cardForm == PositionFormat::SHOWN_ONLY;
    int bytesPerCard = shownOnly ? 4 : 8;
    std::vector<int> counts = deckCounts(deck);
    std::vector<int> seen(52, 0);
    piles->clear();
    for (int pile = format.firstPile; pile <= format.lastPile; ++pile) {
        std::string where = "pile " + std::to_string(pile);
        int count;
        if (!cursor.readInt(&count)) {
            return refuse(where + " cut short");
        }
        // The count is held against the bytes left before the vector is made: with 100 bytes left
        // and 8 per card, 12 cards are the most that is believed. Dividing rather than multiplying
        // keeps a huge count from overflowing.
        if (count < 0 || count > deck->getCardCount() ||
            count > cursor.remaining() / bytesPerCard) {
            return refuse(where + " claims " + std::to_string(count) + " cards");
        }
        std::vector<PileCard> cards(count);
        for (PileCard& entry : cards) {
            // In the shown-only form the second read is skipped and the one int serves as both
            // values; a face-down -1 there fails the deck test below.
            if (!cursor.readInt(&entry.card) || (!shownOnly && !cursor.readInt(&entry.shown))) {
                return refuse(where + " cut short");
            }
            if (shownOnly) {
                entry.shown = entry.card;
            }
            if (!isDeckCard(counts, entry.card)) {
                return refuse(where + " holds card " + std::to_string(entry.card) +
                              ", not of this deck");
            }
            if (entry.shown != -1 && entry.shown != entry.card) {
                return refuse(where + " shows " + std::to_string(entry.shown) + " for card " +
                              std::to_string(entry.card));
            }
            // seen is not reset between piles, so a card of a single deck found on one pile and
            // again on a later one is refused at the second.
            if (++seen[entry.card] > counts[entry.card]) {
                return refuse("card " + std::to_string(entry.card) +
                              " lies on the piles more often than the deck holds it");
            }
        }
        piles->push_back(cards);
    }
    return true;
}

bool inRange(const PositionFormat& format, int pile) {
    return pile >= format.firstPile && pile <= format.lastPile;
}

// Five-value records: piles in the range, and taken back newest first, each record finds the
// cards it returns on its pile (a record from a pile to itself only turns cards there).
bool checkFiveValueRecords(const std::vector<UndoValues>& records, const PositionFormat& format,
                           int deckSize, std::vector<int> sizes) {
    // Starts from the pile sizes in the record, which are those after the newest move. With piles
    // of 3 and 5 cards, a record moving 2 from the first to the second needs 2 on the second and
    // leaves 5 and 3 for the next older record. Working backwards needs nothing from the oldest
    // records, which write may have dropped.
    for (size_t k = records.size(); k-- > 0;) {
        const int* v = records[k].v;
        std::string where = "undo record " + std::to_string(k);
        if (!inRange(format, v[0]) || !inRange(format, v[1])) {
            return refuse(where + " names a pile outside the game");
        }
        if (v[2] < 0 || v[2] > deckSize) {
            return refuse(where + " moves " + std::to_string(v[2]) + " cards");
        }
        int from = v[0] - format.firstPile;
        int to = v[1] - format.firstPile;
        if (sizes[to] < v[2]) {
            return refuse(where + " takes back more cards than its pile holds");
        }
        if (from != to) {
            sizes[to] -= v[2];
            sizes[from] += v[2];
        }
    }
    return true;
}

// Six-value records: two piles, two cards and two indexes, each -1 or within the game.
bool checkSixValueRecords(const std::vector<UndoValues>& records, const PositionFormat& format,
                          const std::vector<int>& counts, int deckSize) {
    for (size_t k = 0; k < records.size(); ++k) {
        const int* v = records[k].v;
        std::string where = "undo record " + std::to_string(k);
        for (int i = 0; i < 2; ++i) {
            if (v[i] != -1 && !inRange(format, v[i])) {
                return refuse(where + " names a pile outside the game");
            }
            if (v[2 + i] != -1 && !isDeckCard(counts, v[2 + i])) {
                return refuse(where + " names card " + std::to_string(v[2 + i]));
            }
            if (v[4 + i] < -1 || v[4 + i] >= deckSize) {
                return refuse(where + " names index " + std::to_string(v[4 + i]));
            }
        }
    }
    return true;
}

// The piles have to be parsed first, since checkFiveValueRecords starts from their sizes. The
// six-value form does not use them.
bool parseUndo(Cursor& cursor, const PositionFormat& format, const SolitaireDeck* deck,
               const std::vector<int>& pileSizes, std::vector<UndoValues>* records) {
    bool six = format.undoForm == PositionFormat::SIX_VALUES;
    int count;
    if (!cursor.readInt(&count)) {
        return refuse("undo list cut short");
    }
    // With 40 bytes left, 17 per record in the five-value form allow 2 records, and 24 in the
    // six-value form allow 1. Once the count passes here the reads below cannot run short, which
    // is why their results are not looked at.
    if (count < 0 || count > cursor.remaining() / (six ? kSixValueBytes : kFiveValueBytes)) {
        return refuse("undo list claims " + std::to_string(count) + " records");
    }
    records->assign(count, UndoValues());
    for (UndoValues& record : *records) {
        int values = six ? 6 : 4;
        for (int i = 0; i < values; ++i) {
            cursor.readInt(&record.v[i]);
        }
        if (!six) {
            cursor.readByte(&record.v[4]);
            record.v[5] = 0;
            if (record.v[4] != 0 && record.v[4] != 1) {
                return refuse("undo flag " + std::to_string(record.v[4]));
            }
        }
    }
    if (six) {
        return checkSixValueRecords(*records, format, deckCounts(deck), deck->getCardCount());
    }
    return checkFiveValueRecords(*records, format, deck->getCardCount(), pileSizes);
}

// Replaces the whole undo list, adding records in the order the saved game holds them. It checks
// nothing itself, so they must have been through parseUndo with the same format.
void applyUndo(const std::vector<UndoValues>& records, const PositionFormat& format,
               SolitaireState* state) {
    state->clearUndoList();
    for (const UndoValues& record : records) {
        const int* v = record.v;
        Undo* undo = format.undoForm == PositionFormat::SIX_VALUES
                         ? new Undo(v[0], v[1], v[2], v[3], v[4], v[5])
                         : new Undo(v[0], v[1], v[2], v[3], v[4] != 0);
        state->addUndo(undo);
        undo->release();
    }
}

// Copies the fields that live in the state. Mode, game id and the two reshuffle counts are left
// out, since writeCommonBlock takes those from GameContext; a caller of read can get them through
// its common argument.
void applyCommon(const SavedGameRecord::CommonBlock& common, SolitaireState* state) {
    typedef SavedGameRecord::CommonBlock Block;
    const int* v = common.values;
    state->m_cardBack = v[Block::CARD_BACK];
    state->m_spare1 = v[Block::SPARE1];
    state->m_deadEnds = v[Block::DEAD_ENDS];
    state->m_wins = v[Block::WINS];
    state->m_spare2 = v[Block::SPARE2];
    state->m_drawCount = v[Block::DRAW_COUNT];
    state->m_decks = v[Block::DECKS];
    state->m_layoutValueA = v[Block::LAYOUT_VALUE_A];
    state->m_deckTurnLimit = v[Block::DECK_TURN_LIMIT];
    state->m_spare3 = v[Block::SPARE3];
    state->m_spare4 = v[Block::SPARE4];
    state->m_spare5 = v[Block::SPARE5];
    state->setClock(v[Block::CLOCK]);
}

std::vector<int> pileSizes(const std::vector<std::vector<PileCard>>& piles) {
    std::vector<int> sizes;
    for (const auto& pile : piles) {
        sizes.push_back(static_cast<int>(pile.size()));
    }
    return sizes;
}

int undoRecordBytes(const PositionFormat& format) {
    return format.undoForm == PositionFormat::SIX_VALUES ? kSixValueBytes : kFiveValueBytes;
}

// The undo block from record first on: the count, then each record oldest first.
void writeUndoRecords(io::ByteArrayOutputStream* out, SolitaireState* state,
                      const PositionFormat& format, int first) {
    int count = state->getUndoCount();
    out->writeInt(count - first);
    for (int i = first; i < count; ++i) {
        const Undo* record = state->getUndo(i);
        out->writeInt(record->m_from);
        out->writeInt(record->m_to);
        out->writeInt(record->m_count);
        out->writeInt(record->m_extra);
        // In this form m_flag goes out as a full int, because it may hold an index or -1, which
        // the single 0 or 1 byte of the other form could not carry.
        if (format.undoForm == PositionFormat::SIX_VALUES) {
            out->writeInt(record->m_flag);
            out->writeInt(record->m_sixth);
        } else {
            out->write(record->m_flag != 0 ? 1 : 0);
        }
    }
}

lang::ByteArray* bytesOf(io::ByteArrayOutputStream* out) {
    lang::ByteArray* bytes = new lang::ByteArray(out->getPosition());
    std::copy(out->getBuffer().data, out->getBuffer().data + out->getPosition(), bytes->data);
    return bytes;
}

} // namespace

// read answers a single zero byte with a quiet false, so storing this record in place of an
// earlier one leaves no game to resume.
lang::ByteArray* SavedGameRecord::emptyRecord() {
    return new lang::ByteArray(1);
}

lang::ByteArray* SavedGameRecord::write(SolitaireState* state, const PositionFormat& format) {
    GameContext& context = GameContext::get();
    // A missing state or deck stores the empty record too, so that no older game is resumed.
    if (!context.isGameInProgress() || context.isGameLost() || state == nullptr ||
        state->m_deck == nullptr) {
        return emptyRecord();
    }
    io::ByteArrayOutputStream* out = new io::ByteArrayOutputStream(MAX_BYTES);
    out->writeInt(MAGIC);
    writeDeck(out, state->m_deck);
    writeCommonBlock(out, state);
    writePiles(out, state, format);
    // A long game drops its oldest undo records rather than write a record no reader takes.
    int room = (MAX_BYTES - out->getPosition() - 4) / undoRecordBytes(format);
    if (room < 0) {
        out->release();
        return emptyRecord();
    }
    // With 100 records and room for 60, first is 40 and records 40 to 99 are kept, the newest
    // ones.
    int first = state->getUndoCount() > room ? state->getUndoCount() - room : 0;
    writeUndoRecords(out, state, format, first);
    lang::ByteArray* bytes = bytesOf(out);
    out->release();
    return bytes;
}

// With a source the line reads: Saved game "name" refused: reason. With null the name and its
// quotes are left out.
void SavedGameRecord::refusal(const char* source, const std::string& reason) {
    std::string line = "Saved game ";
    if (source != nullptr) {
        line += std::string("\"") + source + "\" ";
    }
    OutputDebugStringA((line + "refused: " + reason + "\n").c_str());
}

bool SavedGameRecord::read(const unsigned char* data, int length, SolitaireState* state,
                           const PositionFormat& format, int deckGameId, CommonBlock* common,
                           const char* source) {
    SourceScope scope(source);
    if (length > MAX_BYTES) {
        return refuse("record of " + std::to_string(length) + " bytes, more than " +
                      std::to_string(MAX_BYTES));
    }
    // The one zero byte a cleared or unsaved game leaves is no damage: nothing to say about it.
    if (length == 1 && data[0] == 0) {
        return false;
    }
    io::ByteArrayInputStream* in = new io::ByteArrayInputStream(data, length);
    Cursor cursor(in);
    int magic = 0;
    bool magicRead = cursor.readInt(&magic);
    if (!magicRead || magic != MAGIC) {
        in->release();
        return refuse(magicRead ? "no saved game here" : "no saved game here (empty record)");
    }
    // The checks compare against a deck, so one is made here when the state has none; it stays in
    // the state even if the record is refused below.
    if (state->m_deck == nullptr) {
        state->newDeck(deckGameId);
    }
    SolitaireDeck* deck = state->m_deck;
    ParsedRecord record;
    // The chain stops at the first refusal, so one reason is reported, and its order is that of
    // the bytes. pileSizes runs only after parsePiles has filled record.piles.
    bool ok = parseDeck(cursor, deck, &record.deck) &&
              parseCommon(cursor, deck->getCardCount(), &record.common) &&
              parsePiles(cursor, format, deck, &record.piles) &&
              parseUndo(cursor, format, deck, pileSizes(record.piles), &record.undo);
    // A record has to end exactly with its undo list; bytes left over refuse it although each part
    // has passed.
    if (ok && cursor.remaining() != 0) {
        ok = refuse(std::to_string(cursor.remaining()) + " bytes after the undo list");
    }
    in->release();
    if (!ok) {
        return false;
    }
    // Up to here a state that came with its own deck is unchanged. Nothing below refuses the
    // record any more, so checks belong above this point.
    deck->restore(record.deck.position, record.deck.cards, record.deck.savedOrder);
    applyCommon(record.common, state);
    state->initPiles(format.firstPile, format.lastPile);
    for (size_t i = 0; i < record.piles.size(); ++i) {
        for (const PileCard& entry : record.piles[i]) {
            state->appendCard(format.firstPile + static_cast<int>(i), entry.card, entry.shown);
        }
    }
    applyUndo(record.undo, format, state);
    state->m_restored = true;
    if (common != nullptr) {
        *common = record.common;
    }
    return true;
}

// The lock is held for the whole block, so the counts and the cards that follow them belong
// together. The layout is what parseDeck reads: position, count, cards, saved count, saved cards.
// The answer is true in every case.
bool SavedGameRecord::writeDeck(io::ByteArrayOutputStream* out, SolitaireDeck* deck) {
    ObjectLock guard(deck, true);
    out->writeInt(deck->getPosition());
    out->writeInt(deck->getCardCount());
    for (int i = 0; i < deck->getCardCount(); ++i) {
        out->writeInt(deck->cardAt(i));
    }
    out->writeInt(deck->getSavedCount());
    for (int i = 0; i < deck->getSavedCount(); ++i) {
        out->writeInt(deck->savedCardAt(i));
    }
    return true;
}

// Bytes after the deck block are left in the stream for the next reader. The deck is changed only
// once the whole block has passed.
bool SavedGameRecord::readDeck(io::ByteArrayInputStream* in, SolitaireDeck* deck) {
    Cursor cursor(in);
    DeckBlock block;
    if (!parseDeck(cursor, deck, &block)) {
        return false;
    }
    deck->restore(block.position, block.cards, block.savedOrder);
    return true;
}

void SavedGameRecord::applyCommonBlock(const CommonBlock& common, SolitaireState* state) {
    applyCommon(common, state);
}

void SavedGameRecord::writeCommonBlock(io::ByteArrayOutputStream* out, SolitaireState* state) {
    GameContext& context = GameContext::get();
    // The place in this list is the place in the record: parseCommon fills values by position, and
    // its checks and applyCommon pick from them by CommonBlock's indexes. A new field therefore
    // has to take the same place in both. Mode, id and the reshuffle counts come from the running
    // game rather than from the state.
    const int values[COMMON_INTS] = {
        state->m_cardBack,
        state->m_spare1,
        state->m_deadEnds,
        state->m_wins,
        state->m_spare2,
        context.isChallengeMode() ? 1 : 0,
        context.getCurrentId(),
        state->m_drawCount,
        context.getConfiguredReshuffles(),
        context.getRemainingReshuffles(),
        state->m_decks,
        state->m_layoutValueA,
        state->m_deckTurnLimit,
        state->m_spare3,
        state->m_spare4,
        state->m_spare5,
        state->getClock(),
    };
    for (int value : values) {
        out->writeInt(value);
    }
}

// A card takes 4 bytes in the shown-only form and otherwise 8, the card before its shown value;
// parsePiles counts on both.
void SavedGameRecord::writePiles(io::ByteArrayOutputStream* out, SolitaireState* state,
                                 const PositionFormat& format) {
    bool shownOnly = format.cardForm == PositionFormat::SHOWN_ONLY;
    for (int pile = format.firstPile; pile <= format.lastPile; ++pile) {
        int count = state->getPileSize(pile);
        out->writeInt(count);
        for (int i = 0; i < count; ++i) {
            if (!shownOnly) {
                out->writeInt(state->getCard(pile, i));
            }
            out->writeInt(state->getShownValue(pile, i));
        }
    }
}

void SavedGameRecord::writeUndoList(io::ByteArrayOutputStream* out, SolitaireState* state,
                                    const PositionFormat& format) {
    writeUndoRecords(out, state, format, 0);
}

// The piles must already be filled from the same save, as their present sizes are what five-value
// records are checked against. On a refusal the state's own undo list stays as it was.
bool SavedGameRecord::readUndoList(io::ByteArrayInputStream* in, SolitaireState* state,
                                   const PositionFormat& format) {
    if (state->m_deck == nullptr) {
        return refuse("undo list without a deck");
    }
    std::vector<int> sizes;
    for (int pile = format.firstPile; pile <= format.lastPile; ++pile) {
        sizes.push_back(state->getPileSize(pile));
    }
    Cursor cursor(in);
    std::vector<UndoValues> records;
    if (!parseUndo(cursor, format, state->m_deck, sizes, &records)) {
        return false;
    }
    applyUndo(records, format, state);
    return true;
}
