/*
 * Runs entries through the CAS: Execute parses the text, evaluates it, applies the steps that
 * Shift or the simplify setting asks for and stores the outcome in the CAS history. AddStepPair
 * does the same for a stored entry and adds the step's call as its input; the simplify key and
 * some mode keys go through it. Values obtained from the CAS calls are held in HeldCas, so early
 * returns release them too. The history and the line cache of CHomeList must grow by the same
 * number of entries.
 */
#include "home/homecas.h"

#include "core/calcstate.h"
#include "core/entry/casentry.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "home/entrylineaccess.h"
#include "home/homealg.h"
#include "home/homeerrorbox.h"
#include "home/hometexts.h"
#include "home/homeview.h"
#include "home/terminal.h"
#include "language/errors.h"
#include "language/cas/casbridge.h"
#include "numbers/errorobject.h"
#include "ui/display/desktop.h"
#include "ui/menubar/softkeys.h"

namespace HomeScreen {
namespace {

constexpr int32_t CAS_KINDS_PAIR = 2;
constexpr int32_t CAS_KINDS_RESULT = 1;

// A type-14 value released when it goes out of scope.
struct HeldCas {
  CalcValue* value = nullptr;
  explicit HeldCas(CalcValue* v = nullptr) : value(v) {}
  ~HeldCas() {
    if (value) ValueDestroyIfUnused(value);
  }
  HeldCas(const HeldCas&) = delete;
  HeldCas& operator=(const HeldCas&) = delete;
  // The same pointer may come back from a step; destroying it then would leave value dangling.
  void Reset(CalcValue* v) {
    if (value && value != v) ValueDestroyIfUnused(value);
    value = v;
  }
};

bool CasViewShown() { return gCalcState && gCalcState->persistent.casFlag; }

// Null when the current list belongs to another home mode, so the soft key then does nothing.
CHomeCAS* CurrentCasList() { return dynamic_cast<CHomeCAS*>(CurrentHomeList()); }

void RunSimplify(const SoftKey*, int32_t) {
  if (CHomeCAS* list = CurrentCasList()) list->SimplifyKey();
}

const char16_t* SimplifyKeyLabel(const SoftKey*) { return SimplifyLabel(); }

const SoftKey SIMPLIFY_KEY{SimplifyKeyLabel, 0, {}, RunSimplify, nullptr};

const SoftKeySet NO_SELECTION_KEYS{{&STORE_KEY, &SIMPLIFY_KEY, nullptr, nullptr, nullptr, nullptr}, 0, nullptr};
const SoftKeySet SELECTION_KEYS{{&STORE_KEY, &SIMPLIFY_KEY, nullptr, nullptr, &COPY_KEY, &SHOW_KEY}, 0, nullptr};

bool LineHasFocus() { return gDesktop && HomeEntryLine() && gDesktop->GetFocus(0) == HomeEntryLine(); }

}  // namespace

const char16_t* SimplifyLabel() { return CasViewShown() ? HomeText(HomeTextId::Simplify) : u""; }

int32_t CHomeCAS::EntryCount() {
  int32_t n = CasHistoryCount();
  return n < 0 ? 0 : n;
}

uint32_t* CHomeCAS::EntryIdRef(int32_t index) { return CasHistoryIdRef(index); }

int32_t CHomeCAS::DeleteEntry(int32_t index) { return CasHistoryDelete(index); }

char16_t* CHomeCAS::EntryText(int32_t index) {
  HeldCas entry(CasHistoryEntry(index));
  if (!entry.value) return nullptr;
  // The library's own text form (the printer would wrap it as a CAS call for the home view).
  return CasExpressionText(entry.value, gCalcState ? gCalcState->casContext : nullptr);
}

CFormula* CHomeCAS::MakeFormula(int32_t index) {
  HeldCas entry(CasHistoryEntry(index));
  if (!entry.value) return nullptr;
  auto* formula = new CFormula(DisplayContext(), entry.value, gCalcState ? gCalcState->casContext : nullptr);
  // Laid out for this window before it is returned, because LayoutGroup reads the root's width and
  // height straight away.
  formula->Relayout(this);
  return formula;
}

const SoftKeySet* CHomeCAS::MenuNoSelection() { return &NO_SELECTION_KEYS; }

const SoftKeySet* CHomeCAS::MenuSelection() { return &SELECTION_KEYS; }

int32_t CHomeCAS::BeginEdit(void* event) { return LendEntryLineToHome(this, static_cast<WindowEvent*>(event)); }

int32_t CHomeCAS::Execute(const char16_t* text, int32_t* errorPosition, int32_t repeat, int32_t shifted) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  if (!text || !text[0]) {
    ShowErrorCode(ERROR_INVALID_INPUT);
    return 0;
  }
  CalcValue* parsedValue = nullptr;
  const int32_t position = CasParseEntry(core, text, &parsedValue);
  // Takes ownership before the position is checked, so a value delivered along with a parse error
  // is released as well.
  HeldCas parsed(parsedValue);
  if (position != -1) {
    // The CAS names no message of its own: the system's syntax error, as the other homes show it.
    ShowErrorCode(ERROR_SYNTAX);
    if (errorPosition) *errorPosition = position;
    return 0;
  }
  // Emptied before the evaluation, so the terminal then holds the output of this run only.
  TerminalClear(core->terminal);
  CalcValue* outcome = nullptr;
  uint8_t code = CasEvaluateToTerminal(parsed.value, &outcome);
  HeldCas result(outcome);
  // Chains the steps: after a failure the later ones do nothing, and result is replaced only by a
  // step that succeeded.
  auto step = [&](CasStep s) {
    if (code) return;
    CalcValue* next = nullptr;
    code = CasApplyStep(result.value, s, &next);
    if (!code) result.Reset(next);
  };
  // A flag word with bit 10 set and bit 9 clear gives 0x400 >> 9 = 2, the maximum setting, which
  // runs the minimum step and then the full one.
  const uint32_t simplify = (core->FlagWord() & FLAGS_CAS_SIMPLIFY_MASK) >> FLAGS_CAS_SIMPLIFY_SHIFT;
  if (shifted) {
    step(CasStep::Approximate);
  } else if (simplify == SIMPLIFY_MINIMUM || simplify == SIMPLIFY_MAXIMUM) {
    step(CasStep::MinimumSimplify);
    if (simplify == SIMPLIFY_MAXIMUM) step(CasStep::FullSimplify);
  }
  if (code) {
    ShowErrorCode(code);
    // An evaluation error has no position of its own, so the cursor goes behind the text: offset 3
    // for "1/0".
    if (errorPosition) {
      int32_t n = 0;
      while (text[n]) ++n;
      *errorPosition = n;
    }
    return 0;
  }
  // A repeat stores the result alone; EnterEntryLine shifts its line cache by one or two to match.
  CasHistoryAdd(result.value, parsed.value, repeat ? CAS_KINDS_RESULT : CAS_KINDS_PAIR);
  return 1;
}

int32_t CHomeCAS::AddStepPair(int32_t index, CasStep step) {
  HeldCas entry(CasHistoryEntry(index));
  if (!entry.value) return 0;
  CalcValue* outcome = nullptr;
  if (uint8_t code = CasApplyStep(entry.value, step, &outcome)) {
    ShowErrorCode(code);
    return 0;
  }
  HeldCas result(outcome);
  HeldCas input(CasStepCall(entry.value, step));
  if (!input.value) return 0;
  CasHistoryAdd(result.value, input.value, CAS_KINDS_PAIR);
  // The pair takes indices 0 and 1, so the cached lines move up by two; the selection is dropped
  // because its index now names another entry.
  InsertLines(2);
  LayoutGroup(0);
  Select(-1, 0);
  RefreshSoftKeys();
  flags |= WINDOW_REDRAW;
  return 1;
}

void CHomeCAS::SimplifyKey() {
  if (LineHasFocus()) {
    WindowEvent e = MakeTextEvent(u"simplify()", 0, -1);
    HomeEntryLine()->OnText(&e);
    return;
  }
  // Without a selection the newest entry, index 0, is simplified.
  const int32_t index = selection >= 0 ? selection : 0;
  if (EntryCount() == 0) return;
  if (AddStepPair(index, CasStep::FullSimplify)) ReturnToEntryLine(1);
}

int32_t CHomeCAS::ModeKey(int32_t key, int32_t index) {
  CalcState* core = gCalcState;
  if (!core) return 0;
  switch (key) {
    case K_ABC: {
      const bool ours = CurrentHomeList() == this || (gDesktop && gDesktop->GetFocus(0) == this);
      if (!ours || EntryCount() == 0) return 0;
      HeldCas entry(CasHistoryEntry(index));
      // Switches between the two readings: an entry that holds approximate numbers gets an exact
      // pair, any other an approximate one. The key counts as handled even when the step fails.
      AddStepPair(index, CasHoldsApproximate(entry.value) ? CasStep::Exact : CasStep::Approximate);
      return 1;
    }
    case KS_ESC:
      CasHistoryClear();
      // A fresh context: the old one's variables and assumptions go, the settings in force stay.
      CalcState::ResetCasContext(core);
      flags |= WINDOW_REDRAW;
      return 1;
    case KS_ABC:
    case KS_MUL: return 1;
    case KS_ENTER:
      // With the focus in the entry line the key is left to the caller; on the list it
      // approximates the entry.
      if (LineHasFocus()) return 0;
      if (EntryCount() > 0) AddStepPair(index, CasStep::Approximate);
      return 1;
    default: return 0;
  }
}

}  // namespace HomeScreen
