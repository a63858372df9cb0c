/*
 * Copies a mean, a deviation and a count from columns of the statistics apps into the Inference
 * app's slots. OpenImportDialog collects the columns that have entries, allocates the summary and
 * makes the dialog. Chooser events then run ShowSample, which recomputes a sample into the summary
 * and copies it to the edit fields, and CloseImportDialog writes the summary to the app's state on
 * acceptance. These steps share g_import, which the chooser callbacks also read to find their
 * texts and counts. Reading a column makes its app current for a moment, and CurrentAppGuard
 * undoes that.
 */
#include "apps/stats/inference/inferenceimport.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferencechoosers.h"
#include "apps/stats/inference/inferencenumview.h"
#include "apps/stats/statistics/statcolumns.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "ui/forms/dialog.h"
#include "ui/services/uilinks.h"

namespace inference {
namespace {

constexpr uint32_t TEXT_IMPORT_TITLE = 393;
constexpr uint8_t KEY_UP = 2, KEY_DOWN = 12, KEY_LEFT = 7, KEY_RIGHT = 8;

// The import context: one at a time, from "Import" to the dialog's close.
struct ImportContext {
  // Copied from the state at opening; ShowSample, the event handler and the final store use this
  // copy and do not ask the state again.
  uint32_t kind = 0;
  std::vector<ImportSource> sources;
  // Owned here: allocated by OpenImportDialog and deleted by ReleaseContext.
  ImportSummary* summary = nullptr;
  // Null while the Cdialog constructor runs, so a column list asked for its count in that time
  // answers 0.
  Cdialog* dialog = nullptr;
  // Set once the summary exists and cleared as the last step of closing; in between,
  // OpenImportDialog returns null.
  bool open = false;
};
ImportContext g_import;

// The current app put back on every way out of a walk that makes other apps current directly.
class CurrentAppGuard {
 public:
  // The pointer is saved and written back directly, not through SetCurrentApp. A null gCalcState
  // is tolerated at both ends.
  CurrentAppGuard() : saved_(gCalcState ? gCalcState->currentApp : nullptr) {}
  ~CurrentAppGuard() {
    if (gCalcState) gCalcState->currentApp = saved_;
  }
  CurrentAppGuard(const CurrentAppGuard&) = delete;
  CurrentAppGuard& operator=(const CurrentAppGuard&) = delete;

 private:
  CAppInstance* saved_;
};

// Null without a calculator state or instance table, or for a position past the app list. The
// entry itself is tested by the callers too.
CAppInstance* InstanceAt(uint32_t position) {
  const CalcState* core = gCalcState;
  if (!core || !core->appInstances || position >= uint32_t(core->persistent.appEntryCount)) return nullptr;
  return core->appInstances[position];
}

// For these kinds the dialog has four choosers and the second half of the summary is used.
bool TwoSample(uint32_t kind) { return kind == KIND_Z2_MEAN || kind == KIND_T2_MEAN; }
bool WithDeviation(uint32_t kind) { return IsTKind(kind); }

// ---- The dialogs ----
constexpr uint32_t CHOICE_APP1 = 0, CHOICE_COLUMN1 = 1, CHOICE_APP2 = 2, CHOICE_COLUMN2 = 3;

// Turns an app chooser's value into its source. Null when there is no dialog, the list is empty or
// the value is past its end.
const ImportSource* SourceOfChooser(const Cdialog* dialog, uint32_t appChoice) {
  if (!dialog || g_import.sources.empty()) return nullptr;
  const uint32_t i = dialog->state->choiceValues[appChoice];
  return i < g_import.sources.size() ? &g_import.sources[i] : nullptr;
}

// The index goes through the source list to the app list and from there to the record's name. A
// missing link gives an empty string, not null.
const char16_t* AppText(CChoose2*, int32_t index, int32_t) {
  if (index < 0 || size_t(index) >= g_import.sources.size()) return u"";
  const CAppInstance* app = InstanceAt(g_import.sources[size_t(index)].listPosition);
  const AppRecord* record = app ? app->header.record : nullptr;
  const char16_t* name = record ? GetLangString(record->nameTextId) : nullptr;
  return name ? name : u"";
}

// The callback arguments used here do not tell which sample is meant, so the template argument
// ties each column list to its own app chooser.
template <uint32_t APP_CHOICE>
const char16_t* ColumnText(CChoose2*, int32_t index, int32_t) {
  // One buffer per template instance: the next call for the same chooser overwrites the text
  // returned before.
  static char16_t text[3];
  const ImportSource* source = SourceOfChooser(g_import.dialog, APP_CHOICE);
  if (!source || index < 0 || index >= source->columnCount) return u"";
  text[0] = source->oneVariable ? u'D' : u'C';
  // Labels count from 1 and have a single digit: index 0 gives 1, and index 9 gives (9 + 1) % 10 =
  // 0.
  text[1] = char16_t(u'0' + (source->columns[index] + 1) % 10);
  text[2] = 0;
  return text;
}

int32_t AppCount(CChoose2*, const TChooseItem*) { return int32_t(g_import.sources.size()); }
// Follows the app chosen at the moment, so the list's length changes when the app chooser does.
template <uint32_t APP_CHOICE>
int32_t ColumnCount(CChoose2*, const TChooseItem*) {
  const ImportSource* source = SourceOfChooser(g_import.dialog, APP_CHOICE);
  return source ? source->columnCount : 0;
}

const TChooseItem APP_LIST = ChooserList<AppText>(0, AppCount);
const TChooseItem COLUMN1_LIST = ChooserList<ColumnText<CHOICE_APP1>>(0, ColumnCount<CHOICE_APP1>);
const TChooseItem COLUMN2_LIST = ChooserList<ColumnText<CHOICE_APP2>>(0, ColumnCount<CHOICE_APP2>);

constexpr const char16_t* APP_HELP = u"Choose app from which to import data";
constexpr const char16_t* COLUMN_HELP = u"Choose column to import";

FormEditField Number(int32_t x, int32_t y, int32_t width, const char16_t* label) {
  FormEditField f;
  f.x = x;
  f.y = y;
  f.width = width;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  return f;
}

const FormChoice ONE_SAMPLE_CHOOSERS[2] = {
    LiteralFormChoice(94, 112, 219, &APP_LIST, u"App", APP_HELP),
    LiteralFormChoice(94, 134, 219, &COLUMN1_LIST, u"Column", COLUMN_HELP),
};
// The order must match the CHOICE_ constants, which index choiceValues. The first row serves
// sample 1 and the second sample 2.
const FormChoice TWO_SAMPLE_CHOOSERS[4] = {
    LiteralFormChoice(47, 24, 203, &APP_LIST, u"App", APP_HELP),
    LiteralFormChoice(266, 24, 47, &COLUMN1_LIST, nullptr, COLUMN_HELP),
    LiteralFormChoice(47, 112, 203, &APP_LIST, u"App", APP_HELP),
    LiteralFormChoice(266, 112, 47, &COLUMN2_LIST, nullptr, COLUMN_HELP),
};
const FormEditField Z1_FIELDS[2] = {Number(94, 24, 219, u"\uE000"), Number(94, 46, 219, u"n")};
// Array order is mean, n, s, but the y values put s between the other two on screen. ShowSample
// relies on the array order, so moving a field means changing its y, not its place here.
const FormEditField T1_FIELDS[3] = {Number(94, 24, 219, u"\uE000"), Number(94, 68, 219, u"n"),
                                    Number(94, 46, 219, u"s")};
const FormEditField Z2_FIELDS[4] = {Number(47, 46, 266, u"\uE000\u2081"), Number(47, 68, 266, u"n\u2081"),
                                    Number(47, 134, 266, u"\uE000\u2082"), Number(47, 156, 266, u"n\u2082")};
const FormEditField T2_FIELDS[6] = {Number(47, 46, 266, u"\uE000\u2081"), Number(47, 90, 266, u"n\u2081"),
                                    Number(47, 68, 266, u"s\u2081"),      Number(47, 134, 266, u"\uE000\u2082"),
                                    Number(47, 178, 266, u"n\u2082"),     Number(47, 156, 266, u"s\u2082")};

FormPage Dialog(const FormChoice* choosers, uint32_t choosersCount, const FormEditField* fields, uint32_t count) {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.choiceCount = choosersCount;
  p.choices = choosers;
  p.editFieldCount = count;
  p.editFields = fields;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.close = CloseImportDialog;
  p.event = ImportDialogEvents;
  p.titleTextId = TEXT_IMPORT_TITLE;
  return p;
}
// By kind; the proportion kinds have none.
const FormPage DIALOGS[KIND_COUNT] = {
    Dialog(ONE_SAMPLE_CHOOSERS, 2, Z1_FIELDS, 2), Dialog(TWO_SAMPLE_CHOOSERS, 4, Z2_FIELDS, 4), FormPage{},
    FormPage{}, Dialog(ONE_SAMPLE_CHOOSERS, 2, T1_FIELDS, 3), Dialog(TWO_SAMPLE_CHOOSERS, 4, T2_FIELDS, 6),
};

// Sample s (0 or 1) from its two choosers into the summary and its fields.
void ShowSample(Cdialog* dialog, uint32_t sample) {
  if (!g_import.summary) return;
  // Each sample takes three values in the order mean, deviation, n, so sample 2 starts at
  // values[3].
  BcdReal* v = &g_import.summary->values[3 * sample];
  const ImportSource* source = SourceOfChooser(dialog, sample == 0 ? CHOICE_APP1 : CHOICE_APP2);
  const uint32_t column = dialog->state->choiceValues[sample == 0 ? CHOICE_COLUMN1 : CHOICE_COLUMN2];
  // The result is not tested: without a source, or when the column is refused at once, the summary
  // keeps its values and the fields show those.
  if (source) ComputeImportSample(*source, column, &v[0], &v[1], &v[2]);
  const bool deviation = WithDeviation(g_import.kind);
  // Fields x̄, n (and s), sample 1 first.
  const uint32_t first = sample * (deviation ? 3 : 2);
  // The fields run mean, n, s while the summary runs mean, s, n. For sample 2 of KIND_T2_MEAN,
  // first is 3, and fields 3, 4 and 5 take values[3], values[5] and values[4].
  dialog->SetRealField(first, v[0]);
  dialog->SetRealField(first + 1, v[2]);
  if (deviation) dialog->SetRealField(first + 2, v[1]);
  dialog->flags |= WINDOW_REDRAW;
}

void ShowSamples(Cdialog* dialog) {
  ShowSample(dialog, 0);
  if (TwoSample(g_import.kind)) ShowSample(dialog, 1);
}

// Leaves kind and open alone: the failed opening never set open, and CloseImportDialog clears it
// later.
void ReleaseContext() {
  g_import.sources.clear();
  delete g_import.summary;
  g_import.summary = nullptr;
  g_import.dialog = nullptr;
}

// Writes just the slots the kind uses, so the deviation slots keep their contents for the Z kinds.
// Without a writable state nothing is stored.
void ApplyImport(const ImportSummary& summary, uint32_t kind) {
  CAppInstance* app = InferenceApp();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return;
  const BcdReal* v = summary.values;
  SetSlot(state, SLOT_MEAN1, v[0]);
  SetSlot(state, SLOT_N1, v[2]);
  if (IsTKind(kind)) SetSlot(state, SLOT_S1, v[1]);
  if (TwoSample(kind)) {
    SetSlot(state, SLOT_MEAN2, v[3]);
    SetSlot(state, SLOT_N2, v[5]);
  }
  if (kind == KIND_T2_MEAN) SetSlot(state, SLOT_S2, v[4]);
  // The inputs have changed, so results computed from the old ones no longer count as current.
  SetFlagBits(state, FLAG_UP_TO_DATE, false);
}

// Finds the app by its localized name, with a fixed name when that text is missing. If no instance
// is found, the current app stays as it is.
void MakeInferenceCurrent() {
  if (!gCalcState) return;
  if (CAppInstance* app = FindAppInstance(gCalcState, GetLangString(248) ? GetLangString(248) : u"Inference"))
    CalcState::SetCurrentApp(gCalcState, app, 0);
}

}  // namespace

// On false the list may already hold sources found before the failing instance; OpenImportDialog
// discards them through ReleaseContext.
bool BuildImportSources(std::vector<ImportSource>* sources) {
  sources->clear();
  CalcState* core = gCalcState;
  if (!core) return false;
  // The leave hook runs before the guard is made, so the app that is current after the hook is the
  // one restored.
  if (CAppInstance* current = core->currentApp)
    if (const AppRecord* record = current->header.record; record && record->leaveHook) record->leaveHook(current);
  CurrentAppGuard guard;
  // The first position of the list is not examined.
  for (uint32_t position = 1; position < uint32_t(core->persistent.appEntryCount); ++position) {
    CAppInstance* app = InstanceAt(position);
    const uint32_t index = app ? app->header.appIndex : 0;
    if (index != statistics::STAT1VAR_APP && index != statistics::STAT2VAR_APP) continue;
    const statistics::StatLayout* layout = statistics::StatLayoutOf(index);
    core->currentApp = app;
    const void* state = layout ? CAppInstance::State(app) : nullptr;
    // One unreadable statistics instance ends the whole walk, not just its own entry.
    if (!state) return false;
    ImportSource source{};
    source.oneVariable = index == statistics::STAT1VAR_APP ? 1 : 0;
    source.listPosition = uint8_t(position);
    // Keeps column indices packed at the front: entries in columns 0 and 3 give columns = {0, 3}
    // and columnCount = 2.
    for (int32_t k = 0; k < statistics::COLUMN_COUNT; ++k)
      if (statistics::ColumnCount(state, *layout, k) > 0) source.columns[source.columnCount++] = uint8_t(k);
    if (source.columnCount) sources->push_back(source);
  }
  return true;
}

// columnPosition counts within source.columns and is not a column index: with columns {0, 3},
// position 1 reads column 3. An out-of-range position or a missing app returns false before the
// outputs are written.
bool ComputeImportSample(const ImportSource& source, uint32_t columnPosition, BcdReal* mean, BcdReal* deviation,
                         BcdReal* n) {
  if (columnPosition >= source.columnCount || !gCalcState) return false;
  CAppInstance* app = InstanceAt(source.listPosition);
  const statistics::StatLayout* layout = app ? statistics::StatLayoutOf(app->header.appIndex) : nullptr;
  if (!layout) return false;
  CurrentAppGuard guard;
  // StatColumnSummary below receives a column but no app or state, so the source's app has to be
  // current before it is called.
  gCalcState->currentApp = app;
  const int32_t column = source.columns[columnPosition];
  const void* state = CAppInstance::State(app);
  if (!state) return false;
  *mean = *deviation = kBcdUndefined;
  *n = kBcdZero;
  // A column of one entry has no deviation: its mean is the entry itself.
  if (statistics::ColumnCount(state, *layout, column) == 1) {
    const PackedReal* entries = statistics::ColumnEntries(state, *layout, column);
    if (!entries) return false;
    *mean = LoadPackedReal(entries[0]);
    *n = kBcdOne;
  } else {
    statistics::StatColumnSummary(column, mean, deviation, n);
  }
  BcdRound12(0, mean, 0);
  BcdRound12(0, deviation, 0);
  BcdRound12(0, n, 0);
  return true;
}

Cdialog* OpenImportDialog() {
  const void* state = InferenceState();
  if (!state || g_import.open) return nullptr;
  const uint32_t kind = KindOf(state);
  if (IsProportionKind(kind)) {
    // The proportion kinds have an empty page in DIALOGS and must be turned away before it is
    // used.
    FlashUiError();
    return nullptr;
  }
  g_import.kind = kind;
  const bool built = BuildImportSources(&g_import.sources);
  if (!built || g_import.sources.empty()) {
    FlashUiError();
    // Nothing was opened, so CloseImportDialog will not run; this branch does its own return to
    // the Inference app and its own release.
    MakeInferenceCurrent();
    ReleaseContext();
    if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
    return nullptr;
  }
  // Must exist before the samples are shown, since ShowSample does nothing without it.
  g_import.summary = new ImportSummary{};
  g_import.open = true;
  // The dialog's first events read the context: it is noted before the dialog is made.
  g_import.dialog = nullptr;
  auto* dialog = new Cdialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, &DIALOGS[kind], 0);
  g_import.dialog = dialog;
  // Fills the fields for the first time, as the built event sent during construction found no
  // dialog in the context.
  ShowSamples(dialog);
  return dialog;
}

int32_t ImportDialogEvents(Cdialog* dialog, int32_t event, intptr_t a, intptr_t b) {
  if (!dialog) return 0;
  const bool two = TwoSample(g_import.kind);
  switch (event) {
    case FORM_EVENT_BUILT:
      // The context names the dialog only once it is made; OpenImportDialog shows the samples then.
      if (g_import.dialog == dialog) ShowSamples(dialog);
      return 1;
    case FORM_EVENT_CLEARED:
      // Puts the choosers back to the first app and its first column, then the fields are refilled
      // from those.
      for (uint32_t c = 0; c < dialog->page->choiceCount; ++c) dialog->state->choiceValues[c] = 0;
      ShowSamples(dialog);
      return 1;
    case FORM_EVENT_CHANGED: {
      // Changes to anything but a chooser are left unhandled and do not reach the summary.
      if (!(uint32_t(b) & FORM_INDEX_CHOICE)) return 0;
      const uint32_t focus = dialog->state->currentIndex;
      // The old column position may not exist in the new app: position 4 is out of range for a
      // source with two columns, and ComputeImportSample would refuse it.
      if (dialog->state->currentKind == FORM_ITEM_CHOICE && focus == CHOICE_APP1)
        dialog->state->choiceValues[CHOICE_COLUMN1] = 0;
      ShowSample(dialog, 0);
      if (two) {
        if (dialog->state->currentKind == FORM_ITEM_CHOICE && focus == CHOICE_APP2)
          dialog->state->choiceValues[CHOICE_COLUMN2] = 0;
        ShowSample(dialog, 1);
      }
      (void)a;
      return 1;
    }
    case FORM_EVENT_KEY: {
      // For key events a carries a pointer to the window event; a null one gives code 0, which
      // matches none of the arrow keys.
      const auto* key = reinterpret_cast<const WindowEvent*>(a);
      const uint8_t code = key ? EventKeyCode(*key) : 0;
      const bool onChoice = dialog->state->currentKind == FORM_ITEM_CHOICE;
      // From an edit field the move is reckoned as if the first app chooser had the focus.
      const uint32_t focus = onChoice ? dialog->state->currentIndex : 0;
      if (!two) {
        if (code != KEY_UP && code != KEY_DOWN) return 0;
        // Up and down both toggle between the two choosers, and from an edit field they lead to
        // the app chooser.
        dialog->SelectItem(FORM_ITEM_CHOICE, onChoice && focus == CHOICE_APP1 ? CHOICE_COLUMN1 : CHOICE_APP1);
        return 1;
      }
      if (code == KEY_UP || code == KEY_DOWN) {
        // The choosers form two rows of two, so adding 2 modulo 4 swaps rows within a column: 1
        // goes to 3, and 3 goes back to 1.
        dialog->SelectItem(FORM_ITEM_CHOICE, (focus + 2) % 4);
        return 1;
      }
      if (code == KEY_LEFT || code == KEY_RIGHT) {
        // Flipping the lowest bit swaps app and column within a row: 0 with 1, 2 with 3.
        dialog->SelectItem(FORM_ITEM_CHOICE, focus ^ 1u);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int32_t CloseImportDialog(Cdialog* dialog, int32_t accept) {
  MakeInferenceCurrent();
  // Must come before ReleaseContext, which deletes the summary. Without acceptance the app's state
  // is left untouched.
  if (accept && g_import.summary) ApplyImport(*g_import.summary, g_import.kind);
  delete dialog;
  ReleaseContext();
  if (Cdialog* form = InferenceForm()) {
    // Sending the built event again makes the input form reload its fields from the state just
    // written.
    form->Event(FORM_EVENT_BUILT, 0, 0);
    form->flags |= WINDOW_REDRAW;
  }
  // Cleared last, so an attempt to open the dialog while the form reloads is still refused.
  g_import.open = false;
  return 0;
}

const FormPage* ImportStatsForm(uint32_t kind) {
  return kind < KIND_COUNT && !IsProportionKind(kind) ? &DIALOGS[kind] : nullptr;
}

Cdialog* ImportDialog() { return g_import.open ? g_import.dialog : nullptr; }
// Points into the context: valid until the dialog closes, null when no import is under way.
const ImportSummary* CurrentImportSummary() { return g_import.summary; }

}  // namespace inference
