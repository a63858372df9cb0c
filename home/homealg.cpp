/*
 * Runs typed text through parse, store, evaluate and store again: Execute puts the input into list
 * 0 under a new number, makes the result Ans and adds that under the same number, so both show as
 * one group. Entry texts and formulas are built on demand from the stored value and the display
 * form kept in the entry's id word. Display keys change either that form or flag bits inside the
 * value. The ValueList functions take the list number as an argument, and the CHomeAlg methods
 * pass list 0 to them.
 */
#include "home/homealg.h"

#include "core/calcstate.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/hometexts.h"
#include "home/homeview.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace HomeScreen {
namespace {

constexpr int32_t ALGEBRAIC_LIST = 0;
constexpr int32_t STANDARD_FORMAT_DIGITS = 11;

CalcValue* EntryValue(int32_t index) { return HistoryValue(gCalcState, ALGEBRAIC_LIST, index); }

// Goes through the focused window's OnText; when the history list has the focus, CHomeList::OnText
// moves the focus to the entry line and passes the text on.
void SendStoreArrow(const SoftKey*, int32_t) {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!focus) return;
  WindowEvent e = MakeTextEvent(u"\u25B6");
  focus->OnText(&e);
}

void CopySelected(const SoftKey*, int32_t) {
  if (CHomeList* list = CurrentHomeList(); list && list->selection >= 0) list->CopyEntryToEntryLine(list->selection);
}

void ShowSelected(const SoftKey*, int32_t) {
  if (CHomeList* list = CurrentHomeList()) HomeShowEntry(list, list->selection);  // flashes with no selection
}

const char16_t* StoreLabel(const SoftKey*) { return HomeText(HomeTextId::StoreArrow); }
const char16_t* CopyLabel(const SoftKey*) { return HomeText(HomeTextId::Copy); }
const char16_t* ShowLabel(const SoftKey*) { return HomeText(HomeTextId::Show); }


bool CarriesFlag(uint8_t type, uint8_t flag) {
  if (type == VALUE_COMPLEX || type == VALUE_MATRIX) return true;
  return type == VALUE_REAL && flag == DISPLAY_FLAG_20;
}

// Walks value and the items of its lists; visit answers true to stop.
template <class Visit>
bool WalkFlagged(CalcValue* value, uint8_t flag, Visit visit, int32_t depth = 0) {
  // The value passed in is depth 0, and items nested more than 64 lists deep are skipped, which
  // bounds the recursion.
  if (!value || depth > 64) return false;
  uint8_t type = ValueTypeOf(value);
  // Constants are shared by every holder (and read-only): a flag there would show everywhere.
  if (ValueIsHeap(value) && CarriesFlag(type, flag) && visit(value)) return true;
  if (type == VALUE_LIST) {
    ListValue* list = AsList(value);
    for (uint32_t i = 0; i < list->itemCount; ++i)
      if (WalkFlagged(list->items[i], flag, visit, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// The extern declarations in the header give these constants external linkage, which a const at
// namespace scope would otherwise lack; homecas.cpp puts their addresses into its own key sets.
const SoftKey STORE_KEY{StoreLabel, 0, {}, SendStoreArrow, nullptr};
const SoftKey COPY_KEY{CopyLabel, 0, {}, CopySelected, nullptr};
const SoftKey SHOW_KEY{ShowLabel, 0, {}, ShowSelected, nullptr};

namespace {
const SoftKeySet NO_SELECTION_KEYS{{&STORE_KEY, nullptr, nullptr, nullptr, nullptr, nullptr}, 0, nullptr};
const SoftKeySet SELECTION_KEYS{{&STORE_KEY, nullptr, nullptr, nullptr, &COPY_KEY, &SHOW_KEY}, 0, nullptr};
}  // namespace

// Forms other than 1 and 2 get -1 in all three words, which leaves the choice to the print
// settings. Otherwise the digit count sits above bit 16: in format mode 0 it is 11, so word2 is 11
// << 16 | 0x1010 = 0xB1010.
DisplayFormWords WordsOfDisplayForm(uint32_t form) {
  if (form != 1 && form != 2) return {-1, -1, -1};
  PrintSettings s = CurrentPrintSettings();
  uint32_t digits = s.formatMode == 0 ? STANDARD_FORMAT_DIGITS : s.digits;
  return {-1, int32_t(digits << 16 | FORM_DIGITS_BITS), int32_t(form == 1 ? FORM_FORMAT_FRACTION : FORM_FORMAT_MIXED)};
}

char16_t* PrintInDisplayForm(const CalcValue* value, uint32_t form) {
  DisplayFormWords w = WordsOfDisplayForm(form);
  return ObjectToText(value, w.word1, w.word2, w.flags);
}

uint32_t NextDisplayForm(const CalcValue* value, uint32_t form) {
  switch (form) {
    case 0: return 1;
    case 1:
      // A real whose magnitude is at most 1 skips the mixed form: 0.75 cycles 0, 1, 0, while 3.5
      // cycles 0, 1, 2, 0. Other types and null go through all three forms.
      if (value && ValueTypeOf(value) == VALUE_REAL && BcdMagnitudeLessEqual(AsReal(value), &kBcdOne)) return 0;
      return 2;
    case 2: return 0;
    default: return form;
  }
}

void ToggleDisplayFlag(CalcValue* value, uint8_t flag) {
  // The first walk stops at the first value that carries the flag, and the second visits them all.
  // With one of three matrices flagged, this call clears that one and the next call flags all
  // three.
  bool any = WalkFlagged(value, flag, [&](CalcValue* v) { return (v->typeByte & flag) != 0; });
  WalkFlagged(value, flag, [&](CalcValue* v) {
    v->typeByte = uint8_t(any ? v->typeByte & ~flag : v->typeByte | flag);
    return false;
  });
}

int32_t CHomeAlg::EntryCount() { return HistoryCount(gCalcState, ALGEBRAIC_LIST); }

uint32_t* CHomeAlg::EntryIdRef(int32_t index) { return HistoryIdRef(gCalcState, ALGEBRAIC_LIST, index); }

int32_t CHomeAlg::DeleteEntry(int32_t index) {
  return gCalcState ? CalcState::DeleteHistoryEntry(gCalcState, ALGEBRAIC_LIST, index) : 0;
}

char16_t* ValueListEntryText(int32_t list, int32_t index) {
  const uint32_t* id = HistoryIdRef(gCalcState, list, index);
  if (!id) return nullptr;
  return PrintInDisplayForm(HistoryValue(gCalcState, list, index), HistoryForm(*id));
}

CFormula* ValueListFormula(int32_t list, int32_t index, Cwindow* window) {
  const uint32_t* id = HistoryIdRef(gCalcState, list, index);
  if (!id) return nullptr;
  return NewHomeFormula(HistoryValue(gCalcState, list, index), HistoryForm(*id), window);
}

int32_t ValueListDisplayKey(int32_t list, int32_t key, int32_t index, Cwindow* window) {
  CalcValue* value = HistoryValue(gCalcState, list, index);
  if (!value) return 0;
  if (key == K_ABC) {
    uint32_t* id = HistoryIdRef(gCalcState, list, index);
    // The form occupies bits 1 and 2 of the id, so form 2 is stored as 4 and the other bits stay
    // as they were.
    uint32_t form = NextDisplayForm(value, HistoryForm(*id));
    *id = (*id & ~(3u << 1)) | (form << 1);
  } else if (key == KS_ABC || key == KS_MUL) {
    ToggleDisplayFlag(value, key == KS_ABC ? DISPLAY_FLAG_20 : DISPLAY_FLAG_40);
  } else {
    return 0;
  }
  // A cached text or formula is not dropped here: CHomeList::OnKey calls InvalidateLine before it
  // hands these keys to ModeKey.
  if (window) window->flags |= WINDOW_REDRAW;
  return 1;
}

char16_t* CHomeAlg::EntryText(int32_t index) { return ValueListEntryText(ALGEBRAIC_LIST, index); }

CFormula* CHomeAlg::MakeFormula(int32_t index) { return ValueListFormula(ALGEBRAIC_LIST, index, this); }

int32_t CHomeAlg::Execute(const char16_t* text, int32_t* errorPosition, int32_t repeat, int32_t) {
  CalcState* core = gCalcState;
  if (!core || !text) return 0;
  const char16_t* at = nullptr;
  // A non-null at after the call means a syntax error; parsed then prints as the message, and at -
  // text is the offset where EnterEntryLine puts the cursor.
  CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (at) {
    char16_t* message = ObjectToText(parsed, -1, -1, -1);
    CMessageBox::ShowText(message ? message : u"", &IMAGE_ERROR_ICON, nullptr, 0);
    MemFree(message);
    if (parsed) ValueDestroyIfUnused(parsed);
    if (errorPosition) *errorPosition = int32_t(at - text);
    return 0;
  }
  // A reference, because NextHistoryNumber and the repeat branch settle the number that the result
  // entry reads further down. If the call answers 6 on a repeat, the counter is set to 5.
  int32_t& counter = core->historyCounters[ALGEBRAIC_LIST];
  if (!repeat) {
    CalcState::AddHistoryEntry(core, parsed, PackHistoryId(HISTORY_KIND_INPUT, 0, CalcState::NextHistoryNumber(core, ALGEBRAIC_LIST)),
                               ALGEBRAIC_LIST);
  } else if (counter == -1) {
    // A repeat takes the current number: the counter is settled from the list without a new one.
    counter = int32_t(CalcState::NextHistoryNumber(core, ALGEBRAIC_LIST)) - 1;
  }
  // Holds parsed across the evaluation until the matching ValueRelease below; on a repeat this
  // method has not stored it in the history.
  ValueAddRef(parsed);
  CalcValue* result = EvaluateObject(parsed);
  // The old Ans is let go only after the evaluation, so an expression that reads it still finds
  // the previous result.
  if (core->ans) ValueRelease(core->ans);
  // A result that someone else holds is copied, so later changes there leave Ans alone. A result
  // of its own becomes Ans with the evaluation's claim on it: releasing it now would free Ans.
  bool shared = result && result->refCount != 0;
  core->ans = shared ? ValueCopy(result) : result;
  if (core->ans) ValueAddRef(core->ans);
  if (shared) ValueDestroyIfUnused(result);
  ValueRelease(parsed);
  CalcState::AddHistoryEntry(core, core->ans, PackHistoryId(HISTORY_KIND_RESULT, 0, uint32_t(counter < 0 ? 0 : counter)),
                             ALGEBRAIC_LIST);
  return 1;
}

// Answers 0 for keys it does not take, among them backspace, and CHomeList::OnKey then deletes the
// line itself.
int32_t CHomeAlg::ModeKey(int32_t key, int32_t index) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  switch (key) {
    case K_ABC: return ValueListDisplayKey(ALGEBRAIC_LIST, key, index, this);
    case KS_ESC:
      CalcState::ClearHistory(core, CalcState::IsRpnEntryActive(core) ? 1 : 0);
      flags |= WINDOW_REDRAW;
      return 1;
    case KS_ABC:
    case KS_MUL: return ValueListDisplayKey(ALGEBRAIC_LIST, key, index, this);
    case KS_MINUS: {
      CalcValue* v = EntryValue(index);
      // Only integers have an editor; for other values the key stays unhandled.
      if (!v || ValueTypeOf(v) != VALUE_INTEGER) return 0;
      HomeOpenIntegerEditor(this, index, v);
      return 1;
    }
    default: return 0;
  }
}

const SoftKeySet* CHomeAlg::MenuNoSelection() { return &NO_SELECTION_KEYS; }

const SoftKeySet* CHomeAlg::MenuSelection() { return &SELECTION_KEYS; }

int32_t CHomeAlg::BeginEdit(void* event) { return LendEntryLineToHome(this, static_cast<WindowEvent*>(event)); }

}  // namespace HomeScreen
