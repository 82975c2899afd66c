// Parser of the text-item file; strict, so a typo fails the build instead of losing a text.
#include "tools/packer/StringTable.h"

#include <map>
#include <stdexcept>

namespace packer {

namespace {

// Shared by trim() and the key check in parse(). CR is not in the set, so parse() takes it off the
// line separately.
const char kSpaces[] = " \t";

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string::npos) {
        return "";
    }
    // A character outside kSpaces is known to exist here, so this search cannot fail.
    size_t last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// Length of the UTF-8 sequence starting at text[at], or 0 when it is not well formed
// (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8SequenceLength(const std::string& text, size_t at) {
    // The caller must pass at < text.size(). The cast keeps bytes above 0x7F positive for the
    // comparisons below.
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    size_t length;
    uint32_t value;
    // The top bits of the lead byte give the length and the remaining ones start the value. For C3
    // A9, C3 gives length 2 and value 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot start a sequence, nor can 0xF8 and above.
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0, which
    // is below 0x80, so it is refused as overlong.
    static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Works in one pass, so the result of an escape is not looked at again: two backslashes followed
// by n give a backslash and an n, not a line break.
std::string unescape(const std::string& text, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            throw std::runtime_error(where + ": a backslash ends the text");
        }
        char code = text[++i];
        switch (code) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
        case '"':
            out += code;
            break;
        default:
            throw std::runtime_error(where + ": unknown escape \\" + std::string(1, code));
        }
    }
    return out;
}

} // namespace

std::vector<StringTable::Text> StringTable::parse(const std::string& contents,
                                                  const std::string& source) {
    std::vector<Text> texts;
    std::map<std::string, int> seen;
    size_t start = 0;
    // A UTF-8 byte order mark would otherwise become part of the first key. compare() copes with
    // contents shorter than three bytes.
    if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
    }
    int lineNumber = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) {
            // A last line without a line break ends at the end of the contents; start then passes
            // the size and the loop stops.
            end = contents.size();
        }
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so messages give the line an editor
        // shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string where = source + ":" + std::to_string(lineNumber);
        std::string content = trim(line);
        if (content.empty() || content[0] == '#') {
            continue;
        }
        // The first '=' splits the line, so the text may hold more of them: "A = b=c" gives key A
        // and text "b=c".
        size_t equals = content.find('=');
        if (equals == std::string::npos) {
            throw std::runtime_error(where + ": expected KEY = text");
        }
        Text text;
        text.key = trim(content.substr(0, equals));
        text.line = lineNumber;
        if (text.key.empty() || text.key.find_first_of(kSpaces) != std::string::npos ||
            text.key.size() > 255) {
            throw std::runtime_error(where + ": a key is one word of at most 255 bytes");
        }
        std::string value = trim(content.substr(equals + 1));
        // Quotes come off after trimming, which keeps the spaces inside them, and before
        // unescaping, so an escaped quote is not yet a bare one. The size test leaves a single '"'
        // as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        text.utf8 = unescape(value, where);
        for (size_t at = 0; at < text.utf8.size();) {
            size_t length = utf8SequenceLength(text.utf8, at);
            if (length == 0) {
                throw std::runtime_error(where + ": the text is not valid UTF-8");
            }
            at += length;
        }
        // A zero byte passes the UTF-8 check as a one-byte sequence, so it needs its own test.
        if (text.utf8.find('\0') != std::string::npos) {
            throw std::runtime_error(where + ": the text holds a zero byte");
        }
        // Finds repeats within this one file; a key repeated in another file is caught by
        // ArchiveWriter::add().
        auto earlier = seen.find(text.key);
        if (earlier != seen.end()) {
            throw std::runtime_error(where + ": key " + text.key + " already given on line " +
                                     std::to_string(earlier->second));
        }
        seen[text.key] = lineNumber;
        texts.push_back(text);
    }
    return texts;
}

} // namespace packer
