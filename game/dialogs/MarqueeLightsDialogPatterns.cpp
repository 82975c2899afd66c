// MarqueeLightsDialog: the eleven chases, one per game and one for the challenge menu. Each fills
// the banks, empties them again and ends with every light switched off, so that the bank goes
// dark and the stop completes.
#include "game/dialogs/MarqueeLightsDialog.h"

#include "game/shell/FennimoorCanvas.h"
#include "platform/kernel/kernel.h"

namespace {

// Steps per tick of the patterns that run at a fixed rate.
constexpr int MiddleOutSteps = 4;
constexpr int BankByBankSteps = 8;
constexpr int ColumnPairSteps = 3;
constexpr int EvenOddFillSteps = 8;
constexpr int EvenOddEmptySteps = 10;
constexpr int TwinklesPerTick = 50;
constexpr int TwinkleCount = 1000;
constexpr int TwinkleOffsPerTick = 70;
constexpr int FrameChaseLap = 164;
constexpr int FrameChaseLaps = 10;
constexpr int FrameChaseEmptyColumns = 6;
constexpr int FourChaseSteps = 30;
constexpr int FourChaseLap = 40;
constexpr int FourChaseLaps = 30;
constexpr int FourChaseEmptyColumns = 60;
constexpr int CircleSteps = 2;
constexpr int CircleLaps = 10;
constexpr int CircleRadius = 8;
constexpr int ChallengeSteps = 4;
constexpr int ChallengeEmptyColumns = 20;

// Where the circles of each lap are centred: alternately in the two blocks of bulbs.
const int CircleCentres[CircleLaps] = {13, 50, 6, 44, 20, 56, 13, 50, 6, 44};

} // namespace

void MarqueeLightsDialog::stepPattern() {
    switch (selectedPattern) {
    case 0:
        return stepColumnsFromMiddle();
    case 1:
        return stepBankByBank();
    case 2:
        return stepRows();
    case 3:
        return stepColumnPairs();
    case 4:
        return stepRunningRow();
    case 5:
        return stepEvenOddRows();
    case 6:
        return stepTwinkle();
    case 7:
        return stepFrameChase();
    case 8:
        return stepFourChase();
    case 9:
        return stepCircles();
    default:
        return stepChallenge();
    }
}

bool MarqueeLightsDialog::columnsOffDownward(int count) {
    for (int i = 0; i < count; ++i) {
        if (stepCounter < 0)
            break;
        column(BOTH, stepCounter--, false);
    }
    return stepCounter < 0;
}

// Klondike: two columns at a time from the middle outwards, then off from the ends inwards;
// twice over.
void MarqueeLightsDialog::stepColumnsFromMiddle() {
    for (int i = 0; i < MiddleOutSteps && !stopping; ++i) {
        const int s = ++stepCounter;
        if (s >= 128) {
            beginStopping();
            break;
        }
        const int k = s % 64;
        if (k == 0) {
            fillPhase = true;
            emptyPhase = false;
        } else if (k < 32) {
            fillPhase = true;
            emptyPhase = false;
            column(BOTH, 31 - k, true);
            column(BOTH, 30 + k, true);
        } else {
            fillPhase = false;
            emptyPhase = true;
            const int j = k - 32;
            column(BOTH, j, false);
            column(BOTH, 61 - j, false);
        }
    }
}

// La Belle Lucie: the left bank column by column, then the right; off again in reverse.
void MarqueeLightsDialog::stepBankByBank() {
    for (int i = 0; i < BankByBankSteps && !stopping; ++i) {
        if (fillPhase) {
            const int s = stepCounter++;
            column(s < Positions ? LEFT : RIGHT, s % Positions, true);
            if (stepCounter >= 2 * Positions)
                beginEmptying(2 * Positions - 1);
        } else {
            const int s = stepCounter--;
            column(s >= Positions ? LEFT : RIGHT, s % Positions, false);
            if (stepCounter < 0)
                beginStopping();
        }
    }
}

// Nestor: one row a tick down both banks, then off from the bottom row up.
void MarqueeLightsDialog::stepRows() {
    if (fillPhase) {
        row(BOTH, stepCounter++, true);
        if (stepCounter >= Rows)
            beginEmptying(Rows - 1);
    } else {
        row(BOTH, stepCounter--, false);
        if (stepCounter < 0)
            beginStopping();
    }
}

// Pyramid: two columns a step from the first position up, then off two at a time from the last.
void MarqueeLightsDialog::stepColumnPairs() {
    for (int i = 0; i < ColumnPairSteps && !stopping; ++i) {
        if (fillPhase) {
            column(BOTH, stepCounter, true);
            column(BOTH, stepCounter + 1, true);
            stepCounter += 2;
            if (stepCounter >= Positions)
                beginEmptying(Positions - 1);
        } else if (columnsOffDownward(2)) {
            beginStopping();
        }
    }
}

// TriPeaks: one lit row runs down the banks three times.
void MarqueeLightsDialog::stepRunningRow() {
    const int s = stepCounter++;
    if (s > 0)
        row(BOTH, (s - 1) % Rows, false);
    if (s >= 3 * Rows) {
        beginStopping();
        return;
    }
    row(BOTH, s % Rows, true);
}

// Addiction: the even rows fill inwards from the outer ends of the banks, then the odd rows; off
// again in reverse order.
void MarqueeLightsDialog::stepEvenOddRows() {
    const int steps = fillPhase ? EvenOddFillSteps : EvenOddEmptySteps;
    for (int i = 0; i < steps && !stopping; ++i) {
        const int s = fillPhase ? stepCounter++ : stepCounter--;
        const int firstRow = s < Positions ? 0 : 1;
        const int p = s % Positions;
        for (int r = firstRow; r < Rows; r += 2) {
            if (fillPhase) {
                lightOn(LEFT, r, p);
                lightOn(RIGHT, r, Positions - 1 - p);
            } else {
                lightOff(LEFT, r, p);
                lightOff(RIGHT, r, Positions - 1 - p);
            }
        }
        if (fillPhase && stepCounter >= 2 * Positions)
            beginEmptying(2 * Positions - 1);
        else if (emptyPhase && stepCounter < 0)
            beginStopping();
    }
}

void MarqueeLightsDialog::twinkle(bool on) {
    const int r = crtRand() % Rows;
    const int p = crtRand() % 31;
    if (on) {
        lightOn(BOTH, r, p);
        lightOn(BOTH, r, p + 31);
    } else {
        lightOff(BOTH, r, p);
        lightOff(BOTH, r, p + 31);
    }
}

// Canfield: random twinkles until every light is on, then random switch-offs, then all off.
void MarqueeLightsDialog::stepTwinkle() {
    if (fillPhase) {
        for (int i = 0; i < TwinklesPerTick; ++i)
            twinkle(true);
        stepCounter += TwinklesPerTick;
        if (stepCounter >= TwinkleCount) {
            for (int r = 0; r < Rows; ++r)
                row(BOTH, r, true);
            beginEmptying(TwinkleCount);
        }
        return;
    }
    for (int i = 0; i < TwinkleOffsPerTick; ++i)
        twinkle(false);
    stepCounter -= TwinkleOffsPerTick;
    if (stepCounter < 0) {
        for (int r = 0; r < Rows; ++r)
            row(BOTH, r, false);
        beginStopping();
    }
}

// Freecell: one light a step along a frame round both banks that narrows lap by lap: down the
// right bank's column, up the left bank's, along the left bank's top row, down its far column, up
// the right bank's far column and back along the right bank's bottom row. Faster every lap.
void MarqueeLightsDialog::stepFrameChase() {
    if (fillPhase) {
        const int steps = 20 + 4 * lapCounter;
        for (int i = 0; i < steps && fillPhase; ++i) {
            const int s = stepCounter % FrameChaseLap;
            const int lap = lapCounter;
            const int top = lap % Rows;
            const int bottom = Rows - 1 - top;
            if (s < 10)
                lightOn(RIGHT, s, lap);
            else if (s < 20)
                lightOn(LEFT, 19 - s, lap);
            else if (s < 82)
                lightOn(LEFT, top, s - 20);
            else if (s < 92)
                lightOn(LEFT, s - 82, Positions - 1 - lap);
            else if (s < 102)
                lightOn(RIGHT, 101 - s, Positions - 1 - lap);
            else
                lightOn(RIGHT, bottom, 163 - s);
            if (++stepCounter % FrameChaseLap == 0 && ++lapCounter >= FrameChaseLaps)
                beginEmptying(60);
        }
        return;
    }
    if (columnsOffDownward(FrameChaseEmptyColumns))
        beginStopping();
}

// Forty Thieves: four lights fifteen positions apart run along a row, each leaving the light just
// behind it dark; the rows go down the left bank, down and up the right, and up the left again.
void MarqueeLightsDialog::stepFourChase() {
    if (!fillPhase) {
        if (columnsOffDownward(FourChaseEmptyColumns))
            beginStopping();
        return;
    }
    for (int i = 0; i < FourChaseSteps && fillPhase; ++i) {
        const int t = stepCounter % FourChaseLap;
        const int lap = lapCounter;
        const int p = t < FourChaseLap / 2 ? Positions - 1 - 2 * lap : 2 * (30 - lap);
        int bank = LEFT;
        int r = t;
        if (t >= 10 && t < 20) {
            bank = RIGHT;
            r = t - 10;
        } else if (t >= 20 && t < 30) {
            bank = RIGHT;
            r = 29 - t;
        } else if (t >= 30) {
            r = 39 - t;
        }
        for (int k = 0; k < 4; ++k) {
            lightOn(bank, r, p - 15 * k);
            lightOff(bank, r, p + 1 - 15 * k);
        }
        if (++stepCounter % FourChaseLap == 0 && ++lapCounter >= FourChaseLaps)
            beginEmptying(Positions - 1);
    }
}

void MarqueeLightsDialog::plotCircle(int cr, int cp, int radius, bool on) {
    auto plot = [&](int dp, int dr) {
        const int points[8][2] = {{cp + dp, cr + dr}, {cp - dp, cr + dr}, {cp + dp, cr - dr},
                                  {cp - dp, cr - dr}, {cp + dr, cr + dp}, {cp - dr, cr + dp},
                                  {cp + dr, cr - dp}, {cp - dr, cr - dp}};
        for (const auto& point : points) {
            if (on)
                lightOn(BOTH, point[1], point[0]);
            else
                lightOff(BOTH, point[1], point[0]);
        }
    };
    // Midpoint circle; from radius 5 on the ring is drawn two lights thick so it shows no gaps
    // between one radius and the next.
    const int inner = radius < 5 ? radius : radius - 1;
    for (int rad = inner; rad <= radius; ++rad) {
        int x = 0, y = rad, d = 1 - rad;
        while (x <= y) {
            plot(x, y);
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
            ++x;
        }
    }
}

// Spider: circles grow from a centre and shrink away again, ten times at changing centres.
void MarqueeLightsDialog::stepCircles() {
    for (int i = 0; i < CircleSteps && !stopping; ++i) {
        const int centre = CircleCentres[lapCounter % CircleLaps];
        if (fillPhase) {
            plotCircle(Rows / 2 - 1, centre, stepCounter, true);
            if (++stepCounter > CircleRadius)
                beginEmptying(CircleRadius);
            continue;
        }
        plotCircle(Rows / 2 - 1, centre, stepCounter, false);
        if (--stepCounter >= 0)
            continue;
        if (++lapCounter < CircleLaps) {
            fillPhase = true;
            emptyPhase = false;
            stepCounter = 0;
        } else {
            for (int r = 0; r < Rows; ++r)
                row(BOTH, r, false);
            beginStopping();
        }
    }
}

// Challenge menu: the upper and lower rows take turns, then the columns go out and the menu is
// told the lights are gone.
void MarqueeLightsDialog::stepChallenge() {
    if (fillPhase) {
        for (int i = 0; i < ChallengeSteps && fillPhase; ++i) {
            const int s = ++stepCounter;
            if (s >= 150) {
                beginEmptying(60);
            } else if (s % 30 == 0) {
                for (int r = 0; r < Rows; ++r)
                    row(BOTH, r, r >= 6);
            } else if (s % 15 == 0) {
                for (int r = 0; r < Rows; ++r)
                    row(BOTH, r, r < 6);
            }
        }
        return;
    }
    if (!columnsOffDownward(ChallengeEmptyColumns))
        return;
    beginStopping();
    fillPhase = false;
    emptyPhase = false;
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(2, lang::String("btn_onmainmenu_challenges"), 0, nullptr, nullptr);
    stopped = true;
}
