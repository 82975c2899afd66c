// A drawing surface for sprite tests that draws nothing and remembers every image cell, filled
// rectangle and line it was asked for, in surface coordinates (origin and scale applied), with the
// colours in force. Derived states made by create share the record.
#pragma once

#include "util/Rectangle.h"
#include "window/Graphics.h"

#include <memory>
#include <vector>

namespace spritetest {

// Turns draw calls into entries of a Log that tests read afterwards through the public log
// pointer. Transformed images, filled rectangles and lines are recorded, while the remaining
// drawing calls do nothing. The origin, scale, colour, alpha and clip in force at the call go into
// the entry, so a test must set them before drawing. A state derived with create writes to the
// same Log but carries its own copy of those settings.
class RecordingGraphics : public window::Graphics {
public:
    struct Cell {
        window::ImageBase* image;
        util::Rectangle source;
        int left, top; // where the cell's top-left corner lands at scale 1
        double scaleX, scaleY;
        uint32_t modulation;
        int alpha;
    };
    struct Fill {
        util::Rectangle rect;
        uint32_t colour;
        util::Rectangle clip;
    };
    struct Line {
        int x1, y1, x2, y2;
        uint32_t colour;
    };
    struct Log {
        std::vector<Cell> cells;
        std::vector<Fill> fills;
        std::vector<Line> lines;
        // Runs parallel to cells: drawImageTransformed pushes to both, so the entry at an index is
        // the clip in force for the cell at that index.
        std::vector<util::Rectangle> cellClips;
    };

    RecordingGraphics() : log(std::make_shared<Log>()) {
        m_clip = util::Rectangle(-10000, -10000, 20000, 20000);
    }
    explicit RecordingGraphics(std::shared_ptr<Log> shared) : log(std::move(shared)) {}

    // Takes x and y as the centre of the cell. With origin 100, surface scale 2, sx 1 and a source
    // 5 wide, x 10 gives centre 120 and left 120 - 10 / 2 = 115. The last two arguments are not
    // recorded.
    bool drawImageTransformed(window::ImageBase* image, int x, int y, const util::Rectangle& source,
                              double sx, double sy, double, int) override {
        double fx = m_scaleX * sx;
        double fy = m_scaleY * sy;
        int cx = m_originX + int(x * m_scaleX);
        int cy = m_originY + int(y * m_scaleY);
        log->cells.push_back({image, source, cx - int(source.width * fx) / 2,
                              cy - int(source.height * fy) / 2, fx, fy, getImageColor().value,
                              m_alpha});
        log->cellClips.push_back(m_clip);
        return true;
    }
    bool drawImage(window::ImageBase*, int, int) override { return true; }
    Graphics* create() override {
        auto* state = new RecordingGraphics(log);
        state->m_originX = m_originX;
        state->m_originY = m_originY;
        state->m_scaleX = m_scaleX;
        state->m_scaleY = m_scaleY;
        state->m_color = m_color;
        state->m_modulationColor = m_modulationColor;
        state->m_alpha = m_alpha;
        state->m_clip = m_clip;
        return state;
    }
    void dispose() override {}
    void fillOval(int, int, int, int) override {}
    // Position and size are truncated separately, so a width of 3 at scale 0.5 is recorded as 1.
    void fillRect(int x, int y, int w, int h) override {
        log->fills.push_back(
            {util::Rectangle(m_originX + int(x * m_scaleX), m_originY + int(y * m_scaleY),
                             int(w * m_scaleX), int(h * m_scaleY)),
             m_color.value, m_clip});
    }
    void fillRectColor(int x, int y, int w, int h, uint32_t argb) override {
        // fillRect records m_color, so it is swapped for the call and put back for later drawing.
        uint32_t saved = m_color.value;
        m_color.value = argb;
        fillRect(x, y, w, h);
        m_color.value = saved;
    }
    void drawString(const lang::String&, int, int) override {}
    void drawChars(const char*, int, int, int, int) override {}
    void drawLine(int x1, int y1, int x2, int y2, int) override {
        // The origin alone is added to the ends of a line.
        log->lines.push_back(
            {m_originX + x1, m_originY + y1, m_originX + x2, m_originY + y2, m_color.value});
    }
    void drawPolyline(const window::Polygon&, int) override {}
    void drawPolygon(const window::Polygon&) override {}
    void fillPolygon(const window::Polygon&) override {}
    void drawStringInRect(const lang::String&, const util::Rectangle&) override {}
    void drawLines(const int*, int, int, int, int) override {}
    void fillPolygonPoints(const int*, int, int, int, int) override {}

    std::shared_ptr<Log> log;
};

} // namespace spritetest
