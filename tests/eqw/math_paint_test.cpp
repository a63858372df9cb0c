// What the math nodes draw, as a user sees it: golden pictures of the enclosing nodes and of each
// template while edited and displayed, and the brace strokes pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodebitmap.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/mathdrawing.h"
#include "host/frame.h"
#include "tests/eqw/support/golden_image.h"
#include "tests/eqw/support/paint_support.h"
#include "tests/eqw/support/synthetic_font.h"
#include "tests/eqw/support/template_builders.h"
#include "ui/windows/window.h"

namespace eqwtest {
namespace {

// Builds small formula trees, lays them out and draws them, then compares the picture with a
// stored one, once in the editing context and once in the display context where both matter. The
// pictures depend on the synthetic font, so the one test that takes it away draws with the real
// faces, checks only that something was drawn, and puts the font back. The brace test needs no
// stored picture: it works out the expected pixels itself and compares them with what the window
// holds.
class MathPaintTest : public EqwTest {};

TEST_F(MathPaintTest, EnclosingNodesGolden) {
  // ( { } ), an absolute value and an empty one, a string, a unit and the two kinds of container.
  auto row = [] {
    return L({T(u"a"), Br(BRACKET_OPEN_PAREN), T(u"b"), Br(BRACKET_OPEN_BRACE), T(u"c"), Br(BRACKET_CLOSE_BRACE),
              T(u"d"), Br(BRACKET_CLOSE_PAREN), T(u""), new CEqw5NodeAbs(R(u"x")), T(u""), new CEqw5NodeAbs(R(u"")),
              T(u""), new CEqw5NodeString(R(u"hi")), T(u"3"), new CEqw5NodeUnit(R(u"m")), T(u""),
              new CEqw5NodeContainer(u'(', u')', R(u"k")), T(u""), new CEqw5NodeContainer(u'[', u']', R(u"1,2")),
              T(u"")});
  };
  // row() is called again for the second picture because each comparison is handed a tree of its
  // own, and the test deletes neither.
  EXPECT_TRUE(TreeMatchesGolden(row(), Editing(3), "enclosing_editing", 200, 22));
  EXPECT_TRUE(TreeMatchesGolden(row(), Display(3), "enclosing_display", 200, 22));
}

TEST_F(MathPaintTest, TemplatesGolden) {
  // build is a function and not a ready node, since each scenario is drawn twice and needs a fresh
  // tree for each context.
  struct Scenario {
    const char* name;
    std::function<CEqw5Node*()> build;
    int32_t width, height;
  };
  auto alone = [](CEqw5Node* n) { return Around(u"", n, u""); };
  const Scenario scenarios[] = {
      {"fraction", [&] { return alone(Frac(R(u"a+b"), R(u""))); }, 40, 40},
      {"square_root", [&] { return alone(Sqrt(R(u"x+1"))); }, 40, 24},
      {"nth_root", [&] { return alone(NthRoot(R(u""), R(u"8"))); }, 40, 28},
      {"integral", [&] { return alone(Integral(u"f", u"x", u"0", u"1")); }, 60, 56},
      {"sum", [&] { return alone(Sum(u"k", u"k", u"1", u"n")); }, 60, 64},
      {"limit", [&] { return alone(Limit(u"f", u"x", u"0", u"1")); }, 60, 40},
      {"derivative", [&] { return alone(new CEqw5NodeDerivative(R(u"f"), R(u"x"))); }, 40, 40},
      {"where", [&] { return L({T(u"f"), new CEqw5NodeWhere(R(u"x=1")), T(u"")}); }, 50, 30},
      {"logb", [&] { return alone(Logb(R(u"x"), R(u"2"))); }, 60, 30},
      {"case_definition", [&] { return alone(new CEqw5NodePiecewise(R(u"x"), R(u"x>0"), R(u"-x"), R(u""))); }, 70, 40},
  };
  for (const Scenario& s : scenarios) {
    EXPECT_TRUE(TreeMatchesGolden(s.build(), Editing(3), std::string(s.name) + "_editing", s.width, s.height));
    EXPECT_TRUE(TreeMatchesGolden(s.build(), Display(3), std::string(s.name) + "_display", s.width, s.height));
  }
}

TEST_F(MathPaintTest, MatricesGolden) {
  // A 2 × 2 matrix with an empty cell and a vector of three, each with its square brackets.
  auto matrix = [](bool editable, int32_t columns, int32_t rows, std::vector<const char16_t*> cells) {
    CEqw5NodeMatrix* m = NewMatrix(editable, columns, rows);
    for (size_t i = 0; i < cells.size(); ++i) {
      // CellAt takes the row first, while NewMatrix takes the columns first. With two columns,
      // index 2 gives row 2 / 2 = 1 and column 2 % 2 = 0.
      CEqw5Node* cell = m->CellAt(int32_t(i) / columns, int32_t(i) % columns);
      // A new cell already has a child. It is deleted first so that the given text ends up as the
      // cell's only one.
      delete cell->firstChild;
      CEqw5Node::AddChild(T(cells[i]), cell, -1);
    }
    return Around(u"", m, u"");
  };
  EXPECT_TRUE(TreeMatchesGolden(matrix(true, 2, 2, {u"1", u"22", u"", u"4"}), Editing(3), "matrix_editing", 70, 70));
  EXPECT_TRUE(TreeMatchesGolden(matrix(false, 2, 2, {u"1", u"22", u"", u"4"}), Display(3), "matrix_display", 50, 40));
  EXPECT_TRUE(TreeMatchesGolden(matrix(false, 3, 1, {u"a", u"b", u"c"}), Display(3), "vector_display", 50, 24));
  // Unequal cells: a fraction in one makes its row taller and its column wider.
  CEqw5NodeMatrix* unequal = NewMatrix(false, 2, 2);
  // The null entry marks cell (0, 1), which gets the fraction, set between two empty texts,
  // instead of a plain text.
  const char16_t* texts[] = {u"1", nullptr, u"333", u"4"};
  for (int32_t i = 0; i < 4; ++i) {
    CEqw5Node* cell = unequal->CellAt(i / 2, i % 2);
    delete cell->firstChild;
    if (texts[i]) {
      CEqw5Node::AddChild(T(texts[i]), cell, -1);
    } else {
      CEqw5Node::AddChild(T(u""), cell, -1);
      CEqw5Node::AddChild(Frac(R(u"a"), R(u"bc")), cell, -1);
      CEqw5Node::AddChild(T(u""), cell, -1);
    }
  }
  EXPECT_TRUE(TreeMatchesGolden(Around(u"", unequal, u""), Display(3), "matrix_unequal_display", 60, 64));
}

TEST_F(MathPaintTest, PictureBetweenTextsGolden) {
  auto* bitmap = new Cbitmap(6, 5);
  bitmap->Clear(GetThemeColor());
  // The line climbs from (0, 4) to (4, 0), and the extra pixel at (5, 0) makes the picture
  // lopsided, so a mirrored or turned copy would not match.
  for (int32_t i = 0; i < 5; ++i) bitmap->SetPixel(i, 4 - i, 0x001F);
  bitmap->SetPixel(5, 0, 0x001F);
  EXPECT_TRUE(TreeMatchesGolden(L({T(u"ab"), new CEqw5NodeBitmap(bitmap, u"pt"), T(u"cd")}), Display(3),
                                "picture_between_texts", 40, 16));
}

TEST_F(MathPaintTest, CurlyBracesFollowTheirStrokes) {
  // The strokes written out as pixels: tips, two stems and the middle point.
  auto expected = [](int32_t x, int32_t y, int32_t w, int32_t h, bool left) {
    std::set<std::pair<int32_t, int32_t>> p;
    // For x 3, y 4, w 9, h 9 the middle m is 8 and the end e is 13. The left brace has its tips at
    // x 5, stems at x 4 and point at x 3; the right one starts from c = 8 and has them at 8, 9 and
    // 10.
    int32_t m = y + h / 2, e = y + h, c = left ? x : x + w - 4;
    int32_t tip = left ? x + 2 : c, stem = c + 1, point = left ? x : c + 2;
    p.insert({tip, y});
    p.insert({tip, e - 1});
    p.insert({point, m});
    // Neither stem includes the point's row or the tips' rows. With y 4 and h 9 they cover rows 5
    // to 7 and 9 to 11; with an even h of 10 the upper stem is one pixel longer, 5 to 8 against 10
    // to 12.
    for (int32_t v = y + 1; v <= m - 1; ++v) p.insert({stem, v});
    for (int32_t v = m + 1; v <= e - 2; ++v) p.insert({stem, v});
    return p;
  };
  Cbitmap screen(20, 50);
  Cwindow window(&screen, 0, 0, 20, 50);
  for (bool left : {true, false})
    for (int32_t h = 9; h <= 40; ++h) {
      // Without clearing, pixels of the previous, shorter brace would be counted with this one's.
      window.Clear(0);
      DrawCurlyBrace(&window, 3, 4, 9, h, 0x7FFF, left);
      std::set<std::pair<int32_t, int32_t>> got;
      // The whole window is scanned, not just the brace's box, so a stray pixel outside the box
      // fails too. The tallest brace, 40 from row 4, ends at row 43 and fits.
      for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 20; ++x)
          if (window.GetPixel(x, y) == 0x7FFF) got.insert({x, y});
      EXPECT_EQ(got, expected(3, 4, 9, h, left)) << (left ? "left" : "right") << " h " << h;
    }
}

TEST_F(MathPaintTest, EyeSheetOnTheRealFaces) {
  // For a look only (build/pictures/eqw_eye_sheet.png): the faces' own shapes are never compared.
  RemoveSyntheticFont();
  auto alone = [](CEqw5Node* n) { return Around(u"", n, u""); };
  const std::function<CEqw5Node*()> rows[] = {
      [] { return BuildRow(u"ab(cd(ef)g)h"); },
      [&] { return alone(Frac(R(u"a+b"), R(u""))); },
      [&] { return alone(NthRoot(R(u"3"), R(u"x+1"))); },
      [&] { return alone(Integral(u"f", u"x", u"0", u"1")); },
      [&] { return alone(Sum(u"k", u"k", u"1", u"n")); },
      [&] { return alone(Limit(u"f", u"x", u"0", u"1")); },
      [&] { return alone(new CEqw5NodePiecewise(R(u"x"), R(u"x>0"), R(u"-x"), R(u""))); },
      [] { return L({T(u"3"), new CEqw5NodeUnit(R(u"m")), T(u""), new CEqw5NodeAbs(R(u"x")), T(u"")}); },
  };
  Cbitmap screen(320, 300);
  screen.Clear(GetThemeColor());
  Cwindow window(&screen, 0, 0, 320, 300);
  int32_t top = 2;
  for (const auto& build : rows)
    for (LayoutContext context : {Editing(3), Display(3)}) {
      CFormula f(context, u"");
      f.ReplaceRoot(build());
      f.Relayout(&window);
      // The editing picture takes x 2 to 157 and the display picture x 162 to 317, side by side on
      // the 320 pixel sheet.
      int32_t left = context.editing ? 2 : 162;
      f.Draw(&window, left, top, left, top, left + 156, top + f.RootHeight(), GetThemeTextColour());
      int ink = 0;
      for (int32_t y = top; y < top + f.RootHeight(); ++y)
        for (int32_t x = left; x < left + 156; ++x) ink += window.GetPixel(x, y) != GetThemeColor();
      EXPECT_GT(ink, 0);
      // Both pictures of a row share one top, so it moves on only after the second, the display
      // one, by that one's height and a gap of 4.
      if (!context.editing) top += f.RootHeight() + 4;
    }
  std::filesystem::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  EXPECT_EQ(devicefw_host::WritePng(std::string(DEVICEFW_BINARY_DIR) + "/pictures/eqw_eye_sheet.png",
                                    RootPixels(&screen), 320, 300),
            "");
  // Later tests compare against pictures drawn with the synthetic font. The checks above are
  // EXPECTs, so a failed one does not return before this line.
  InstallSyntheticFont();
}

}  // namespace
}  // namespace eqwtest
