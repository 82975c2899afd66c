// What a canvas did with its sound table, by entry index: the clips played, looped and stopped,
// each in its own list and all of them in one list in the order they came. A test canvas keeps
// one and notes every playSound, loopSound and stopSound through it.
#pragma once

#include "lang/ObjectArray.h"
#include "sound/AudioClip.h"

#include <string>
#include <vector>

class SoundLog {
public:
    // The entry of the table that holds clip; -1 for a clip outside it.
    static int indexIn(const lang::ObjectArray& table, const window::AudioClip* clip) {
        for (int i = 0; i < table.length; ++i)
            if (table.data[i] == static_cast<const lang::Object*>(clip))
                return i;
        return -1;
    }

    void notePlayed(int index) {
        played.push_back(index);
        sequence.push_back("play " + std::to_string(index));
    }
    void noteLooped(int index) {
        looped.push_back(index);
        sequence.push_back("loop " + std::to_string(index));
    }
    void noteStopped(int index) {
        stopped.push_back(index);
        sequence.push_back("stop " + std::to_string(index));
    }
    void forgetSounds() {
        played.clear();
        looped.clear();
        stopped.clear();
        sequence.clear();
    }

    std::vector<int> played;
    std::vector<int> looped;
    std::vector<int> stopped;
    // "play 27", "stop 38", ... in the order the canvas asked.
    std::vector<std::string> sequence;
};
