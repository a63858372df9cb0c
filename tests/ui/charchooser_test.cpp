// The character chooser on a synthetic regular face of known coverage: its row index and block
// list, the moves, the composition, taps, OK into the previous focus, copy, and the painting (also on
// the built regular face, as a picture).
#include "ui/choosers/charchooser.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/entry/clipboard.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/charkey.h"
#include "core/keyboard/keystate.h"
#include "core/langtext.h"
#include "ui/display/desktop.h"
#include "core/memory.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/windows/keycodes.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "ui/services/pinyinchooserowner.h"
#include "ui/choosers/pinyintables.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "window_fixture.h"

namespace {

// The synthetic face's characters, in code order. U+017F ends its block, which the block list tests
// only up to its last code; U+2E85 lies in no listed block.
std::vector<char16_t> Coverage() {
  std::vector<char16_t> codes;
  for (char16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
  for (char16_t c = 0xA0; c <= 0xBF; ++c) codes.push_back(c);
  codes.push_back(0x017F);
  for (char16_t c = 0x391; c <= 0x3A1; ++c) codes.push_back(c);
  for (char16_t c = 0x2200; c <= 0x220F; ++c) codes.push_back(c);
  codes.push_back(0x2E85);
  for (char16_t c = 0x4E00; c <= 0x4E3F; ++c) codes.push_back(c);
  codes.push_back(0xFFFD);
  return codes;
}

// A BDF face of solid boxes for the given codes.
void WriteFace(const std::string& path, const std::vector<char16_t>& codes) {
  std::string tmp = path + ".part";
  FILE* f = std::fopen(tmp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f,
               "STARTFONT 2.1\nFONT -test-cover-medium-r-normal--16-160-75-75-c-80-iso10646-1\nSIZE 16 75 75\n"
               "FONTBOUNDINGBOX 8 16 0 -3\nSTARTPROPERTIES 6\nFONT_ASCENT 13\nFONT_DESCENT 3\nPIXEL_SIZE 16\n"
               "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nDEFAULT_CHAR 32\nENDPROPERTIES\nCHARS %zu\n",
               codes.size());
  for (char16_t c : codes) {
    std::fprintf(f, "STARTCHAR U%04X\nENCODING %d\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 6 8 0 0\nBITMAP\n", c, int(c));
    for (int r = 0; r < 8; ++r) std::fprintf(f, "FC\n");
    std::fprintf(f, "ENDCHAR\n");
  }
  std::fprintf(f, "ENDFONT\n");
  std::fclose(f);
  std::rename(tmp.c_str(), path.c_str());
}

std::u16string g_received;

int32_t Receive(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase == 1 && event->type == EVENT_TEXT) g_received = EventText(*event);
  return phase;
}

class CharChooserTest : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    face_ = PicturePath("u10-cover16.bdf");
    WriteFace(face_, Coverage());
  }
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    core->flashSilenced = 1;  // the copy icon would wait for a key
    SetFontFilePath(FACE_REGULAR, face_.c_str());
    RestartFontEngine();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = NewWindow(desktop, 0, 0, 320, 219);
    view->textHook = Receive;
    desktop->SetFocus(view);
    g_received.clear();
    codes = Coverage();
  }
  void TearDown() override {
    desktop->StopKeyRepeat();
    ClearKeyMask();
    while (CCharChooser* c = FocusedAs<CCharChooser>()) c->Cancel(c);
    delete view;
    delete bar;
    core->menuBar = nullptr;
    ClipboardSetText(core.get(), nullptr, 0, 1);  // the copy's block
    SetFontFilePath(FACE_REGULAR, nullptr);
    RestartFontEngine();
    WindowTest::TearDown();
  }
  CCharChooser* Open() {
    CCharChooser* c = CCharChooser::Create();
    EXPECT_NE(c, nullptr);
    return c;
  }
  int32_t Key(CCharChooser* c, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    const int32_t r = c->OnKey(&e);
    desktop->StopKeyRepeat();
    return r;
  }
  static int32_t Tap(CCharChooser* c, int32_t x, int32_t y) {
    WindowEvent e;
    e.type = EVENT_TAP;
    e.words[0] = PackPoint(x, y);
    return c->OnPointer(&e, 0);
  }
  // The window point of the n-th existing character's cell middle, for a grid not scrolled.
  static std::pair<int32_t, int32_t> CellOf(size_t n) {
    return {int32_t(n % 16) * 20 + 10, CHAR_GRID_TOP + int32_t(n / 16) * 24 + 12};
  }
  size_t IndexOf(char16_t c) const { return size_t(std::find(codes.begin(), codes.end(), c) - codes.begin()); }

  static std::string face_;
  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;
  std::vector<char16_t> codes;
};
std::string CharChooserTest::face_;

TEST_F(CharChooserTest, RowIndexAndBlockListFollowTheFacesCoverage) {
  CCharChooser* c = Open();
  EXPECT_EQ(c->width, 320);
  EXPECT_EQ(c->height, bar->Top());
  EXPECT_EQ(desktop->GetFocus(0), c);
  EXPECT_EQ(c->First(), codes.front());
  EXPECT_EQ(c->Last(), codes.back());
  EXPECT_EQ(c->Current(), 0x20);
  // A pair every tenth row of 16 existing characters, rows 24 pixels apart.
  ASSERT_EQ(c->RowIndexCount(), int32_t((codes.size() + 159) / 160));
  for (int32_t k = 0; k < c->RowIndexCount(); ++k) {
    EXPECT_EQ(c->RowIndex()[k].first, codes[size_t(k) * 160]) << k;
    EXPECT_EQ(c->RowIndex()[k].top, k * 240) << k;
  }
  EXPECT_EQ(c->GridHeight(), int32_t((codes.size() + 15) / 16) * 24);
  // Blocks with an existing code in [first, last): Latin Ext-A (only its last code) is left out,
  // as is the entry that ends before it starts.
  std::vector<uint32_t> names;
  for (int32_t i = 0; i < c->BlockCount(); ++i) names.push_back(c->Blocks()[i]->nameTextId);
  EXPECT_EQ(names, (std::vector<uint32_t>{1151, 1152, 1158, 1225, 1266, 1307}));
  EXPECT_EQ(c->BlockOf(0x2E85)->nameTextId, 1307u);  // outside every listed block: the last one
  EXPECT_EQ(c->BlockOf(0x03A0)->nameTextId, 1158u);
  EXPECT_TRUE(CCharChooser::Exists(0x4E3F));
  EXPECT_FALSE(CCharChooser::Exists(0x4E40));
  EXPECT_EQ(c->RowBottom(codes[170]), (170 / 16) * 24 + 24);
}

TEST_F(CharChooserTest, MovesWrapAtBothEndsAndKeepTheRow) {
  CCharChooser* c = Open();
  Key(c, KEY_LEFT);  // left on the first: the last
  EXPECT_EQ(c->Current(), codes.back());
  Key(c, KEY_RIGHT);  // right on the last: the first
  EXPECT_EQ(c->Current(), codes.front());
  Key(c, KEY_RIGHT);
  EXPECT_EQ(c->Current(), codes[1]);
  Key(c, KEY_UP);  // from the first row: the last character
  EXPECT_EQ(c->Current(), codes.back());
  Key(c, KEY_DOWN);  // from the last row: U+0020
  EXPECT_EQ(c->Current(), 0x20);
  Key(c, KEY_DOWN);
  EXPECT_EQ(c->Current(), codes[16]);
  Key(c, KEY_RIGHT);
  Key(c, KEY_RIGHT);
  EXPECT_EQ(c->Current(), codes[18]);
  Key(c, 59);  // the row's last character
  EXPECT_EQ(c->Current(), codes[31]);
  Key(c, 58);  // and its first
  EXPECT_EQ(c->Current(), codes[16]);
  Key(c, KEY_SHIFT_DOWN);
  EXPECT_EQ(c->Current(), codes.back());
  Key(c, 59);  // a short last row ends at the last character
  EXPECT_EQ(c->Current(), codes.back());
  Key(c, 58);
  EXPECT_EQ(c->Current(), codes[(codes.size() - 1) / 16 * 16]);
  Key(c, KEY_SHIFT_UP);
  EXPECT_EQ(c->Current(), codes.front());

  // The selected row is scrolled into view.
  Key(c, KEY_SHIFT_DOWN);
  EXPECT_EQ(c->Scroll(), c->RowBottom(codes.back()) - c->VisibleHeight());
  Key(c, KEY_SHIFT_UP);
  EXPECT_EQ(c->Scroll(), 0);
}

TEST_F(CharChooserTest, HeldMovesRepeatOnTheVirtualClock) {
  CCharChooser* c = Open();
  MarkKeyHeld(int32_t(KeyBitIndex(KEY_RIGHT)));
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = KEY_RIGHT;
  c->OnKey(&e);
  EXPECT_EQ(c->Current(), codes[1]);
  Advance(500);
  EXPECT_EQ(c->Current(), codes[2]);
  Advance(200);
  Advance(200);
  EXPECT_EQ(c->Current(), codes[4]);
  MarkKeyReleased(int32_t(KeyBitIndex(KEY_RIGHT)));
  Advance(200);
  Advance(200);
  EXPECT_EQ(c->Current(), codes[4]);
}

TEST_F(CharChooserTest, CompositionEchoTapsDeleteLimitTitleAndCopy) {
  CCharChooser* c = Open();
  char16_t title[130];
  c->GetTitle(title, 130);
  EXPECT_EQ(std::u16string(title), u" ");  // the selected character alone
  Key(c, KEY_RIGHT);
  c->Echo();  // "a" and "b" are codes 0x61, 0x62
  EXPECT_EQ(std::u16string(c->Composition()), u"!");
  // A tap on another cell only selects; a tap on the selected cell appends.
  auto [ax, ay] = CellOf(IndexOf(u'a'));
  Tap(c, ax, ay);
  EXPECT_EQ(c->Current(), u'a');
  EXPECT_EQ(std::u16string(c->Composition()), u"!");
  Tap(c, ax, ay);
  auto [bx, by] = CellOf(IndexOf(u'b'));
  Tap(c, bx, by);
  Tap(c, bx, by);
  EXPECT_EQ(std::u16string(c->Composition()), u"!ab");
  c->GetTitle(title, 130);
  EXPECT_EQ(std::u16string(title), u"!ab");
  // Copy puts the title on the clipboard.
  Key(c, 60);
  bool made = false;
  const char16_t* copied = ClipboardTextForm(core->clipboard, &made);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::u16string(copied), u"!ab");
  if (made) MemFree(const_cast<char16_t*>(copied));

  // 19 and 70 remove the last character; on an empty composition they flash.
  Key(c, 19);
  Key(c, 70);
  Key(c, 19);
  EXPECT_EQ(std::u16string(c->Composition()), u"");
  EXPECT_EQ(Doubles().errorFlashes, 0);
  Key(c, 70);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  // The 128th append is ignored.
  for (int i = 0; i < 128; ++i) c->Echo();
  EXPECT_EQ(std::u16string(c->Composition()).size(), 127u);
  // A key the chooser does not use flashes.
  Key(c, 5);
  EXPECT_EQ(Doubles().errorFlashes, 2);
}

TEST_F(CharChooserTest, TapsBelowAShortGridOrInTheTitleSelectNothing) {
  CCharChooser* c = Open();
  const size_t lastRow = (codes.size() - 1) / 16;
  // Right of the last character of the last row and below the grid: no character.
  auto [lx, ly] = CellOf(codes.size() - 1);
  EXPECT_EQ(Tap(c, 315, ly), 1);
  EXPECT_EQ(c->Current(), 0x20);
  EXPECT_EQ(Tap(c, 100, CHAR_GRID_TOP + int32_t(lastRow + 1) * 24 + 5), 1);
  EXPECT_EQ(c->Current(), 0x20);
  Tap(c, lx, ly);
  EXPECT_EQ(c->Current(), codes.back());
  Tap(c, 100, 5);  // the title strip
  EXPECT_EQ(c->Current(), codes.back());
  EXPECT_EQ(std::u16string(c->Composition()), u"");
}

TEST_F(CharChooserTest, OkSendsTheCompositionToThePreviousFocusAndCloses) {
  CCharChooser* c = Open();
  const size_t sets = bar->SavedSetCount();
  Key(c, KEY_RIGHT);
  Key(c, 30);  // empty: the current character
  EXPECT_EQ(g_received, u"!");
  EXPECT_EQ(desktop->GetFocus(0), view);
  EXPECT_EQ(bar->SavedSetCount(), sets - 1);

  c = Open();
  c->Echo();
  Key(c, KEY_RIGHT);
  c->Echo();
  c->Ok();
  EXPECT_EQ(g_received, u" !");
  EXPECT_EQ(FocusedAs<CCharChooser>(), nullptr);

  // Escape closes without typing.
  g_received.clear();
  c = Open();
  c->Echo();
  Key(c, KEY_ESCAPE);
  EXPECT_EQ(g_received, u"");
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(CharChooserTest, TheBlockListOpensAtTheCurrentBlockAndPickingSelectsItsFirstCharacter) {
  CCharChooser* c = Open();
  c->SetCurrent(0x3A0);
  CChoose2* list = c->OpenBlockList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), c->BlockCount());
  EXPECT_EQ(list->Selection(), 2);  // Greek and Coptic
  EXPECT_EQ(std::u16string(list->EntryText(3)), std::u16string(GetLangString(1225)));
  EXPECT_EQ(list->GetHelpTopic(), 1105);
  list->SetSelection(4);  // CJK Uni. Ideographs
  EXPECT_EQ(list->Notify(CHOOSE_PICK, 0), 0);
  EXPECT_EQ(c->Current(), 0x4E00);
  EXPECT_EQ(desktop->GetFocus(0), c);
  EXPECT_EQ(std::u16string(c->Composition()), u"");  // nothing typed
}

TEST_F(CharChooserTest, TheCoreOpensItAndTheFormsRecogniseIt) {
  EXPECT_EQ(OpenCharChooser(), 0);  // nothing installed
  InstallCharChooserLinks();
  EXPECT_EQ(OpenCharChooser(), 1);
  CCharChooser* c = FocusedAs<CCharChooser>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetFormServices().isCharChooser(c), 1);
  EXPECT_EQ(GetFormServices().isCharChooser(view), 0);
}

TEST_F(CharChooserTest, PaintsBlockColoursTheSelectionAndTheInformation) {
  CCharChooser* c = Open();
  Key(c, KEY_RIGHT);
  c->Paint();
  const uint16_t c307 = DesktopThemeColour(307), c308 = DesktopThemeColour(308), c309 = DesktopThemeColour(309),
                 c312 = DesktopThemeColour(312);
  // Latin (list index 0) fills with 307, Latin Sup. (index 1) with 308; cell borders in 312.
  auto [x0, y0] = CellOf(IndexOf(u'~'));
  auto [x1, y1] = CellOf(IndexOf(0xA0));
  EXPECT_EQ(c->GetPixel(x0 - 9, y0 - 11), c307);
  EXPECT_EQ(c->GetPixel(x1 - 9, y1 - 11), c308);
  EXPECT_EQ(c->GetPixel(x0 - 11, y0), c312);
  // The selected cell: the inner 309 rectangle; its place recorded.
  auto [sx, sy] = CellOf(1);
  EXPECT_EQ(c->GetPixel(sx - 9, sy - 11), c309);
  EXPECT_EQ(c->SelectedCellX(), 20);
  EXPECT_EQ(c->SelectedCellY(), CHAR_GRID_TOP);
  // The information area's top line.
  EXPECT_EQ(c->GetPixel(5, c->height - 28), DesktopThemeColour(305));
}

// The chooser on the built regular face: the grid, a composition and the information area.
TEST_F(CharChooserTest, PictureOnTheBuiltFace) {
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  CCharChooser* c = Open();
  EXPECT_GT(c->BlockCount(), 10);
  EXPECT_EQ(c->First(), 0x20);
  for (char16_t ch : std::u16string(u"Σ≤")) {
    c->SetCurrent(ch);
    c->Echo();
  }
  c->SetCurrent(0x3A9);  // Ω
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u10-chars.png"), "");
  Key(c, KEY_ESCAPE);
}

// Two 15-bit colours within two steps in each channel: a glyph's full strokes, blended a little.
bool NearColour(uint16_t a, uint16_t b) {
  for (int shift : {0, 5, 10})
    if (std::abs(int(a >> shift & 31) - int(b >> shift & 31)) > 2) return false;
  return true;
}

// The "Page" text of the fourth soft key lies inside its box, centred in it: on the built face, the
// pixels of the text's colour in the bar's key row all fall within the box's columns, with the box's
// colour on both sides of them.
TEST_F(CharChooserTest, ThePageKeysTextLiesInsideItsBox) {
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  CCharChooser* c = Open();
  bar->Paint();
  const uint16_t box = DesktopThemeColour(305), ink = DesktopThemeColour(307);
  ASSERT_NE(box, ink);
  // The text: every pixel other than the box's colour well inside the third and fourth keys, below the bar's top
  // lines and above its bottom ones.
  int32_t left = 1000, right = -1, top = 1000, bottom = -1, inkPixels = 0;
  for (int32_t y = 3; y < bar->height - 2; ++y)
    for (int32_t x = 2 * MENU_KEY_PITCH + 10; x < 4 * MENU_KEY_PITCH - 10; ++x) {
      if (bar->GetPixel(x, y) == box) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      inkPixels += NearColour(bar->GetPixel(x, y), ink);
    }
  ASSERT_GT(inkPixels, 20) << "the text is drawn in its colour (its strokes, blended at most two steps)";
  // Two pixels beside and above the text lie in the box, down to the text's lowest row (the box is
  // the text's line, which a descender may reach).
  int32_t outside = 0;
  for (int32_t x = left - 2; x <= right + 2; ++x) outside += bar->GetPixel(x, top - 2) != box;
  for (int32_t y = top - 2; y <= bottom; ++y)
    outside += (bar->GetPixel(left - 2, y) != box) + (bar->GetPixel(right + 2, y) != box);
  EXPECT_EQ(outside, 0) << "text " << left << "-" << right << ", " << top << "-" << bottom;
  // Centred in the box: as much box on its left as on its right, along the frame's top row.
  int32_t boxLeft = left - 2, boxRight = right + 2;
  while (boxLeft > 0 && bar->GetPixel(boxLeft - 1, top - 2) == box) --boxLeft;
  while (boxRight < bar->width - 1 && bar->GetPixel(boxRight + 1, top - 2) == box) ++boxRight;
  EXPECT_LE(std::abs((left - boxLeft) - (boxRight - right)), 2)
      << "centred: " << left << "-" << right << " in " << boxLeft << "-" << boxRight;
  EXPECT_EQ(DumpPng(desktop, "w4c-page-key.png"), "");
  Key(c, KEY_ESCAPE);
}

// The generated tables: keys in order, each syllable pointing at its first reading with the tone
// flags of its readings, every character one the built face draws.
TEST_F(CharChooserTest, PinyinTablesAreOrderedAndMatchTheirSyllables) {
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  ASSERT_GT(PINYIN_READING_COUNT, 1000);
  ASSERT_GT(PINYIN_SYLLABLE_COUNT, 300);
  auto split = [](const char16_t* key) {
    std::u16string k(key);
    return std::make_pair(k.substr(0, k.size() - 1), int(k.back() - u'0'));
  };
  int32_t syllable = -1;
  std::u16string previous;
  for (int32_t r = 0; r < PINYIN_READING_COUNT; ++r) {
    const std::u16string key(PINYIN_READINGS[r].key);
    EXPECT_LT(previous, key) << r;
    previous = key;
    auto [name, tone] = split(PINYIN_READINGS[r].key);
    EXPECT_GE(tone, 1);
    EXPECT_LE(tone, 5);
    if (syllable < 0 || r == (syllable + 1 < PINYIN_SYLLABLE_COUNT ? PINYIN_SYLLABLES[syllable + 1].firstReading : -1)) {
      ++syllable;
      ASSERT_LT(syllable, PINYIN_SYLLABLE_COUNT);
      EXPECT_EQ(PINYIN_SYLLABLES[syllable].firstReading, r);
    }
    char16_t text[16];
    PinyinSyllableText(syllable, text);
    EXPECT_EQ(std::u16string(text), name) << r;
    EXPECT_TRUE(PINYIN_SYLLABLES[syllable].tones & (1 << (tone - 1))) << r;
    EXPECT_EQ(PinyinReadingOf(syllable, tone), r);
    const char16_t* chars = PINYIN_READINGS[r].characters;
    ASSERT_NE(chars[0], 0) << r;
    for (int32_t i = 0; chars[i]; ++i) EXPECT_TRUE(CCharChooser::Exists(chars[i])) << r << " " << i;
  }
  EXPECT_EQ(syllable, PINYIN_SYLLABLE_COUNT - 1);
  // Tone flags name no tone without a reading.
  for (int32_t s = 0; s < PINYIN_SYLLABLE_COUNT; ++s) {
    for (int32_t t = 1; t <= 5; ++t) EXPECT_EQ(PinyinReadingOf(s, t) >= 0, (PINYIN_SYLLABLES[s].tones >> (t - 1)) & 1);
  }
  EXPECT_EQ(PINYIN_READINGS[PinyinReadingOf(PinyinSyllableStarting(u"zheng"), 3)].key, std::u16string(u"zheng3"));
  EXPECT_EQ(PinyinSyllableStarting(u""), -1);
}

TEST_F(CharChooserTest, PinyinModeShowsAReadingAndReturnsWithTheCompositionKept) {
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  CCharChooser* c = Open();
  c->Echo();
  const size_t sets = bar->SavedSetCount();
  WindowEvent text = MakeTextEvent(u"zh");
  EXPECT_EQ(c->OnText(&text), 1);
  text = MakeTextEvent(u"eng");
  c->OnText(&text);
  const int32_t zheng = PinyinSyllableStarting(u"zheng");
  CChoose2* grid = c->SyllableChooser();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(desktop->GetFocus(0), grid);
  EXPECT_EQ(grid->columns, 6);
  EXPECT_EQ(grid->visibleRows, 5);
  EXPECT_EQ(grid->Count(), PINYIN_SYLLABLE_COUNT);
  EXPECT_EQ(c->HighlightedSyllable(), zheng);
  EXPECT_EQ(bar->SavedSetCount(), sets + 1);
  // Picking a syllable types nothing into the chooser.
  const std::u16string before = c->Composition();
  EXPECT_EQ(grid->Notify(CHOOSE_PICK, 0), 0);
  EXPECT_EQ(std::u16string(c->Composition()), before);
  EXPECT_EQ(c->SyllableChooser(), grid);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u10-syllables.png"), "");
  // A tone the syllable lacks flashes; tone 3 shows that reading 16 to a row.
  int32_t missing = 0;
  while (PinyinReadingOf(zheng, missing + 1) >= 0) ++missing;
  ASSERT_LT(missing, 5);
  c->ChooseTone(missing + 1);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  EXPECT_FALSE(c->InPinyinMode());
  c->ChooseTone(3);
  ASSERT_TRUE(c->InPinyinMode());
  EXPECT_EQ(c->SyllableChooser(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), c);
  const int32_t reading = PinyinReadingOf(zheng, 3);
  EXPECT_EQ(c->ReadingIndex(), reading);
  const int32_t n = int32_t(std::u16string(PINYIN_READINGS[reading].characters).size());
  EXPECT_EQ(c->SetCount(), n);
  EXPECT_EQ(c->PinyinHeight(), (n + 15) / 16 * 24);
  EXPECT_EQ(c->CurrentIndex(), 0);
  EXPECT_EQ(bar->SavedSetCount(), sets + 1);  // the syllable set gone, the pinyin set in
  // Moves wrap over the set; key 30 appends and stays.
  Key(c, KEY_LEFT);
  EXPECT_EQ(c->CurrentIndex(), n - 1);
  Key(c, KEY_RIGHT);
  EXPECT_EQ(c->CurrentIndex(), 0);
  Key(c, KEY_UP);
  EXPECT_EQ(c->CurrentIndex(), n - 1);
  Key(c, KEY_RIGHT);
  Key(c, 30);
  EXPECT_TRUE(c->InPinyinMode());
  EXPECT_EQ(std::u16string(c->Composition()), std::u16string(u" ") + PINYIN_READINGS[reading].characters[0]);
  // A tap below the set's short grid hits nothing.
  Tap(c, 300, CHAR_GRID_TOP + c->PinyinHeight() + 30);
  EXPECT_EQ(c->CurrentIndex(), 0);
  c->Paint();
  EXPECT_EQ(DumpPng(desktop, "u10-pinyin.png"), "");
  // Cancel: all characters again, the composition kept.
  c->Cancel(c);
  EXPECT_FALSE(c->InPinyinMode());
  EXPECT_EQ(std::u16string(c->Composition()).size(), 2u);
  EXPECT_EQ(bar->SavedSetCount(), sets);
  EXPECT_EQ(FocusedAs<CCharChooser>(), c);
  // Escape on an open syllable chooser closes it alone.
  text = MakeTextEvent(u"a");
  c->OnText(&text);
  ASSERT_NE(c->SyllableChooser(), nullptr);
  c->Cancel(c);
  EXPECT_EQ(c->SyllableChooser(), nullptr);
  EXPECT_EQ(bar->SavedSetCount(), sets);
  EXPECT_EQ(FocusedAs<CCharChooser>(), c);
}

TEST(PinyinChooserOwner, APickIsConsumedEveryOtherCodeGoesOn) {
  EXPECT_EQ(PinyinChooserOwnerCallback(nullptr, CHOOSE_PICK, 0), 0);
  for (int32_t code : {2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 17}) EXPECT_EQ(PinyinChooserOwnerCallback(nullptr, code, 9), code);
}

}  // namespace
