// The typed format tables of the layer III decoder: a mistyped Huffman code or band boundary
// shows here before it shows as noise.
#include "sound/mpeg_tables.h"

#include <gtest/gtest.h>

namespace {

// Every pair table and quadruple table A is a complete prefix code: no code word starts another,
// and the code space is used exactly (Kraft sum 1).
TEST(MpegTables, HuffmanTablesAreCompletePrefixCodes) {
    struct Table {
        int select;
        int count;
        const uint16_t* codes16;
        const uint8_t* codes8;
        const uint8_t* lengths;
    };
    std::vector<Table> tables;
    for (int select : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 24}) {
        const sndMpegHuffmanCodes& h = sndMpegPairCodes(select);
        ASSERT_GT(h.size, 0) << select;
        tables.push_back({select, h.size * h.size, h.codes, nullptr, h.lengths});
    }
    tables.push_back({32, 16, nullptr, sndMpegQuadCodesA, sndMpegQuadLengthsA});
    for (const Table& t : tables) {
        SCOPED_TRACE(t.select);
        double kraft = 0.0;
        for (int i = 0; i < t.count; ++i) {
            uint32_t ci = t.codes16 ? t.codes16[i] : t.codes8[i];
            int li = t.lengths[i];
            ASSERT_GT(li, 0);
            ASSERT_EQ(ci >> li, 0u) << "code " << i << " longer than its length";
            kraft += 1.0 / double(1u << li);
            for (int j = 0; j < t.count; ++j) {
                uint32_t cj = t.codes16 ? t.codes16[j] : t.codes8[j];
                int lj = t.lengths[j];
                if (i != j && lj >= li) {
                    ASSERT_NE(cj >> (lj - li), ci) << "code " << i << " prefixes code " << j;
                }
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
    }
}

// Band boundaries rise from 0 to the end of the spectrum (576 long lines, 192 per short window).
TEST(MpegTables, BandBoundariesRiseToTheEnd) {
    for (int rate = 0; rate < 9; ++rate) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(sndMpegLongBands[rate][0], 0);
        EXPECT_EQ(sndMpegLongBands[rate][22], 576);
        for (int band = 0; band < 22; ++band) {
            EXPECT_LT(sndMpegLongBands[rate][band], sndMpegLongBands[rate][band + 1]);
        }
        EXPECT_EQ(sndMpegShortBands[rate][0], 0);
        EXPECT_EQ(sndMpegShortBands[rate][13], 192);
        for (int band = 0; band < 13; ++band) {
            EXPECT_LT(sndMpegShortBands[rate][band], sndMpegShortBands[rate][band + 1]);
        }
    }
}

} // namespace
