/*
 * Builds the Format, Style and Insert choosers of the full-screen editor and carries out their
 * picks. The menu trees are static items that the choosers are given by address, and each opener
 * pairs its tree with the event function that receives the picks. Format and Insert close their
 * chooser before they act, so the focus is back on the editor; Style stays open, finds the editor
 * through the chooser's previous focus and keeps its marks in step with the format.
 */
#include "eqw/views/eqw5menus.h"

#include "core/langtext.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/icons.h"
#include "ui/menus/formatmenus.h"

namespace {

constexpr uint32_t TEXT_INSERT_FORMULA = 1728;
constexpr int32_t FORMAT_ENTRIES = 4;
// "Font Size", "Foreground Color", "Background Color", "Align" and the field each one sets.
constexpr uint32_t FORMAT_ENTRY_TEXTS[FORMAT_ENTRIES] = {569, 1086, 1085, 568};
// Parallel to FORMAT_ENTRY_TEXTS: a pick's index selects from both arrays, so an entry must be
// moved or added in the two together.
constexpr uint32_t FORMAT_ENTRY_MASKS[FORMAT_ENTRIES] = {FORMAT_MASK_FONT_SIZE, FORMAT_MASK_TEXT_COLOUR,
                                                         FORMAT_MASK_BACKGROUND, FORMAT_MASK_ALIGNMENT};
constexpr int32_t STYLE_ENTRIES = 6;
constexpr int32_t STYLE_SUPERSCRIPT = 4;
constexpr int32_t STYLE_SUBSCRIPT = 5;

constexpr const char16_t* STYLE_TEXTS[STYLE_ENTRIES] = {u"B", u"I", u"U", u"ABC", u"A²", u"A₂"};
// Covers the first four styles only. Indexes 4 and 5 have no attribute bit and are stored in
// lineSpacing, so every use of this array must check index < 4 first.
constexpr uint32_t STYLE_ATTRIBUTES[4] = {TEXT_BOLD, TEXT_ITALIC, TEXT_UNDERLINE, TEXT_STRIKE};
constexpr uint32_t STYLE_MASKS[STYLE_ENTRIES] = {FORMAT_BOLD,   FORMAT_ITALIC,       FORMAT_UNDERLINE,
                                                 FORMAT_STRIKE, FORMAT_LINE_SPACING, FORMAT_LINE_SPACING};

const char16_t* StyleText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < STYLE_ENTRIES ? STYLE_TEXTS[index] : nullptr;
}

// One item serves all six entries, because StyleText finds the label from the index at the time it
// is asked.
TChooseItem g_styleEntry = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = StyleText;
  return e;
}();
TChooseItem* StyleEntry(CChoose2*, int32_t index) {
  return index >= 0 && index < STYLE_ENTRIES ? &g_styleEntry : nullptr;
}

TChooseItem TextEntry(uint32_t textId) {
  TChooseItem e;
  e.item = ITEM_STRING | (textId << ITEM_TEXT_ID_SHIFT);
  return e;
}
// A list gets its entries either from an array or from a callback, and the callers here pass null
// for the other. The array is stored as a pointer, not copied, so it must live as long as the
// menu.
TChooseItem List(int32_t count, const TChooseItem* const* entries, ChooseEntryCallback getEntry) {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.count = uint32_t(count);
  d.entries = entries;
  d.getEntry = getEntry;
  return d;
}

const TChooseItem STYLE_MENU = List(STYLE_ENTRIES, nullptr, StyleEntry);

const TChooseItem FORMAT_ENTRY_ITEMS[FORMAT_ENTRIES] = {
    TextEntry(FORMAT_ENTRY_TEXTS[0]), TextEntry(FORMAT_ENTRY_TEXTS[1]), TextEntry(FORMAT_ENTRY_TEXTS[2]),
    TextEntry(FORMAT_ENTRY_TEXTS[3])};
const TChooseItem* const FORMAT_ENTRY_LIST[FORMAT_ENTRIES] = {&FORMAT_ENTRY_ITEMS[0], &FORMAT_ENTRY_ITEMS[1],
                                                              &FORMAT_ENTRY_ITEMS[2], &FORMAT_ENTRY_ITEMS[3]};
const TChooseItem FORMAT_MENU = List(FORMAT_ENTRIES, FORMAT_ENTRY_LIST, nullptr);

const TChooseItem INSERT_FORMULA = TextEntry(TEXT_INSERT_FORMULA);
const TChooseItem* const INSERT_ENTRIES[1] = {&INSERT_FORMULA};
const TChooseItem INSERT_MENU = List(1, INSERT_ENTRIES, nullptr);

// The editor that had the focus before the chooser opened, when it is a full-screen editor.
CEqw5* EditorBehind(CChoose2* chooser) { return chooser ? dynamic_cast<CEqw5*>(chooser->PreviousFocus()) : nullptr; }

bool StyleIsOn(const FormatState& state, int32_t index) {
  if (index < 4) return (state.text.attributes & STYLE_ATTRIBUTES[index]) != 0;
  // lineSpacing holds 1 for superscript, 2 for subscript and 0 for neither, so the two entries can
  // never both read as on.
  return state.text.lineSpacing == (index == STYLE_SUPERSCRIPT ? 1 : 2);
}

// Marks are packed 32 to a word: entry 5 is bit 5 of word 0, and entry 33 would be bit 1 of word
// 1. A chooser without mark storage, or an index outside its list, is ignored.
void SetMarked(CChoose2* chooser, int32_t index, bool on) {
  if (chooser->state.marks.empty() || index < 0 || index >= chooser->Count()) return;
  uint32_t& word = chooser->state.marks[size_t(index) / 32];
  const uint32_t bit = 1u << (index % 32);
  word = on ? word | bit : word & ~bit;
}

}  // namespace

int32_t Eqw5FormatMenuEvent(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t index = chooser->Selection();
  if (index < 0 || index >= FORMAT_ENTRIES) return 0;
  // Read now, because the chooser must not be used once CloseChoosers has run.
  const int32_t key = chooser->softKey;
  // Closing first gives the focus back to the editor, whose format the menu then shows.
  CloseChoosers(chooser);
  OpenFormatMenu(FORMAT_ENTRY_MASKS[index], key);
  return 0;
}

// CHOOSE_SHOWN loads the marks from the format at the caret, and CHOOSE_PICK toggles one style and
// applies it. Neither closes the chooser, so several styles can be set in one visit. Without an
// editor behind the chooser the event is passed on with 1.
int32_t Eqw5StyleMenuEvent(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_SHOWN && code != CHOOSE_PICK) return 1;
  CEqw5* editor = EditorBehind(chooser);
  if (!editor || !editor->Formula()) return 1;
  FormatState state{};
  editor->Formula()->GetFormatState(&state);
  if (code == CHOOSE_SHOWN) {
    for (int32_t i = 0; i < STYLE_ENTRIES; ++i) SetMarked(chooser, i, StyleIsOn(state, i));
    chooser->flags |= WINDOW_REDRAW;
    return 0;
  }
  const int32_t index = chooser->Selection();
  if (index < 0 || index >= STYLE_ENTRIES) return 0;
  // The new state is the opposite of the mark on screen, not of the format just read, so it must
  // be taken before SetMarked changes the mark.
  const bool on = !chooser->IsMarked(index);
  SetMarked(chooser, index, on);
  // The two script entries share one field: marking one clears the other.
  if (index >= STYLE_SUPERSCRIPT) SetMarked(chooser, index == STYLE_SUPERSCRIPT ? STYLE_SUBSCRIPT : STYLE_SUPERSCRIPT, false);
  if (index < 4) {
    state.text.attributes = on ? state.text.attributes | STYLE_ATTRIBUTES[index] : state.text.attributes & ~STYLE_ATTRIBUTES[index];
  } else {
    // Picking A₂ while A² is marked clears mark 4 and stores 2; picking A₂ again stores 0, which
    // is neither script.
    state.text.lineSpacing = on ? (index == STYLE_SUPERSCRIPT ? 1 : 2) : 0;
  }
  state.mask = STYLE_MASKS[index];
  editor->ApplyFormatStateOwnMask(state);
  chooser->flags |= WINDOW_REDRAW;
  return 0;
}

int32_t Eqw5InsertMenuEvent(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  Cwindow* focus = CloseChoosers(chooser);
  auto* editor = dynamic_cast<CEqw5*>(focus);
  // The window that CloseChoosers returns is tried first; if it is not a full-screen editor, the
  // one that now has the focus is used, and with neither the pick does nothing.
  if (!editor) editor = FocusedAs<CEqw5>();
  if (editor) {
    // The insertion is a text event holding a pair of backquotes, handed straight to the editor's
    // own OnText.
    WindowEvent e = MakeTextEvent(u"``", 0, -1);
    editor->OnText(&e);
  }
  return 0;
}

CChoose2* OpenEqw5FormatMenu(int32_t keyIndex) {
  if (!FocusedAs<CEqw5>()) {
    FlashErrorIcon();
    return nullptr;
  }
  return CreateMenuChooser(&FORMAT_MENU, keyIndex, Eqw5FormatMenuEvent, 0, nullptr, 0);
}

// CH_MULTI lets several entries be marked at once. Unlike the Format menu this one opens without
// checking the focus; the editor is looked up when an event arrives.
CChoose2* OpenEqw5StyleMenu(int32_t keyIndex) {
  return CreateMenuChooser(&STYLE_MENU, keyIndex, Eqw5StyleMenuEvent, 0, nullptr, CH_MULTI);
}

CChoose2* OpenEqw5InsertMenu(int32_t keyIndex) {
  return CreateMenuChooser(&INSERT_MENU, keyIndex, Eqw5InsertMenuEvent, 0, nullptr, 0);
}
