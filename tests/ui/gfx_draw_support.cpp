/*
 * Sets up the bitmaps a drawing test works on and turns the outcome into text that can be
 * compared. A test fills the root, draws, and lists the pixels of one colour in the form the
 * oracle script uses. DrawOracle hands the script all cases in one run through a temporary file.
 */
#include "gfx_draw_support.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/oracle.h"

Scene::Scene(int32_t rootW, int32_t rootH, int32_t wx, int32_t wy, int32_t ww, int32_t wh)
    : root(std::make_unique<Cbitmap>(rootW, rootH)) {
  if (ww > 0) window = new Cbitmap(root.get(), wx, wy, ww, wh);
}

Scene::~Scene() { delete window; }

void FillRoot(TBitmap* root, uint16_t colour) {
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x) WritePixel(root, x, y, colour);
}

std::string PixelsOf(const TBitmap* root, uint16_t colour) {
  std::ostringstream out;
  bool first = true;
  for (int32_t y = 0; y < root->height; ++y)
    for (int32_t x = 0; x < root->width; ++x)
      if (ReadPixel(root, x, y) == colour) {
        out << (first ? "" : " ") << x << "," << y;
        first = false;
      }
  return out.str();
}

std::vector<std::string> DrawOracle(const std::vector<std::string>& cases) {
  std::string file = testsupport::TempCaseFile("draw");
  {
    // The inner scope closes the stream, so the cases are written out before the script reads
    // them.
    std::ofstream f(file);
    for (const auto& c : cases) f << c << "\n";
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/ui/draw_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), cases.size()) << r.output.substr(0, 2000);
  // A wrong line count fails the check above without stopping the test; resizing keeps an index by
  // case in range.
  lines.resize(cases.size());
  return lines;
}
