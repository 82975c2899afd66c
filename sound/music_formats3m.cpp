// The S3M loader. Every count, offset and length in the file is checked against the file: a
// damaged or hostile module loads what is valid or fails with an error, never reads outside the
// file or the tables.
#include "sound/music_formats3m.h"

#include "sound/rorozu_sample.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRows = 64;
// Order values are bytes below 254 and cells name instruments by a byte, so no module can play
// a pattern or an instrument beyond these.
constexpr int kReachablePatterns = 254;
constexpr int kReachableInstruments = 255;

uint32_t word(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

uint32_t dword(const uint8_t* p) {
    return word(p) | (word(p + 2) << 16);
}

// Reads through the engine's file layer, never past the end of the file.
class Source {
public:
    explicit Source(sndFile* file) : m_file(file) {
        sndFileSeek(file, 0, SEEK_END);
        m_size = sndFileTell(file);
        if (m_size < 0) {
            m_size = 0;
        }
        sndFileSeek(file, 0, SEEK_SET);
    }

    bool readAt(int64_t offset, void* buffer, int64_t bytes) {
        if (offset < 0 || bytes < 0 || offset + bytes > m_size) {
            return false;
        }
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
    explicit Buffer(int64_t bytes)
        : m_data(bytes > 0 && bytes <= 0x7FFFFFFF
                     ? static_cast<uint8_t*>(
                           sndMemAlloc(nullptr, static_cast<int>(bytes), "src\\music_formats3m", 0))
                     : nullptr) {}
    ~Buffer() { sndMemFree(nullptr, m_data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uint8_t* data() const { return m_data; }

private:
    uint8_t* m_data;
};

bool fail(int error) {
    sndSetError(error);
    return false;
}

// A note byte: high nibble octave, low nibble semitone; 0xFE cut, 0xFF none. Octaves above 9
// and semitones above 11 are outside the period table: no note.
int8_t noteOf(uint8_t value) {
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
        int need = ((what & 0x20) ? 2 : 0) + ((what & 0x40) ? 1 : 0) + ((what & 0x80) ? 2 : 0);
        if (at + need > length) {
            return;
        }
        int channel = channelMap[what & 0x1F];
        sndS3MCell ignored{};
        sndS3MCell& cell = channel >= 0 ? cells[row * channels + channel] : ignored;
        if (what & 0x20) {
            cell.note = noteOf(packed[at]);
            cell.instrument = packed[at + 1];
            at += 2;
        }
        if (what & 0x40) {
            uint8_t volume = packed[at++];
            cell.volume = static_cast<uint8_t>((volume > 64 ? 64 : volume) + 1);
        }
        if (what & 0x80) {
            uint8_t effect = packed[at];
            cell.effect = effect <= 26 ? effect : 0;
            cell.parameter = packed[at + 1];
            at += 2;
        }
    }
}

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
    out.dataOffset = word(h + 14) * 16u;
    out.sixteenBit = (h[31] & 4) != 0;
    const int frameBytes = out.sixteenBit ? 2 : 1;
    int64_t length = present ? dword(h + 16) : 0;
    // The length stops at the end of the file.
    int64_t available = source.available(out.dataOffset) / frameBytes;
    if (length > available) {
        length = available;
    }
    out.length = static_cast<uint32_t>(length);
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
        sndSampleSetLoopPoints(sample, static_cast<int>(loopStart), static_cast<int>(loopEnd) - 1);
    } else {
        sample->loopStart = 0;
        sample->loopLength = out.length;
    }
    return sample;
}

} // namespace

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
    song->fastVolumeSlides = (flags & 0x40) || (version & 0xFFF) == 0x12C;
    song->globalVolume = header[48] > 64 ? 64 : header[48];
    song->initialSpeed = header[49];
    song->initialTempo = header[50];
    const bool stereo = (header[51] & 0x80) != 0;
    const bool panTable = header[53] == 0xFC;

    // Enabled channels, in file order, become the song's channels.
    int channelMap[32];
    int channels = 0;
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
        if (source.readAt(pointersAt + pointerCount * 2, pans, sizeof pans)) {
            for (int c = 0; c < 32; ++c) {
                if ((pans[c] & 0x10) && channelMap[c] >= 0) {
                    song->defaultPan[channelMap[c]] = static_cast<uint8_t>(pans[c] << 4);
                }
            }
        }
    }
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
        song->sampleCount = i + 1;
    }

    // Patterns: those the orders name and those the file holds; a pattern only named stays empty.
    const int kept = filePatterns < kReachablePatterns ? filePatterns : kReachablePatterns;
    const int patterns = patternsFromOrders > kept ? patternsFromOrders : kept;
    song->patterns = static_cast<sndMusicPattern*>(sndMemCalloc(
        nullptr, patterns * static_cast<int>(sizeof(sndMusicPattern)), "src\\music_formats3m", 0));
    if (song->patterns == nullptr) {
        return fail(SND_ERR_MEMORY);
    }
    song->patternCount = patterns;
    for (int p = 0; p < patterns; ++p) {
        song->patterns[p].rows = kRows;
        if (channels == 0) {
            continue;
        }
        song->patterns[p].cells = static_cast<sndS3MCell*>(
            sndMemCalloc(nullptr, kRows * channels * static_cast<int>(sizeof(sndS3MCell)),
                         "src\\music_formats3m", 0));
        if (song->patterns[p].cells == nullptr) {
            return fail(SND_ERR_MEMORY);
        }
        if (p >= filePatterns) {
            continue;
        }
        // The packed data runs from the length word to the end the word gives, or the file's.
        const int64_t at = word(pointers.data() + 2 * (instrumentCount + p)) * 16;
        uint8_t lengthWord[2];
        if (!source.readAt(at, lengthWord, 2)) {
            continue;
        }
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

void sndS3MReleaseVoices(sndS3MChannel* channel) {
    while (channel->voices != nullptr) {
        sndMusicVoice* voice = channel->voices;
        channel->voices = voice->next;
        if (voice->channel != nullptr) {
            sndChannelStop(voice->channel->handle);
            sndChannelSetReserved(voice->channel->handle, false);
        }
        sndMemFree(nullptr, voice);
    }
}
