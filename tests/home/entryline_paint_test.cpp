// The entry line's four looks on the desktop: framed with a formula and its caret, unframed with
// and without the top rule, a plain line scrolled behind an ellipsis, and a plain selection.
#include "tests/home/entryline_fixture.h"

#include <filesystem>

#include "host/frame.h"
#include "ui/gfx/bitmap.h"

namespace hometest {
namespace {

std::vector<uint16_t> Pixels(const CDesktop* d) {
  std::vector<uint16_t> p;
  for (int32_t y = 0; y < d->height; ++y)
    for (int32_t x = 0; x < d->width; ++x) p.push_back(ReadPixel(d, x, y));
  return p;
}

TEST_F(EntryLineTest, FourFormsOnTheDesktop) {
  const uint16_t rule = DesktopThemeColour(305), fill = DesktopThemeColour(307);
  ASSERT_NE(rule, fill);
  CCommandLine framed(gDesktop), bare(gDesktop), ruled(gDesktop), scrolled(gDesktop), selected(gDesktop);
  CCommandLine* lines[] = {&framed, &bare, &ruled, &scrolled, &selected};
  for (int i = 0; i < 5; ++i) {
    lines[i]->SetGeometry(320, 26, 0, 10 + 40 * i);
    lines[i]->Unhide();
  }
  framed.SetFlags(ENTRY_LINE_FRAMED, 1);
  framed.SetText(u"2+3");
  ruled.SetFlags(ENTRY_LINE_STARTED, 1);
  bare.SetText(u"45");
  ruled.SetText(u"45");
  WindowEvent e = MakeTextEvent(u"1234567890abcdefghijklmnopqrstuvwxyz1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0);
  scrolled.OnText(&e);
  WindowEvent s = MakeTextEvent(u"select me", 0, 0);
  selected.OnText(&s);
  selected.SetPlainCursor(2);
  selected.StartPlainSelection();
  selected.SetPlainCursor(6);
  gDesktop->SetFocus(&framed);
  WindowEvent t = MakeTextEvent(u"1", INSERT_NO_ANS, 0);
  framed.OnText(&t);
  for (CCommandLine* l : lines) l->Paint();
  gDesktop->SetFocus(&scrolled);
  scrolled.Paint();
  std::filesystem::create_directories(std::string(DEVICEFW_BINARY_DIR) + "/pictures");
  EXPECT_EQ(devicefw_host::WritePng(std::string(DEVICEFW_BINARY_DIR) + "/pictures/h1-entry.png", Pixels(gDesktop)),
            "");
  // Framed: a border in 305 around a 307 fill.
  EXPECT_EQ(ReadPixel(gDesktop, 0, 10), rule);
  EXPECT_EQ(ReadPixel(gDesktop, 319, 35), rule);
  EXPECT_EQ(ReadPixel(gDesktop, 1, 11), fill);
  // Unframed: the rule only under flag 0x20000.
  EXPECT_EQ(ReadPixel(gDesktop, 300, 50), fill);
  EXPECT_EQ(ReadPixel(gDesktop, 300, 90), rule);
  // The scrolled line keeps its cursor (the end) in view behind the ellipsis.
  EXPECT_GT(scrolled.FirstVisible(), 0);
  EXPECT_EQ(scrolled.PlainCursor(), scrolled.PlainLength());
  EXPECT_LE(gDesktop->caretX, 320);
  EXPECT_GT(selected.selectionX2, selected.selectionX1);
}

}  // namespace
}  // namespace hometest
