// S3M modules: the loader that fills a song from a file (header, channel map, orders,
// parapointers, instruments as samples, packed patterns, sample data), the pattern cell and the
// per-channel state that playing keeps.
#pragma once

#include "sound/rorozu_music.h"

// One cell of a pattern row. note: 0 none, -1 note cut, else octave x 12 + semitone + 1;
// instrument: 0 none, else 1-based; volume: 0 none, else volume + 1 (volume 0..64);
// effect: 0 none, 1..26 for A..Z.
struct sndS3MCell {
    int8_t note;
    uint8_t instrument;
    uint8_t volume;
    uint8_t effect;
    uint8_t parameter;
};

// The state of one enabled S3M channel.
struct sndS3MChannel {
    sndMusicVoice* voices;
    sndMusicVoice placeholder; // stands in, silently, while the channel has no voice
    sndS3MCell cell;           // the current row's cell (a delayed note starts from it)
    int instrument;            // 0-based; starts at 0, the song's first sample
    int note;                  // octave x 12 + semitone
    int period;
    int effect;
    int parameter;
    int defaultPan;
    int defaultVolume;
    int savedVolume; // the voice's before the row, for a note delay
    int savedPeriod;
    // Effect memories.
    int volumeSlide;
    int portamento;
    int portaTarget;
    int portaSpeed;
    int vibratoPosition;
    int vibratoSpeed;
    int vibratoDepth;
    int tremoloPosition;
    int tremoloSpeed;
    int tremoloDepth;
    int tremoloLastDelta;
    int tremorCounter;
    int tremorOn;
    int tremorOff;
    int arpeggio;
    int retriggerVolume;
    int retriggerInterval;
    int loopRow;
    int loopCount;
    int vibratoWaveform; // low nibble
    int tremoloWaveform; // high nibble
};

// Reads an S3M module from an opened source into the song. Errors: 10 not an S3M module (or no
// playable order), 11 parapointers cut short, 12 memory.
bool sndS3MLoad(sndSong* song, sndFile* source);

// The tick routine: on tick 0 the row is processed and the position moves on, on the other ticks
// the running effects; then every voice's changes go to its engine channel.
void sndS3MTick(sndSong* song);

// Effect steps of the ticks after the first.
void sndS3MVolumeSlide(sndSong* song, sndS3MChannel* channel, sndMusicVoice* voice);
void sndS3MTonePortamento(sndS3MChannel* channel, sndMusicVoice* voice);
void sndS3MVibrato(sndS3MChannel* channel, sndMusicVoice* voice);
void sndS3MFineVibrato(sndS3MChannel* channel, sndMusicVoice* voice);
void sndS3MTremolo(sndS3MChannel* channel, sndMusicVoice* voice);

// The period of a note (octave x 12 + semitone, 0..119) for a sample: the table's value scaled by
// 8363 / the sample's base rate.
int sndS3MPeriod(int note, const sndSample* sample);

// The silent sample of instruments the song does not have.
sndSample* sndS3MInvalidSample();

// Stops every voice of the channel and gives its engine channel back.
void sndS3MReleaseVoices(sndS3MChannel* channel);
