// The loader's grammar over the loader's tokenizer, with a report wherever the two readings of a
// file part: the author's and the loader's.
#include "tools/desccheck/DescriptionReader.h"

#include "io/ByteArrayInputStream.h"
#include "io/StreamTokenizer.h"
#include "lang/Exception.h"

#include <cmath>
#include <cstdio>

namespace desccheck {

namespace {

using io::StreamTokenizer;

// The current token of the file.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) {
        io::ByteArrayInputStream* input =
            new io::ByteArrayInputStream(bytes.data(), static_cast<int>(bytes.size()));
        // The tokenizer goes on reading from the stream after the release below, so it holds the
        // stream by a reference of its own; the release gives up only the one from new.
        m_tokenizer = new StreamTokenizer(input);
        input->release();
        m_tokenizer->eolIsSignificant(false);
        m_tokenizer->commentChar(';');
        m_tokenizer->quoteChar('"');
        m_tokenizer->parseNumbers();
        m_tokenizer->ordinaryChars('<', '<');
        m_tokenizer->ordinaryChars('>', '>');
    }
    ~Cursor() { m_tokenizer->release(); }
    // A copy would release the same tokenizer a second time in its destructor.
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next token; throws what the tokenizer throws.
    void next() {
        // If nextToken throws, the assignments below do not run, and line still names the last
        // token that was read. DescriptionReader::read relies on that for its message.
        type = m_tokenizer->nextToken();
        line = m_tokenizer->m_lineNumber;
        text.clear();
        number = 0;
        if (type == StreamTokenizer::TT_NUMBER) {
            number = io::wrapToInt32(m_tokenizer->m_number);
            char buffer[32];
            // "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06" in text. The
            // value itself is in number; text serves messages and places where a number stands in
            // for a name.
            std::snprintf(buffer, sizeof buffer, "%g", m_tokenizer->m_number);
            text = buffer;
        } else if (type != StreamTokenizer::TT_EOF) {
            text = m_tokenizer->m_tokenText.getBytes();
        }
    }

    bool atEnd() const { return type == StreamTokenizer::TT_EOF; }
    bool isNumber() const { return type == StreamTokenizer::TT_NUMBER; }
    // A word beginning with "<" ends a section and names the next one.
    bool isSectionWord() const {
        return !atEnd() && !isNumber() && !text.empty() && text[0] == '<';
    }

    int type = StreamTokenizer::TT_EOF;
    std::string text;
    int number = 0;
    int line = 1;

private:
    StreamTokenizer* m_tokenizer;
};

// Names and image keys may not look like numbers to a reader of the file.
bool startsLikeNumber(const std::string& text) {
    return !text.empty() &&
           (text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'));
}

// Follows the grammar with one token of lookahead in the Cursor. Each section method starts on the
// first token after the section word and stops without consuming the token it cannot use, so
// file() can go on from there. What is understood gathers in result, what is doubtful in the
// problems list.
class Reading {
public:
    Reading(const std::string& item, std::vector<std::string>* problems)
        : m_item(item), m_problems(problems) {}

    void report(int line, const std::string& text) {
        m_problems->push_back(m_item + ":" + std::to_string(line) + ": " + text);
    }

    // Reads from the current token to the end of the file.
    void file(Cursor& c) {
        c.next();
        while (!c.atEnd()) {
            // Also catches what a section leaves behind: the words after the numbers of "<data>"
            // and the contents of an unknown section come through here and are reported token by
            // token.
            if (!c.isSectionWord()) {
                report(c.line, "\"" + c.text + "\" lies outside any section and is never read");
                c.next();
                continue;
            }
            const std::string section = c.text;
            const int line = c.line;
            c.next();
            if (section == "<end>") {
                if (!c.atEnd()) {
                    report(c.line, "text after <end> is never read");
                }
                return;
            }
            // "<images>" and "<sprites>" may occur several times and add to the same lists, which
            // is why only the other sections go through once().
            if (section == "<images>") {
                images(c);
            } else if (section == "<sounds>") {
                once(section, line);
                sounds(c);
            } else if (section == "<data>") {
                once(section, line);
                data(c);
            } else if (section == "<strings>") {
                once(section, line);
                while (!c.atEnd() && !c.isSectionWord()) {
                    c.next();
                }
            } else if (section == "<sprites>") {
                sprites(c);
            } else {
                report(line, "unknown section " + section + ": its contents are never read");
            }
        }
    }

    Description result;

private:
    // A second section of these kinds silently replaces the first.
    void once(const std::string& section, int line) {
        for (const std::string& seen : m_sections) {
            if (seen == section) {
                report(line, "a second " + section + " section replaces the first");
                return;
            }
        }
        m_sections.push_back(section);
    }

    void images(Cursor& c) {
        while (!c.atEnd() && !c.isSectionWord()) {
            ImagePair pair{c.text, "", c.line};
            if (c.isNumber() || startsLikeNumber(pair.key)) {
                report(c.line, "image key \"" + pair.key + "\" starts like a number");
            }
            // A pack is a single token, while other images are a key and a file. Leaving out the
            // next() for a file name keeps the pairs in step: in "set.bin hero +hero" the pack is
            // skipped and hero still gets "+hero".
            if (pair.key.size() > 4 && pair.key.compare(pair.key.size() - 4, 4, ".bin") == 0) {
                report(c.line,
                       "image pack " + pair.key + " is a file on disk, which is not shipped");
                c.next();
                continue;
            }
            c.next();
            // A key at the end of its section is dropped, not stored with an empty file, which
            // would cause a second problem in the later image check.
            if (c.atEnd() || c.isSectionWord()) {
                report(pair.line, "image key \"" + pair.key + "\" has no file name");
                return;
            }
            pair.file = c.text;
            result.images.push_back(pair);
            c.next();
        }
    }

    void sounds(Cursor& c) {
        result.sounds.clear();
        while (!c.atEnd() && !c.isSectionWord()) {
            // A skipped token takes no place in the list, just as in the loader, so the sounds
            // after it move up by one and the comparison with the sound table sees the same
            // positions.
            if (c.text.size() <= 2) {
                report(c.line, "sound token \"" + c.text + "\" is too short: the loader skips it");
            } else {
                result.sounds.push_back({c.text, c.line});
            }
            c.next();
        }
    }

    void data(Cursor& c) {
        result.data.clear();
        const int line = c.line;
        while (c.isNumber()) {
            result.data.push_back(c.number);
            c.next();
        }
        // With 501 numbers the problem is reported and the last one is cut off, so later checks of
        // the count see what the loader would hold.
        if (static_cast<int>(result.data.size()) > DescriptionReader::kMaxDataNumbers) {
            report(line, "<data> holds " + std::to_string(result.data.size()) +
                             " numbers; the loader keeps the first " +
                             std::to_string(DescriptionReader::kMaxDataNumbers));
            result.data.resize(DescriptionReader::kMaxDataNumbers);
        }
    }

    // An entry is a name, a class, any images and then its numbers; nothing else marks where it
    // ends. The first token after the numbers is therefore the next entry's name or a section
    // word.
    void sprites(Cursor& c) {
        while (!c.atEnd() && !c.isSectionWord()) {
            SpriteEntry entry;
            entry.line = c.line;
            entry.name = c.text;
            if (c.isNumber() || startsLikeNumber(entry.name)) {
                report(c.line, "sprite name \"" + entry.name + "\" starts like a number");
            }
            c.next();
            if (c.atEnd() || c.isSectionWord()) {
                report(entry.line, "sprite \"" + entry.name + "\" has no class");
                return;
            }
            const size_t colon = c.text.find(':');
            // "List:+menu" gives the class "List" and the nested path "+menu". Without a colon
            // substr takes the whole text, and nested stays empty.
            entry.classToken = c.text.substr(0, colon);
            if (colon != std::string::npos) {
                entry.nested = c.text.substr(colon + 1);
            }
            c.next();
            bool swallowed = false;
            // Runs on through section words on purpose, as the loader does: only a number or the
            // end of the file stops the images. In "hero Image pic <data> 5" the images become
            // "pic" and "<data>", 5 becomes the entry's number, and swallowed records that a
            // section was lost.
            while (!c.atEnd() && !c.isNumber()) {
                swallowed = swallowed || c.isSectionWord();
                if (startsLikeNumber(c.text)) {
                    report(c.line, "image key \"" + c.text + "\" starts like a number");
                }
                entry.images.push_back(c.text);
                c.next();
            }
            while (c.isNumber()) {
                entry.numbers.push_back(c.number);
                c.next();
            }
            // The image loop ends at a number or at the end of the file, so numbers is empty only
            // for the last entry. An entry that ran into another sprite and took its numbers
            // passes this test; DescriptionCheck::checkSprite finds it by the class name among the
            // images.
            if (entry.numbers.empty() || swallowed) {
                report(entry.line, "sprite \"" + entry.name +
                                       "\" has no numbers: the loader reads what follows as its "
                                       "images");
            }
            result.sprites.push_back(entry);
        }
    }

    std::string m_item;
    std::vector<std::string>* m_problems;
    std::vector<std::string> m_sections;
};

// The tokenizer ends lines on CR only: an LF without its CR lets a comment run on to the end of
// the file.
void checkLineEnds(const std::string& bytes, Reading& reading) {
    int line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            reading.report(line,
                           "line end without CR: a comment here runs on to the end of the file");
            return;
        }
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
            reading.report(line, "CR without LF");
            return;
        }
        // An LF that gets here has its CR before it, so each CRLF pair counts as one line.
        if (bytes[i] == '\n') {
            ++line;
        }
    }
}

} // namespace

Description DescriptionReader::read(const std::string& item, const std::string& bytes,
                                    std::vector<std::string>* problems) {
    Reading reading(item, problems);
    checkLineEnds(bytes, reading);
    // Declared outside the try block so that the handler can still read its line.
    Cursor cursor(bytes);
    try {
        // An exception ends the reading but not the check: the entries completed so far are
        // returned and checked like those of a whole file. The entry being read when it was thrown
        // is lost.
        reading.file(cursor);
    } catch (lang::Exception* error) {
        reading.report(cursor.line,
                       std::string("the tokenizer stops: ") + error->toString().getBytes());
        // The exception is thrown as a pointer, so the handler has to release it.
        error->release();
    }
    return reading.result;
}

} // namespace desccheck
