// MainMenuDialog: the two rows of window lights and their patterns, one step every fifth hovered
// tick. Row one is "A", row two "B"; row one's lights 7 and 8 sit behind the logo's banner and
// only the patterns that light whole blocks (6, 7, 8 and 10) use them.
#include "game/dialogs/MainMenuDialog.h"

#include "platform/kernel/kernel.h"
#include "sprite/SpriteBase.h"

namespace {

constexpr int RowA = 1;
constexpr int RowB = 2;
constexpr int Last = MainMenuDialog::LightsPerRow - 1;
constexpr int Flickers = 15;

// Where each pattern's step begins, and the last step of its cycle.
struct Cycle {
    int first;
    int last;
};
const Cycle Cycles[MainMenuDialog::ChallengePattern + 1] = {
    {1, 2}, {0, Last}, {0, 1}, {0, 0}, {0, Last}, {0, 30}, {0, 1}, {0, 3}, {0, 3}, {0, Last}, {0, 1}};

bool isMiddle(int i) {
    return i == 6 || i == 7;
}

} // namespace

sprite::SpriteBase* MainMenuDialog::getWindowLight(int rowNumber, int i) const {
    if (i < 0 || i > Last)
        return nullptr;
    return rowNumber == RowA ? lightsA[i] : rowNumber == RowB ? lightsB[i] : nullptr;
}

void MainMenuDialog::allWindowLightsOff() {
    for (int i = 0; i <= Last; ++i) {
        setLight(RowA, i, false);
        setLight(RowB, i, false);
    }
    post("Sound stop: window glamour lights", 1);
}

void MainMenuDialog::setLight(int rowNumber, int i, bool on, bool skipMiddle) {
    if (on && skipMiddle && rowNumber == RowA && isMiddle(i))
        return;
    if (sprite::SpriteBase* light = getWindowLight(rowNumber, i))
        light->setVisible(on);
}

void MainMenuDialog::setRow(int rowNumber, bool on, bool skipMiddle) {
    for (int i = 0; i <= Last; ++i)
        setLight(rowNumber, i, on, skipMiddle);
}

void MainMenuDialog::lightRanges(int fromA, int toA, int fromB, int toB) {
    for (int i = 0; i <= Last; ++i) {
        setLight(RowA, i, i >= fromA && i <= toA);
        setLight(RowB, i, i >= fromB && i <= toB);
    }
}

int MainMenuDialog::lightStepFor(int pattern) {
    // The step is shared by every pattern: one taken over from another pattern beyond this one's
    // cycle starts it afresh instead of addressing lights that do not exist.
    const Cycle& cycle = Cycles[pattern];
    if (lightStep < cycle.first || lightStep > cycle.last)
        lightStep = cycle.first;
    return lightStep;
}

void MainMenuDialog::windowLightStep(int pattern) {
    if (pattern < 0 || pattern > ChallengePattern)
        return;
    const int s = lightStepFor(pattern);
    const int none = -1;
    switch (pattern) {
    case 0: // Klondike: even and odd lights take turns.
        for (int i = 0; i <= Last; ++i) {
            const bool on = (i % 2 == 0) == (s == 1);
            setLight(RowA, i, on, true);
            setLight(RowB, i, on, true);
        }
        lightStep = s == 1 ? 2 : 1;
        break;
    case 1: // La Belle Lucie: one gap runs right along row A and left along row B.
        setRow(RowA, true, true);
        setRow(RowB, true, true);
        setLight(RowA, s, false);
        setLight(RowB, Last - s, false);
        lightStep = s + 1 > Last ? 0 : s + 1;
        break;
    case 2: // Nestor: the rows take turns.
        setRow(RowA, s == 0, true);
        setRow(RowB, s != 0, true);
        lightStep = 1 - s;
        break;
    case 3: // Pyramid: random flicker.
        for (int k = 0; k < Flickers; ++k) {
            const int a = crtRand() % LightsPerRow;
            setLight(RowA, a, true, true);
            setLight(RowB, crtRand() % LightsPerRow, true);
            const int c = crtRand() % LightsPerRow;
            if (!isMiddle(c))
                setLight(RowA, c, false);
            setLight(RowB, crtRand() % LightsPerRow, false);
        }
        break;
    case 4: // TriPeaks: row A lit with a gap, row B dark with one light, running together.
        setRow(RowA, true, true);
        setRow(RowB, false);
        setLight(RowA, s, false);
        setLight(RowB, s, true);
        lightStep = s + 1 > Last ? 0 : s + 1;
        break;
    case 5: // Addiction: pairs fill in from the right, then all go dark.
        if (s % 2 == 0) {
            for (int j = 0; j < s / 2; ++j) {
                setLight(RowA, Last - j, true, true);
                setLight(RowB, Last - j, true);
            }
        } else {
            setRow(RowA, false);
            setRow(RowB, false);
        }
        lightStep = s + 1 > 30 ? 0 : s + 1;
        break;
    case 6: // Canfield: the halves of the rows cross over.
        if (s == 0)
            lightRanges(0, 7, 7, Last);
        else
            lightRanges(8, Last, 0, 6);
        lightStep = 1 - s;
        break;
    case 7: // Freecell: a block goes round the rows.
        if (s == 0)
            lightRanges(0, 7, none, none);
        else if (s == 1)
            lightRanges(none, none, 7, Last);
        else if (s == 2)
            lightRanges(8, Last, none, none);
        else
            lightRanges(none, none, 0, 6);
        lightStep = (s + 1) % 4;
        break;
    case 8: // Forty Thieves: a block runs along row A, then back along row B.
        if (s == 0)
            lightRanges(0, 7, none, none);
        else if (s == 1)
            lightRanges(8, Last, none, none);
        else if (s == 2)
            lightRanges(none, none, 7, Last);
        else
            lightRanges(none, none, 0, 6);
        lightStep = (s + 1) % 4;
        break;
    case 9: // Spider: a dark gap opens from the middle, then everything lights again.
        if (s % 2 == 0) {
            for (int k = 0; k <= s / 2; ++k) {
                for (int i : {7 - k, 7 + k}) {
                    setLight(RowA, i, false);
                    setLight(RowB, i, false);
                }
            }
        } else {
            setRow(RowA, true, true);
            setRow(RowB, true, true);
        }
        lightStep = s + 1 > Last ? 0 : s + 1;
        break;
    default: // The challenge button: the left and right halves take turns.
        if (s == 0)
            lightRanges(0, 7, 0, 7);
        else
            lightRanges(8, Last, 8, Last);
        lightStep = 1 - s;
        break;
    }
}
