// Reads every item back through libpng, exactly as the game's decoder would see it.
#include "tools/assetgen/Validator.h"

#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/Codepage.h"
#include "tools/assetgen/PngFile.h"
#include "tools/assetgen/TextTable.h"

#include <png.h>

#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

// Codes whose glyph is blank by design: space, no-break space, soft hyphen, DEL and the
// five codes Windows-1252 leaves undefined.
bool blankByDesign(int code) {
    return code == 32 || code == 127 || code == 160 || code == 173 ||
           Codepage::toUnicode(code) == 0;
}

// Packs a pixel into one big-endian word with alpha as the top byte, then red, green and blue. A
// pixel with red 0, green 1, blue 44 and alpha 0 reads as 256 + 44 = 300, and an alpha of 128 or
// more makes the word negative. The index counts pixels row by row and isn't range checked here,
// so the caller must know the image holds that many.
int32_t wordAt(const PngImage& img, int index) {
    const uint8_t* p = &img.rgba[static_cast<size_t>(index) * 4];
    return static_cast<int32_t>((static_cast<uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) |
                                p[2]);
}

} // namespace

// The checks on items give up when this answers false, so an absent item yields one problem line
// rather than a series of follow-up complaints about its size or content.
bool Validator::loadItem(const std::string& name, PngImage* img,
                         std::vector<std::string>* out) const {
    std::string error;
    if (!PngFile::read(m_folders.items + "/" + name + ".png", img, &error)) {
        out->push_back("missing item " + name + ": " + error);
        return false;
    }
    return true;
}

Validator::Validator(ValidatorFolders folders) : m_folders(std::move(folders)) {}

// A width or height of 0 leaves that dimension unchecked. With w = 800 and h = 0, an 800x37
// picture passes and a 799x600 one is reported.
void Validator::checkImage(const std::string& name, int w, int h,
                           std::vector<std::string>* out) const {
    PngImage img;
    if (!loadItem(name, &img, out)) {
        return;
    }
    if ((w > 0 && img.width != w) || (h > 0 && img.height != h)) {
        out->push_back("item " + name + " is " + std::to_string(img.width) + "x" +
                       std::to_string(img.height) + ", expected " + std::to_string(w) + "x" +
                       std::to_string(h));
    }
}

// Divides the picture into equal cells and compares them with the wanted size. For 10 columns by 2
// rows, a 400x80 picture has cells of 40x40.
void Validator::checkStrip(const std::string& name, int columns, int rows, int cellW, int cellH,
                           std::vector<std::string>* out) const {
    PngImage img;
    if (!loadItem(name, &img, out)) {
        return;
    }
    // The tests for counts below 1 must come first, because they keep a zero count out of the
    // remainders here and the divisions further down. Counts left out of an inventory line arrive
    // as 0 and are reported here.
    if (columns < 1 || rows < 1 || img.width % columns != 0 || img.height % rows != 0) {
        out->push_back("strip " + name + " of " + std::to_string(img.width) + "x" +
                       std::to_string(img.height) + " does not divide into " +
                       std::to_string(columns) + " columns by " + std::to_string(rows) + " rows");
        return;
    }
    // The divisions are exact by now. As with images, a cell dimension of 0 accepts whatever size
    // results.
    if ((cellW > 0 && img.width / columns != cellW) || (cellH > 0 && img.height / rows != cellH)) {
        out->push_back("strip " + name + " has cells of " + std::to_string(img.width / columns) +
                       "x" + std::to_string(img.height / rows) + ", expected " +
                       std::to_string(cellW) + "x" + std::to_string(cellH));
    }
}

// The checks build on each other: the storage format first, then the word count, then the line
// height, and only after these is each glyph's rectangle trusted enough to look up pixels in the
// picture.
void Validator::checkFont(const std::string& name, std::vector<std::string>* out) const {
    PngImage picture, metrics;
    std::string tableName = BitmapFont::metricsName(name);
    if (!loadItem(name, &picture, out) || !loadItem(tableName, &metrics, out)) {
        return;
    }
    const int words = BitmapFont::kGlyphs * BitmapFont::kWords;
    // All four channels carry table bytes, alpha included, so a file stored as palette, RGB or
    // 16-bit samples is rejected even if it decodes to plausible pixels.
    if (metrics.colorType != PNG_COLOR_TYPE_RGBA || metrics.bitDepth != 8) {
        out->push_back("lossy metrics image " + tableName + ": not stored as 8-bit RGBA");
        return;
    }
    // One pixel holds one word, so the product of the sides matters and not the shape. This must
    // pass before the first wordAt, which would otherwise index past the pixels of a smaller
    // image.
    if (metrics.width * metrics.height != words) {
        out->push_back("metrics image " + tableName + " holds " +
                       std::to_string(metrics.width * metrics.height) + " words, expected " +
                       std::to_string(words));
        return;
    }
    // Word 3 is also the height of the first glyph, the same word the loop below reads as h when g
    // is 0. It serves here as the line height.
    int lineHeight = wordAt(metrics, 3);
    if (lineHeight <= 0) {
        // Every table word of a real font sits in a pixel with alpha 0; a tool that dropped
        // the colour of transparent pixels zeroes them all, the line height first.
        out->push_back("lossy metrics image " + tableName +
                       ": the colour of transparent pixels was lost (line height 0)");
        return;
    }
    // Each glyph owns six consecutive words: x, y, width and height at offsets 0 to 3 and the
    // advance at offset 5. Glyph g = 2 therefore reads words 12 to 15 and word 17. Offset 4 isn't
    // checked.
    for (int g = 0; g < BitmapFont::kGlyphs; ++g) {
        int code = g + BitmapFont::kFirstCode;
        int x = wordAt(metrics, g * 6), y = wordAt(metrics, g * 6 + 1);
        int w = wordAt(metrics, g * 6 + 2), h = wordAt(metrics, g * 6 + 3);
        int advance = wordAt(metrics, g * 6 + 5);
        // A rectangle may touch the right or bottom edge, so x + w equal to the picture width
        // passes. Skipping a glyph that fails keeps the pixel scan below within the picture's
        // data.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > picture.width || y + h > picture.height) {
            out->push_back("font " + name + ": glyph " + std::to_string(code) +
                           " lies outside the picture");
            continue;
        }
        // The soft hyphen, code 173, is the one glyph allowed to have no advance. A glyph reported
        // here still goes through the ink test, so it can give two problems.
        if (advance <= 0 && code != 173) {
            out->push_back("font " + name + ": glyph " + std::to_string(code) + " has no advance");
        }
        if (blankByDesign(code)) {
            continue;
        }
        // One pixel with non-zero alpha counts as ink, and the outer loop stops on it too. A glyph
        // with zero width or height never enters the scan and is reported as missing unless it is
        // blank by design.
        bool ink = false;
        for (int yy = y; yy < y + h && !ink; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                if (picture.rgba[(static_cast<size_t>(yy) * picture.width + xx) * 4 + 3] != 0) {
                    ink = true;
                    break;
                }
            }
        }
        if (!ink) {
            out->push_back("font " + name + ": missing glyph " + std::to_string(code));
        }
    }
}

void Validator::checkMask(const std::string& name, int radius,
                          std::vector<std::string>* out) const {
    PngImage img;
    if (!loadItem(name, &img, out)) {
        return;
    }
    // The centre is kept in fractions and each pixel is measured from its middle, which keeps the
    // test symmetric. In a 100 pixel wide mask the centre is 50.0, and columns 49 and 50 both lie
    // 0.5 away from it.
    double cx = img.width / 2.0, cy = img.height / 2.0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Squared distances avoid a square root, and the border of the circle counts as
            // inside. Alpha must be exactly 255, so a soft edge has to start beyond the radius.
            if (dx * dx + dy * dy <= static_cast<double>(radius) * radius &&
                img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] != 255) {
                out->push_back("mask " + name + " is not opaque within " + std::to_string(radius) +
                               " pixels of its centre");
                // The first bad pixel settles the matter, so a mask adds at most one problem.
                return;
            }
        }
    }
}

// The text file is parsed anew on each call, so the validator keeps no texts between checks. An
// empty text counts as missing, because the empty fallback makes the two cases look alike.
void Validator::checkText(const std::string& key, std::vector<std::string>* out) const {
    TextTable texts;
    if (!texts.read(m_folders.strings)) {
        out->push_back("missing text file " + m_folders.strings);
        return;
    }
    if (texts.get(key, "").empty()) {
        out->push_back("missing text item " + key);
    }
}

// The file name includes its extension here, unlike an item name. Both dimensions must match
// exactly; 0 doesn't mean "any size" as it does in checkImage.
void Validator::checkResource(const std::string& file, int w, int h,
                              std::vector<std::string>* out) const {
    PngImage img;
    std::string error;
    if (!PngFile::read(m_folders.resources + "/" + file, &img, &error)) {
        out->push_back("missing resource " + file + ": " + error);
        return;
    }
    if (img.width != w || img.height != h) {
        out->push_back("resource " + file + " has the wrong size");
    }
}

void Validator::checkHotSpot(const std::string& id, int w, int h,
                             std::vector<std::string>* out) const {
    std::ifstream in(m_folders.resources + "/hotspots.txt");
    std::string line;
    // The first well-formed line for the cursor decides, and later ones for the same id are not
    // read. If the file can't be opened the loop doesn't run, and the hot spot is reported as
    // missing.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string lineId;
        int x = -1, y = -1;
        // A line without two whole numbers after the id is skipped like a comment, so "arrow 5"
        // doesn't count as a hot spot for arrow.
        if (line.empty() || line[0] == '#' || !(words >> lineId >> x >> y) || lineId != id) {
            continue;
        }
        // Coordinates start at 0, so in a cursor 32 wide x may be 0 to 31, and 32 is already
        // outside.
        if (x < 0 || y < 0 || x >= w || y >= h) {
            out->push_back("hot spot of cursor " + id + " lies outside the cursor");
        }
        return;
    }
    out->push_back("missing hot spot of cursor " + id);
}

void Validator::checkLine(const std::string& raw, std::vector<std::string>* problems) const {
    // Without a ';' the search gives npos, and substr then keeps the whole line.
    std::string line = raw.substr(0, raw.find(';'));
    std::istringstream words(line);
    std::string kind, name;
    if (!(words >> kind >> name)) {
        return;
    }
    // Arguments that are left out stay 0, which the image and strip checks read as "any size" for
    // pictures and cells. Kinds that need fewer numbers ignore the rest.
    int a = 0, b = 0, c = 0, d = 0;
    words >> a >> b >> c >> d;
    if (kind == "image") {
        checkImage(name, a, b, problems);
    } else if (kind == "strip") {
        checkStrip(name, a, b, c, d, problems);
    } else if (kind == "font") {
        checkFont(name, problems);
    } else if (kind == "mask") {
        checkMask(name, a, problems);
    } else if (kind == "text") {
        checkText(name, problems);
    } else if (kind == "resource") {
        checkResource(name, a, b, problems);
    } else if (kind == "hotspot") {
        checkHotSpot(name, a, b, problems);
    } else {
        problems->push_back("inventory: unknown kind " + kind);
    }
}

// Problems keep the order of the inventory's lines. An unreadable inventory is itself a problem,
// so an empty result means that the file was opened and no check complained.
std::vector<std::string> Validator::checkInventory(const std::string& inventoryPath) const {
    std::vector<std::string> problems;
    std::ifstream in(inventoryPath);
    if (!in) {
        problems.push_back("cannot read " + inventoryPath);
        return problems;
    }
    std::string line;
    while (std::getline(in, line)) {
        checkLine(line, &problems);
    }
    return problems;
}

} // namespace assetgen
