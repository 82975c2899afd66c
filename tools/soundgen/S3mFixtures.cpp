// The effect fixtures.
#include "tools/soundgen/S3mFixtures.h"

#include <cmath>
#include <stdexcept>

namespace soundgen {

namespace {

// Builds small one-channel modules that each exercise one S3M effect. Each entry in all() is a
// short list of cells, which make() writes onto the blank module from empty(); byName() picks one
// from that set. Fixtures about timing play the short burst, whose starts stand out, and those
// about pitch or level hold the looped sine, which plays on until a note cut ends it.
constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> sineCycles(int cycles, bool fadeOut) {
    const int frames = cycles * S3mFixtures::kCycle;
    std::vector<int16_t> out(frames);
    for (int i = 0; i < frames; ++i) {
        double v = std::sin(2.0 * kPi * i / S3mFixtures::kCycle);
        // The fade covers only the last cycle: of 256 frames, frame 224 keeps its full level and
        // frame 255 has 1/32 of it. The looped tone must go without it, or each repeat would dip.
        if (fadeOut && i >= frames - S3mFixtures::kCycle) {
            v *= double(frames - i) / S3mFixtures::kCycle;
        }
        out[i] = static_cast<int16_t>(std::lround(v * 24000));
    }
    return out;
}

// One cell of channel 0.
struct Cell {
    int pattern;
    int row;
    int note; // -1 none, -2 cut
    int instrument;
    int volume;  // -1 none
    char effect; // 0 none
    int parameter;
};

// The given orders replace the single order from empty(), so a fixture must list each pattern it
// wants played. Values of -1 leave the cell's own default for no note or no volume in place.
S3mFixture make(const char* name, const char* shows, int patterns, std::vector<uint8_t> orders,
                const std::vector<Cell>& cells, int speed = 6, int tempo = 125) {
    S3mFixture f{name, shows, S3mFixtures::empty(patterns)};
    f.module.orders = std::move(orders);
    f.module.speed = static_cast<uint8_t>(speed);
    f.module.tempo = static_cast<uint8_t>(tempo);
    for (const Cell& c : cells) {
        S3mCell& cell = f.module.patterns.at(c.pattern).at(c.row, 0);
        if (c.note >= 0) {
            cell.note = S3mCell::noteByte(c.note);
        } else if (c.note == -2) {
            cell.note = S3mCell::kNoteCut;
        }
        cell.instrument = static_cast<uint8_t>(c.instrument);
        if (c.volume >= 0) {
            cell.volume = static_cast<uint8_t>(c.volume);
        }
        if (c.effect) {
            cell.effect = s3mEffect(c.effect);
            cell.parameter = static_cast<uint8_t>(c.parameter);
        }
    }
    return f;
}

constexpr int C4 = S3mFixtures::kC4;
constexpr int S = S3mFixtures::kSine;
constexpr int B = S3mFixtures::kBlip;

} // namespace

S3mModule S3mFixtures::empty(int patterns) {
    S3mModule m;
    m.name = "fixture";
    m.stereo = false;
    m.channelSettings = {0};
    S3mInstrument sine;
    sine.name = "Sine";
    sine.data = sineCycles(8, false);
    sine.loop = true;
    sine.loopStart = 0;
    sine.loopEnd = static_cast<uint32_t>(sine.data.size());
    sine.baseRate = kBaseRate;
    S3mInstrument blip;
    blip.name = "Blip";
    blip.data = sineCycles(8, true);
    blip.baseRate = kBaseRate;
    // The order fixes the instrument numbers: the sine is 1 (kSine) and the burst 2 (kBlip).
    m.instruments = {sine, blip};
    for (int p = 0; p < patterns; ++p) {
        m.patterns.emplace_back(1);
    }
    m.orders = {0};
    return m;
}

std::vector<S3mFixture> S3mFixtures::all() {
    std::vector<S3mFixture> out;
    {
        // Three ticks of 20 ms make a 60 ms row; a burst lasts about 31 ms, so there is silence
        // before the next one. The speed set on row 0 stays in force for the rows after it.
        std::vector<Cell> cells = {{0, 0, C4, B, -1, 'A', 3}};
        for (int r = 1; r < 8; ++r) {
            cells.push_back({0, r, C4, B, -1, 0, 0});
        }
        out.push_back(make("speed_A03", "A: three ticks a row; notes every row", 1, {0}, cells));
    }
    {
        // 150 is 0x96, hence the name. A tick takes 2.5 / 150 seconds, so a six-tick row lasts 100
        // ms instead of 120.
        std::vector<Cell> cells = {{0, 0, C4, B, -1, 'T', 150}};
        for (int r = 1; r < 8; ++r) {
            cells.push_back({0, r, C4, B, -1, 0, 0});
        }
        out.push_back(make("tempo_T96", "T: 150 beats a minute; notes every row", 1, {0}, cells));
    }
    out.push_back(make("jump_B02", "B: row 4 of order 0 jumps to order 2 (C-5 there, G-4 skipped)",
                       3, {0, 1, 2},
                       {{0, 0, C4, B, -1, 0, 0},
                        {0, 4, -1, 0, -1, 'B', 2},
                        {1, 0, C4 + 7, B, -1, 0, 0},
                        {2, 0, C4 + 12, B, -1, 0, 0}}));
    // The parameter holds decimal digits, so 0x10 means row 10, not 16. The G-4 on row 0 would
    // reveal a player that breaks to the top of the pattern.
    out.push_back(make("break_C10", "C: row 2 breaks to row 10 of the next order", 2, {0, 1},
                       {{0, 0, C4, B, -1, 0, 0},
                        {0, 2, -1, 0, -1, 'C', 0x10},
                        {1, 0, C4 + 7, B, -1, 0, 0},
                        {1, 10, C4 + 12, B, -1, 0, 0}}));
    // SB0 marks the start and SB2 asks for two more passes, so bursts fall 0, 3, 6 and 11 rows
    // after the start.
    out.push_back(make("loop_SB2", "SB: rows 0 to 2 play three times, then row 5", 1, {0},
                       {{0, 0, C4, B, -1, 'S', 0xB0},
                        {0, 2, -1, 0, -1, 'S', 0xB2},
                        {0, 5, C4 + 12, B, -1, 0, 0}}));
    out.push_back(make("delay_SE2", "SE: row 0 lasts three rows", 1, {0},
                       {{0, 0, C4, B, -1, 'S', 0xE2}, {0, 1, C4, B, -1, 0, 0}}));
    // The second note, on row 2, starts at tick 12, so the two starts are 9 ticks apart rather
    // than 12.
    out.push_back(make("notedelay_SD3", "SD: the note starts on tick 3", 1, {0},
                       {{0, 0, C4, B, -1, 'S', 0xD3}, {0, 2, C4, B, -1, 0, 0}}));
    // The high digit 0 leaves the volume alone; in a row of six ticks the note sounds at ticks 0
    // and 3.
    out.push_back(make("retrigger_Q03", "Q: the note sounds again every three ticks", 1, {0},
                       {{0, 0, C4, B, -1, 'Q', 0x03}}));
    out.push_back(make("cut_SC2", "SC: the note is silenced at tick 2", 1, {0},
                       {{0, 0, C4, S, -1, 'S', 0xC2}, {0, 2, -2, 0, -1, 0, 0}}));
    {
        // With five sliding ticks a row the volume ends the three rows at 44, 24 and 4, so it
        // never reaches zero before the cut.
        std::vector<Cell> cells = {{0, 0, C4, S, 64, 'D', 0x04}};
        for (int r = 1; r < 3; ++r) {
            cells.push_back({0, r, -1, 0, -1, 'D', 0x04});
        }
        cells.push_back({0, 3, -2, 0, -1, 0, 0});
        out.push_back(make("volslide_D04", "D: volume down 4 a tick from 64", 1, {0}, cells));
    }
    // Halving the global volume lowers the level by about 6 dB.
    out.push_back(make(
        "globalvolume_V20", "V: global volume 64, then 32 from row 4", 1, {0},
        {{0, 0, C4, S, 64, 'V', 0x40}, {0, 4, -1, 0, -1, 'V', 0x20}, {0, 8, -2, 0, -1, 0, 0}}));
    out.push_back(make(
        "portadown_E02", "E: period up 8 a tick", 1, {0},
        {{0, 0, C4, S, -1, 'E', 0x02}, {0, 1, -1, 0, -1, 'E', 0x02}, {0, 2, -2, 0, -1, 0, 0}}));
    out.push_back(make(
        "portaup_F02", "F: period down 8 a tick", 1, {0},
        {{0, 0, C4, S, -1, 'F', 0x02}, {0, 1, -1, 0, -1, 'F', 0x02}, {0, 2, -2, 0, -1, 0, 0}}));
    // The C-5 on row 1 is only the target, not a new strike. Three rows of five sliding ticks take
    // the period from 1712 down by 480 to 1232, short of C-5's 856, so the pitch is still gliding
    // when the cut comes.
    out.push_back(make("toneporta_G08", "G: from C-4 toward C-5, 32 a tick", 1, {0},
                       {{0, 0, C4, S, -1, 0, 0},
                        {0, 1, C4 + 12, S, -1, 'G', 0x08},
                        {0, 2, -1, 0, -1, 'G', 0x08},
                        {0, 3, -1, 0, -1, 'G', 0x08},
                        {0, 4, -2, 0, -1, 0, 0}}));
    out.push_back(make(
        "arpeggio_J47", "J: note, +4, +7 semitones by tick", 1, {0},
        {{0, 0, C4, S, -1, 'J', 0x47}, {0, 1, -1, 0, -1, 'J', 0x47}, {0, 2, -2, 0, -1, 0, 0}}));
    return out;
}

S3mFixture S3mFixtures::byName(const std::string& name) {
    for (S3mFixture& f : all()) {
        if (f.name == name) {
            // The list lives only for this loop, so the match is returned as a copy.
            return f;
        }
    }
    throw std::invalid_argument("no fixture " + name);
}

} // namespace soundgen
