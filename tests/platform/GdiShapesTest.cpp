// Lines, polygons and ellipses against small expected pixel grids, drawn with GDI's
// conventions: the last point of a line is left out and drawn pixels get alpha 0.
#include "GdiSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// As a COLORREF this is 0x000000FF, with red in the low byte, so it cannot be compared with a
// pixel directly; the constant below has the pixel's order.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr uint32_t kRedPixel = 0x00FF0000; // alpha 0: what GDI writes

// The expected text must have five rows of five characters, each ended by a newline, to match the
// surface. The name also becomes part of the test's name, so it has to be unique.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    const char* expected;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, LeavesOutTheLastPoint) {
    const LineCase& c = GetParam();
    GdiSurface surface(5, 5);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(surface.dc(), pen);
    MoveToEx(surface.dc(), c.x1, c.y1, nullptr);
    EXPECT_TRUE(LineTo(surface.dc(), c.x2, c.y2));
    // The pen has to leave the DC before it is deleted.
    SelectObject(surface.dc(), old);
    DeleteObject(pen);
    EXPECT_EQ(surface.grid(kRedPixel), c.expected);
}

// The point left out is the end of the drawing direction, not the rightmost one: "backwards" runs
// from column 4 to 0 and misses column 0. In "single point" start and end are the same, so nothing
// is drawn, though LineTo still returns TRUE.
INSTANTIATE_TEST_SUITE_P(
    Gdi, LineTest,
    ::testing::Values(LineCase{"horizontal", 0, 1, 4, 1, ".....\n####.\n.....\n.....\n.....\n"},
                      LineCase{"vertical", 2, 0, 2, 4, "..#..\n..#..\n..#..\n..#..\n.....\n"},
                      LineCase{"diagonal", 0, 0, 4, 4, "#....\n.#...\n..#..\n...#.\n.....\n"},
                      LineCase{"backwards", 4, 3, 0, 3, ".....\n.....\n.....\n.####\n.....\n"},
                      LineCase{"single point", 2, 2, 2, 2, ".....\n.....\n.....\n.....\n.....\n"},
                      LineCase{"outside", -3, -1, 9, -1, ".....\n.....\n.....\n.....\n.....\n"}),
    [](const auto& info) {
        std::string n = info.param.name;
        // gtest accepts only letters, digits and underscores in parameter names, so the spaces are
        // replaced.
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(GdiShapes, LineDDAVisitsThePointsOfTheLineButTheLast) {
    std::vector<POINT> seen;
    // Captures nothing, so that it converts to a plain callback pointer; the vector travels
    // through the LPARAM instead.
    auto collect = [](int x, int y, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<POINT>*>(data)->push_back(POINT{x, y});
        return TRUE;
    };
    ASSERT_TRUE(LineDDA(1, 1, 4, 1, collect, reinterpret_cast<LPARAM>(&seen)));
    // Columns 1, 2 and 3; the end point at 4 is not reported.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].x, 1);
    EXPECT_EQ(seen[2].x, 3);
    seen.clear();
    LineDDA(2, 2, 2, 2, collect, reinterpret_cast<LPARAM>(&seen));
    EXPECT_TRUE(seen.empty());
}

TEST(GdiShapes, PolygonFillsInsideWithTheBrushAndOutlinesWithThePen) {
    GdiSurface surface(6, 6);
    HBRUSH brush = CreateSolidBrush(kRed);
    SelectObject(surface.dc(), brush);
    // Without a pen the grid shows the fill alone: corners at 1 and 5 cover pixels 1 to 4, with
    // the right and bottom edges left out.
    SelectObject(surface.dc(), GetStockObject(NULL_PEN));
    POINT square[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    EXPECT_TRUE(Polygon(surface.dc(), square, 4));
    EXPECT_EQ(surface.grid(kRedPixel), "......\n.####.\n.####.\n.####.\n.####.\n......\n");

    // With a null brush the red square inside must survive, which is why the next grid has '?'
    // there. The outline, unlike the fill, does reach column and row 5.
    SelectObject(surface.dc(), GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(surface.dc(), pen);
    POINT box[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    EXPECT_TRUE(Polygon(surface.dc(), box, 4));
    EXPECT_EQ(surface.grid(0x000000FF), "######\n#????#\n#????#\n#????#\n#????#\n######\n");
    // Stock objects take the place of the test's own pen and brush so that both can be deleted.
    SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
    SelectObject(surface.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, PolygonFillUsesTheAlternateRule) {
    // A five-pointed star drawn as one path: its centre is crossed twice, so stays empty.
    GdiSurface surface(21, 21);
    SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(surface.dc(), GetStockObject(NULL_PEN));
    POINT star[5] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    Polygon(surface.dc(), star, 5);
    // Row 11 is crossed at about x = 4.9, 6.7, 13.3 and 15.1. The fill covers the first and the
    // last pair, and x = 10 lies between them.
    EXPECT_EQ(surface.at(10, 11), GdiSurface::kBackground);
    // Row 3 is crossed only at about 9.1 and 10.9, so x = 10 is filled. Black with alpha 0 is
    // still different from the background.
    EXPECT_EQ(surface.at(10, 3), 0x00000000u);
}

TEST(GdiShapes, TooFewPointsDrawNothing) {
    GdiSurface surface(4, 4);
    SelectObject(surface.dc(), GetStockObject(BLACK_BRUSH));
    POINT one[1] = {{1, 1}};
    EXPECT_FALSE(Polygon(surface.dc(), one, 1));
    EXPECT_FALSE(Polygon(surface.dc(), one, 0));
    EXPECT_FALSE(Polygon(surface.dc(), one, -3));
    EXPECT_FALSE(Polyline(surface.dc(), one, 1));
    // A null array is refused even though the count would be enough.
    EXPECT_FALSE(Polyline(surface.dc(), nullptr, 5));
    EXPECT_FALSE(surface.touched());
}

TEST(GdiShapes, PolylineJoinsItsPointsAndLeavesOutTheLast) {
    GdiSurface surface(5, 5);
    POINT path[3] = {{0, 0}, {3, 0}, {3, 3}};
    EXPECT_TRUE(Polyline(surface.dc(), path, 3));
    // The corner (3,0) is drawn because the second segment starts there; only (3,3), the end of
    // the whole path, is missing.
    EXPECT_EQ(surface.grid(0), "####.\n...#.\n...#.\n.....\n.....\n");
}

TEST(GdiShapes, EllipseFillsInsideItsExclusiveBoundingBox) {
    GdiSurface surface(8, 8);
    HBRUSH brush = CreateSolidBrush(kRed);
    SelectObject(surface.dc(), brush);
    SelectObject(surface.dc(), GetStockObject(NULL_PEN));
    // The box ends before 7, so the shape is six pixels wide and high, from 1 to 6.
    EXPECT_TRUE(Ellipse(surface.dc(), 1, 1, 7, 7));
    EXPECT_EQ(surface.grid(kRedPixel), "........\n"
                                       "..####..\n"
                                       ".######.\n"
                                       ".######.\n"
                                       ".######.\n"
                                       ".######.\n"
                                       "..####..\n"
                                       "........\n");
    SelectObject(surface.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

TEST(GdiShapes, WidePenCoversItsWidth) {
    GdiSurface surface(8, 6);
    HPEN pen = CreatePen(PS_SOLID, 2, kRed);
    SelectObject(surface.dc(), pen);
    MoveToEx(surface.dc(), 2, 2, nullptr);
    LineTo(surface.dc(), 5, 2);
    std::string grid = surface.grid(kRedPixel);
    // Two rows thick, with round ends reaching half the width past both points.
    EXPECT_EQ(grid.substr(9, 8), ".#####..");
    EXPECT_EQ(grid.substr(18, 8), ".#####..");
    EXPECT_EQ(grid.substr(27, 8), "........");
    SelectObject(surface.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

} // namespace
