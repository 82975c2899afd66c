// The S3M loader. Every count, offset and length in the file is checked against the file: a
// damaged or hostile module loads what is valid or fails with an error, never reads outside the
// file or the tables.
#include "sound/music_formats3m.h"

#include "sound/rorozu_sample.h"
#include "sound/sound_software.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loads a module into the song in two passes over its instruments, headers first and sample data
// last, with the channels, orders and patterns set up around them. Playback then runs from
// sndS3MTick: tick 0 of a row reads the cells and applies columns and row-start effects, and later
// ticks run the continuing effects. Both paths write volume, period, pan and flag bits into a
// voice, and outputVoice turns the flagged changes into engine channel calls. Row and order jumps
// travel through the song's nextRow and nextOrder, where a negative value means that nothing was
// asked for.
constexpr int kRows = 64;
// Order values are bytes below 254 and cells name instruments by a byte, so no module can play
// a pattern or an instrument beyond these.
constexpr int kReachablePatterns = 254;
constexpr int kReachableInstruments = 255;

uint32_t word(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// The upper half is shifted as uint32_t, so a top byte of 0x80 or more doesn't run into a sign
// bit.
uint32_t dword(const uint8_t* p) {
    return word(p) | (word(p + 2) << 16);
}

// Reads through the engine's file layer, never past the end of the file.
class Source {
public:
    // A negative position from the file layer becomes size 0, so every read of one byte or more is
    // then refused.
    explicit Source(sndFile* file) : m_file(file) {
        sndFileSeek(file, 0, SEEK_END);
        m_size = sndFileTell(file);
        if (m_size < 0) {
            m_size = 0;
        }
        sndFileSeek(file, 0, SEEK_SET);
    }

    // All or nothing: a range that crosses the end of the file is refused before the buffer is
    // touched. The sum is formed in 64 bits, so a large offset can't wrap past the check, and once
    // it has passed, both values fit the int casts.
    bool readAt(int64_t offset, void* buffer, int64_t bytes) {
        if (offset < 0 || bytes < 0 || offset + bytes > m_size) {
            return false;
        }
        // A zero-byte read succeeds without using the buffer, which lets callers pass the null
        // data of an empty Buffer.
        if (bytes == 0) {
            return true;
        }
        sndFileSeek(m_file, static_cast<int>(offset), SEEK_SET);
        return sndFileRead(buffer, 1, static_cast<int>(bytes), m_file) == bytes;
    }

    int64_t available(int64_t offset) const { return offset < m_size ? m_size - offset : 0; }

private:
    sndFile* m_file;
    int64_t m_size = 0;
};

// A temporary buffer from the engine's memory layer.
class Buffer {
public:
    // The data is null for a size of zero or less, for one above the int range and for a failed
    // allocation. Callers that accept an empty buffer must therefore test the size before they
    // treat null as out of memory.
    explicit Buffer(int64_t bytes)
        : m_data(bytes > 0 && bytes <= 0x7FFFFFFF
                     ? static_cast<uint8_t*>(
                           sndMemAlloc(nullptr, static_cast<int>(bytes), "src\\music_formats3m", 0))
                     : nullptr) {}
    ~Buffer() { sndMemFree(nullptr, m_data); }
    // A copy would make two owners free the same block.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data;
};

// Returning false lets a caller set the error and leave in one statement.
bool fail(int error) {
    sndSetError(error);
    return false;
}

// A note byte: high nibble octave, low nibble semitone; 0xFE cut, 0xFF none. Octaves above 9
// and semitones above 11 are outside the period table: no note.
int8_t noteOf(uint8_t value) {
    // The cut is tested first, because its high nibble of 15 would otherwise be rejected as an
    // octave. Results are -1 for a cut, 0 for no note and 1 to 120 for notes: 0x45 gives 4 * 12 +
    // 5 + 1 = 54.
    if (value == 0xFE) {
        return -1;
    }
    int octave = value >> 4;
    int semitone = value & 0x0F;
    if (value == 0xFF || octave > 9 || semitone > 11) {
        return 0;
    }
    return static_cast<int8_t>(octave * 12 + semitone + 1);
}

// Unpacks one pattern from its packed bytes: rows end on a 0 byte; the bytes run out before the
// 64th row on a short or damaged pattern, and the remaining rows stay empty.
void unpack(const uint8_t* packed, int length, const int* channelMap, int channels,
            sndS3MCell* cells) {
    int at = 0;
    int row = 0;
    while (row < kRows && at < length) {
        uint8_t what = packed[at++];
        if (what == 0) {
            ++row;
            continue;
        }
        // The control byte holds the channel in its low five bits and says which columns follow:
        // 0x20 note and instrument, 0x40 volume, 0x80 effect and parameter. For 0xE3 that is
        // channel 3 and 2 + 1 + 2 = 5 bytes. Checking them together here lets the reads below go
        // without bounds tests.
        int need = ((what & 0x20) ? 2 : 0) + ((what & 0x40) ? 1 : 0) + ((what & 0x80) ? 2 : 0);
        if (at + need > length) {
            return;
        }
        int channel = channelMap[what & 0x1F];
        // A disabled channel's columns still have to be consumed, or the next control byte would
        // be read from the wrong place. They land in this throwaway cell.
        sndS3MCell ignored{};
        sndS3MCell& cell = channel >= 0 ? cells[row * channels + channel] : ignored;
        if (what & 0x20) {
            cell.note = noteOf(packed[at]);
            cell.instrument = packed[at + 1];
            at += 2;
        }
        if (what & 0x40) {
            uint8_t volume = packed[at++];
            // Stored one higher, so that 0 can mean an empty volume column and a written volume of
            // 0 becomes 1. applyColumns takes the 1 off again.
            cell.volume = static_cast<uint8_t>((volume > 64 ? 64 : volume) + 1);
        }
        if (what & 0x80) {
            uint8_t effect = packed[at];
            // Effects are numbered 1 to 26 like the Effect enum; a higher byte becomes 0, no
            // effect, but its parameter byte is still consumed.
            cell.effect = effect <= 26 ? effect : 0;
            cell.parameter = packed[at + 1];
            at += 2;
        }
    }
}

// What the header pass keeps for the data pass at the end of sndS3MLoad. The length counts sample
// frames, not bytes, and is already cut to what the file holds.
struct Instrument {
    uint32_t dataOffset = 0;
    uint32_t length = 0;
    bool sixteenBit = false;
};

// Makes the song's sample for one instrument header (a silent, empty one when the header lies
// outside the file).
sndSample* loadInstrument(Source& source, uint32_t offset, Instrument& out) {
    uint8_t h[80] = {};
    bool present = source.readAt(offset, h, sizeof h);
    // File pointers count 16-byte units: a word of 0x0123 is byte offset 0x1230.
    out.dataOffset = word(h + 14) * 16u;
    out.sixteenBit = (h[31] & 4) != 0;
    const int frameBytes = out.sixteenBit ? 2 : 1;
    int64_t length = present ? dword(h + 16) : 0;
    // The length stops at the end of the file.
    int64_t available = source.available(out.dataOffset) / frameBytes;
    // Both sides are in frames here, so a 16-bit sample with 101 bytes left in the file keeps 50
    // frames.
    if (length > available) {
        length = available;
    }
    out.length = static_cast<uint32_t>(length);
    // The loop end is exclusive in the file. The checks use the shortened length, so a loop
    // reaching beyond the data that exists is dropped and the sample plays once through.
    const uint32_t loopStart = dword(h + 20);
    const uint32_t loopEnd = dword(h + 24);
    const bool loops =
        (h[31] & 1) && loopEnd > loopStart && loopEnd - loopStart >= 3 && loopEnd <= out.length;
    uint32_t mode = 0x2130 | (loops ? SND_LOOP_NORMAL : SND_LOOP_OFF);
    if (!out.sixteenBit) {
        mode = (mode & ~SND_16BITS) | SND_8BITS;
    }
    int volume = h[28] > 64 ? 64 : h[28];
    sndSample* sample =
        sndSampleAllocEx(-2, static_cast<int>(out.length), mode, 44100, volume, 128, 255, 1);
    if (sample == nullptr) {
        return nullptr;
    }
    sample->baseNoteRate = static_cast<int>(word(h + 32));
    std::memcpy(sample->name, h + 48, 28);
    sample->name[28] = 0;
    if (loops) {
        // The loop points given to the sample are inclusive: a file loop of 100 to 200 becomes 100
        // and 199.
        sndSampleSetLoopPoints(sample, static_cast<int>(loopStart), static_cast<int>(loopEnd) - 1);
    } else {
        // An unlooped sample gets its full length as the loop range, which lets the sample-offset
        // effect test loopStart + loopLength as the end in both cases.
        sample->loopStart = 0;
        sample->loopLength = out.length;
    }
    return sample;
}

} // namespace

// Fills the song step by step and returns false with an error code on a bad tag, a truncated
// header or table, or lack of memory. Parts attached before a failure stay attached to the song
// and aren't freed here, so the caller still has to release it. Damaged patterns are milder: they
// are left empty or partly filled and loading goes on.
bool sndS3MLoad(sndSong* song, sndFile* file) {
    if (song == nullptr || file == nullptr) {
        return fail(SND_ERR_INVALID_PARAM);
    }
    Source source(file);
    uint8_t tag[4];
    if (!source.readAt(44, tag, 4) || std::memcmp(tag, "SCRM", 4) != 0) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    song->format = SND_MUSIC_FORMAT_S3M;
    song->tickRoutine = sndS3MTick;
    song->masterVolume = 256;
    song->speed = 6;
    song->tempo = 125;
    song->initialGlobalVolume = 64;
    song->patternCount = 0;
    song->restartOrder = 0;

    uint8_t header[96];
    if (!source.readAt(0, header, sizeof header)) {
        return fail(SND_ERR_FILE_DECODING);
    }
    std::memcpy(song->name, header, 28);
    song->name[28] = 0;
    const int orderCount = static_cast<int>(word(header + 32));
    const int instrumentCount = static_cast<int>(word(header + 34));
    const int filePatterns = static_cast<int>(word(header + 36));
    const uint32_t flags = word(header + 38);
    const uint32_t version = word(header + 40);
    // Fast slides make a plain volume slide act on tick 0 as well as on the later ticks. Either
    // the header bit or this version number turns them on.
    song->fastVolumeSlides = (flags & 0x40) || (version & 0xFFF) == 0x12C;
    song->globalVolume = header[48] > 64 ? 64 : header[48];
    song->initialSpeed = header[49];
    song->initialTempo = header[50];
    const bool stereo = (header[51] & 0x80) != 0;
    const bool panTable = header[53] == 0xFC;

    // Enabled channels, in file order, become the song's channels.
    int channelMap[32];
    int channels = 0;
    // The map takes a file channel to its packed song channel, or to -1 when disabled. With file
    // channels 0 and 2 enabled it begins 0, -1, 1, and cells are stored for two channels. Settings
    // below 8 start fully left, 8 to 15 fully right.
    for (int c = 0; c < 32; ++c) {
        uint8_t setting = header[64 + c];
        if (setting < 16) {
            channelMap[c] = channels;
            song->defaultPan[channels] = setting < 8 ? 0 : 255;
            ++channels;
        } else {
            channelMap[c] = -1;
        }
    }

    // Orders: the skip and end markers are dropped.
    Buffer orders(orderCount);
    // A count of zero also gives a null buffer, but that isn't a memory error: the zero-byte read
    // below succeeds and the empty list is refused as a format error.
    if (orderCount > 0 && orders.data() == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    if (!source.readAt(96, orders.data(), orderCount)) {
        return fail(SND_ERR_FILE_DECODING);
    }
    int length = 0;
    int patternsFromOrders = 0;
    for (int i = 0; i < orderCount; ++i) {
        uint8_t order = orders.data()[i];
        // Compacts the list in place; length can't pass i, so no unread entry is overwritten. The
        // highest pattern number plus one is kept, so that every pattern an order names gets an
        // entry in the pattern array.
        if (order < 254) {
            orders.data()[length++] = order;
            if (order + 1 > patternsFromOrders) {
                patternsFromOrders = order + 1;
            }
        }
    }
    // A song without an order to play would read outside its order list.
    if (length == 0) {
        return fail(SND_ERR_FILE_FORMAT);
    }
    song->orders = static_cast<uint8_t*>(sndMemAlloc(nullptr, length, "src\\music_formats3m", 0));
    if (song->orders == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    std::memcpy(song->orders, orders.data(), static_cast<size_t>(length));
    song->songLength = length;

    // Parapointers: instruments, then patterns.
    const int64_t pointerCount = int64_t(instrumentCount) + filePatterns;
    const int64_t pointersAt = 96 + int64_t(orderCount);
    Buffer pointers(pointerCount * 2);
    if (pointerCount > 0 && pointers.data() == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    if (!source.readAt(pointersAt, pointers.data(), pointerCount * 2)) {
        return fail(SND_ERR_FILE_DECODING);
    }
    if (panTable) {
        uint8_t pans[32];
        // The pan table is optional: when it can't be read, the left and right defaults from the
        // channel settings stand.
        if (source.readAt(pointersAt + pointerCount * 2, pans, sizeof pans)) {
            for (int c = 0; c < 32; ++c) {
                // Bit 0x10 marks an entry as set, and the cast after the shift keeps just its low
                // nibble: 0x1C becomes 0xC0, a pan of 192. Entries go by file channel, hence the
                // map.
                if ((pans[c] & 0x10) && channelMap[c] >= 0) {
                    song->defaultPan[channelMap[c]] = static_cast<uint8_t>(pans[c] << 4);
                }
            }
        }
    }
    // This has to come after the pan table, because a mono module centres every channel whatever
    // the table said.
    if (!stereo) {
        std::memset(song->defaultPan, 128, sizeof song->defaultPan);
    }

    if (channels > 0) {
        song->channels = static_cast<sndS3MChannel*>(
            sndMemCalloc(nullptr, channels * static_cast<int>(sizeof(sndS3MChannel)),
                         "src\\music_formats3m", 0));
        if (song->channels == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
    }
    // The count is set after the array exists, since the player walks channels up to this count. A
    // module with no enabled channel keeps a null array and a count of 0, which sndS3MTick
    // accepts.
    song->channelCount = channels;
    for (int c = 0; c < channels; ++c) {
        song->channels[c].defaultPan = song->defaultPan[c];
        song->channels[c].defaultVolume = song->defaultVolume[c];
    }

    // Instruments become the song's samples.
    const int samples =
        instrumentCount < kReachableInstruments ? instrumentCount : kReachableInstruments;
    Instrument instruments[kReachableInstruments];
    if (samples > 0) {
        song->samples = static_cast<sndSample**>(sndMemCalloc(
            nullptr, samples * static_cast<int>(sizeof(sndSample*)), "src\\music_formats3m", 0));
        if (song->samples == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
    }
    for (int i = 0; i < samples; ++i) {
        sndSample* sample =
            loadInstrument(source, word(pointers.data() + 2 * i) * 16u, instruments[i]);
        if (sample == nullptr) {
            return false;
        }
        song->samples[i] = sample;
        // The count grows with each sample, so after a failure halfway it covers exactly the slots
        // that are filled.
        song->sampleCount = i + 1;
    }

    // Patterns: those the orders name and those the file holds; a pattern only named stays empty.
    const int kept = filePatterns < kReachablePatterns ? filePatterns : kReachablePatterns;
    // If the orders name pattern 9 and the file holds four patterns, ten are made and 4 to 9 stay
    // empty. The order list isn't empty at this point, so there is at least one pattern and the
    // allocation size isn't zero.
    const int patterns = patternsFromOrders > kept ? patternsFromOrders : kept;
    song->patterns = static_cast<sndMusicPattern*>(sndMemCalloc(
        nullptr, patterns * static_cast<int>(sizeof(sndMusicPattern)), "src\\music_formats3m", 0));
    if (song->patterns == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    song->patternCount = patterns;
    for (int p = 0; p < patterns; ++p) {
        song->patterns[p].rows = kRows;
        // Without channels the cells stay null, and processRow treats that as rows of nothing.
        if (channels == 0) {
            continue;
        }
        song->patterns[p].cells = static_cast<sndS3MCell*>(
            sndMemCalloc(nullptr, kRows * channels * static_cast<int>(sizeof(sndS3MCell)),
                         "src\\music_formats3m", 0));
        if (song->patterns[p].cells == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
        // Patterns named just by an order have no entry in the pointer table. The index below
        // steps over the file's full instrument count, not the capped one, because the table lists
        // all of them before the patterns.
        if (p >= filePatterns) {
            continue;
        }
        // The packed data runs from the length word to the end the word gives, or the file's.
        const int64_t at = word(pointers.data() + 2 * (instrumentCount + p)) * 16;
        uint8_t lengthWord[2];
        if (!source.readAt(at, lengthWord, 2)) {
            continue;
        }
        // The length word counts its own two bytes: 102 means 100 packed bytes. Words of 0 and 1
        // come out negative and are dropped by the test below.
        int64_t packedLength = int64_t(word(lengthWord)) - 2;
        if (packedLength > source.available(at + 2)) {
            packedLength = source.available(at + 2);
        }
        if (packedLength <= 0) {
            continue;
        }
        Buffer packed(packedLength);
        if (packed.data() == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
        if (source.readAt(at + 2, packed.data(), packedLength)) {
            unpack(packed.data(), static_cast<int>(packedLength), channelMap, channels,
                   song->patterns[p].cells);
        }
    }

    // Sample data, always unsigned in the file, stored signed.
    for (int i = 0; i < samples; ++i) {
        const Instrument& in = instruments[i];
        if (in.length == 0) {
            continue;
        }
        // The length was cut to the file's size in loadInstrument, so the byte count fits the int
        // cast below.
        const int64_t bytes = int64_t(in.length) * (in.sixteenBit ? 2 : 1);
        Buffer data(bytes);
        if (data.data() == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
        if (!source.readAt(in.dataOffset, data.data(), bytes) ||
            !sndSampleWrite(song->samples[i], data.data(), 0, static_cast<int>(bytes),
                            in.sixteenBit ? 0x90 : 0x88)) {
            return fail(SND_ERR_FILE_DECODING);
        }
    }
    return true;
}

// ---- Playing ----------------------------------------------------------------------------------

namespace {

// The numbers are the letters' places in the alphabet, matching the byte stored in a cell; 0 is
// left for no effect.
enum Effect {
    kA = 1,
    kB,
    kC,
    kD,
    kE,
    kF,
    kG,
    kH,
    kI,
    kJ,
    kK,
    kL,
    kM,
    kN,
    kO,
    kP,
    kQ,
    kR,
    kS,
    kT,
    kU,
    kV,
    kW,
    kX,
    kY,
    kZ,
};

// Periods of twelve semitones, highest pitch last. tablePeriod multiplies by 16 and halves once
// per octave: note 48 gives 1712 * 16 >> 4 = 1712.
const int kBase[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906};

// Half a sine wave with its peak at 255. The callers add the sign of the other half.
const uint8_t kWave[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                           224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                           212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Dividing this by a period gives the playback rate in Hz: 14317056 / 1712 = 8362.
constexpr int kFrequencyClock = 14317056;

int clampVolume(int volume) {
    return volume < 0 ? 0 : (volume > 64 ? 64 : volume);
}

// Needs a note of 0 to 119, which sndS3MPeriod ensures. The four listed notes lie one above what
// the formula truncates to: note 88 would give 1356 * 16 >> 7 = 169 instead of 170.
int tablePeriod(int note) {
    switch (note) {
    case 88:
        return 170;
    case 91:
        return 143;
    case 92:
        return 135;
    case 100:
        return 85;
    default:
        return (kBase[note % 12] * 16) >> (note / 12);
    }
}

// The result isn't null: a channel without a voice hands out its own placeholder, so effects can
// keep updating volume and period while nothing sounds.
sndMusicVoice* voiceOf(sndS3MChannel& channel) {
    return channel.voices != nullptr ? channel.voices : &channel.placeholder;
}

// The channel's instrument, or the silent sample when the song has no such instrument (or it was
// freed).
sndSample* sampleOf(const sndSong* song, int instrument) {
    if (instrument >= 0 && instrument < song->sampleCount && song->samples[instrument] != nullptr) {
        return song->samples[instrument];
    }
    return sndS3MInvalidSample();
}

// The channel must be an element of the song's own array, as the index comes from pointer
// subtraction.
int channelIndex(const sndSong* song, const sndS3MChannel* channel) {
    return static_cast<int>(channel - song->channels);
}

// The value of a vibrato or tremolo wave at a position (-32..31).
int waveValue(int waveform, int position) {
    // Returns a magnitude; callers negate it for negative positions. The ramp is mirrored there so
    // that the signed wave rises steadily: position -32 gives 255 (used as -255), -1 gives 7 (used
    // as -7), 0 gives 0 and 31 gives 248. Waveforms 4 to 7 have the same shapes as 0 to 3 and
    // differ in applyInstrument, which leaves their position alone.
    const int index = position & 31;
    switch (waveform & 3) {
    case 0:
        return kWave[index];
    case 1: {
        int value = (index * 8) & ~7;
        return position < 0 ? 255 - value : value;
    }
    case 2:
        return 255;
    default:
        return std::rand() & 255;
    }
}

// Wraps over a cycle of 64 steps: position 30 at speed 4 goes to 34 and then to -30.
int advance(int position, int speed) {
    position += speed;
    while (position > 31) {
        position -= 64;
    }
    return position;
}

// Sounds for tremorOn calls, then mutes for tremorOff calls. It runs on tick 0 too, so parameter
// 0x23 gives 3 ticks on and 4 off. Muting goes through volumeDelta, which leaves the real volume
// intact for the next audible phase.
void tremorStep(sndS3MChannel& c, sndMusicVoice* v) {
    if (c.tremorCounter >= c.tremorOn) {
        v->volumeDelta = -v->volume;
    }
    if (++c.tremorCounter >= c.tremorOn + c.tremorOff) {
        c.tremorCounter = 0;
    }
    v->flags |= SND_VOICE_VOLUME;
}

// A note sets the channel's period and, unless a tone portamento slides to it, starts on a voice.
void startNote(sndSong* song, sndS3MChannel& c, int effect) {
    sndSample* sample = sampleOf(song, c.instrument);
    if (c.voices == nullptr || c.voices->channel == nullptr) {
        // When no engine channel is free the placeholder carries the effects silently.
        sndMusicAllocVoice(song, channelIndex(song, &c), sample);
    }
    // Fetched after the allocation, because the channel may have had just its placeholder before
    // it.
    sndMusicVoice* v = voiceOf(c);
    c.period = sndS3MPeriod(c.note, sample);
    v->pan = c.defaultPan;
    // With a tone portamento the voice keeps its old period and sound. The new note's period sits
    // in c.period, from where tickZeroEffect copies it to the slide target.
    if (effect != kG && effect != kL) {
        v->period = c.period;
        v->sample = sample;
        v->flags |= SND_VOICE_TRIGGER;
    }
}

void applyInstrument(sndSong* song, sndS3MChannel& c, sndMusicVoice* v) {
    v->volume = clampVolume(sampleOf(song, c.instrument)->defaultVolume);
    c.tremorCounter = 0;
    // Waveform values of 4 and up carry on from their old position instead of restarting with the
    // instrument.
    if ((c.vibratoWaveform & 0xF) < 4) {
        c.vibratoPosition = 0;
    }
    if ((c.tremoloWaveform & 0xF) < 4) {
        c.tremoloPosition = 0;
    }
}

// The cell's own columns, shared by the row's first tick and a delayed note.
void applyColumns(sndSong* song, sndS3MChannel& c, const sndS3MCell& cell, sndMusicVoice*& v) {
    // The order sets the priority: the instrument loads its default volume, the volume column
    // replaces that and a note cut silences both. The voice pointer is passed by reference because
    // startNote can move the channel from its placeholder to a real voice.
    if (cell.note > 0) {
        startNote(song, c, c.effect);
        v = voiceOf(c);
    }
    if (cell.instrument != 0) {
        applyInstrument(song, c, v);
    }
    v->flags |= SND_VOICE_FREQUENCY | SND_VOICE_VOLUME | SND_VOICE_PAN;
    v->periodDelta = 0;
    if (cell.volume != 0) {
        v->volume = clampVolume(cell.volume - 1);
    }
    if (cell.note < 0) {
        v->volume = 0;
    }
}

// Past the end of the order list: order 0 and the song counts as finished.
int orderAfter(sndSong* song, int order) {
    // Returns the order to play next. The finished mark is acted on at the start of the next row,
    // so the current row still plays out.
    if (order >= song->songLength || order < 0) {
        song->finished = true;
        return 0;
    }
    return order;
}

void tickZeroEffect(sndSong* song, sndS3MChannel& c, sndMusicVoice* v, bool rowHasJump,
                    bool& rowHasBreak) {
    const int p = c.parameter;
    const int x = p >> 4;
    const int y = p & 0xF;
    switch (c.effect) {
    case kA:
        song->speed = p;
        break;
    case kB:
        song->nextOrder = orderAfter(song, p);
        // A jump and a break in one row combine in either column order. With a jump to order 3 and
        // a break to row 10, the break leaves the order alone because of rowHasJump, and the jump
        // leaves the row alone because of rowHasBreak.
        if (!rowHasBreak) {
            song->nextRow = 0;
        }
        break;
    case kC: {
        // The parameter is read as two decimal digits: 0x15 means row 15, not 21. Targets above 63
        // become row 0.
        int target = x * 10 + y;
        song->nextRow = target > 63 ? 0 : target;
        rowHasBreak = true;
        if (!rowHasJump) {
            song->nextOrder = orderAfter(song, song->order + 1);
        }
        break;
    }
    case kD: {
        if (p != 0) {
            c.volumeSlide = p;
        }
        const int mx = c.volumeSlide >> 4;
        const int my = c.volumeSlide & 0xF;
        // A nibble of 15 beside a non-zero one makes a fine slide, applied once here. With both
        // nibbles non-zero sndS3MVolumeSlide does nothing on later ticks. Plain slides act on this
        // tick just when fast slides are on.
        if (my == 0xF && mx != 0) {
            v->volume = clampVolume(v->volume + mx);
        } else if (mx == 0xF && my != 0) {
            v->volume = clampVolume(v->volume - my);
        } else if (song->fastVolumeSlides) {
            if (my == 0) {
                v->volume = clampVolume(v->volume + mx);
            } else if (mx == 0) {
                v->volume = clampVolume(v->volume - my);
            }
        }
        break;
    }
    case kE:
    case kF: {
        if (p != 0) {
            c.portamento = p;
        }
        // A larger period is a lower pitch, so sliding down adds. Parameters from 0xE0 up act on
        // this tick alone: 0xF2 moves the period by 8 and 0xE2 by 2. Smaller ones wait for
        // tickEffect.
        const int sign = c.effect == kE ? 1 : -1;
        const int m = c.portamento;
        if ((m >> 4) == 0xF) {
            v->period += sign * 4 * (m & 0xF);
        } else if ((m >> 4) == 0xE) {
            v->period += sign * (m & 0xF);
        }
        break;
    }
    case kG:
        if (p != 0) {
            c.portaSpeed = p;
        }
        c.portaTarget = c.period;
        // The old note goes on sounding, and the period first moves on the next tick.
        v->flags &= ~(SND_VOICE_TRIGGER | SND_VOICE_FREQUENCY);
        break;
    case kH:
    case kU:
        if (x != 0) {
            // Speed and depth are remembered separately, so a zero nibble changes one and keeps
            // the other.
            c.vibratoSpeed = x;
        }
        if (y != 0) {
            c.vibratoDepth = y;
        }
        break;
    case kI:
        if (p != 0) {
            c.tremorOn = x + 1;
            c.tremorOff = y + 1;
        }
        tremorStep(c, v);
        break;
    case kJ:
        if (p != 0) {
            c.arpeggio = p;
        }
        break;
    case kK:
        if (p != 0) {
            c.volumeSlide = p;
        }
        break;
    case kL:
        if (p != 0) {
            c.volumeSlide = p;
        }
        c.portaTarget = c.period;
        v->flags &= ~(SND_VOICE_TRIGGER | SND_VOICE_FREQUENCY);
        break;
    case kO: {
        const sndSample* sample = v->sample != nullptr ? v->sample : sampleOf(song, c.instrument);
        const uint64_t offset = uint64_t(p) * 256;
        // An offset at or beyond the end of the playable range silences the voice. For a looped
        // sample that is the loop end, otherwise the sample's length.
        if (offset >= uint64_t(sample->loopStart) + sample->loopLength) {
            v->flags |= SND_VOICE_STOP;
        } else {
            v->startOffset = static_cast<uint32_t>(offset);
        }
        break;
    }
    case kQ:
        if (p != 0) {
            c.retriggerVolume = x;
            c.retriggerInterval = y;
        }
        break;
    case kR:
        if (x != 0) {
            c.tremoloSpeed = x;
        }
        if (y != 0) {
            c.tremoloDepth = y;
        }
        break;
    case kS:
        switch (x) {
        case 0x2: {
            sndSample* sample = sampleOf(song, c.instrument);
            // The rate is stored in the sample, so it affects later period calculations on every
            // channel using it. This row's note already has its period. The silent sample is
            // skipped because all songs share it.
            if (sample != sndS3MInvalidSample()) {
                sample->baseNoteRate = sndMusicFinetuneRate(y);
            }
            break;
        }
        case 0x3:
            c.vibratoWaveform = y;
            break;
        case 0x4:
            c.tremoloWaveform = y;
            break;
        case 0x8:
            v->pan = y << 4;
            break;
        case 0xA:
            // Swaps the two halves of the range: 0 gives 128, 7 gives 240, 8 gives 0 and 15 gives
            // 112.
            v->pan = (y < 8 ? y + 8 : y - 8) << 4;
            break;
        case 0xB:
            if (y == 0) {
                c.loopRow = song->row;
            } else {
                // The first pass loads the count and later passes lower it; while it isn't zero
                // the song goes back to loopRow. A parameter of 2 goes back twice, so the section
                // is heard three times. Leaving nextOrder unset keeps the loop within the pattern.
                c.loopCount = c.loopCount == 0 ? y : c.loopCount - 1;
                if (c.loopCount != 0) {
                    song->nextRow = c.loopRow;
                }
            }
            break;
        case 0xD:
            // Undoes what applyColumns has just done, using the values processRow saved before it.
            // tickEffect applies the cell again when the tick in the low nibble comes.
            v->volume = c.savedVolume;
            v->period = c.savedPeriod;
            v->flags &= ~SND_VOICE_TRIGGER;
            break;
        case 0xE:
            // Added to the row's length in sndS3MTick: at speed 6 a parameter of 2 gives 6 + 12 =
            // 18 ticks.
            song->patternDelay = song->speed * y;
            break;
        default:
            break;
        }
        break;
    case kT:
        if (p > 31) {
            sndMusicSetTempo(song, p);
        }
        break;
    case kV:
        song->globalVolume = p > 64 ? 64 : p;
        break;
    case kX:
        v->pan = p * 2 > 255 ? 255 : p * 2;
        break;
    case kZ:
        sndMusicCallback(song, SND_MUSIC_CALLBACK_SYNC, p);
        break;
    default: // M, N, P, W and Y do nothing
        break;
    }
}

// The actions from 1 to 5 take off 1, 2, 4, 8 or 16, and 9 to 13 add the same amounts; 0, 8 and 14
// leave the volume as it is. The pitch goes back to the note's own period, so earlier slides are
// dropped at each restart.
void retrigger(sndS3MChannel& c, sndMusicVoice* v, int tick) {
    const int interval = c.retriggerInterval;
    if (interval == 0 || tick % interval != 0) {
        return;
    }
    int volume = v->volume;
    switch (c.retriggerVolume) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        volume -= 1 << (c.retriggerVolume - 1);
        break;
    case 6:
        volume = 0;
        break;
    case 7:
        volume /= 2;
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        volume += 1 << (c.retriggerVolume - 9);
        break;
    case 15:
        volume *= 2;
        break;
    default:
        break;
    }
    v->volume = clampVolume(volume);
    v->pan = c.defaultPan;
    v->period = c.period;
    v->flags |= SND_VOICE_TRIGGER | SND_VOICE_VOLUME | SND_VOICE_PAN | SND_VOICE_FREQUENCY;
}

void arpeggio(sndSong* song, sndS3MChannel& c, sndMusicVoice* v, int tick) {
    const int step = tick % 3;
    int offset = step == 1 ? c.arpeggio >> 4 : (step == 2 ? c.arpeggio & 0xF : 0);
    int note = c.note + offset;
    if (note > 119) {
        note = 119;
    }
    const sndSample* sample = v->sample != nullptr ? v->sample : sampleOf(song, c.instrument);
    // The step is a difference between two note periods, so a slide already made to v->period is
    // kept. A parameter of 0x47 plays the note, then 4 and 7 semitones above it, over three ticks.
    v->periodDelta = sndS3MPeriod(note, sample) - sndS3MPeriod(c.note, sample);
    v->flags |= SND_VOICE_FREQUENCY;
}

void tickEffect(sndSong* song, sndS3MChannel& c, sndMusicVoice*& v) {
    // Cleared on each tick, so vibrato, arpeggio and tremor offsets don't pile up and outputVoice
    // sends just what this tick flags.
    v->volumeDelta = 0;
    v->periodDelta = 0;
    v->flags = 0;
    const int tick = song->tick;
    const int y = c.parameter & 0xF;
    switch (c.effect) {
    case kD:
        sndS3MVolumeSlide(song, &c, v);
        break;
    case kE:
    case kF: {
        const int m = c.portamento;
        if (m < 0xE0) {
            // Sliding down for hours reaches a period no note has, never an overflow.
            v->period = std::min(v->period + (c.effect == kE ? 4 : -4) * m, 1 << 24);
            v->flags |= SND_VOICE_FREQUENCY;
            if (c.effect == kF && v->period <= 0) {
                v->flags |= SND_VOICE_STOP;
            }
        }
        break;
    }
    case kG:
        sndS3MTonePortamento(&c, v);
        break;
    case kH:
        sndS3MVibrato(&c, v);
        break;
    case kU:
        sndS3MFineVibrato(&c, v);
        break;
    case kI:
        tremorStep(c, v);
        break;
    case kJ:
        arpeggio(song, c, v, tick);
        break;
    case kK:
        sndS3MVibrato(&c, v);
        sndS3MVolumeSlide(song, &c, v);
        break;
    case kL:
        sndS3MTonePortamento(&c, v);
        sndS3MVolumeSlide(song, &c, v);
        break;
    case kQ:
        retrigger(c, v, tick);
        break;
    case kR:
        sndS3MTremolo(&c, v);
        break;
    case kS:
        // A cut writes the volume itself rather than the delta, so the channel stays silent after
        // this tick until something sets a volume.
        if ((c.parameter >> 4) == 0xC && tick == y) {
            v->volume = 0;
            v->flags |= SND_VOICE_VOLUME;
        } else if ((c.parameter >> 4) == 0xD && tick == y) {
            const sndS3MCell cell = c.cell;
            if (cell.note > 0) {
                c.note = cell.note - 1;
            }
            applyColumns(song, c, cell, v);
        }
        break;
    default:
        break;
    }
}

// Sends what changed to the voice's engine channel.
void outputVoice(sndSong* song, sndMusicVoice* v) {
    sndChannel* channel = v->channel;
    if (channel == nullptr) {
        return;
    }
    const int index = channel->index;
    const int period = v->period + v->periodDelta;
    if (period == 0) {
        v->flags &= ~SND_VOICE_FREQUENCY;
    }
    if (song->cullChannels > 0 && v->volume + v->volumeDelta < song->cullVolume) {
        int playing = 0;
        // Counts the song's channels that are sounding. The cast relies on the ring link lying at
        // the very start of sndChannel.
        for (sndChannelRing* link = song->voices.next; link != &song->voices; link = link->next) {
            playing += reinterpret_cast<sndChannel*>(link)->currentSample != nullptr;
        }
        if (playing > song->cullChannels) {
            v->flags |= SND_VOICE_STOP;
        }
    }
    if (v->flags & SND_VOICE_TRIGGER) {
        sndSample* sample = v->sample != nullptr ? v->sample : sndS3MInvalidSample();
        if (sample == sndS3MInvalidSample() || sample->length == 0) {
            sndChannelStop(index); // an instrument the song lacks plays nothing
        } else {
            // The lock covers the play, the move between lists and the start position, so the
            // mixer doesn't meet the channel halfway.
            sndMixerLock();
            if (sndPlaySample(index, sample) >= 0) {
                // The play links the channel into the channel mix; it belongs in the song's list.
                channel->flags |= SND_CHANNEL_RESERVED | SND_CHANNEL_LINKED_ELSEWHERE;
                sndRingUnlink(&channel->ring);
                sndRingAppend(&song->voices, &channel->ring);
                channel->owner = &song->voices;
                if (v->startOffset > 0) {
                    sndChannelSetPosition(index, static_cast<int>(v->startOffset));
                }
                v->started = true;
            }
            // Cleared even when the play failed, or the offset would carry over to a later note.
            v->startOffset = 0;
            sndMixerUnlock();
        }
        v->flags |=
            SND_VOICE_VOLUME | SND_VOICE_PAN | (period != 0 ? uint32_t(SND_VOICE_FREQUENCY) : 0u);
    }
    if (v->flags & SND_VOICE_VOLUME) {
        const int volume = clampVolume(v->volume + v->volumeDelta);
        // Full values of 64, 64 and 256 give 1048576 >> 13 = 128; a voice volume of 32 gives 64.
        sndChannelSetVolume(index, (volume * song->globalVolume * song->masterVolume) >> 13);
    }
    if (v->flags & SND_VOICE_PAN) {
        // Scales the distance from the centre: at separation 0.5 a pan of 255 becomes 191, and at
        // 0 every voice is centred.
        sndChannelSetPanRaw(index, static_cast<int>((v->pan - 128) * song->panSeparation + 128));
    }
    if (v->flags & SND_VOICE_FREQUENCY) {
        // Slides and vibrato can push the sum below 1; the limit avoids a division by zero and a
        // negative rate.
        sndChannelSetFrequency(index, kFrequencyClock / (period < 1 ? 1 : period));
    }
    // Tested after the trigger, so when one tick asks for both, the stop wins.
    if (v->flags & SND_VOICE_STOP) {
        sndChannelStop(index);
        v->startOffset = 0;
    }
    // A sound that has ended gives its engine channel back.
    if (v->started && channel->currentSample == nullptr) {
        sndMusicReturnChannel(v);
    }
}

// A retrigger or a delayed note after the channel's sound ended (its engine channel went back)
// borrows an engine channel again.
void outputChannel(sndSong* song, sndS3MChannel& c) {
    const sndMusicVoice* v = voiceOf(c);
    if ((v->flags & SND_VOICE_TRIGGER) && (c.voices == nullptr || c.voices->channel == nullptr)) {
        sndMusicAllocVoice(song, channelIndex(song, &c), v->sample);
    }
    for (sndMusicVoice* voice = c.voices; voice != nullptr; voice = voice->next) {
        outputVoice(song, voice);
    }
}

void processRow(sndSong* song) {
    if (song->order < 0 || song->order >= song->songLength) {
        song->order = 0;
    }
    if (song->row < 0 || song->row > 63) {
        song->row = 0;
    }
    const int pattern = song->orders[song->order];
    const sndS3MCell* cells =
        pattern < song->patternCount ? song->patterns[pattern].cells : nullptr;
    const int channels = song->channelCount;
    // Jumps are looked up before any effect runs, because a break in an earlier channel has to
    // know of a jump further right.
    bool rowHasJump = false;
    for (int ch = 0; cells != nullptr && ch < channels; ++ch) {
        rowHasJump = rowHasJump || cells[song->row * channels + ch].effect == kB;
    }
    bool rowHasBreak = false;
    for (int ch = 0; ch < channels; ++ch) {
        sndS3MChannel& c = song->channels[ch];
        // A pattern without cells plays as empty rows, so running effects end and timing goes on
        // as usual.
        const sndS3MCell cell = cells != nullptr ? cells[song->row * channels + ch] : sndS3MCell{};
        c.cell = cell;
        sndMusicVoice* v = voiceOf(c);
        if (cell.instrument != 0) {
            c.instrument = cell.instrument - 1;
            sndMusicCallback(song, SND_MUSIC_CALLBACK_INSTRUMENT, cell.instrument);
        }
        if (cell.note > 0) {
            c.note = cell.note - 1;
        }
        // Taken before the columns change the voice, so that a delayed note can put them back.
        c.savedVolume = v->volume;
        c.savedPeriod = v->period;
        // When a tremolo ends, its last offset is added to the volume, so the level stays where
        // the wave left it.
        if (c.effect == kR && cell.effect != kR) {
            v->volume = clampVolume(v->volume + c.tremoloLastDelta);
            c.tremoloLastDelta = 0;
        }
        c.effect = cell.effect;
        c.parameter = cell.parameter;
        v->volumeDelta = 0;
        v->flags = 0;
        // Columns come before effects, since effects override them: a pan command replaces the pan
        // a note has just set, and a portamento clears flags.
        applyColumns(song, c, cell, v);
        tickZeroEffect(song, c, v, rowHasJump, rowHasBreak);
        outputChannel(song, c);
    }
}

} // namespace

void sndS3MVolumeSlide(sndSong*, sndS3MChannel* c, sndMusicVoice* v) {
    // Slides when one nibble is zero. With both set it leaves the volume alone, as such parameters
    // are fine slides handled on tick 0.
    const int x = c->volumeSlide >> 4;
    const int y = c->volumeSlide & 0xF;
    if (y == 0) {
        v->volume = clampVolume(v->volume + x);
    } else if (x == 0) {
        v->volume = clampVolume(v->volume - y);
    }
    v->flags |= SND_VOICE_VOLUME;
}

void sndS3MTonePortamento(sndS3MChannel* c, sndMusicVoice* v) {
    // Stops exactly on the target: from 1712 to 1500 at speed 10 the steps are 40, reaching 1512
    // after five calls and 1500 on the sixth.
    const int step = 4 * c->portaSpeed;
    if (v->period < c->portaTarget) {
        v->period = v->period + step > c->portaTarget ? c->portaTarget : v->period + step;
    } else if (v->period > c->portaTarget) {
        v->period = v->period - step < c->portaTarget ? c->portaTarget : v->period - step;
    }
    v->flags |= SND_VOICE_FREQUENCY;
}

void sndS3MVibrato(sndS3MChannel* c, sndMusicVoice* v) {
    // Depth 4 at the wave's peak gives 4 * 255 >> 5 = 31, rounded down to 28. The offset goes to
    // periodDelta, so the note's own period isn't disturbed.
    int delta = ((c->vibratoDepth * waveValue(c->vibratoWaveform, c->vibratoPosition)) >> 5) & ~3;
    v->periodDelta = c->vibratoPosition < 0 ? -delta : delta;
    c->vibratoPosition = advance(c->vibratoPosition, c->vibratoSpeed);
    v->flags |= SND_VOICE_FREQUENCY;
}

void sndS3MFineVibrato(sndS3MChannel* c, sndMusicVoice* v) {
    // Shifts two bits further than sndS3MVibrato and skips the rounding to 4: depth 4 at the peak
    // gives 7.
    int delta = (c->vibratoDepth * waveValue(c->vibratoWaveform, c->vibratoPosition)) >> 7;
    v->periodDelta = c->vibratoPosition < 0 ? -delta : delta;
    c->vibratoPosition = advance(c->vibratoPosition, c->vibratoSpeed);
    v->flags |= SND_VOICE_FREQUENCY;
}

void sndS3MTremolo(sndS3MChannel* c, sndMusicVoice* v) {
    int delta = (c->tremoloDepth * waveValue(c->tremoloWaveform, c->tremoloPosition)) >> 6;
    if (c->tremoloPosition < 0) {
        delta = -delta;
    }
    // The offset is cut so that the sum stays within 0 to 64: at volume 60 a delta of 15 becomes
    // 4. processRow later adds the stored delta to the volume, so it must be the cut one.
    if (v->volume + delta > 64) {
        delta = 64 - v->volume;
    } else if (v->volume + delta < 0) {
        delta = -v->volume;
    }
    v->volumeDelta = delta;
    c->tremoloLastDelta = delta;
    c->tremoloPosition = advance(c->tremoloPosition, c->tremoloSpeed);
    v->flags |= SND_VOICE_VOLUME;
}

// Scales the table period to the sample's rate: note 48 is 1712 at 8363 and 856 at 16726. A rate
// of 0 skips the division and leaves the table value.
int sndS3MPeriod(int note, const sndSample* sample) {
    if (note < 0) {
        note = 0;
    } else if (note > 119) {
        note = 119;
    }
    int64_t period = tablePeriod(note);
    const int rate = sample != nullptr ? sample->baseNoteRate : 8363;
    if (rate != 0) {
        period = period * 8363 / rate;
    }
    return static_cast<int>(period);
}

// Built once on first use and shared by all songs. outputVoice recognises it by address and stops
// the channel instead of playing it, so callers must not change it.
sndSample* sndS3MInvalidSample() {
    static sndSample invalid = [] {
        sndSample s{};
        std::strcpy(s.name, "Invalid Sample");
        s.index = -2;
        s.guardPosition = -1;
        s.maxPlays = -1;
        s.baseNoteRate = 8363;
        s.defaultVolume = 0;
        s.songOwned = true;
        return s;
    }();
    return &invalid;
}

void sndS3MTick(sndSong* song) {
    if (song == nullptr || song->songLength <= 0 ||
        (song->channels == nullptr && song->channelCount > 0)) {
        return;
    }
    if (song->tick == 0) {
        // The end is checked when a new row is due, so the last row gets all its ticks before the
        // song stops.
        if (song->finished && !song->looping) {
            sndMusicStop(song);
        } else {
            if (song->nextOrder >= 0) {
                song->order = song->nextOrder < song->songLength ? song->nextOrder : 0;
                sndMusicCallback(song, SND_MUSIC_CALLBACK_ORDER, song->order);
            }
            if (song->nextRow >= 0) {
                song->row = song->nextRow;
                sndMusicCallback(song, SND_MUSIC_CALLBACK_ROW, song->row);
            }
            // Reset before the row is read, so that a value of 0 or more afterwards must come from
            // one of its effects.
            song->nextRow = -1;
            song->nextOrder = -1;
            processRow(song);
            // With no jump, break or loop the song moves down one row, and after row 63 to the
            // next order. Past the last order it goes to the restart order and is marked finished;
            // a looping song simply plays on from there.
            if (song->nextRow < 0 && song->nextOrder < 0) {
                song->nextRow = song->row + 1;
                if (song->nextRow >= 64) {
                    song->nextRow = 0;
                    song->nextOrder = song->order + 1;
                    if (song->nextOrder >= song->songLength) {
                        song->nextOrder =
                            song->restartOrder < song->songLength ? song->restartOrder : 0;
                        song->finished = true;
                    }
                }
            } else if (song->nextRow < 0) {
                // An order jump that named no row starts at the top of the pattern.
                song->nextRow = 0;
            }
        }
    } else {
        for (int ch = 0; ch < song->channelCount; ++ch) {
            sndS3MChannel& c = song->channels[ch];
            sndMusicVoice* v = voiceOf(c);
            tickEffect(song, c, v);
            outputChannel(song, c);
        }
    }
    // Compared with "at least", so that speed 0 (A00) plays a row every tick rather than freezing.
    if (++song->tick >= song->speed + song->patternDelay) {
        // Tick 0 makes the next call read a row. The delay belongs to the row just ended, so it is
        // cleared with it.
        song->tick = 0;
        song->patternDelay = 0;
    }
}

void sndS3MReleaseVoices(sndS3MChannel* channel) {
    while (channel->voices != nullptr) {
        sndMusicVoice* voice = channel->voices;
        // The voice is taken off the list before its engine channel is returned and its memory
        // freed. At the end the list is null, and voiceOf falls back to the placeholder.
        channel->voices = voice->next;
        if (voice->channel != nullptr) {
            sndMusicReturnChannel(voice);
        }
        sndMemFree(nullptr, voice);
    }
}
