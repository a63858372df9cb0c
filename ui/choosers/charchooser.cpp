/*
 * Runs a grid window in two modes told apart by readingIndex: the full character range while it is
 * negative, otherwise the characters of one pinyin reading. The constructor scans the font once
 * into rowIndex and blockList; painting, hit testing and row arithmetic then start at a nearby
 * index pair and walk forward. Moves, taps on another cell and block picks end in SetCurrent,
 * which clamps, scrolls and asks for a redraw. Soft-key callbacks and popup handlers are free
 * functions and reach the window through g_open. Ok and Close destroy the object, so members must
 * not be touched after them.
 */
#include "ui/choosers/charchooser.h"

#include <algorithm>
#include <new>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/corelinks.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/choosers/choosers.h"
#include "ui/choosers/pinyintables.h"
#include "ui/services/pinyinchooserowner.h"
#include "ui/forms/formservices.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/icons.h"
#include "ui/services/uilinks.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_OK = 30;
constexpr uint8_t KEY_ROW_FIRST = 58;
constexpr uint8_t KEY_ROW_LAST = 59;
constexpr uint8_t KEY_COPY = 60;
constexpr uint8_t KEY_DELETE = 19;
constexpr uint8_t KEY_DELETE_SHIFTED = 70;
constexpr uint32_t TEXT_ECHO = 4;
constexpr uint32_t TEXT_MORE = 12;
constexpr uint32_t TEXT_OK = 6;
constexpr uint32_t TEXT_PAGE = 10;
// Counted in index pairs. A pair covers 10 rows of 16 cells, so one growth step makes room for 16
// * 160 = 2560 more characters.
constexpr int32_t INDEX_GROWTH = 16;
constexpr int32_t PAGE_FIELD_WIDTH = 86;
constexpr int32_t PAGE_FIELD_LEFT = 44;

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

bool IsLetterKey(uint32_t key) {
  // Codes in the alpha plane are folded back to their base key first, so one set of ranges serves
  // both forms of a letter key.
  const uint32_t k = key >= KEY_ALPHA_PLANE && key < KEY_ALPHA_OTHER ? key - KEY_ALPHA_PLANE : key;
  return (k >= 14 && k <= 18) || (k >= 20 && k <= 29) || (k >= 31 && k <= 35) || (k >= 37 && k <= 40) ||
         k == 42 || k == 43;
}

// Upper-case hexadecimal without leading zeros, or decimal.
void NumberText(uint32_t value, uint32_t base, char16_t* out) {
  // Digits come out lowest first and are reversed below. With base 16, 0x20AC yields C, A, 0, 2
  // and is written as "20AC". The do-while makes zero come out as "0". The caller's buffer must
  // hold the digits and the terminator: a 16-bit code takes at most 5 decimal digits.
  char16_t digits[8];
  int32_t n = 0;
  do {
    const uint32_t d = value % base;
    digits[n++] = char16_t(d < 10 ? u'0' + d : u'A' + d - 10);
    value /= base;
  } while (value && n < 8);
  for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = 0;
}

// The open chooser: its soft keys act on it also while the syllable chooser has the focus.
CCharChooser* g_open = nullptr;
// Null when no chooser is open, so each callback has to test the result before using it.
CCharChooser* Focused() { return g_open; }

// The syllable chooser: every syllable in 6 columns, 5 rows visible, titled "Characters".
constexpr uintptr_t SYLLABLE_GRID_BYTES = 50u | 21u << 8 | 5u << 16 | 6u << 24;
// The static buffer is overwritten by the next call, so a returned text is valid only until then.
const char16_t* SyllableText(CChoose2*, int32_t index, int32_t) {
  static char16_t text[16];
  PinyinSyllableText(index, text);
  return text;
}
// One record stands for all syllable cells: it holds no index, and SyllableText gets the cell's
// index as an argument when the text is wanted.
TChooseItem g_syllableCell = [] {
  TChooseItem e;
  e.item = ITEM_CELL;
  e.entryText = SyllableText;
  return e;
}();
TChooseItem* SyllableEntry(CChoose2*, int32_t index) {
  return index >= 0 && index < PINYIN_SYLLABLE_COUNT ? &g_syllableCell : nullptr;
}
// Passes the popup's closing notice to the chooser, which then drops its pointer and pops the tone
// keys. CloseSyllables depends on this notice, since it does not clear the pointer itself.
int32_t SyllableEvent(CChoose2* chooser, const TChooseItem*, int32_t code, intptr_t) {
  if (code == CHOOSE_CLOSING && g_open) g_open->SyllablesClosed(chooser);
  return code;  // the chain goes on with the same code
}
const ChooseItemOps SYLLABLE_OPS{nullptr, nullptr, nullptr, SyllableEvent};
const TChooseItem SYLLABLE_GRID = [] {
  TChooseItem d;
  d.item = ITEM_GRID | (TEXT_CHARACTERS << ITEM_TEXT_ID_SHIFT) | ITEM_HAS_TITLE;
  d.ops = &SYLLABLE_OPS;
  d.count = PINYIN_SYLLABLE_COUNT;
  d.getEntry = SyllableEntry;
  d.extra = SYLLABLE_GRID_BYTES;
  return d;
}();

void EchoAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->Echo();
}
void PageUpAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->PageUp();
}
void PageDownAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->PageDown();
}
void OkAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->Ok();
}
// The block list: "Character Pages", one entry per listed block, picking one selects its first
// existing character.
constexpr uint32_t TEXT_CHARACTER_PAGES = 546;
constexpr uint32_t HELP_CHARACTER_PAGES = CHARACTER_PAGES_HELP;
// Entries and count come from callbacks that read the open chooser's blockList, so a list index is
// also an index into Blocks().
const TChooseItem BLOCK_LIST = [] {
  TChooseItem d;
  d.item = ITEM_LIST | (TEXT_CHARACTER_PAGES << ITEM_TEXT_ID_SHIFT) | (HELP_CHARACTER_PAGES << ITEM_HELP_SHIFT) |
           ITEM_HAS_TITLE;
  d.getEntry = CharPagesMenuEntry;
  d.getCount = CharPagesMenuCount;
  return d;
}();
// Consumes only the pick and lets other codes through unchanged. The selection is read and applied
// before CloseChoosers, while the popup still exists.
int32_t BlockOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return code;
  CCharChooser* c = Focused();
  const int32_t at = chooser->Selection();
  if (c && at >= 0 && at < c->BlockCount()) {
    c->PickBlock(c->Blocks()[at]);
    CloseChoosers(chooser);
  }
  return 0;
}
void MoreAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->OpenBlockList();
}

void DrawArrow(Cmenu* bar, int32_t x, int32_t y, const TBitmap pair[2]) {
  DrawBitmap(bar, x, y, ThemeImage(pair), COLOUR_NONE, BLIT_TRANSPARENT);
}

// The arrow appears only when there is something above the visible rows, so it depends on Scroll()
// at the time the bar is painted.
int32_t DrawPageUpKey(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t width, int32_t) {
  DrawTabLeft(bar, x, x + width);
  CCharChooser* c = Focused();
  if (c && c->Scroll() != 0) DrawArrow(bar, x + 2, y + 5, IMAGE_CHOOSER_ARROW_UP);
  return 1;
}

// Draws its own tab and arrow and also the "Page" label for both page keys: the field begins
// PAGE_FIELD_LEFT pixels left of this key and so reaches into the page-up key's area.
int32_t DrawPageDownKey(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t width, int32_t) {
  DrawTabRight(bar, x, x + width);
  CCharChooser* c = Focused();
  if (c && c->Scroll() + c->VisibleHeight() < c->GridHeight()) {
    DrawArrow(bar, x + width - 9, y + 5, IMAGE_CHOOSER_ARROW_DOWN);
  }
  const TextStyle style = PackTextStyle(3, PAGE_FIELD_WIDTH, 0, Colour(307), 1, Colour(305), 0, 0, 1, 0,
                                        TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
  // The background covers the whole field, so the centred text stands inside its box.
  DrawText(bar, GetLangString(TEXT_PAGE), x - PAGE_FIELD_LEFT, y + 3, style.attributes | TEXT_FULL_BACKGROUND,
           style.colours);
  return 1;
}

const SoftKey ECHO_KEY{nullptr, TEXT_ECHO, {}, EchoAction, nullptr};
const SoftKey MORE_KEY{nullptr, TEXT_MORE, {}, MoreAction, DrawMenuKey};
const SoftKey PAGE_UP_KEY{nullptr, 0, {}, PageUpAction, DrawPageUpKey};
const SoftKey PAGE_DOWN_KEY{nullptr, 0, {}, PageDownAction, DrawPageDownKey};
const SoftKey OK_KEY{nullptr, TEXT_OK, {}, OkAction, nullptr};
const SoftKeySet NORMAL_KEYS{{&ECHO_KEY, &MORE_KEY, &PAGE_UP_KEY, &PAGE_DOWN_KEY, nullptr, &OK_KEY}, 0, nullptr};

// The syllable set: tone keys 1-5, each shown only when the highlighted syllable has that tone.
extern const SoftKey SYLLABLE_KEYS[5];
// The tone is the key's position in SYLLABLE_KEYS plus one, which is why the array is declared
// before its definition and why its order must stay 1 to 5. An empty label is returned when the
// highlighted syllable has no reading in that tone.
const char16_t* ToneLabel(const SoftKey* key) {
  CCharChooser* c = Focused();
  const int32_t tone = int32_t(key - SYLLABLE_KEYS) + 1;
  if (!c || PinyinReadingOf(c->HighlightedSyllable(), tone) < 0) return u"";
  return key->inlineLabel;
}
// Derives the tone from the array position just as ToneLabel does, so label and action cannot
// disagree. The third key, for example, gives 2 + 1 = tone 3.
void ToneAction(const SoftKey* key, int32_t) {
  if (CCharChooser* c = Focused()) c->ChooseTone(int32_t(key - SYLLABLE_KEYS) + 1);
}
const SoftKey SYLLABLE_KEYS[5] = {
    {ToneLabel, 0, u"1", ToneAction, nullptr}, {ToneLabel, 0, u"2", ToneAction, nullptr},
    {ToneLabel, 0, u"3", ToneAction, nullptr}, {ToneLabel, 0, u"4", ToneAction, nullptr},
    {ToneLabel, 0, u"5", ToneAction, nullptr},
};
const SoftKeySet SYLLABLE_SET{
    {&SYLLABLE_KEYS[0], &SYLLABLE_KEYS[1], &SYLLABLE_KEYS[2], &SYLLABLE_KEYS[3], &SYLLABLE_KEYS[4], nullptr}, 0, nullptr};

void PinyinOkAction(const SoftKey*, int32_t) {
  if (CCharChooser* c = Focused()) c->PinyinOk();
}
// The label is tied to the mode, so the key shows "OK" only while a reading fills the grid.
const char16_t* PinyinOkLabel(const SoftKey*) {
  CCharChooser* c = Focused();
  return c && c->InPinyinMode() ? GetLangString(TEXT_OK) : u"";
}
const SoftKey PINYIN_OK_KEY{PinyinOkLabel, 0, {}, PinyinOkAction, nullptr};
const SoftKeySet PINYIN_SET{{nullptr, nullptr, nullptr, nullptr, nullptr, &PINYIN_OK_KEY}, 0, nullptr};

int32_t OpenFromCore() { return OpenCharChooserWindow(); }

}  // namespace

bool CCharChooser::Exists(char16_t c) { return RegularFaceHasGlyph(c) != 0; }

// The previous focus is read here, before Create moves the focus to the new window; taken later it
// would be the chooser itself. g_open is set last, once the index and block list that the
// callbacks read have been built.
CCharChooser::CCharChooser(Cbitmap* parent, int32_t w, int32_t h) : Cwindow(parent, 0, 0, w, h) {
  flags |= WINDOW_NO_TEXT;
  backgroundColour = GetThemeColor();
  BuildRowIndex();
  BuildBlockList();
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  SaveUnder();
  g_open = this;
}

CCharChooser* CCharChooser::Create() {
  if (!gDesktop) return nullptr;
  Cmenu* bar = MenuBar();
  // Without a menu bar the height of one is still left free at the bottom of the desktop.
  const int32_t h = bar ? bar->Top() : gDesktop->Height() - MENU_BAR_HEIGHT;
  auto* chooser = new (std::nothrow) CCharChooser(gDesktop, gDesktop->Width(), h);
  if (!chooser) return nullptr;
  // Pushes the base key set. Close pops it again, after CloseSyllables has let the tone keys go.
  if (bar) bar->SetKeySet(&NORMAL_KEYS, 1);
  chooser->Raise();
  chooser->Show();
  gDesktop->SetFocus(chooser);
  MarkWindowTreeForRedraw(chooser);
  return chooser;
}

CCharChooser::~CCharChooser() {
  // Must run while g_open still points here: deleting the popup sends its closing notice through
  // g_open to SyllablesClosed.
  CloseSyllables();
  if (g_open == this) g_open = nullptr;
  Cwindow* back = previousFocus;
  MemFree(rowIndex);
  MemFree(blockList);
  // Focus is handed back only if this window still holds it, so a focus that has already moved
  // elsewhere is left alone.
  if (gDesktop && gDesktop->GetFocus(0) == this && back) gDesktop->SetFocus(back);
}

// Records the first character and top of every tenth row instead of a position for each character.
// The index is built once, so Exists must keep giving the same answers while the window is open.
// Rows are filled by existing characters only; code points without a glyph take no cell.
void CCharChooser::BuildRowIndex() {
  int32_t n = 0;
  int32_t capacity = 0;
  for (uint32_t c = CHAR_FIRST_CODE; c <= CHAR_LAST_CODE; ++c) {
    if (!Exists(char16_t(c))) continue;
    if (n == 0) first = char16_t(c);
    last = char16_t(c);
    const int32_t row = n / CHAR_ROW_CELLS;
    // True for existing characters number 0, 160, 320 and so on, giving tops of 0, 240 and 480.
    // Since a pair always begins a row, counting from its first character gives both column and
    // row.
    if (n % CHAR_ROW_CELLS == 0 && row % CHAR_INDEX_ROW_STEP == 0) {
      if (rowIndexCount == capacity) {
        auto* grown = static_cast<CharRowIndex*>(MemAlloc(sizeof(CharRowIndex) * size_t(capacity + INDEX_GROWTH)));
        // Ends the scan and keeps the pairs gathered so far. If even the first allocation fails,
        // rowIndexCount stays 0, which the paint, hit-test and row functions check before they
        // read a pair.
        if (!grown) break;
        if (rowIndex) std::copy(rowIndex, rowIndex + rowIndexCount, grown);
        MemFree(rowIndex);
        rowIndex = grown;
        capacity += INDEX_GROWTH;
      }
      rowIndex[rowIndexCount++] = {char16_t(c), uint16_t(row * CHAR_CELL_HEIGHT)};
    }
    ++n;
  }
  // Rounds up to whole rows: 500 characters give 515 / 16 = 32 rows, a height of 768.
  gridHeight = ((n + CHAR_ROW_CELLS - 1) / CHAR_ROW_CELLS) * CHAR_CELL_HEIGHT;
  if (n == 0) first = last = CHAR_FIRST_CODE;
  // The selection starts at U+0020; if the face lacks that glyph, this moves it to the first
  // character that exists.
  current = std::clamp(current, first, last);
}

void CCharChooser::BuildBlockList() {
  // Room for the whole table, so blockCount cannot outrun the array. The pointers refer to entries
  // of CHAR_BLOCKS, which are not owned here; only the array is freed.
  blockList = static_cast<const CharBlock**>(MemAlloc(sizeof(CharBlock*) * CHAR_BLOCK_COUNT));
  // blockCount stays 0, so BlockOf returns null and the block list does not open.
  if (!blockList) return;
  for (const CharBlock& block : CHAR_BLOCKS) {
    for (uint32_t c = block.first; c < block.last; ++c) {
      if (Exists(char16_t(c))) {
        blockList[blockCount++] = &block;
        break;
      }
    }
  }
}

// A linear search in table order. A character outside every listed block still gets a block, so
// callers see null only when the list is empty.
const CharBlock* CCharChooser::BlockOf(char16_t c) const {
  for (int32_t i = 0; i < blockCount; ++i) {
    if (c >= blockList[i]->first && c <= blockList[i]->last) return blockList[i];
  }
  return blockCount ? blockList[blockCount - 1] : nullptr;
}

// Yields 0 for an empty index as well, so callers must check rowIndexCount before using the
// result.
int32_t CCharChooser::PairFor(char16_t c) const {
  int32_t p = 0;
  while (p + 1 < rowIndexCount && rowIndex[p + 1].first <= c) ++p;
  return p;
}

// 0 can mean "none" because the scanned range starts at U+0020. The 32-bit counter lets the walk
// run past the end of the 16-bit range without wrapping to 0.
char16_t CCharChooser::NextExisting(char16_t c) const {
  for (uint32_t n = uint32_t(c) + 1; n <= last; ++n) {
    if (Exists(char16_t(n))) return char16_t(n);
  }
  return 0;
}

char16_t CCharChooser::PreviousExisting(char16_t c) const {
  for (int32_t n = int32_t(c) - 1; n >= int32_t(first); --n) {
    if (Exists(char16_t(n))) return char16_t(n);
  }
  return 0;
}

// Counts the existing characters between the pair's first one and c. A count of 37 means two full
// rows and column 5.
int32_t CCharChooser::PositionInRow(char16_t c) const {
  if (!rowIndexCount) return 0;
  int32_t count = 0;
  for (uint32_t n = rowIndex[PairFor(c)].first; n < c; ++n) count += Exists(char16_t(n));
  return count % CHAR_ROW_CELLS;
}

// With 37 existing characters between the pair's first and c, 37 / 16 = 2 full rows lie in
// between, so the bottom is pair.top + 24 + 48.
int32_t CCharChooser::RowBottom(char16_t c) const {
  if (!rowIndexCount) return CHAR_CELL_HEIGHT;
  const CharRowIndex& pair = rowIndex[PairFor(c)];
  int32_t count = 0;
  for (uint32_t n = pair.first; n < c; ++n) count += Exists(char16_t(n));
  return pair.top + CHAR_CELL_HEIGHT + (count / CHAR_ROW_CELLS) * CHAR_CELL_HEIGHT;
}

// Counts up to the terminating zero of the reading's character string on each call; nothing is
// cached.
int32_t CCharChooser::SetCount() const {
  if (readingIndex < 0) return 0;
  int32_t n = 0;
  while (PINYIN_READINGS[readingIndex].characters[n]) ++n;
  return n;
}

char16_t CCharChooser::SetCharacter(int32_t index) const {
  return readingIndex >= 0 && index >= 0 && index < SetCount() ? PINYIN_READINGS[readingIndex].characters[index] : 0;
}

// The one place that changes the selection and brings it into view. The value is a position in the
// reading in pinyin mode and a character code otherwise, so readingIndex must already be right
// when this is called.
void CCharChooser::SetCurrent(uint32_t value) {
  if (readingIndex >= 0) {
    // Too large a value means the last position, which RunMove relies on for wrapping. The inner
    // max keeps the limit at 0 for an empty set.
    currentIndex = uint16_t(std::min<uint32_t>(value, uint32_t(std::max(0, SetCount() - 1))));
    const int32_t b = (currentIndex / CHAR_ROW_CELLS) * CHAR_CELL_HEIGHT + CHAR_CELL_HEIGHT;
    if (b - CHAR_CELL_HEIGHT < pinyinScroll) pinyinScroll = b - CHAR_CELL_HEIGHT;
    if (b - pinyinScroll > VisibleHeight()) pinyinScroll = b - VisibleHeight();
    MarkWindowTreeForRedraw(this);
    return;
  }
  // Clamped at the top only; CHAR_LAST_CODE can therefore be passed to mean the last existing
  // character.
  current = char16_t(std::min<uint32_t>(value, last));
  const int32_t b = RowBottom(current);
  // Scrolls only as far as needed. With 168 visible pixels and scroll 0, a row whose bottom is 240
  // moves scroll to 72 and so becomes the lowest row shown; a row above the view becomes the top
  // one.
  if (b - CHAR_CELL_HEIGHT < scroll) scroll = b - CHAR_CELL_HEIGHT;
  if (b - scroll > VisibleHeight()) scroll = b - VisibleHeight();
  rowPosition = PairFor(current);
  MarkWindowTreeForRedraw(this);
  // The page keys draw their arrows from the scroll position, so the bar has to be painted again
  // too.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

// The buffer has one unit more than CHAR_COMPOSITION_MAX, so the terminator fits even after the
// last permitted character. When full, the character is dropped without any signal.
void CCharChooser::Append(char16_t c) {
  int32_t n = 0;
  while (composition[n]) ++n;
  if (n >= CHAR_COMPOSITION_MAX) return;
  composition[n] = c;
  composition[n + 1] = 0;
  MarkWindowTreeForRedraw(this);
}

void CCharChooser::PageUp() {
  // The local reference hides the member of the same name, so the lines below serve either mode's
  // offset.
  int32_t& scroll = readingIndex >= 0 ? pinyinScroll : this->scroll;
  scroll = std::max(0, scroll - VisibleHeight());
  MarkWindowTreeForRedraw(this);
}

void CCharChooser::PageDown() {
  int32_t& scroll = readingIndex >= 0 ? pinyinScroll : this->scroll;
  scroll = std::min(readingIndex >= 0 ? pinyinHeight : gridHeight, scroll + VisibleHeight());
  MarkWindowTreeForRedraw(this);
}

// Finds the highlight by comparing pointers, which works because BlockOf returns an element of
// this same blockList.
CChoose2* CCharChooser::OpenBlockList() {
  if (!gDesktop || !blockCount) return nullptr;
  int32_t at = 0;
  const CharBlock* block = BlockOf(current);
  for (int32_t i = 0; i < blockCount; ++i) {
    if (blockList[i] == block) at = i;
  }
  return CChoose2Centered::CreatePopup(gDesktop, &BLOCK_LIST, BlockOwner, at, nullptr, 0);
}

void CCharChooser::PickBlock(const CharBlock* block) {
  if (!block) return;
  for (uint32_t c = block->first; c <= block->last; ++c) {
    if (Exists(char16_t(c))) {
      SetCurrent(c);
      return;
    }
  }
}

// Carries out one movement key and returns 0 for any other key. Pinyin mode moves by plain
// arithmetic on positions; the full grid has to step over codes without a glyph, so it walks from
// one existing character to the next.
uint32_t CCharChooser::RunMove(uint32_t key) {
  if (readingIndex >= 0) {
    const int32_t n = SetCount();
    const int32_t i = currentIndex;
    const int32_t rowStart = i - i % CHAR_ROW_CELLS;
    switch (key) {
      // From position 3, 3 - 16 = -13 becomes 65523 in 16 bits, which SetCurrent clamps to the
      // last position.
      case KEY_UP: SetCurrent(uint16_t(i - CHAR_ROW_CELLS)); break;  // past 0: the last
      // Wraps to the start whenever no character lies directly below, even if a shorter last row
      // follows. With 40 characters, Down from 20 goes to 36, but from 25 it goes to 0.
      case KEY_DOWN: SetCurrent(i + CHAR_ROW_CELLS >= n ? 0 : i + CHAR_ROW_CELLS); break;
      case KEY_LEFT: SetCurrent(i == 0 ? n - 1 : i - 1); break;
      case KEY_RIGHT: SetCurrent(i >= n - 1 ? 0 : i + 1); break;
      case KEY_SHIFT_UP: SetCurrent(0); break;
      case KEY_SHIFT_DOWN: SetCurrent(n - 1); break;
      case KEY_ROW_FIRST: SetCurrent(rowStart); break;
      // The last row may be short, so its end is the last character and not the sixteenth cell.
      case KEY_ROW_LAST: SetCurrent(std::min(rowStart + CHAR_ROW_CELLS - 1, n - 1)); break;
      default: return 0;
    }
    return 1;
  }
  switch (key) {
    case KEY_UP: {
      // Over 16 existing characters back; below U+0020 the walk wraps to U+FFFE.
      uint32_t c = current;
      for (int32_t i = 0; i < CHAR_ROW_CELLS; ++i) {
        const char16_t p = PreviousExisting(char16_t(c));
        if (!p) {
          // SetCurrent turns this into the last existing character. Any character with fewer than
          // 16 before it ends up here, so Up from the top row goes to the end of the grid.
          c = CHAR_LAST_CODE;
          break;
        }
        c = p;
      }
      SetCurrent(c);
      break;
    }
    case KEY_DOWN: {
      uint32_t c = current;
      for (int32_t i = 0; i < CHAR_ROW_CELLS; ++i) {
        const char16_t n = NextExisting(char16_t(c));
        if (!n) {
          // Reached when fewer than 16 characters follow, so Down can wrap from the last row and
          // from the part of the row above that has no cell beneath it.
          c = CHAR_FIRST_CODE;
          break;
        }
        c = n;
      }
      SetCurrent(c);
      break;
    }
    case KEY_LEFT:
      SetCurrent(current == first ? last : PreviousExisting(current));
      break;
    case KEY_RIGHT:
      SetCurrent(current == last ? first : NextExisting(current));
      break;
    case KEY_SHIFT_UP:
      SetCurrent(first);
      break;
    case KEY_SHIFT_DOWN:
      SetCurrent(last);
      break;
    case KEY_ROW_FIRST: {
      char16_t c = current;
      // Steps back as many characters as the column number, which lands on the first cell of the
      // row.
      for (int32_t p = PositionInRow(current); p > 0; --p) c = PreviousExisting(c);
      SetCurrent(c);
      break;
    }
    case KEY_ROW_LAST: {
      char16_t c = current;
      for (int32_t p = PositionInRow(current); p < CHAR_ROW_CELLS - 1; ++p) {
        const char16_t n = NextExisting(c);
        // A short last row stops at its final character.
        if (!n) break;
        c = n;
      }
      SetCurrent(c);
      break;
    }
    default:
      return 0;
  }
  return 1;
}

// The cast guards against being run for a focus window of another class; such a call reports 0,
// not handled.
uint32_t CCharChooser::MoveAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* chooser = dynamic_cast<CCharChooser*>(focus);
  return chooser ? chooser->RunMove(keyCode & 0xFF) : 0;
}

// The popup goes first so that its tone keys are popped before the pop here removes the chooser's
// own set. The object is gone on return.
void CCharChooser::Close() {
  CloseSyllables();
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  delete this;
}

// The pointer is cleared by SyllablesClosed during the delete, so a second call does nothing.
void CCharChooser::CloseSyllables() {
  if (syllables) delete syllables;  // its closing notice pops the syllable keys
}

// The identity check ignores a notice from a chooser that is not the current popup, which would
// otherwise pop a key set too many.
void CCharChooser::SyllablesClosed(CChoose2* chooser) {
  if (chooser != syllables) return;
  syllables = nullptr;
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  MarkWindowTreeForRedraw(this);
}

int32_t CCharChooser::HighlightedSyllable() const { return syllables ? syllables->Selection() : -1; }

void CCharChooser::LeavePinyin() {
  readingIndex = -1;
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  MarkWindowTreeForRedraw(this);
}

// Leaves one level at a time: the syllable popup, then the reading's grid, then the window. In the
// last case the object is deleted before this returns.
int32_t CCharChooser::Cancel(Cwindow*) {
  if (syllables) {
    CloseSyllables();
  } else if (readingIndex >= 0) {
    LeavePinyin();
  } else {
    Close();
  }
  return 1;
}

// The first text opens the popup and pushes the tone keys; later text goes to the same popup. The
// keys are pushed only after the popup exists, so a failed creation leaves the bar as it was.
void CCharChooser::TypeSyllable(const char16_t* text) {
  if (!text || !text[0] || !gDesktop) return;
  if (!syllables) {
    syllables = CChoose2Grid::CreatePopup(gDesktop, &SYLLABLE_GRID, PinyinChooserOwnerCallback, 0, nullptr, 0);
    if (!syllables) return;
    if (Cmenu* bar = MenuBar()) bar->SetKeySet(&SYLLABLE_SET, 1);
  }
  WindowEvent event = MakeTextEvent(text);
  syllables->OnText(&event);
  // Typing can move the highlighted syllable, and the tone labels depend on it.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

void CCharChooser::ChooseTone(int32_t tone) {
  // Looked up before the popup is closed; afterwards HighlightedSyllable returns -1.
  const int32_t reading = PinyinReadingOf(HighlightedSyllable(), tone);
  if (reading < 0) {
    FlashUiError();
    return;
  }
  // Closing pops the tone keys, so it has to come before PINYIN_SET is pushed below, or the pop
  // would take the wrong set.
  CloseSyllables();
  // Set before SetCount and SetCurrent, which both go by it. A reading of 20 characters then gives
  // 35 / 16 = 2 rows and a height of 48.
  readingIndex = reading;
  pinyinHeight = ((SetCount() + CHAR_ROW_CELLS - 1) / CHAR_ROW_CELLS) * CHAR_CELL_HEIGHT;
  pinyinScroll = 0;
  SetCurrent(0);
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&PINYIN_SET, 1);
}

// The chosen character goes only into the composition; the full grid comes back, and Ok is still
// needed to send the text.
void CCharChooser::PinyinOk() {
  if (readingIndex < 0) return;
  if (!composition[0]) Append(SetCharacter(currentIndex));
  LeavePinyin();
}

int32_t CCharChooser::OnText(WindowEvent* event) {
  if (event->type != EVENT_TEXT) return 0;
  TypeSyllable(EventText(*event));
  return 1;
}

void CCharChooser::Ok() {
  if (!composition[0]) Append(current);
  // Close deletes this object, so the text is saved on the stack first. Everything after Close
  // uses only locals and gDesktop.
  char16_t copy[CHAR_COMPOSITION_MAX + 1];
  std::copy(composition, composition + CHAR_COMPOSITION_MAX + 1, copy);
  Close();
  // Asked for after Close, because the destructor has by then given the focus back to the window
  // that should receive the text.
  Cwindow* target = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!target) return;
  WindowEvent text = MakeTextEvent(copy, 0, 0);
  target->OnText(&text);
}

// Returns 1 in every case, so no key passes on to another window; what the base class does not
// handle flashes the error icon.
int32_t CCharChooser::OnKey(WindowEvent* event) {
  if (event->type != EVENT_KEY) {
    FlashUiError();
    return 1;
  }
  uint32_t key = EventKeyCode(*event);
  switch (key) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_SHIFT_UP:
    case KEY_SHIFT_DOWN:
    case KEY_ROW_FIRST:
    case KEY_ROW_LAST:
      // Movement goes through RunKeyAction, which is given MoveAction as its callback, and so ends
      // in RunMove.
      RunKeyAction(event, this, MoveAction, 0);
      return 1;
    case KEY_OK:
      if (readingIndex >= 0) {
        // In pinyin mode this key collects the selected character and stays open, unlike the soft
        // key, which returns to the full grid.
        Append(SetCharacter(currentIndex));
      } else {
        Ok();
      }
      return 1;
    case KEY_COPY: {
      char16_t title[CHAR_COMPOSITION_MAX + 1];
      // GetTitle returns the composition, or the current character when nothing has been
      // collected, so there is always something to copy.
      GetTitle(title, CHAR_COMPOSITION_MAX + 1);
      if (gCalcState) ClipboardSetText(gCalcState, title, 0, 0);
      return 1;
    }
    case KEY_DELETE:
    case KEY_DELETE_SHIFTED: {
      int32_t n = 0;
      while (composition[n]) ++n;
      if (n == 0) {
        FlashUiError();
      } else {
        composition[n - 1] = 0;
        MarkWindowTreeForRedraw(this);
      }
      return 1;
    }
    case KEY_ON:
    case KEY_ESCAPE:
      Cancel(this);
      return 1;
    default:
      break;
  }
  if (IsLetterKey(key)) {
    // The letter in its other case reaches the base handling.
    key = (key % KEY_ALPHA_PLANE + KEY_ALPHA_OTHER) % 256;
    // Only the low byte, which holds the key code, is replaced; the other bits of the word stay as
    // they came.
    event->words[0] = (event->words[0] & ~0xFFu) | key;
  }
  if (!Cwindow::OnKey(event)) FlashUiError();
  return 1;
}

// In pinyin mode the cell is computed directly and returned as position + 1. In the full grid,
// missing glyphs rule that out, so the walk starts at the index pair for the tapped row and
// advances cell by cell.
char16_t CCharChooser::CharAt(int32_t px, int32_t py) const {
  if (readingIndex >= 0) {
    const int32_t gy = pinyinScroll + py - CHAR_GRID_TOP;
    if (gy < 0 || px < 0 || px >= CHAR_ROW_CELLS * CHAR_CELL_WIDTH) return 0;
    const int32_t index = (gy / CHAR_CELL_HEIGHT) * CHAR_ROW_CELLS + px / CHAR_CELL_WIDTH;
    return index < SetCount() ? char16_t(index + 1) : 0;  // index + 1: 0 stays "no hit"
  }
  if (!rowIndexCount) return 0;
  const int32_t gy = scroll + py - CHAR_GRID_TOP;
  if (gy < 0 || px < 0) return 0;
  // A tap below the last row of a short grid reaches no pair and no character.
  const int32_t pair = std::min((gy / CHAR_CELL_HEIGHT) / CHAR_INDEX_ROW_STEP, rowIndexCount - 1);
  int32_t right = CHAR_CELL_WIDTH;
  int32_t bottom = rowIndex[pair].top + CHAR_CELL_HEIGHT;
  // With scroll 0, a tap at (50, 50) gives gy = 30. Row 0 ends at 24 and is passed over; in row 1,
  // with bottom 48, the right edges run 20, 40, 60, so the third cell is the hit.
  for (uint32_t c = rowIndex[pair].first; c <= last; ++c) {
    if (!Exists(char16_t(c))) continue;
    if (bottom >= gy && right >= px) return char16_t(c);
    right += CHAR_CELL_WIDTH;
    if (right > CHAR_ROW_CELLS * CHAR_CELL_WIDTH) {
      right = CHAR_CELL_WIDTH;
      bottom += CHAR_CELL_HEIGHT;
    }
  }
  return 0;
}

int32_t CCharChooser::OnPointer(WindowEvent* event, int32_t) {
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      return 1;
    case EVENT_TAP: {
      // The title strip is offered the tap first, so such a tap never reaches the grid.
      if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
      const char16_t c = CharAt(EventX(*event), EventY(*event));
      if (!c) return 1;
      if (readingIndex >= 0) {
        // The first tap on a cell selects it and a tap on the selected cell collects it. CharAt
        // returned position + 1, hence the subtraction.
        if (c - 1 == currentIndex) {
          Append(SetCharacter(currentIndex));
        } else {
          SetCurrent(c - 1);
        }
        return 1;
      }
      if (c == current) {
        Append(c);
      } else {
        SetCurrent(c);
      }
      return 1;
    }
    case EVENT_DRAG: {
      const int32_t dy = int32_t(event->words[1]);
      int32_t& offset = readingIndex >= 0 ? pinyinScroll : scroll;
      // The largest offset that still fills the view; 0 when the content is shorter than the view.
      const int32_t limit = std::max(0, (readingIndex >= 0 ? pinyinHeight : gridHeight) - VisibleHeight());
      // A drag against either end is consumed without a redraw.
      if (dy == 0 || (dy > 0 && offset <= 0) || (dy < 0 && offset >= limit)) return 1;
      // Dragging down (positive dy) moves the content down and so lowers the offset: at 100, a dy
      // of 30 gives 70.
      offset = std::clamp(offset - dy, 0, limit);
      MarkWindowTreeForRedraw(this);
      return 1;
    }
    default:
      return 0;
  }
}

// Copies at most capacity - 1 units and always terminates. A capacity of 1 gives an empty string,
// and the return value is the length without the terminator.
int32_t CCharChooser::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  int32_t n = 0;
  if (composition[0]) {
    while (composition[n] && n < capacity - 1) {
      buffer[n] = composition[n];
      ++n;
    }
  } else if (capacity > 1) {
    buffer[n++] = current;
  }
  buffer[n] = 0;
  return n;
}

void CCharChooser::PaintGrid() {
  const int32_t visible = VisibleHeight();
  // From here on coordinates are relative to the grid's top left corner, and PopViewport must
  // follow on every path.
  PushViewport(width, std::max(0, visible), x, y + CHAR_GRID_TOP);
  const uint16_t border = Colour(312);
  const int32_t size = GetDefaultFontSize();
  const int32_t lineHeight = GetLineHeight(size);
  if (rowIndexCount) {
    // Starts at the pair at or above the first visible row. With scroll 600 the top row is 25, the
    // pair is 2 with top 480, and rowTop starts at -120, so five rows are walked before the first
    // visible one.
    const int32_t pair = std::min((scroll / CHAR_CELL_HEIGHT) / CHAR_INDEX_ROW_STEP, rowIndexCount - 1);
    int32_t rowTop = rowIndex[pair].top - scroll;
    int32_t column = 0;
    // The fill alternates from block to block; the first block starts by its place in the list.
    int32_t block = 0;
    const uint32_t start = rowIndex[pair].first;
    while (block + 1 < blockCount && start > blockList[block]->last) ++block;
    bool alternate = (block % 2) == 1;
    uint32_t c = start;
    for (; c <= last && rowTop < visible; ++c) {
      if (!Exists(char16_t(c))) continue;
      // Advances through the list only forwards, which needs the blocks in ascending order. The
      // colour flips once per listed block, in step with the parity used for the starting value.
      while (block + 1 < blockCount && c > blockList[block]->last) {
        ++block;
        alternate = !alternate;
      }
      const int32_t cellX = column * CHAR_CELL_WIDTH;
      // Rows above the view are not drawn, but their characters still have to be counted to keep
      // the column and rowTop right.
      if (rowTop + CHAR_CELL_HEIGHT > 0) {
        // Each cell is drawn one pixel larger towards the top left, so neighbours share a border
        // line: cell 0 ends on x = 19, where cell 1 begins.
        DrawRect(cellX - 1, rowTop - 1, CHAR_CELL_WIDTH + 1, CHAR_CELL_HEIGHT + 1, border,
                 Colour(alternate ? 308 : 307));
        if (c == current) {
          DrawRect(cellX, rowTop, CHAR_CELL_WIDTH, CHAR_CELL_HEIGHT, border, Colour(309));
          selectedCellX = cellX;
          // Kept in window coordinates, hence the grid's offset is added back.
          selectedCellY = rowTop + CHAR_GRID_TOP;
        }
        const char16_t text[2] = {char16_t(c), 0};
        const TextStyle style = PackTextStyle(size, CHAR_CELL_WIDTH, 0, Colour(305), 0, Colour(307), 0, 1, 1, 0, 1, 1,
                                              0, 0, 0, 0, 0);
        DrawText(this, text, cellX + CHAR_CELL_WIDTH / 2, rowTop + (CHAR_CELL_HEIGHT - lineHeight) / 2,
                 style.attributes, style.colours);
      }
      if (++column == CHAR_ROW_CELLS) {
        column = 0;
        rowTop += CHAR_CELL_HEIGHT;
      }
    }
    // The last row is completed with empty cells.
    if (c > last && column > 0 && rowTop < visible) {
      for (; column < CHAR_ROW_CELLS; ++column) {
        DrawRect(column * CHAR_CELL_WIDTH - 1, rowTop - 1, CHAR_CELL_WIDTH + 1, CHAR_CELL_HEIGHT + 1, border,
                 Colour(307));
      }
      rowTop += CHAR_CELL_HEIGHT;
    } else if (column > 0) {
      rowTop += CHAR_CELL_HEIGHT;
    }
    // Clears what lies below the last row, so nothing from an earlier scroll position stays
    // visible.
    if (rowTop < visible) DrawRect(0, rowTop, width, visible - rowTop, Colour(307), Colour(307));
  } else {
    DrawRect(0, 0, width, visible, Colour(307), Colour(307));
  }
  PopViewport();
}

// Also used in pinyin mode, where the block name and codes are left out and only the bottom line
// is painted.
void CCharChooser::PaintInformation() {
  const uint16_t text = Colour(305), background = Colour(307);
  const int32_t top = height - CHAR_INFO_HEIGHT;
  DrawRect(0, top, width, CHAR_INFO_HEIGHT, background, background);
  DrawHLine(0, width - 1, top, text);
  if (readingIndex < 0) {
    const CharBlock* block = BlockOf(current);
    // The strip begins at height - 28, so the first line stands 2 pixels below its rule. Each
    // following line moves down by the height of the font just used.
    int32_t lineY = height - 26;
    const TextStyle name = PackTextStyle(1, 200, 0, text, 0, background, 0, 0, 0, 1, 40, 1, 0, 0, 0, 0, 0);
    DrawText(this, block ? GetLangString(block->nameTextId) : nullptr, width, lineY, name.attributes, name.colours);
    lineY += GetLineHeight(1);
    char16_t number[8];
    NumberText(current, 16, number);
    const TextStyle hex = PackTextStyle(0, 100, 0, text, 0, background, 0, 0, 0, 1, 4, 1, 0, 0, 0, 0, 0);
    DrawText(this, number, width, lineY, hex.attributes, hex.colours);
    lineY += GetLineHeight(0);
    NumberText(current, 10, number);
    const TextStyle decimal = PackTextStyle(0, 100, 0, text, 0, background, 0, 0, 0, 1, 6, 1, 0, 0, 0, 0, 0);
    DrawText(this, number, width, lineY, decimal.attributes, decimal.colours);
  }
  PaintBottom();
}

void CCharChooser::PaintBottom() {
  const uint16_t text = Colour(305), background = Colour(307);
  // The prompt shows only until the first character is collected, and returns when the last one is
  // deleted.
  if (composition[0]) {
    const int32_t size = GetDefaultFontSize();
    const TextStyle style = PackTextStyle(size, std::min((width * 8) / 9, int32_t(TEXT_WIDTH_MASK)), 1, text, 0,
                                          background, 0, 0, 0, 0, TEXT_NO_LIMIT, 0, 0, 0, 0, 0, 0);
    DrawText(this, composition, 0, height - GetLineHeight(size), style.attributes, style.colours);
  } else {
    const TextStyle style = PackTextStyle(3, TEXT_WIDTH_TO_EDGE, 0, text, 0, background, 0, 0, 0, 0, TEXT_NO_LIMIT, 0,
                                          0, 0, 0, 0, 0);
    DrawText(this, GetLangString(TEXT_SELECT_CHARACTER), 0, height - GetLineHeight(3), style.attributes,
             style.colours);
  }
}

// Clears the whole window first, including the strip where the full grid has its title bar, since
// none is drawn in this mode.
void CCharChooser::PaintPinyin() {
  const uint16_t background = Colour(307), border = Colour(312);
  DrawRect(0, 0, width, height, background, background);
  const int32_t visible = VisibleHeight();
  PushViewport(width, std::max(0, visible), x, y + CHAR_GRID_TOP);
  const int32_t size = GetDefaultFontSize();
  const int32_t lineHeight = GetLineHeight(size);
  const int32_t n = SetCount();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t cellX = (i % CHAR_ROW_CELLS) * CHAR_CELL_WIDTH;
    const int32_t rowTop = (i / CHAR_ROW_CELLS) * CHAR_CELL_HEIGHT - pinyinScroll;
    // Rows only go down as i grows, so the first one below the view ends the loop, while one above
    // it is merely skipped.
    if (rowTop >= visible) break;
    if (rowTop + CHAR_CELL_HEIGHT <= 0) continue;
    DrawRect(cellX - 1, rowTop - 1, CHAR_CELL_WIDTH + 1, CHAR_CELL_HEIGHT + 1, border, background);
    if (i == currentIndex) {
      DrawRect(cellX, rowTop, CHAR_CELL_WIDTH, CHAR_CELL_HEIGHT, border, Colour(309));
      selectedCellX = cellX;
      selectedCellY = rowTop + CHAR_GRID_TOP;
    }
    const char16_t text[2] = {SetCharacter(i), 0};
    const TextStyle style = PackTextStyle(size, CHAR_CELL_WIDTH, 0, Colour(305), 0, background, 0, 1, 1, 0, 1, 1, 0, 0,
                                          0, 0, 0);
    DrawText(this, text, cellX + CHAR_CELL_WIDTH / 2, rowTop + (CHAR_CELL_HEIGHT - lineHeight) / 2, style.attributes,
             style.colours);
  }
  PopViewport();
  PaintInformation();
}

void CCharChooser::Paint() {
  if (readingIndex >= 0) {
    PaintPinyin();
    return;
  }
  DrawViewTitleBar(this, 0, 0, width, GetLangString(TEXT_CHARACTERS), nullptr, 1);
  PaintGrid();
  PaintInformation();
}

void CCharChooser::RefreshTitleArea() { RefreshStatusArea(this); }

int32_t OpenCharChooserWindow() { return CCharChooser::Create() ? 1 : 0; }

int32_t IsCharChooserWindow(const Cwindow* window) {
  return window && dynamic_cast<const CCharChooser*>(window) ? 1 : 0;
}

void InstallCharChooserLinks() {
  // The current links are read, one entry is changed and the whole set is installed again, so the
  // other entries keep their values. The form services below are treated the same way.
  CoreLinks links = Links();
  links.openCharChooser = OpenFromCore;
  InstallCoreLinks(links);
  FormServices services = GetFormServices();
  services.isCharChooser = IsCharChooserWindow;
  InstallFormServices(services);
}

int32_t CharPagesMenuCount(CChoose2*, const TChooseItem*) {
  CCharChooser* c = Focused();
  return c ? c->BlockCount() : 0;
}

// Fills the shared menuItem record in gCalcState, so an entry is valid only until that record is
// next used. The index matches the one BlockOwner later picks with.
TChooseItem* CharPagesMenuEntry(CChoose2*, int32_t index) {
  CCharChooser* c = Focused();
  if (!c || !gCalcState || index < 0 || index >= c->BlockCount()) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.Reset(ITEM_STRING);
  // Both fields are cleared before the new values go in, and each shifted value is masked so that
  // it cannot spill into neighbouring bits.
  r.item = (r.item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) |
           (uint32_t(c->Blocks()[index]->nameTextId) << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (uint32_t(CHARACTER_PAGES_HELP) << ITEM_HELP_SHIFT & ITEM_HELP_MASK);  // the menu's own topic
  return &r;
}
