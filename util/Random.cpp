// The rotating ISAAC variant behind util::Random, and the runtime-generator fraction.
#include "util/Random.h"

#include "lang/ObjectLock.h"

#include <cstring>

namespace {

// Turns a seed into a repeatable stream of 32-bit words. setSeed draws a block from the C
// runtime's generator, absorbs it into the state in two passes and runs generateBatch; draw then
// hands out the results from the highest index down and runs another batch when they are used up.
// The bounded nextInt forms shape words taken from draw. Any change to the number or order of
// these steps changes what a given seed yields.
const int kWords = 256;

// count must lie between 1 and 31, since a shift by 32 is undefined. Rotating 1 right by 2 gives
// 0x40000000.
inline uint32_t rotateRight(uint32_t value, int count) {
    return (value >> count) | (value << (32 - count));
}

// The eight-word mixing step of the seeding, with rotations where ISAAC shifts right.
void mix(uint32_t v[8]) {
    uint32_t &a = v[0], &b = v[1], &c = v[2], &d = v[3], &e = v[4], &f = v[5], &g = v[6], &h = v[7];
    a ^= b << 11;
    d += a;
    b += c;
    b ^= rotateRight(c, 2);
    e += b;
    c += d;
    c ^= d << 8;
    f += c;
    d += e;
    d ^= rotateRight(e, 16);
    g += d;
    e += f;
    e ^= f << 10;
    h += e;
    f += g;
    f ^= rotateRight(g, 4);
    a += f;
    g += h;
    g ^= h << 8;
    b += g;
    h += a;
    h ^= rotateRight(a, 9);
    c += h;
    a += b;
}

// Adds the block into the words eight at a time, mixes, and stores the words into the state.
void absorb(uint32_t words[8], const uint32_t* block, uint32_t* state) {
    // words carries over from one group of eight to the next, so each stored group depends on
    // those before it. block and state may be the same array, because a group is read before it is
    // overwritten.
    for (int i = 0; i < kWords; i += 8) {
        for (int j = 0; j < 8; ++j) {
            words[j] += block[i + j];
        }
        mix(words);
        std::memcpy(state + i, words, sizeof(uint32_t) * 8);
    }
}

thread_local bool fractionSeeded = false;

} // namespace

namespace util {

Random::Random()
    : m_offset(0), m_seedTime(0), m_index(0), m_results(nullptr), m_state(nullptr), m_a(0), m_b(0),
      m_c(0) {
    // setSeed deletes the old arrays, which is why both pointers had to start as null.
    setSeed(static_cast<int>(GetTickCount()));
}

Random::~Random() {
    delete[] m_results;
    delete[] m_state;
}

bool Random::isInstanceOf(const char* className) const {
    return std::strcmp(className, "Random") == 0 || Object::isInstanceOf(className);
}

const char* Random::getClassName() const {
    return "Random";
}

void Random::setSeed(int seed) {
    m_a = m_b = m_c = 0;
    crtSrand(static_cast<unsigned int>(seed));
    // The first draw decides how many are thrown away: 12345 skips 2345 more.
    int skip = crtRand() % 10000;
    for (int i = 0; i < skip; ++i) {
        crtRand();
    }
    uint32_t seedBlock[kWords];
    for (uint32_t& word : seedBlock) {
        word = static_cast<uint32_t>(crtRand());
    }
    m_seedTime = GetTickCount();

    delete[] m_results;
    delete[] m_state;
    m_results = new uint32_t[kWords];
    m_state = new uint32_t[kWords]();
    std::memcpy(m_results, seedBlock, sizeof(seedBlock));

    uint32_t words[8];
    for (uint32_t& word : words) {
        word = 0x9e3779b9u;
    }
    for (int i = 0; i < 4; ++i) {
        mix(words);
    }
    absorb(words, m_results, m_state);
    // The first pass carries seed words only forwards; this one, over the state itself, lets the
    // last words reach the first.
    absorb(words, m_state, m_state);
    generateBatch();
    // One past the end, because draw lowers the index before using it: the first word is
    // m_results[255].
    m_index = kWords;
}

void Random::generateBatch() {
    m_c += 1;
    m_b += m_c;
    uint32_t a = m_a;
    uint32_t b = m_b;
    for (int i = 0; i < kWords; ++i) {
        uint32_t x = m_state[i];
        switch (i & 3) {
        case 0:
            a ^= a << 13;
            break;
        case 1:
            a ^= rotateRight(a, 6);
            break;
        case 2:
            a ^= a << 2;
            break;
        default:
            a ^= rotateRight(a, 16);
            break;
        }
        // The mask wraps the index around the 256 words, so i = 200 reads word 72.
        a += m_state[(i + 128) & 255];
        uint32_t y = m_state[(x >> 2) & 255] + a + b;
        m_state[i] = y;
        // Must follow the store to m_state[i], as the index taken from y may be i itself.
        b = m_state[(y >> 10) & 255] + x;
        m_results[i] = b;
    }
    m_a = a;
    m_b = b;
}

uint32_t Random::draw() {
    int32_t index = --m_index;
    if (index < 0) {
        ObjectLock guard(this, true);
        // Another thread may have refilled the batch while this one waited for the monitor.
        index = --m_index;
        if (index < 0) {
            generateBatch();
            // The refilling thread takes result 255 itself, so the next draw gets 254.
            index = 255;
            m_index = index;
        }
    }
    return m_results[index];
}

int Random::nextInt() {
    return static_cast<int>(draw());
}

int Random::nextInt(int n) {
    if (n < 1) {
        return 0;
    }
    int bits = 0;
    while (bits < 31 && (n >> bits) != 0) {
        ++bits;
    }
    // For n = 5, bits is 3 and the mask 7. The loop keeps the top three bits of each word and
    // draws again on 6 or 7, which avoids the bias of a remainder but makes the number of words
    // used vary.
    uint32_t mask = (1u << bits) - 1u;
    uint32_t value;
    do {
        int32_t word = static_cast<int32_t>(draw());
        value =
            (static_cast<uint32_t>(word >> (32 - bits)) + static_cast<uint32_t>(m_offset)) & mask;
    } while (value > static_cast<uint32_t>(n));
    return static_cast<int>(value);
}

int Random::nextInt(int a, int b) {
    if (a == b) {
        // Equal bounds use up no word, so the stream stays where it was.
        return a;
    }
    // Bounds 8 and 3 give low 3 and span 5, hence results from 3 to 8.
    int low = a < b ? a : b;
    uint32_t span = a < b ? uint32_t(b) - uint32_t(a) : uint32_t(a) - uint32_t(b);
    return static_cast<int>(uint32_t(low) + uint32_t(nextInt(static_cast<int>(span))));
}

} // namespace util

// Seeding the runtime here cannot disturb a Random that is already seeded, since setSeed took all
// it needed from that generator.
double randomFraction() {
    if (!fractionSeeded) {
        fractionSeeded = true;
        crtSrand(GetTickCount());
    }
    return crtRand() * (1.0 / 32768.0);
}
