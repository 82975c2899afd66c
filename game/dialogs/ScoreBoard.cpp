// Reading a board from the service's XML reply with libxml2, opened at the first reply.
#include "game/dialogs/ScoreBoard.h"

#include "lang/loadText.h"
#include "platform/modules/LibraryOnFirstUse.h"

#include <climits>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>

namespace {

// No network, no external DTD, no entity substitution (NOENT stays off), and no messages on
// stderr: a reply is data from outside and only its elements and their text are wanted.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Some input faults (a broken encoding) are told through libxml2's generic handler even with
// NOERROR; a reply from outside must not write into the program's error output.
void ignoreMessage(void*, const char*, ...) {}

// The libxml2 calls a reply's reading makes.
struct LibXml {
    void (*initParser)() = nullptr;
    void (*setGenericErrorFunc)(void*, xmlGenericErrorFunc) = nullptr;
    xmlDoc* (*readMemory)(const char*, int, const char*, const char*, int) = nullptr;
    xmlNode* (*docGetRootElement)(const xmlDoc*) = nullptr;
    void (*freeDoc)(xmlDoc*) = nullptr;
    int (*caseCompare)(const xmlChar*, const xmlChar*) = nullptr;
};

// libxml2, opened and set up by the first reply (replies are read on one thread); null when it
// cannot be had, and then no reply can be read.
const LibXml* libxml() {
    static LibXml calls;
    static const bool ready = [] {
        using modules::libraryEntry;
        if (!modules::openLibraryOnFirstUse(
                "libxml2.so.2", {libraryEntry("xmlInitParser", &calls.initParser),
                                 libraryEntry("xmlSetGenericErrorFunc", &calls.setGenericErrorFunc),
                                 libraryEntry("xmlReadMemory", &calls.readMemory),
                                 libraryEntry("xmlDocGetRootElement", &calls.docGetRootElement),
                                 libraryEntry("xmlFreeDoc", &calls.freeDoc),
                                 libraryEntry("xmlStrcasecmp", &calls.caseCompare)}))
            return false;
        calls.initParser();
        return true;
    }();
    return ready ? &calls : nullptr;
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           libxml()->caseCompare(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The element's own text and CDATA, in order. Entity references are skipped rather than
// expanded, so nested entities cannot blow the text up and no entity can fetch anything.
std::string ownText(const xmlNode* element) {
    std::string text;
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
            child->content != nullptr) {
            text += reinterpret_cast<const char*>(child->content);
        }
    }
    return text;
}

const xmlNode* firstChildNamed(const xmlNode* element, const char* name) {
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (named(child, name)) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

ScoreBoard::ScoreBoard() : entries(10), highlight(-1) {}

ScoreBoard::~ScoreBoard() {}

bool ScoreBoard::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ScoreBoard") == 0 || Object::isInstanceOf(className);
}

int ScoreBoard::readNumber(const char* text) {
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r')) {
        ++c;
    }
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') {
        ++c;
    }
    long long value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + (*c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1; // held here, so it cannot overflow
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

lang::String ScoreBoard::readName(const char* utf8) {
    const std::string bytes(utf8);
    const lang::String converted = textFromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    lang::String name;
    for (int i = 0; i < converted.length() && name.length() < kNameLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(converted.charAt(i));
        if (c >= 0x20 && c != 0x7F) {
            name.append(static_cast<char>(c));
        }
    }
    return name;
}

ScoreBoard* ScoreBoard::read(const char* text, int length) {
    const LibXml* xml = libxml();
    if (text == nullptr || length <= 0 || xml == nullptr) {
        return nullptr;
    }
    xml->setGenericErrorFunc(nullptr, &ignoreMessage);
    xmlDoc* document = xml->readMemory(text, length, nullptr, nullptr, kParseOptions);
    if (document == nullptr) {
        return nullptr;
    }
    const xmlNode* root = xml->docGetRootElement(document);
    if (root == nullptr) {
        xml->freeDoc(document);
        return nullptr;
    }
    ScoreBoard* board = new ScoreBoard();
    int position = 0;
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (named(child, "entry")) {
            ++position;
            const xmlNode* name = firstChildNamed(child, "name");
            const xmlNode* score = firstChildNamed(child, "score");
            const xmlNode* rank = firstChildNamed(child, "rank");
            GlobalHighScores::Score* line = new GlobalHighScores::Score(
                name != nullptr ? readName(ownText(name).c_str()) : lang::String(),
                score != nullptr ? readNumber(ownText(score).c_str()) : 0,
                rank != nullptr ? readNumber(ownText(rank).c_str()) : position);
            board->entries.addElement(line);
            line->release();
        } else if (named(child, "highlight")) {
            board->highlight = readNumber(ownText(child).c_str());
        }
    }
    xml->freeDoc(document);
    return board;
}
