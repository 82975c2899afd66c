// Recipes of the game's sound effects: card handling, menu clicks and sweeps, win and loss
// phrases, fireworks, chimes and the glamour-light jingles.
#include "tools/soundgen/Effects.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace soundgen {

namespace {

// Equal temperament: twelve semitones double the frequency. noteHz(3) is about 523.3 Hz (C5) and
// noteHz(-2) about 392 Hz (G4).
double noteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A band of noise with a fast attack and an exponential decay: the basic card "flick".
Signal flick(double seconds, Sweep centre, double q, double attack, double tau, uint32_t seed) {
    Signal s = whiteNoise(seconds, seed);
    sweptBandPass(s, centre, q);
    applyDecay(s, attack, tau);
    return s;
}

// A struck, bell-like tone: a few partials, the higher ones fading faster.
Signal bell(double f, double seconds, double tau,
            const std::vector<double>& ratios = {1.0, 2.0, 3.0},
            const std::vector<double>& gains = {1.0, 0.45, 0.2}) {
    Signal out = silence(seconds);
    // gains is read with the index of ratios, so it must be at least as long.
    for (size_t i = 0; i < ratios.size(); ++i) {
        double partial = f * ratios[i];
        // Partials close to or above half the sample rate would fold back as false, lower tones,
        // so they are left out.
        if (partial > kSampleRate * 0.45) {
            continue;
        }
        Signal p = oscillator(Wave::Sine, seconds, Sweep::constant(partial));
        // With tau 0.45 the first three partials decay with 0.45, 0.28 and 0.20.
        applyDecay(p, 0.002, tau / (1.0 + 0.6 * i));
        mixAt(out, p, 0.0, gains[i]);
    }
    return out;
}

// A soft, reedy note with a held envelope.
Signal reed(double f, double seconds, const Adsr& envelope, double hold, double brightness) {
    Signal s = oscillator(Wave::Saw, seconds, Sweep::constant(f));
    Signal t = oscillator(Wave::Triangle, seconds, Sweep::constant(f));
    scale(t, 2.0);
    mixAt(s, t, 0.0, 1.0);
    // The cutoff is a multiple of the note, so high and low notes keep the same colour: brightness
    // 5 on a 392 Hz note gives 1960 Hz.
    Biquad low = Biquad::lowPass(f * brightness, 0.8);
    low.run(s);
    applyAdsr(s, envelope, hold);
    return s;
}

// A button click: a narrow noise tap over a short falling blip.
Signal click(double seconds, double centre, double q, double tau, Sweep blip, double blipGain,
             uint32_t seed) {
    Signal s = flick(seconds, Sweep::constant(centre), q, 0.0005, tau, seed);
    Signal tone = oscillator(Wave::Sine, seconds, blip);
    // The blip decays 1.3 times as slowly as the noise, so a little pitch is left after the tap.
    applyDecay(tone, 0.0005, tau * 1.3);
    mixAt(s, tone, 0.0, blipGain);
    return s;
}

// The same chain as flick(), but with a rising band and a much slower attack of 12 ms, which makes
// it a slide rather than a snap.
Signal dealCard() {
    Signal s = whiteNoise(0.08, 1);
    sweptBandPass(s, Sweep{1500, 5200}, 1.2);
    applyDecay(s, 0.012, 0.02);
    return s;
}

Signal shuffle() {
    // A riffle: many small flicks, quickening then slowing, over a soft bed of noise.
    Random random(3);
    Signal out = silence(0.7);
    double t = 0.02;
    int i = 0;
    while (t < 0.6) {
        // Before the random factor the gap is 0.028 s at the start, about 0.012 s at t = 0.3 and
        // 0.028 s again near 0.6. Flicks start before 0.6 and last 0.03 s, so they end inside the
        // 0.7 s signal.
        double gap = 0.028 - 0.016 * std::sin(3.14159 * t / 0.6);
        double centre = 2400 + 1600 * random.unit();
        // Each flick has its own noise seed; one shared seed would repeat the same grain. The
        // random draws per turn are centre, level and step, in that order, and an added draw would
        // change all that follow.
        Signal f = flick(0.03, Sweep{centre * 1.2, centre}, 2.0, 0.001, 0.004, 300 + i);
        mixAt(out, f, t, 0.6 + 0.4 * random.unit());
        t += gap * (0.85 + 0.3 * random.unit());
        ++i;
    }
    Signal bed = pinkNoise(0.7, 4);
    Biquad::lowPass(1800, 0.7).run(bed);
    applyAdsr(bed, Adsr{0.05, 0.1, 0.7, 0.15}, 0.55);
    mixAt(out, bed, 0.0, 0.5);
    return out;
}

Signal newDeal() {
    Signal s = whiteNoise(0.4, 5);
    sweptBandPass(s, Sweep{600, 4200}, 1.5);
    // Hold and release add up to the length: 0.22 + 0.18 = 0.4 s.
    applyAdsr(s, Adsr{0.15, 0.05, 0.8, 0.18}, 0.22);
    return s;
}

Signal gameLost() {
    // A falling minor triad (E5, C5, A4); the last note sags a little.
    Signal out = silence(1.0);
    const int notes[] = {7, 3, 0};
    for (int i = 0; i < 3; ++i) {
        double f = noteHz(notes[i]);
        // Notes start at 0.02, 0.32 and 0.62 s. The first two last 0.34 s and so overlap the next
        // by 0.04 s; the last would run to 1.24 s and is cut by the resize to one second.
        double length = i == 2 ? 0.62 : 0.34;
        Signal n =
            oscillator(Wave::Triangle, length, i == 2 ? Sweep{f, f * 0.97} : Sweep::constant(f));
        // The square wave follows the same sag as the triangle, so the two stay in tune. It is
        // filtered on its own before mixing, which leaves the triangle untouched.
        Signal body =
            oscillator(Wave::Square, length, i == 2 ? Sweep{f, f * 0.97} : Sweep::constant(f));
        Biquad::lowPass(f * 3, 0.7).run(body);
        mixAt(n, body, 0.0, 0.25);
        // The hold is the length minus the release, 0.62 - 0.35 = 0.27 s for the last note.
        applyAdsr(n, Adsr{0.01, 0.08, 0.6, i == 2 ? 0.35 : 0.1}, length - (i == 2 ? 0.35 : 0.1));
        mixAt(out, n, 0.02 + 0.3 * i, 1.0);
    }
    out.resize(framesFor(1.0));
    return out;
}

Signal gameWon() {
    // A rising major arpeggio (C5 E5 G5 C6) that rings on as a chord.
    Signal out = silence(1.2);
    const int notes[] = {3, 7, 10, 15};
    for (int i = 0; i < 4; ++i) {
        // Each later note is shorter by the 0.12 s that it starts later, so all four end together
        // at 1.21 s; the resize takes off the last hundredth.
        Signal n = bell(noteHz(notes[i]), 1.2 - 0.12 * i, 0.45);
        mixAt(out, n, 0.01 + 0.12 * i, 0.8);
    }
    out.resize(framesFor(1.2));
    return out;
}

Signal medal() {
    Signal out = silence(0.9);
    Signal pop = oscillator(Wave::Sine, 0.06, Sweep{260, 70});
    applyDecay(pop, 0.001, 0.015);
    mixAt(out, pop, 0.0, 1.0);
    Signal snap = flick(0.02, Sweep::constant(2500), 1.0, 0.0005, 0.003, 7);
    mixAt(out, snap, 0.0, 0.5);
    // The ratios are not whole numbers, which is what makes the tone metallic. The ring starts at
    // 0.04 s, after the attack of the pop and snap, and ends at 0.89 s.
    Signal ring = bell(1318.5, 0.85, 0.3, {1.0, 2.76, 5.40, 8.93}, {1.0, 0.5, 0.25, 0.12});
    mixAt(out, ring, 0.04, 0.7);
    out.resize(framesFor(0.9));
    return out;
}

Signal fireworkLaunch() {
    Signal whistle = oscillator(Wave::Sine, 0.6, Sweep{700, 2600});
    // Rises and falls within the 0.6 s of the whistle: 0.48 s hold plus 0.12 s release. The hiss
    // decays from the start instead, so it marks the take-off.
    applyAdsr(whistle, Adsr{0.25, 0.2, 0.6, 0.12}, 0.48);
    Signal hiss = whiteNoise(0.6, 8);
    Biquad::highPass(3000, 0.7).run(hiss);
    applyDecay(hiss, 0.01, 0.2);
    mixAt(whistle, hiss, 0.0, 0.35);
    return whistle;
}

// Noise under a closing low-pass gives the rumble, and a falling sine the thump. The thump decays
// twice as fast, leaving the rumble as the tail.
Signal boom(double seconds, double tau, uint32_t seed) {
    Signal s = whiteNoise(seconds, seed);
    sweptLowPass(s, Sweep{1400, 180}, 0.8);
    applyDecay(s, 0.004, tau);
    Signal thump = oscillator(Wave::Sine, seconds, Sweep{90, 38});
    applyDecay(thump, 0.003, tau * 0.5);
    mixAt(s, thump, 0.0, 0.8);
    return s;
}

// Kinds 1 and 2 have their own branches; other values fall through to the last recipe, which
// sfx_firework3 uses.
Signal firework(int kind) {
    if (kind == 1) {
        Signal s = boom(1.2, 0.28, 9);
        return s;
    }
    if (kind == 2) {
        // A shorter boom followed by a crackling tail.
        Signal s = boom(1.4, 0.16, 10);
        Random random(10);
        for (int i = 0; i < 40; ++i) {
            double at = 0.15 + 1.0 * random.unit();
            Signal c = flick(0.015, Sweep::constant(2000 + 3000 * random.unit()), 1.5, 0.0003,
                             0.002, 1000 + i);
            // Crackles get weaker the later they fall: gain 0.5 at 0.15 s, down to about 0.045 at
            // 1.15 s.
            mixAt(s, c, at, 0.5 * (1.0 - (at - 0.15) / 1.1));
        }
        s.resize(framesFor(1.4));
        return s;
    }
    // A bright burst with a glittering top.
    Signal s = whiteNoise(1.0, 11);
    sweptBandPass(s, Sweep{2600, 900}, 0.9);
    applyDecay(s, 0.003, 0.22);
    Signal low = boom(1.0, 0.12, 12);
    mixAt(s, low, 0.0, 0.7);
    Random random(12);
    for (int i = 0; i < 12; ++i) {
        // A single partial keeps the glitter thin. The pitch is drawn before the position, and
        // swapping the two draws would change the sound.
        Signal g = bell(3000 + 2500 * random.unit(), 0.2, 0.04, {1.0}, {1.0});
        mixAt(s, g, 0.1 + 0.6 * random.unit(), 0.15);
    }
    s.resize(framesFor(1.0));
    return s;
}

Signal pickUp() {
    Signal s = flick(0.06, Sweep::constant(2800), 3.0, 0.0005, 0.008, 13);
    // The blip rises here, while the tone in place() falls, so picking up and putting down are
    // told apart by direction.
    Signal blip = oscillator(Wave::Sine, 0.06, Sweep{1200, 1500});
    applyDecay(blip, 0.001, 0.01);
    mixAt(s, blip, 0.0, 0.4);
    return s;
}

Signal place() {
    Signal s = oscillator(Wave::Sine, 0.07, Sweep{170, 90});
    applyDecay(s, 0.001, 0.018);
    Signal slap = whiteNoise(0.07, 14);
    Biquad::lowPass(1100, 0.7).run(slap);
    applyDecay(slap, 0.0005, 0.01);
    mixAt(s, slap, 0.0, 0.8);
    return s;
}

Signal wrongMove() {
    Signal s = oscillator(Wave::Square, 0.25, Sweep::constant(110));
    // Two square waves 6.5 Hz apart beat against each other, which gives the buzz its roughness.
    Signal rub = oscillator(Wave::Square, 0.25, Sweep::constant(116.5));
    mixAt(s, rub, 0.0, 0.8);
    Biquad::lowPass(900, 0.7).run(s);
    applyAdsr(s, Adsr{0.005, 0.05, 0.7, 0.06}, 0.19);
    return s;
}

// The seed is a parameter so that flipDiscard() can join two flips with different noise.
Signal flipCard(uint32_t seed) {
    return flick(0.09, Sweep{5200, 1800}, 2.0, 0.003, 0.015, seed);
}

Signal flipDiscard() {
    Signal out = flipCard(16);
    // The second flip starts just as the first ends, at 0.09 s. Together they take 0.18 s, and the
    // resize fills up to 0.2.
    mixAt(out, flipCard(17), 0.09, 0.8);
    out.resize(framesFor(0.2));
    return out;
}

Signal sweepTone(double from, double to, double seconds) {
    Signal s = oscillator(Wave::Triangle, seconds, Sweep{from, to});
    Signal air = whiteNoise(seconds, 20);
    // The noise band moves at three times the tone's frequency, so it follows the tone up or down:
    // 900 to 2700 Hz for a sweep from 300 to 900.
    sweptBandPass(air, Sweep{from * 3, to * 3}, 2.0);
    mixAt(s, air, 0.0, 0.5);
    applyAdsr(s, Adsr{0.02, 0.05, 0.8, seconds * 0.4}, seconds * 0.6);
    return s;
}

Signal whoosh(double seconds, Sweep centre, uint32_t seed) {
    Signal s = pinkNoise(seconds, seed);
    sweptBandPass(s, centre, 1.2);
    // Times are fractions of the length, so the shape is the same for all durations. At 0.6 s the
    // attack takes 0.27 s and the release 0.3 s. With a sustain of 1.0 the decay stage has nothing
    // to lower.
    applyAdsr(s, Adsr{seconds * 0.45, 0.0001, 1.0, seconds * 0.5}, seconds * 0.5);
    return s;
}

Signal menuRollUp() {
    Signal s = oscillator(Wave::Triangle, 0.2, Sweep{1200, 480});
    applyDecay(s, 0.004, 0.06);
    return s;
}

Signal clockWarning() {
    // Tick at the start, tock at the half second; each dies away long before the loop point,
    // and the loop is exactly one second.
    Signal out = silence(1.0);
    auto knock = [](double f, uint32_t seed) {
        Signal k = bell(f, 0.12, 0.012, {1.0, 2.3}, {1.0, 0.3});
        Signal n = flick(0.12, Sweep::constant(f * 1.5), 3.0, 0.0005, 0.004, seed);
        mixAt(k, n, 0.0, 0.4);
        // The knock fades itself out because render() puts no closing fade on a looping effect.
        applyFades(k, 0.0, 0.03);
        return k;
    };
    mixAt(out, knock(2200, 25), 0.005, 1.0);
    mixAt(out, knock(1500, 26), 0.505, 1.0);
    out.resize(framesFor(1.0));
    return out;
}

Signal sparkle() {
    // A glissando of chimes up a pentatonic scale.
    Signal out = silence(0.8);
    const int steps[] = {19, 21, 24, 26, 28, 31, 33, 36};
    for (int i = 0; i < 8; ++i) {
        // Start and length offset each other as in gameWon(): each chime ends at 0.805 s, and the
        // resize trims to 0.8.
        Signal c = bell(noteHz(steps[i]), 0.8 - 0.05 * i, 0.15, {1.0, 2.0}, {1.0, 0.2});
        mixAt(out, c, 0.005 + 0.05 * i, 0.7);
    }
    out.resize(framesFor(0.8));
    return out;
}

// Ten jingles for the glamour lights, one per game: a short motif on chimes over a soft chord.
Signal glamour(int game) {
    // Semitones above the game's root. game indexes this table and roots without a check, so it
    // must be 0 to 9; recipes() passes just those values.
    static const int motifs[10][6] = {
        {0, 4, 7, 12, 7, 12}, {0, 2, 4, 7, 9, 12},    {12, 7, 4, 7, 12, 16}, {0, 3, 7, 10, 12, 15},
        {7, 5, 4, 2, 4, 7},   {0, 7, 12, 16, 19, 24}, {0, 5, 9, 12, 9, 14},  {4, 7, 11, 14, 11, 16},
        {0, 2, 3, 5, 7, 12},  {9, 7, 4, 0, 4, 9},
    };
    const int roots[10] = {3, 5, 0, 2, -2, 3, 7, 0, 5, 2};
    Signal out = silence(1.3);
    for (int i = 0; i < 6; ++i) {
        // For game 0 the second note is 3 + 4 = 7 semitones above A4, E5 at about 659 Hz.
        double f = noteHz(roots[game] + motifs[game][i]);
        Signal c = bell(f, 0.6, 0.2, {1.0, 2.0, 4.0}, {1.0, 0.3, 0.08});
        mixAt(out, c, 0.005 + 0.11 * i, 0.6);
    }
    for (int interval : {0, 4, 7}) {
        // Root, major third and fifth, one octave below the motif's root. Game 0 gives -9, -5 and
        // -2, which is C4, E4 and G4.
        double f = noteHz(roots[game] + interval - 12);
        Signal pad = reed(f, 1.2, Adsr{0.15, 0.2, 0.6, 0.5}, 0.7, 3.0);
        mixAt(out, pad, 0.0, 0.18);
    }
    out.resize(framesFor(1.3));
    return out;
}

Signal challengeSting() {
    // A small fanfare: three quick G4s, a C5, and a held C major chord.
    Signal out = silence(1.5);
    auto brass = [](double f, double length, double hold) {
        return reed(f, length, Adsr{0.02, 0.06, 0.75, 0.08}, hold, 5.0);
    };
    const double starts[] = {0.01, 0.13, 0.25};
    for (double at : starts) {
        // The notes start 0.12 s apart and last 0.14 s, so they overlap slightly and leave no
        // gaps.
        mixAt(out, brass(noteHz(-2), 0.14, 0.08), at, 0.8);
    }
    // Starts at 0.37 and ends at 0.67 s, exactly where the chord comes in. The chord then runs to
    // 1.47 s, inside the 1.5 s signal.
    mixAt(out, brass(noteHz(3), 0.3, 0.2), 0.37, 0.8);
    for (int interval : {3, 7, 10}) {
        Signal held = reed(noteHz(interval), 0.8, Adsr{0.03, 0.1, 0.7, 0.35}, 0.45, 4.0);
        mixAt(out, held, 0.67, 0.55);
    }
    out.resize(framesFor(1.5));
    return out;
}

Signal autoplay() {
    Signal s = oscillator(Wave::Sine, 0.04, Sweep::constant(3000));
    applyDecay(s, 0.0005, 0.006);
    return s;
}

Signal rollover() {
    Signal out = silence(0.3);
    const double partials[] = {3100, 3720, 4650, 5270};
    for (int i = 0; i < 4; ++i) {
        Signal p = oscillator(Wave::Sine, 0.3, Sweep{partials[i], partials[i] * 1.03});
        Signal wobble =
            oscillator(Wave::Sine, 0.3, Sweep::constant(18 + 5 * i), kSampleRate, 0.25 * i);
        for (float& w : wobble) {
            // Moves the sine from -1..1 to 0.2..1.0, so the wobble changes the loudness without
            // silencing the partial or flipping its sign. The partials wobble at 18, 23, 28 and 33
            // Hz and so drift apart.
            w = 0.6f + 0.4f * w;
        }
        multiply(p, wobble);
        mixAt(out, p, 0.0, 0.3);
    }
    applyAdsr(out, Adsr{0.06, 0.05, 0.8, 0.15}, 0.15);
    return out;
}

const std::map<std::string, std::function<Effect()>>& recipes() {
    // Wraps a plain signal maker as an effect that does not loop. The maker is captured by value,
    // because the stored function outlives this call.
    auto once = [](std::function<Signal()> make) {
        return [make]() { return Effect{make(), false}; };
    };
    // Built once, on the first call, and shared by names(), has() and render(). It holds
    // functions, not samples, so listing the names renders nothing.
    static const std::map<std::string, std::function<Effect()>> table = [&] {
        std::map<std::string, std::function<Effect()>> t;
        t["sfx_click"] = once([] {
            return click(0.02, 3200, 2.0, 0.003, Sweep{2400, 1900}, 0.6, 11);
        });
        t["sfx_dealcard"] = once(dealCard);
        t["sfx_silent"] = once([] { return silence(0.1); });
        t["sfx_shuffle"] = once(shuffle);
        t["sfx_newdeal"] = once(newDeal);
        t["sfx_gamelost"] = once(gameLost);
        t["sfx_gamewon"] = once(gameWon);
        t["sfx_medal"] = once(medal);
        t["sfx_fireworklaunch"] = once(fireworkLaunch);
        for (int k = 1; k <= 3; ++k) {
            // k is captured by value; a reference would dangle once the loop has ended.
            t["sfx_firework" + std::to_string(k)] = once([k] { return firework(k); });
        }
        t["sfx_pickup"] = once(pickUp);
        t["sfx_place"] = once(place);
        t["sfx_wrongmove"] = once(wrongMove);
        t["sfx_flipdiscard"] = once(flipDiscard);
        t["sfx_flipcard"] = once([] { return flipCard(18); });
        t["sfx_expand"] = once([] { return sweepTone(300, 900, 0.3); });
        t["sfx_contract"] = once([] { return sweepTone(900, 300, 0.3); });
        t["sfx_challengeenter"] = once([] { return whoosh(0.6, Sweep{300, 2600}, 22); });
        t["sfx_menurollup"] = once(menuRollUp);
        t["sfx_menubutton"] = once([] {
            return click(0.03, 2000, 2.5, 0.0045, Sweep{1600, 1250}, 0.7, 24);
        });
        // The one looping effect, so it builds its Effect directly instead of going through
        // once().
        t["sfx_clockwarning"] = [] { return Effect{clockWarning(), true}; };
        t["sfx_sparkle"] = once(sparkle);
        for (int g = 0; g < 10; ++g) {
            t["sfx_glamour" + std::to_string(g)] = once([g] { return glamour(g); });
        }
        t["sfx_challengesting"] = once(challengeSting);
        t["sfx_autoplay"] = once(autoplay);
        t["sfx_rollover"] = once(rollover);
        t["sfx_transition"] = once([] { return whoosh(0.5, Sweep{400, 3200}, 43); });
        return t;
    }();
    return table;
}

// Quiet, frequent sounds sit lower than the phrases and the fireworks.
double peakLevelDb(const std::string& item) {
    static const std::map<std::string, double> levels = {
        {"sfx_click", -9},        {"sfx_menubutton", -9},  {"sfx_autoplay", -14},
        {"sfx_pickup", -10},      {"sfx_place", -8},       {"sfx_dealcard", -9},
        {"sfx_flipcard", -9},     {"sfx_flipdiscard", -9}, {"sfx_rollover", -10},
        {"sfx_clockwarning", -6},
    };
    auto found = levels.find(item);
    // An item missing from the table gets -3 dB without an error, so a renamed quiet sound must be
    // renamed in the table too. A level of -9 dB is about half the amplitude of -3 dB.
    return found == levels.end() ? -3.0 : found->second;
}

} // namespace

std::vector<std::string> Effects::names() {
    std::vector<std::string> out;
    // The map is sorted by key, so the names come out in alphabetical order.
    for (const auto& entry : recipes()) {
        out.push_back(entry.first);
    }
    return out;
}

bool Effects::has(const std::string& item) {
    return recipes().count(item) != 0;
}

Effect Effects::render(const std::string& item) {
    auto found = recipes().find(item);
    if (found == recipes().end()) {
        throw std::invalid_argument("no recipe for sound " + item);
    }
    Effect effect = found->second();
    // sfx_silent has no peak that could be scaled to a level, so it is returned as it is.
    if (peak(effect.samples) == 0.0) {
        return effect;
    }
    // Start and end at silence, take out any offset, then set the level.
    applyFades(effect.samples, 0.0005, effect.loops ? 0.0 : 0.004);
    removeDc(effect.samples);
    // Comes last because the fades and the offset removal both change the peak; done earlier, the
    // level would no longer hold.
    normalisePeak(effect.samples, peakLevelDb(item));
    return effect;
}

} // namespace soundgen
