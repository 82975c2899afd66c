// The menu music's instruments (synthesised) and its score.
#include "tools/soundgen/MenuMusic.h"

#include "tools/soundgen/Synth.h"

#include <cmath>
#include <string>
#include <vector>

namespace soundgen {

namespace {

// Composes the menu tune as a module in memory: compose() synthesises the instruments, then builds
// six patterns of 64 rows from chord progressions and melody lists. For each pattern a Score
// writes pads, bass, arpeggio, hats, drums and lead into the cells of their own channels, so the
// parts don't overwrite one another. Cells refer to instruments and channels by number, so the two
// enums, the push order in instruments() and the per-channel lists in compose() have to change
// together.
constexpr double kPi = 3.14159265358979323846;
// A 64-frame cycle at this base rate is middle C (261.63 Hz), so note C-4 sounds as written.
constexpr uint32_t kToneRate = 16744;
constexpr int kCycle = 64;

// Numbering starts at 1 because instrument 0 in a cell means none. Each value is the position in
// the list from instruments() plus one.
enum Instrument { kLead = 1, kPluck, kBass, kPad, kKick, kSnare, kHat };
// kChannels comes out as 8, the width of each pattern here; the writer rejects a module whose
// channel settings or pans have another count.
enum Channel { cLead, cArp, cBass, cPadLow, cPadHigh, cKick, cSnare, cHat, kChannels };

// Works on a copy and scales it so the loudest frame sits at peakLevel. A silent signal skips the
// scaling, which would divide by zero.
std::vector<int16_t> toSample(const Signal& signal, double peakLevel = 0.9) {
    Signal s = signal;
    double p = peak(s);
    if (p > 0) {
        scale(s, peakLevel / p);
    }
    return toPcm16(s);
}

// `cycles` whole periods of a sum of sine harmonics over `frames` frames: a loop of it repeats
// with no step. Every partial starts at phase 0, so a note starts at silence.
Signal harmonicLoop(int frames, const std::vector<int>& cycles,
                    const std::vector<double>& amplitudes) {
    Signal out(frames, 0.0f);
    for (int c : cycles) {
        for (size_t k = 0; k < amplitudes.size(); ++k) {
            // The harmonic number multiplies the whole cycle count, so each partial also fits the
            // loop exactly: the third harmonic of 4 cycles runs 12.
            double partial = double(c) * (k + 1);
            // A partial at or above half the frame count can't be represented at this length and
            // would fold back as a wrong, lower pitch.
            if (partial >= frames / 2.0 || amplitudes[k] == 0.0) {
                continue;
            }
            for (int i = 0; i < frames; ++i) {
                out[i] += float(amplitudes[k] * std::sin(2.0 * kPi * partial * i / frames));
            }
        }
    }
    return out;
}

// The loop covers all the data, so the cycle passed in must join its own start; a fade here would
// be heard at each repeat. The base rate assumes 64 frames a cycle.
S3mInstrument looped(const std::string& name, const Signal& cycle, uint8_t volume) {
    S3mInstrument in;
    in.name = name;
    in.data = toSample(cycle);
    in.loop = true;
    in.loopStart = 0;
    in.loopEnd = static_cast<uint32_t>(in.data.size());
    in.volume = volume;
    in.baseRate = kToneRate;
    return in;
}

// The rate is the one at which C-4 plays the sound unchanged, so it has to be the rate the sound
// was made at.
S3mInstrument oneShot(const std::string& name, const Signal& sound, uint32_t rate, uint8_t volume) {
    S3mInstrument in;
    in.name = name;
    in.data = toSample(sound);
    in.volume = volume;
    in.baseRate = rate;
    return in;
}

std::vector<S3mInstrument> instruments() {
    std::vector<S3mInstrument> out;
    // Lead: a soft, hollow tone (mostly odd harmonics).
    std::vector<double> lead;
    // Even harmonics get a quarter of the strength of the 1/k series: harmonic 2 has 0.125,
    // harmonic 3 has 0.333.
    for (int k = 1; k <= 10; ++k) {
        lead.push_back(k % 2 ? 1.0 / k : 0.25 / k);
    }
    // Four cycles in 256 frames keep 64 frames a cycle, so 16744 / 64 gives the 261.6 Hz of middle
    // C.
    out.push_back(looped("Lead", harmonicLoop(4 * kCycle, {4}, lead), 64));

    // Pluck: harmonics that die away, the higher ones faster.
    {
        Signal pluck(framesFor(0.7, kToneRate), 0.0f);
        for (int k = 1; k <= 8; ++k) {
            double f = 261.6256 * k;
            for (size_t i = 0; i < pluck.size(); ++i) {
                double t = double(i) / kToneRate;
                // Harmonic k starts at 1/k and decays at 3 + 2.5k a second: 5.5 for the first, 23
                // for the eighth. After 0.7 seconds the first is still at about 2 percent, which
                // the closing fade takes to silence.
                pluck[i] += float(std::sin(2.0 * kPi * f * t) * std::exp(-t * (3.0 + 2.5 * k)) / k);
            }
        }
        applyFades(pluck, 0.0, 0.02, kToneRate);
        out.push_back(oneShot("Pluck", pluck, kToneRate, 64));
    }

    // Bass: round, close to a triangle with a little body.
    out.push_back(looped("Bass", harmonicLoop(4 * kCycle, {4}, {1.0, 0.3, 0.15, 0.08, 0.04}), 64));

    // Pad: a soft saw, doubled a sixth of a semitone apart so it slowly beats.
    {
        std::vector<double> saw;
        for (int k = 1; k <= 8; ++k) {
            // Strength falls faster than the 1/k of a plain saw: harmonic 4 gets 1/8 instead of
            // 1/4.
            saw.push_back(1.0 / (k * std::sqrt(double(k))));
        }
        // 100 and 101 cycles both fit 6400 frames exactly, so the detuned pair still loops without
        // a step. At C-4 the loop lasts about 0.38 seconds, and the two fundamentals drift apart
        // and together once in that time.
        out.push_back(looped("Pad", harmonicLoop(100 * kCycle, {100, 101}, saw), 64));
    }

    // Drums at the mix rate, so C-4 plays them as made.
    {
        Signal kick = oscillator(Wave::Sine, 0.35, Sweep{120, 42});
        applyDecay(kick, 0.001, 0.09);
        Signal knock = whiteNoise(0.35, 51);
        Biquad::lowPass(2500, 0.7).run(knock);
        // The knock gets its own, much shorter decay before it is mixed in, so it colours only the
        // start of the kick. Decaying the mix instead would give both parts the same tail.
        applyDecay(knock, 0.0005, 0.004);
        mixAt(kick, knock, 0.0, 0.4);
        applyFades(kick, 0.0, 0.02);
        removeDc(kick);
        out.push_back(oneShot("Kick", kick, kSampleRate, 64));
    }
    {
        Signal snare = whiteNoise(0.25, 52);
        Biquad::bandPass(2200, 0.6).run(snare);
        applyDecay(snare, 0.001, 0.055);
        // The tonal body is shaped apart from the noise, with a shorter decay, and joins it at 0.7
        // of its level.
        Signal body = oscillator(Wave::Sine, 0.25, Sweep{200, 170});
        applyDecay(body, 0.001, 0.04);
        mixAt(snare, body, 0.0, 0.7);
        applyFades(snare, 0.0, 0.02);
        removeDc(snare);
        out.push_back(oneShot("Snare", snare, kSampleRate, 64));
    }
    {
        Signal hat = whiteNoise(0.06, 53);
        Biquad::highPass(7000, 0.7).run(hat);
        applyDecay(hat, 0.0005, 0.012);
        applyFades(hat, 0.0, 0.01);
        removeDc(hat);
        out.push_back(oneShot("Hat", hat, kSampleRate, 64));
    }
    return out;
}

// Notes by name ("A4", "G#5"): octave x 12 + semitone, C-4 = 48 = middle C.
int note(const char* name) {
    // Octaves begin at C, so A and B are the top semitones of their octave, not the bottom ones.
    // The table is indexed by letter, so a name has to start with a capital A to G.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int semitone = semitones[name[0] - 'A'];
    int at = 1;
    if (name[at] == '#') {
        semitone += 1;
        ++at;
    } else if (name[at] == 'b') {
        semitone -= 1;
        ++at;
    }
    // "G#5" starts at 7, the sharp makes it 8, and 5 * 12 + 8 = 68. The octave is read as a single
    // digit.
    return (name[at] - '0') * 12 + semitone;
}

// Only the root and third vary; the pads, bass and arpeggio add the fifth themselves as root + 7.
struct Chord {
    int root;  // semitone above C
    int third; // 3 minor, 4 major
};

const Chord Am{9, 3}, F{5, 4}, C{0, 4}, G{7, 4}, Dm{2, 3}, E{4, 4};

struct MelodyNote {
    int bar;
    int row;
    const char* name;
    int length; // rows
};

// Writes notes and effects into a pattern it holds by reference, so that pattern must outlive it.
// Notes and effects use separate fields of a cell: either can be added without erasing the other,
// while a second call of the same kind on a cell replaces the first.
class Score {
public:
    explicit Score(S3mPattern& pattern) : m_p(pattern) {}

    // An index outside 0 to 119 makes noteByte throw. Instrument and volume are narrowed to a byte
    // unchecked here; the writer checks both later.
    void play(int row, int channel, int index, int instrument, int volume) {
        S3mCell& cell = m_p.at(row, channel);
        cell.note = S3mCell::noteByte(index);
        cell.instrument = static_cast<uint8_t>(instrument);
        cell.volume = static_cast<uint8_t>(volume);
    }
    void effect(int row, int channel, char letter, int parameter) {
        S3mCell& cell = m_p.at(row, channel);
        cell.effect = s3mEffect(letter);
        cell.parameter = static_cast<uint8_t>(parameter);
    }

    // Pads swell in over two rows and ease off over the last two of the bar.
    void pads(int bar, Chord chord) {
        int row = bar * 16;
        // The pads play only the third and the fifth, each folded into the octave from C-4, and
        // leave the root to the other parts. For F (root 5, third 4) low is 48 + 9 = 57 and high
        // is 48 + 0 = 48, so high moves up to 60 to stay above low.
        int low = 48 + (chord.root + chord.third) % 12;
        int high = 48 + (chord.root + 7) % 12;
        if (high <= low) {
            high += 12;
        }
        play(row, cPadLow, low, kPad, 14);
        play(row, cPadHigh, high, kPad, 12);
        for (int ch : {cPadLow, cPadHigh}) {
            // D with a high digit slides the volume up, with a low digit down. With five sliding
            // ticks in a six-tick row, the low pad goes from 14 to 34 and 49, holds, then falls to
            // 39 and 24.
            effect(row, ch, 'D', 0x40);
            effect(row + 1, ch, 'D', 0x30);
            effect(row + 14, ch, 'D', 0x02);
            effect(row + 15, ch, 'D', 0x03);
        }
    }

    void bass(int bar, Chord chord, bool busy) {
        int root = 24 + chord.root;
        const int rows[] = {0, 6, 8, 10, 14};
        // Offsets pair with the rows above: root, root, octave, root, fifth. When not busy, rows 6
        // and 10 drop out and leave 0, 8 and 14.
        const int offsets[] = {0, 0, 12, 0, 7};
        for (int i = 0; i < 5; ++i) {
            if (!busy && (i == 1 || i == 3)) {
                continue;
            }
            int row = bar * 16 + rows[i];
            play(row, cBass, root + offsets[i], kBass, i == 0 ? 56 : 46);
            // Bass notes start at least two rows apart, so this slide falls on a row without a new
            // note.
            effect(row + 1, cBass, 'D', 0x02);
        }
    }

    void arpeggio(int bar, Chord chord, int volume) {
        int root = 48 + chord.root;
        // Climbs to the fifth above the octave and back, one step every two rows: for Am 0, 3, 7,
        // 12, 19, 12, 7, 3. Odd steps are 6 quieter, so volume must be at least 6 or the narrowing
        // to a byte would wrap.
        const int steps[] = {0, chord.third, 7, 12, 7 + 12, 12, 7, chord.third};
        for (int i = 0; i < 8; ++i) {
            play(bar * 16 + 2 * i, cArp, root + steps[i], kPluck, i % 2 ? volume - 6 : volume);
        }
    }

    void hats(int bar, bool sixteenths) {
        for (int r = 0; r < 16; r += sixteenths ? 1 : 2) {
            // Beats get 30, the eighths between them 20, and the sixteenths in between 12. With a
            // step of two rows, r stays even and the 12 isn't used.
            play(bar * 16 + r, cHat, 48, kHat, r % 4 == 0 ? 30 : (r % 2 ? 12 : 20));
        }
    }

    void beat(int bar, bool fill) {
        int row = bar * 16;
        play(row, cKick, 48, kKick, 60);
        play(row + 8, cKick, 48, kKick, 56);
        play(row + 10, cKick, 48, kKick, 40);
        play(row + 4, cSnare, 48, kSnare, 46);
        // The fill replaces the snare on row 12 with four hits on rows 12 to 15, rising to the
        // usual volume of 46.
        if (fill) {
            const int vols[] = {26, 32, 38, 46};
            for (int i = 0; i < 4; ++i) {
                play(row + 12 + i, cSnare, 48, kSnare, vols[i]);
            }
        } else {
            play(row + 12, cSnare, 48, kSnare, 46);
        }
    }

    // The lead decays gently on short notes; long ones get vibrato and fade at their end.
    // `fadeOut` lets the last note die away completely.
    void melody(const std::vector<MelodyNote>& notes, bool fadeOut) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const MelodyNote& n = notes[i];
            int start = n.bar * 16 + n.row;
            play(start, cLead, note(n.name), kLead, 48);
            bool last = fadeOut && i + 1 == notes.size();
            // Row 0 of a note gets no effect, so the strike keeps its volume. The order of the
            // tests matters: a six-row note gets D01 on row 1, vibrato on rows 2 to 4 and D04 on
            // row 5; a two-row note gets only D01.
            for (int r = 1; r < n.length; ++r) {
                // With five sliding ticks a row, D03 takes off 15 a row, so a note struck at 48 is
                // silent within four rows.
                if (last) {
                    effect(start + r, cLead, 'D', 0x03);
                } else if (n.length >= 6 && r >= 2 && r < n.length - 1) {
                    effect(start + r, cLead, 'H', 0x42);
                } else if (r == n.length - 1 && n.length >= 3) {
                    effect(start + r, cLead, 'D', 0x04);
                } else {
                    effect(start + r, cLead, 'D', 0x01);
                }
            }
        }
    }

private:
    S3mPattern& m_p;
};

// Four bars of 16 rows fill the 64 rows of a pattern, one chord to a bar. An intro thins the bass,
// raises the arpeggio from 26 to 34 and leaves out the beat, with plain kicks from the third bar
// on. An empty melody leaves the lead channel blank.
S3mPattern pattern(const Chord (&chords)[4], const std::vector<MelodyNote>& melody, bool intro,
                   bool fadeLead, bool fill) {
    S3mPattern p(kChannels);
    Score score(p);
    for (int bar = 0; bar < 4; ++bar) {
        score.pads(bar, chords[bar]);
        score.bass(bar, chords[bar], !intro);
        score.arpeggio(bar, chords[bar], intro ? 34 : 26);
        score.hats(bar, !intro && bar == 3);
        if (!intro) {
            score.beat(bar, fill && bar == 3);
        } else if (bar >= 2) {
            score.play(bar * 16, cKick, 48, kKick, 44);
            score.play(bar * 16 + 8, cKick, 48, kKick, 40);
        }
    }
    score.melody(melody, fadeLead);
    return p;
}

} // namespace

S3mModule MenuMusic::compose() {
    S3mModule m;
    m.name = "Fennimoor Parlour";
    // A tick lasts 2.5 / 125 = 0.02 seconds, so a row of six takes 0.12 and a beat of four rows
    // 0.48, which is 125 beats a minute. seconds() repeats both numbers and has to follow a change
    // here.
    m.speed = 6;
    m.tempo = 125;
    m.globalVolume = 64;
    m.masterVolume = 0x30;
    m.stereo = true;
    // This list and the pans below follow the order of the Channel enum, one entry each. Settings
    // 0 to 7 are left channels and 8 to 15 right ones; pans run from 0 at the left to 15 at the
    // right.
    m.channelSettings = {0, 8, 1, 2, 9, 3, 10, 11};
    m.pans = {5, 10, 7, 3, 12, 7, 8, 10};
    m.instruments = instruments();

    const Chord home[4] = {Am, F, C, G};
    const Chord bridge[4] = {Dm, Am, F, E};
    const Chord climb[4] = {Dm, Am, F, G};
    const Chord turn[4] = {F, G, Am, E};

    // The three flags are intro, fadeLead and fill.
    m.patterns.push_back(pattern(home, {}, true, false, false));
    m.patterns.push_back(pattern(home,
                                 {{0, 0, "E5", 4},
                                  {0, 4, "D5", 2},
                                  {0, 6, "C5", 2},
                                  {0, 8, "D5", 4},
                                  {0, 12, "E5", 4},
                                  {1, 0, "F5", 6},
                                  {1, 6, "E5", 2},
                                  {1, 8, "C5", 8},
                                  {2, 0, "G5", 4},
                                  {2, 4, "E5", 2},
                                  {2, 6, "C5", 2},
                                  {2, 8, "D5", 2},
                                  {2, 10, "E5", 2},
                                  {2, 12, "G5", 4},
                                  {3, 0, "D5", 8},
                                  {3, 8, "B4", 4},
                                  {3, 12, "D5", 4}},
                                 false, false, false));
    m.patterns.push_back(pattern(bridge,
                                 {{0, 0, "F5", 6},
                                  {0, 6, "E5", 2},
                                  {0, 8, "D5", 4},
                                  {0, 12, "A4", 4},
                                  {1, 0, "C5", 6},
                                  {1, 6, "B4", 2},
                                  {1, 8, "A4", 8},
                                  {2, 0, "A4", 4},
                                  {2, 4, "C5", 4},
                                  {2, 8, "F5", 4},
                                  {2, 12, "A5", 4},
                                  {3, 0, "G#5", 8},
                                  {3, 8, "B5", 4},
                                  {3, 12, "G#5", 4}},
                                 false, false, false));
    // The fill puts a snare roll in the last bar, leading into the return of the home chords.
    m.patterns.push_back(pattern(climb,
                                 {{0, 0, "A5", 4},
                                  {0, 4, "F5", 4},
                                  {0, 8, "D5", 4},
                                  {0, 12, "F5", 4},
                                  {1, 0, "E5", 6},
                                  {1, 6, "C5", 2},
                                  {1, 8, "A4", 8},
                                  {2, 0, "C5", 4},
                                  {2, 4, "F5", 4},
                                  {2, 8, "A5", 4},
                                  {2, 12, "C6", 4},
                                  {3, 0, "B5", 8},
                                  {3, 8, "G5", 4},
                                  {3, 12, "D5", 4}},
                                 false, false, true));
    m.patterns.push_back(pattern(home,
                                 {{0, 0, "A5", 4},
                                  {0, 4, "G5", 2},
                                  {0, 6, "E5", 2},
                                  {0, 8, "D5", 4},
                                  {0, 12, "C5", 4},
                                  {1, 0, "A4", 4},
                                  {1, 4, "C5", 4},
                                  {1, 8, "F5", 6},
                                  {1, 14, "E5", 2},
                                  {2, 0, "E5", 4},
                                  {2, 4, "G5", 4},
                                  {2, 8, "C6", 8},
                                  {3, 0, "B5", 4},
                                  {3, 4, "A5", 2},
                                  {3, 6, "G5", 2},
                                  {3, 8, "D5", 8}},
                                 false, false, false));
    // The final B4 has to die away by itself: the song loops to the intro, whose lead channel has
    // no note to replace it. The closing E chord leads back to the intro's A minor.
    m.patterns.push_back(pattern(turn,
                                 {{0, 0, "C6", 4},
                                  {0, 4, "A5", 4},
                                  {0, 8, "F5", 8},
                                  {1, 0, "D6", 4},
                                  {1, 4, "B5", 4},
                                  {1, 8, "G5", 8},
                                  {2, 0, "C6", 6},
                                  {2, 6, "B5", 2},
                                  {2, 8, "A5", 8},
                                  {3, 0, "G#5", 4},
                                  {3, 4, "E5", 4},
                                  {3, 8, "B4", 8}},
                                 false, true, true));
    // Each pattern plays once; rows() counts these six orders at 64 rows each, so it must change
    // with this list.
    m.orders = {0, 1, 2, 3, 4, 5};
    return m;
}

int MenuMusic::rows() {
    return 6 * 64;
}

double MenuMusic::seconds() {
    // 384 rows * 6 ticks * 0.02 seconds = 46.08 seconds.
    return rows() * 6 * 2.5 / 125.0;
}

} // namespace soundgen
