// Fuzz target for the tokenizer: any bytes, under option sets chosen by the first byte (numbers,
// significant line ends, single-character and unusual classes), read to the end or to an error.
#include "io/ByteArrayInputStream.h"
#include "io/StreamTokenizer.h"
#include "lang/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    uint8_t options = data[0];
    io::ByteArrayInputStream* input =
        new io::ByteArrayInputStream(data + 1, static_cast<int>(size - 1));
    io::StreamTokenizer* tokenizer = new io::StreamTokenizer(input);
    input->release();
    tokenizer->commentChar(';');
    tokenizer->quoteChar('"');
    if ((options & 1) == 0) {
        tokenizer->parseNumbers(); // as the description loader reads
    }
    tokenizer->eolIsSignificant((options & 2) != 0);
    if (options & 4) {
        tokenizer->m_characterClasses[int('=')] = io::StreamTokenizer::CLASS_SINGLE;
        tokenizer->quoteChar('\'');
    }
    if (options & 8) {
        tokenizer->m_characterClasses[int('#')] = 9; // an invalid class: must throw, not crash
    }
    if (options & 16) {
        tokenizer->ordinaryChars('0', '9');
    }
    // Each token consumes at least one byte, so the input size bounds the loop; the slack catches
    // a tokenizer that stops advancing.
    for (size_t steps = 0; steps < size + 16; ++steps) {
        int type;
        try {
            type = tokenizer->nextToken();
        } catch (lang::Exception* e) {
            e->release();
            break;
        }
        if (steps % 7 == 3) {
            tokenizer->pushBack();
        }
        lang::String text = tokenizer->toString();
        if (type == io::StreamTokenizer::TT_NUMBER) {
            volatile int value = io::wrapToInt32(tokenizer->m_number);
            (void)value;
        }
        if (type == io::StreamTokenizer::TT_EOF) {
            break;
        }
    }
    tokenizer->release();
    return 0;
}
