/*
 * Builds five pop-up forms from constant page tables and carries their values to and from the
 * data-collection app's state block and its sample model. A build event fills the fields, change
 * events store the target app, columns and check boxes at once, and a close handler acts on an
 * accepted form, returning 0 to keep it open or 1 to let it go. The export and capture forms share
 * LoadTargets and TargetChanged and rely on the app list g_apps taken when the form was built.
 * Handlers that move the marks, cursor or window hold the model's lock meanwhile. Single events,
 * whether typed, numbered or taken at the cursor, end in Capture.
 */
#include "apps/stats/dederizuzovo/streamerforms.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerapp.h"
#include "apps/stats/dederizuzovo/streamerexport.h"
#include "apps/stats/dederizuzovo/streamerplot.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/menus/appstartbyname.h"
#include "core/programs/appinstance.h"
#include "core/timers/timerlist.h"
#include "numbers/dcboperationsc.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/viewswitch.h"

namespace {

constexpr uint32_t HELP_STREAMER = 345;
constexpr uint32_t APP = 14;
constexpr uint32_t MESSAGE_INVALID_INPUT = LANG_ERROR_MESSAGE_BASE + 24;  // "Error: Invalid input"
// A column chooser starts at x 100 and is 120 wide, so it ends at 220 and leaves the check box at
// 250 free on the same row.
constexpr int32_t LABEL_COLUMN = 100, CHECK_COLUMN = 250;
const char16_t* const ITEM_LABELS[EXPORT_ITEMS] = {u"Time", u"CH 1", u"CH 2", u"CH 3", u"CH 4"};

// Row 0 lies at y 22 and row 6, the last one the capture form uses, at 22 + 6 * 27 = 184.
constexpr int32_t ItemY(int32_t row) { return 22 + row * 27; }

using Guard = std::lock_guard<std::recursive_mutex>;

// Gives null when there is no calculator state or another app is current. State and StateForWrite
// both go through here, so they turn null in the same cases and callbacks have to allow for that.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == APP ? app : nullptr;
}
const uint8_t* State() {
  CAppInstance* app = App();
  return app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
}
uint8_t* StateForWrite() {
  CAppInstance* app = App();
  return app ? static_cast<uint8_t*>(CAppInstance::StateForWrite(app)) : nullptr;
}

void ShowError(const char16_t* text) { CMessageBox::ShowText(text, &IMAGE_ERROR_ICON, nullptr, 0); }

// SamplesToTenthsMs counts tenths of a millisecond, so 10000 of them make a second: 25000 becomes
// 2.5. The count passes through int32_t, which bounds it at 2147483647 tenths.
BcdReal Seconds(CStreamData& m, uint32_t samples) {
  BcdReal tenths = IntToBcdValue(int32_t(m.SamplesToTenthsMs(samples))), tenK = IntToBcdValue(10000), s;
  BcdDivRound(&tenths, &tenK, &s);
  return s;
}
// A time in seconds as the stored position nearest it, within the stored samples.
uint32_t PositionOf(CStreamData& m, const BcdReal& seconds) {
  // Works backwards from Seconds through whole milliseconds: 2.5 s becomes 2500 ms, which
  // MsToSamples turns into a position. The caller should hold the model's lock so that the stored
  // count still fits when the position is used.
  const BcdReal thousand = IntToBcdValue(1000);
  BcdReal ms;
  BcdMulRound(&seconds, &thousand, &ms);
  const uint32_t stored = m.StoredCount();
  // A negative time has to become 0 before the cast below; as an unsigned number it would be huge
  // and end up at the last sample instead of the first.
  const int32_t t = std::max(0, BcdToIntSaturating(&ms));
  // With nothing stored the limit is 0, because stored - 1 would wrap round to the largest
  // unsigned value.
  return std::min<uint32_t>(m.MsToSamples(uint32_t(t)), stored ? stored - 1 : 0);
}

// ---- The choosers: the target apps and the ten columns ----

std::vector<CAppInstance*> g_apps;
// Holds the text that ColumnEntryText returns by pointer, since a local string would be gone
// before the caller reads it. The next call overwrites it, so a returned pointer is good only
// until then.
std::u16string g_entry;

const char16_t* AppEntryText(CChoose2*, int32_t index, int32_t) {
  if (index < 0 || size_t(index) >= g_apps.size()) return u"";
  const char16_t* name = AppInstanceDisplayName(g_apps[size_t(index)]);
  return name ? name : u"";
}
// Every entry shares the one menuItem of the calculator state. The item carries no index of its
// own; the row's text comes from AppEntryText, which is given the index when it is called.
TChooseItem* AppEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = AppEntryText;
  return &e;
}
// The number of rows comes from a callback because it depends on the installed apps, whereas
// COLUMN_LIST has a fixed count of 10.
int32_t AppCount(CChoose2*, const TChooseItem*) { return int32_t(g_apps.size()); }

// Column index i is shown as its digit, after the target's letter.
const char16_t* ColumnEntryText(CChoose2*, int32_t index, int32_t) {
  // The target is looked up on each call, so the letter follows as soon as TargetChanged has
  // stored another app.
  const CAppInstance* app = StreamerTargetApp();
  g_entry = app && app->header.appIndex == 2 ? u"D" : u"C";
  // Index 0 shows 1, index 8 shows 9 and index 9 shows 0, the same digit rule as in
  // StreamerColumnName.
  g_entry += char16_t(u'0' + (index + 1) % 10);
  return g_entry.c_str();
}
TChooseItem* ColumnEntry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = ColumnEntryText;
  return &e;
}

const TChooseItem APP_LIST = [] {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.getEntry = AppEntry;
  list.getCount = AppCount;
  return list;
}();
const TChooseItem COLUMN_LIST = [] {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.count = 10;
  list.getEntry = ColumnEntry;
  return list;
}();

// Only the address of the entry list is stored, so the list must outlive every form made from the
// choice; the lists here live at namespace scope.
FormChoice Choice(int32_t row, const char16_t* label, const TChooseItem* entries, const char16_t* help,
                  int32_t width) {
  FormChoice c;
  c.x = LABEL_COLUMN;
  c.y = ItemY(row);
  c.width = width;
  c.entries = entries;
  c.label.literal = label;
  c.helpText = help;
  return c;
}

// The box stands on the row of its column chooser. Its place in the check box array is the item
// index that LoadTargets and TargetChanged work with, so the arrays must keep the order time, then
// channels 1 to 4.
FormCheckBox Include(int32_t row) {
  FormCheckBox b;
  b.x = CHECK_COLUMN;
  b.y = ItemY(row);
  b.flags = FORM_CHECK_NO_COLON;
  b.label.literal = u"";
  b.helpText = u"Include this data";
  return b;
}

FormEditField Edit(int32_t row, const char16_t* label, const char16_t* help) {
  FormEditField f;
  f.x = LABEL_COLUMN;
  f.y = ItemY(row);
  f.width = 150;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  f.helpText = help;
  return f;
}

using FormTitle = const char16_t* (*)(Cdialog*, uint32_t, FormTitleRequest*);
using FormClose = int32_t (*)(Cdialog*, int32_t);
using FormEvents = int32_t (*)(Cdialog*, int32_t, intptr_t, intptr_t);

// The common base of all pages here. EditPage and ColumnsPage add their controls and say which
// kind of control is selected first.
FormPage PopupPage(FormTitle title, FormClose close, FormEvents events) {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.close = close;
  p.event = events;
  p.helpTopic = HELP_STREAMER;
  p.title = title;
  return p;
}

FormPage EditPage(FormTitle title, const FormEditField* fields, uint32_t count, FormClose close, FormEvents events) {
  FormPage p = PopupPage(title, close, events);
  p.editFieldCount = count;
  p.editFields = fields;
  p.initialItemKind = FORM_ITEM_EDIT;
  return p;
}

// The target app, then the items' columns with their check boxes.
FormPage ColumnsPage(FormTitle title, const FormChoice* choices, uint32_t count, const FormCheckBox* checks,
                     FormClose close, FormEvents events) {
  // The number of choices varies, 6 for the export form and 7 for the capture form, but there is
  // one check box per export item in both.
  FormPage p = PopupPage(title, close, events);
  p.choiceCount = count;
  p.choices = choices;
  p.checkBoxCount = EXPORT_ITEMS;
  p.checkBoxes = checks;
  p.initialItemKind = FORM_ITEM_CHOICE;
  return p;
}

// The choice of the target app and of the items' columns, shared by the export and capture forms:
// choice 0 the app, then the items' columns from `firstItemChoice`.
void LoadTargets(Cdialog* form, uint32_t firstItemChoice) {
  const uint8_t* state = State();
  if (!form || !form->state || !state) return;
  // The list is taken afresh whenever a form is built. The choice indexes that TargetChanged
  // receives later refer to exactly this list, so it must not be rebuilt in another order while
  // the form is up.
  g_apps = StreamerTargetApps();
  const CAppInstance* target = StreamerTargetApp();
  const auto at = std::find(g_apps.begin(), g_apps.end(), target);
  form->state->choiceValues[0] = at == g_apps.end() ? 0 : uint32_t(at - g_apps.begin());
  for (uint32_t item = 0; item < EXPORT_ITEMS; ++item) {
    // An item's first byte is its column index. The remainder keeps it within the ten rows of
    // COLUMN_LIST whatever the byte holds.
    form->state->choiceValues[firstItemChoice + item] = state[item * STREAMER_ITEM_BYTES] % 10;
    // The stored bit marks an item as left out, so the box is the reverse of it: bit clear means
    // checked.
    form->ForceCheck(item, state[item * STREAMER_ITEM_BYTES + 4] & EXPORT_ITEM_EXCLUDED ? 0 : 1);
  }
}

// A changed choice or check box into the state block.
int32_t TargetChanged(intptr_t a, intptr_t b, uint32_t firstItemChoice) {
  // The low byte of b is the control's index and the bits above tell its kind, while a is the new
  // value. Values go straight into the state block, and the close handlers restore nothing when
  // the form is cancelled.
  uint8_t* state = StateForWrite();
  if (!state) return 0;
  const uint32_t index = uint32_t(b) & 0xFF;
  if (uint32_t(b) & FORM_INDEX_CHOICE) {
    if (index == 0) {
      // A negative value turns into a large unsigned one and fails the same bounds test as an
      // index past the end.
      if (uint32_t(a) < g_apps.size()) SetStreamerTargetName(StreamerAppName(g_apps[size_t(a)]));
      return 1;
    }
    // With firstItemChoice 2, choice 4 belongs to item 2, which is CH 2.
    if (index >= firstItemChoice && index < firstItemChoice + EXPORT_ITEMS)
      state[(index - firstItemChoice) * STREAMER_ITEM_BYTES] = uint8_t(a % 10);
    return 1;
  }
  if (uint32_t(b) & FORM_INDEX_EDIT || index >= EXPORT_ITEMS) return 0;
  uint8_t& flags = state[index * STREAMER_ITEM_BYTES + 4];
  // A checked box clears the excluded bit and an unchecked one sets it, leaving the item's other
  // flags alone: 0x03 with a = 1 becomes 0x01.
  flags = uint8_t(a ? flags & ~EXPORT_ITEM_EXCLUDED : flags | EXPORT_ITEM_EXCLUDED);
  return 1;
}

const char16_t* DUPLICATES = u"Duplicate columns selected!";

// ---- "Export to Statistics" ----

int32_t ExportEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT: LoadTargets(form, 1); return 1;
    case FORM_EVENT_CHANGED: return TargetChanged(a, b, 1);
    default: return 0;
  }
}

uint32_t OpenTarget(int32_t, uintptr_t) {
  // The data-collection keys go with the view; the target's view brings its own.
  SetSoftKeys(nullptr);
  // The local string keeps the name's characters alive for as long as OpenAppByName needs the
  // pointer.
  const std::u16string target = StreamerTargetName();
  OpenAppByName(target.c_str(), APP_VIEW_NUMERIC);
  return 0;
}

int32_t CloseExport(Cdialog*, int32_t accepted) {
  if (!accepted) return 1;
  CStreamData* m = StreamerModel();
  const uint8_t* state = State();
  if (!m || !state) return 1;
  // Duplicate columns return 0, so the form stays and the choice can be corrected. A failed store
  // or an empty export closes it. Only a finished export goes on to the line that may open the
  // target.
  switch (ExportRun(*m, state)) {
    case EXPORT_DUPLICATE: ShowError(DUPLICATES); return 0;
    case EXPORT_STORE_FAILED: ShowError(u"Error:"); return 1;
    case EXPORT_NOTHING: return 1;
    case EXPORT_DONE: break;
  }
  // The target opens once the form has closed and given its soft keys back.
  if (state[STATE_FLAGS] & STREAMER_FLAG_OPEN_TARGET && gTimerList) TimerList::Arm(gTimerList, 1, OpenTarget, 0);
  return 1;
}

// The order is fixed by the code that reads it: choice 0 is the app, and items start at choice 1,
// the number ExportEvents hands to LoadTargets and TargetChanged.
const FormChoice EXPORT_CHOICES[1 + EXPORT_ITEMS] = {
    Choice(0, u"App", &APP_LIST, u"Choose app to export data", 200),
    Choice(1, ITEM_LABELS[0], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(2, ITEM_LABELS[1], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(3, ITEM_LABELS[2], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(4, ITEM_LABELS[3], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(5, ITEM_LABELS[4], &COLUMN_LIST, u"Choose column for data", 120),
};
const FormCheckBox ITEM_CHECKS[EXPORT_ITEMS] = {Include(1), Include(2), Include(3), Include(4), Include(5)};

const FormPage EXPORT_FORM = ColumnsPage(
    [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Export to Statistics"; }, EXPORT_CHOICES,
    1 + EXPORT_ITEMS, ITEM_CHECKS, CloseExport, ExportEvents);

// ---- "Capture events to statistics" ----

const TChooseItem METHOD_LIST = [] {
  TChooseItem list;
  list.item = ITEM_LIST;
  list.count = 2;
  list.getEntry = [](CChoose2*, int32_t) -> TChooseItem* {
    if (!gCalcState) return nullptr;
    TChooseItem& e = gCalcState->menuItem;
    e.InitText();
    // The row order is tied to CaptureEvents, where index 0 sets STREAMER_FLAG_WITH_ENTRY and
    // index 1 clears it.
    e.entryText = [](CChoose2*, int32_t index, int32_t) -> const char16_t* {
      return index == 0 ? u"With entry" : u"Auto number";
    };
    return &e;
  };
  return list;
}();

// The entry method sits between the app and the items, which moves the first item from choice 1 in
// the export form to choice 2 here.
constexpr uint32_t METHOD_CHOICE = 1, CAPTURE_FIRST_ITEM = 2;

int32_t CaptureEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  switch (event) {
    case FORM_EVENT_BUILT:
      LoadTargets(form, CAPTURE_FIRST_ITEM);
      if (const uint8_t* state = State(); state && form && form->state)
        form->state->choiceValues[METHOD_CHOICE] = state[STATE_FLAGS] & STREAMER_FLAG_WITH_ENTRY ? 0 : 1;
      return 1;
    case FORM_EVENT_CHANGED:
      // The method has to be caught before TargetChanged, which would accept choice 1 as handled
      // without storing anything.
      if ((uint32_t(b) & FORM_INDEX_CHOICE) && (uint32_t(b) & 0xFF) == METHOD_CHOICE) {
        uint8_t* state = StateForWrite();
        if (!state) return 0;
        state[STATE_FLAGS] = uint8_t(a == 0 ? state[STATE_FLAGS] | STREAMER_FLAG_WITH_ENTRY
                                            : state[STATE_FLAGS] & ~STREAMER_FLAG_WITH_ENTRY);
        return 1;
      }
      return TargetChanged(a, b, CAPTURE_FIRST_ITEM);
    default:
      return 0;
  }
}

// Carries the form from CloseCapture to OverwriteAnswered; it is null except while the question is
// open.
Cdialog* g_overwriteForm = nullptr;

int32_t OverwriteAnswered(Cwindow*, int32_t result, void*) {
  Cdialog* form = g_overwriteForm;
  g_overwriteForm = nullptr;
  if (result != MESSAGE_OK) return 1;
  StreamerClearCaptureColumns(StreamerModel(), State());
  // CloseCapture answered 0, so the form is still up and has to be removed here. The saved pointer
  // is first compared with the focused dialog, so a form that has gone in the meantime is not
  // deleted a second time.
  if (form && GetFocusedDialog() == form) delete form;
  return 1;
}

// The columns and flags were stored as they were changed, so accepting only checks them.
// Duplicates are tested first, because asking about unequal lengths makes sense only for distinct
// columns.
int32_t CloseCapture(Cdialog* form, int32_t accepted) {
  if (!accepted) return 1;
  const uint8_t* state = State();
  if (!state) return 1;
  if (StreamerDuplicateColumns(state)) {
    ShowError(DUPLICATES);
    return 0;
  }
  if (StreamerCaptureColumnsAgree(StreamerModel(), state)) return 1;
  // The form stays until the question is answered; yes empties the columns and closes it.
  g_overwriteForm = form;
  CMessageBox::ShowText(u"Data column length not equal. Overwrite data?", nullptr, OverwriteAnswered, 1);
  return 0;
}

const FormChoice CAPTURE_CHOICES[CAPTURE_FIRST_ITEM + EXPORT_ITEMS] = {
    Choice(0, u"App", &APP_LIST, u"Choose app to export data", 200),
    Choice(1, u"Entry", &METHOD_LIST, u"Choose method for entry", 150),
    Choice(2, ITEM_LABELS[0], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(3, ITEM_LABELS[1], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(4, ITEM_LABELS[2], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(5, ITEM_LABELS[3], &COLUMN_LIST, u"Choose column for data", 120),
    Choice(6, ITEM_LABELS[4], &COLUMN_LIST, u"Choose column for data", 120),
};
const FormCheckBox CAPTURE_CHECKS[EXPORT_ITEMS] = {Include(2), Include(3), Include(4), Include(5), Include(6)};

const FormPage CAPTURE_FORM = ColumnsPage(
    [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Capture events to statistics"; },
    CAPTURE_CHOICES, CAPTURE_FIRST_ITEM + EXPORT_ITEMS, CAPTURE_CHECKS, CloseCapture, CaptureEvents);

// ---- "Event" ----

void Capture(const BcdReal& entry) {
  // The shared last step for the event form, the automatic number and the plot's cursor. Only a
  // failed store raises a message; the plot is marked for redraw whatever the result.
  CStreamData* m = StreamerModel();
  if (!m) return;
  if (CaptureEvent(*m, State(), entry) == EXPORT_STORE_FAILED) ShowError(u"Error:");
  if (Cwindow* plot = StreamerPlot()) plot->flags |= WINDOW_REDRAW;
}

int32_t CloseEvent(Cdialog* form, int32_t accepted) {
  if (accepted && form && form->state) Capture(form->state->editReals[0]);
  return 1;
}

const FormEditField EVENT_FIELD = Edit(3, u"Entry", u"Enter entry for this event");

const FormPage EVENT_FORM = EditPage([](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Event"; },
                                     &EVENT_FIELD, 1, CloseEvent, nullptr);

// ---- "Export Sampling" ----

int32_t SamplingEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  CStreamData* m = StreamerModel();
  if (!m || !form) return 0;
  switch (event) {
    case FORM_EVENT_BUILT: {
      // One lock covers the range, the count and the times, so the three fields describe the same
      // set of stored samples.
      Guard guard(m->link.Lock());
      uint32_t start = 0, span = 0;
      // Without a marked range the whole stored run sets the span; the later max with 1 keeps the
      // count calculation from being given an empty one.
      if (!StreamerMarkedRange(*m, &start, &span)) span = m->StoredCount();
      form->SetRealField(0, IntToBcdValue(int32_t(StreamerExportPoints(*m, std::max<uint32_t>(1, span)))));
      form->SetRealField(1, Seconds(*m, start));
      form->SetRealField(2, Seconds(*m, start + span));
      return 1;
    }
    case FORM_EVENT_VALIDATE: {
      if (!a) return 1;
      const BcdReal& v = *reinterpret_cast<const BcdReal*>(a);
      const int32_t n = BcdToIntSaturating(&v);
      // All three fields must be finite and not negative, but only field 0, the sample count, must
      // be a whole number from 10 to 999. So 12.5 passes as a start time and is refused as a
      // count.
      const bool valid = BcdIsFinite(&v) && !BcdLess(&v, &kBcdZero) &&
                         ((uint32_t(b) & 0xFF) != 0 ||
                          (BcdIsInteger(&v) && n >= int32_t(EXPORT_COUNT_MIN) && n <= int32_t(EXPORT_COUNT_MAX)));
      if (!valid) form->pendingRejection = MESSAGE_INVALID_INPUT;
      return valid ? 1 : 0;
    }
    default:
      return 0;
  }
}

int32_t CloseSampling(Cdialog* form, int32_t accepted) {
  CStreamData* m = StreamerModel();
  if (!accepted || !m || !form || !form->state) return 1;
  const BcdReal* v = form->state->editReals;
  Guard guard(m->link.Lock());
  uint32_t a = PositionOf(*m, v[1]), b = PositionOf(*m, v[2]);
  // An end earlier than the start is accepted and the two change places, so markFrom never exceeds
  // markTo after this form.
  if (b < a) std::swap(a, b);
  m->plot.markFrom = a;
  m->plot.markTo = b;
  m->plot.exportCount = uint32_t(std::clamp(BcdToIntSaturating(&v[0]), int32_t(EXPORT_COUNT_MIN), int32_t(EXPORT_COUNT_MAX)));
  if (Cwindow* plot = StreamerPlot()) plot->flags |= WINDOW_REDRAW;
  return 1;
}

const FormEditField SAMPLING_FIELDS[3] = {
    Edit(1, u"Samples", u"Enter number of samples"),
    Edit(2, u"Start", u"Enter start of period (s)"),
    Edit(3, u"End", u"Enter end of period (s)"),
};

const FormPage SAMPLING_FORM =
    EditPage([](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Export Sampling"; },
             SAMPLING_FIELDS, 3, CloseSampling, SamplingEvents);

// ---- "Jump to…" ----

int32_t JumpEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  CStreamData* m = StreamerModel();
  if (event != FORM_EVENT_BUILT || !m || !form) return 0;
  form->SetRealField(0, Seconds(*m, m->plot.cursor));
  return 1;
}

int32_t CloseJump(Cdialog* form, int32_t accepted) {
  CStreamData* m = StreamerModel();
  if (!accepted || !m || !form || !form->state) return 1;
  Guard guard(m->link.Lock());
  const uint32_t cursor = PositionOf(*m, form->state->editReals[0]);
  m->plot.cursor = cursor;
  // The window follows the cursor when it lies outside.
  const uint32_t start = m->plot.windowStart, length = std::max<uint32_t>(1, m->plot.windowLength);
  // The window is centred on the cursor: with a length of 320, cursor 1000 gives start 840. A
  // cursor within the first half length gives 0, as the subtraction would wrap below zero.
  if (cursor < start || cursor >= start + length) m->plot.windowStart = cursor > length / 2 ? cursor - length / 2 : 0;
  if (Cwindow* plot = StreamerPlot()) plot->flags |= WINDOW_REDRAW;
  return 1;
}

const FormEditField JUMP_FIELD = Edit(3, u"Time", u"Enter time value to jump to");

const FormPage JUMP_FORM = EditPage([](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Jump to\u2026"; },
                                    &JUMP_FIELD, 1, CloseJump, JumpEvents);

}  // namespace

Cdialog* OpenStreamerExportForm() { return CreateForm(&EXPORT_FORM, 0); }
Cdialog* OpenStreamerCaptureForm() { return CreateForm(&CAPTURE_FORM, 0); }
Cdialog* OpenStreamerEventForm() { return CreateForm(&EVENT_FORM, 0); }
Cdialog* OpenStreamerSamplingForm() { return CreateForm(&SAMPLING_FORM, 0); }
Cdialog* OpenStreamerJumpForm() { return CreateForm(&JUMP_FORM, 0); }

void StreamerCaptureNow() {
  const uint8_t* state = State();
  if (!state) return;
  const bool withEntry = state[STATE_FLAGS] & STREAMER_FLAG_WITH_ENTRY;
  // Byte 4 holds the flags of item 0, the time. With the time excluded no entry is asked for, and
  // the event takes the next number as it does with "Auto number".
  if (withEntry && !(state[4] & EXPORT_ITEM_EXCLUDED)) {
    OpenStreamerEventForm();
    return;
  }
  Capture(StreamerNextEventNumber(state));
}

void StreamerCaptureAtCursor() {
  CStreamData* m = StreamerModel();
  if (!m) return;
  BcdReal t;
  {
    // The lock covers only the reading of the cursor's time. It is released before Capture, which
    // stores into the statistics columns and may show a message.
    Guard guard(m->link.Lock());
    t = Seconds(*m, m->plot.cursor);
  }
  Capture(t);
}
