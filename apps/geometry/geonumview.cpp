/*
 * Shows and edits the list of calculations kept in the Geometry state. Row i has its expression at
 * numCalcs[2i], its tick flag at numCalcs[2i + 1] and its result at numValues[i], and the editing
 * methods keep to that layout. Deleting leaves numValues behind on purpose of the count check in
 * Paint, which recomputes when the two lists disagree. Text typed in the entry line comes back
 * through GeoNumOk, which finds the open view in g_num.
 */
#include "apps/geometry/geonumview.h"

#include <algorithm>
#include <cstddef>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geogroupchooser.h"
#include "apps/geometry/geomenucallback.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geonumeric.h"
#include "apps/geometry/geovaluetext.h"
#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/windowevent.h"
#include "core/stringutil.h"
#include "home/commandline.h"
#include "language/cas/casgeometry.h"
#include "language/cmds/commandentry.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/menus/casvarsmenu.h"

namespace geometry {

namespace {

constexpr uint32_t TEXT_TITLE = 1342;
constexpr uint32_t TEXT_CMDS = 1860, TEXT_VARS = 1863, TEXT_CANCEL = 5, TEXT_OK = 6;
constexpr uint32_t TEXT_ALL = 1872, TEXT_CURVES = 1876;
constexpr uint8_t K_DELETE = 19, K_DELETE_ALT = 70, K_CLEAR = 55, K_COPY = 60;

CGeoNum* g_num = nullptr;

// Two list elements make one calculation, so six elements give 3; without a state the answer is 0.
int32_t Calculations() {
  GeometryState* s = CurrentState();
  return s ? std::max(0, GeoCount(s->numCalcs) / 2) : 0;
}

bool HasSelection() { return g_num && Calculations() > 0; }

void CommandsPressed(const SoftKey*, int32_t key) { GeoOpenCommandsChooser(key, true); }
void VarsPressed(const SoftKey*, int32_t key) { GeoOpenVarsChooser(key); }
void CancelPressed(const SoftKey*, int32_t) { GeoEntryCancel(); }
void OkPressed(const SoftKey*, int32_t) { GeoNumOk(); }

const SoftKey COMMANDS_KEY{nullptr, TEXT_CMDS, {}, CommandsPressed, nullptr};
const SoftKey VARS_KEY{nullptr, TEXT_VARS, {}, VarsPressed, nullptr};
const SoftKey CANCEL_KEY{nullptr, TEXT_CANCEL, {}, CancelPressed, nullptr};
const SoftKey OK_KEY{nullptr, TEXT_OK, {}, OkPressed, nullptr};
const SoftKeySet ENTRY_KEYS{{&COMMANDS_KEY, &VARS_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &CANCEL_KEY, &OK_KEY}, 0,
                            nullptr};

// The line opened on the view with text, for the selected calculation.
void OpenLine(const std::u16string& text) {
  EditLineStartWithText(text.c_str(), 0, uint32_t(offsetof(GeometryState, renamePending)), &ENTRY_KEYS,
                        GeoNumEntryKeyHook);
}

// The row's text is taken from the group before the choosers are closed; CloseChoosers then tells
// which window receives it.
void VarChosen(CChoose2* chooser, const GeoChooserGroup& group, int32_t entry) {
  WindowEvent e = MakeTextEvent(CasVarPickText(group.rows[size_t(entry)].c_str()));
  Cwindow* target = CloseChoosers(chooser);
  if (target) target->OnText(&e);
}

// Gives back the names that GEO_MENU_VARS supplied. It runs as the chooser's close callback, and
// directly when the chooser could not be opened.
void VarsClosed() {
  if (gCalcState && gCalcState->currentApp) GeoMenuCallback(gCalcState->currentApp, GEO_MENU_FREE_VARS, nullptr, 0, nullptr);
}

}  // namespace

// The figure is recomputed before the calculations because their expressions read its objects.
CGeoNum::CGeoNum() : GeoListView(TEXT_TITLE, gCalcState ? gCalcState->plotHeight : 219) {
  g_num = this;
  if (GeometryState* s = CurrentStateForWrite()) {
    GeoRecompute(s);
    GeoNumRecompute(s);
    s->numView = this;
  }
}

// Both pointers are cleared just when they still name this view, so a view registered later keeps
// its own.
CGeoNum::~CGeoNum() {
  if (GeometryState* s = CurrentState(); s && s->numView == this) s->numView = nullptr;
  if (g_num == this) g_num = nullptr;
}

CGeoNum* OpenedGeoNum() { return g_num; }

int32_t OpenGeoNum(const AppViewEntry*) { return CurrentState() ? GeoOpenListView(g_num) : 0; }
void CloseGeoNum(const AppViewEntry*) { GeoCloseListView(g_num); }

const SoftKeySet* GeoNumEntrySoftKeys() { return &ENTRY_KEYS; }

int32_t CGeoNum::Count() { return Calculations(); }

// After one of three calculations is deleted there are 3 values for 2 calculations, so both
// recomputations run once; with the counts equal again, later paints skip them.
void CGeoNum::Paint() {
  GeometryState* s = CurrentStateForWrite();
  if (s && GeoCount(s->numValues) != Calculations()) {
    GeoRecompute(s);
    GeoNumRecompute(s);
  }
  GeoListView::Paint();
}

std::vector<GeoListLine> CGeoNum::Lines() {
  std::vector<GeoListLine> out;
  GeometryState* s = CurrentState();
  for (int32_t i = 0, n = Calculations(); s && i < n; ++i) {
    CasRef e(CasVectorElement(s->numCalcs, 2 * i)), flag(CasVectorElement(s->numCalcs, 2 * i + 1));
    CasRef value(CasVectorElement(s->numValues, i));
    int32_t ticked = 0;
    CasGeoIntegerOf(flag.get(), &ticked);
    const std::string text = GeoValueText(value.get());
    // UTF-8 text of n bytes decodes to at most n UTF-16 units, so one more unit leaves room for
    // the closing zero; the string is then cut to the length returned.
    std::u16string wide(text.size() + 1, u'\0');
    wide.resize(Utf8ToWide(text.c_str(), wide.data(), text.size()));
    out.push_back({ticked != 0, GeoPrinted(e.get()) + u" : " + wide});
  }
  return out;
}

// With an event, the field edit starts from that event and the old expression is not loaded;
// without one, the line opens on the expression's printout.
void CGeoNum::Edit(WindowEvent* firstEvent) {
  GeometryState* s = CurrentState();
  if (!s || !HasSelection()) return;
  if (firstEvent) {
    s->renamePending = 0;
    if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr)
      line->BeginFieldEdit(this, &ENTRY_KEYS, GeoNumEntryKeyHook, firstEvent, 0, 0, nullptr, 0, 0);
    return;
  }
  CasRef e(CasVectorElement(s->numCalcs, 2 * selected));
  // The undef that New puts in a fresh row is offered as an empty line, not as the word.
  OpenLine(CasGeoIsUndef(e.get()) ? u"" : GeoPrinted(e.get()));
}

// The flag has no part in the evaluation, so nothing is recomputed. Any value other than 0 counts
// as ticked and becomes 0.
void CGeoNum::ToggleTick() {
  GeometryState* s = CurrentStateForWrite();
  if (!s) return;
  CasRef flag(CasVectorElement(s->numCalcs, 2 * selected + 1));
  int32_t on = 0;
  CasGeoIntegerOf(flag.get(), &on);
  CasRef toggled(CasGeoInteger(on == 0 ? 1 : 0));
  CasVectorSet(s->numCalcs, 2 * selected + 1, toggled.get());
  Repaint();
}

void CGeoNum::New() {
  GeometryState* s = CurrentStateForWrite();
  if (!s || !CasGeoIsList(s->numCalcs)) return;
  selected = std::max(selected, 0);
  const int32_t n = Calculations();
  CasRef undef(CasGeoUndef()), zero(CasGeoInteger(0));
  // With 4 rows and row 1 selected the new one goes to 2; with the last row selected, or with an
  // empty list, it goes to n, the end.
  const int32_t at = selected < n - 1 ? selected + 1 : n;
  // The flag goes in first and the expression then pushes it one place right, so the pair reads
  // (undef, 0).
  CasGeoListInsert(s->numCalcs, 2 * at, zero.get());
  CasGeoListInsert(s->numCalcs, 2 * at, undef.get());
  selected = at;
  // Restores one value per pair before the repaint, the new row included.
  GeoNumRecompute(s);
  Repaint();
  OpenLine(u"");
}

// A move past either end, or with no valid selection, changes nothing.
void CGeoNum::Move(int32_t direction) {
  GeometryState* s = CurrentStateForWrite();
  const int32_t other = selected + direction, n = Calculations();
  if (!s || selected < 0 || selected >= n || other < 0 || other >= n) return;
  auto swap = [](void* list, int32_t i, int32_t j) {
    CasRef a(CasVectorElement(list, i)), b(CasVectorElement(list, j));
    CasVectorSet(list, i, b.get());
    CasVectorSet(list, j, a.get());
  };
  swap(s->numCalcs, 2 * selected, 2 * other);
  swap(s->numCalcs, 2 * selected + 1, 2 * other + 1);
  // Values that are not one per calculation have no row to follow; they are left for Paint to
  // recompute.
  if (GeoCount(s->numValues) == n) swap(s->numValues, selected, other);
  selected = other;
  Repaint();
}

void CGeoNum::DeleteSelected() {
  GeometryState* s = CurrentStateForWrite();
  if (!s || !HasSelection()) return;
  CasGeoListErase(s->numCalcs, 2 * selected);
  // The same index again: the first erase moved the flag down into the expression's place.
  CasGeoListErase(s->numCalcs, 2 * selected);
  ClampSelection(Calculations());
  Repaint();
}

void CGeoNum::ConfirmClearAll() {
  GeoConfirmClearAll([] {
    GeometryState* s = CurrentStateForWrite();
    if (!s) return;
    // Runs from the last element to the first, so an erase never shifts an element still to be
    // removed.
    for (int32_t i = GeoCount(s->numCalcs) - 1; i >= 0; --i) CasGeoListErase(s->numCalcs, i);
    // The view is reached through g_num, not a captured pointer, so an answer that comes after the
    // view has closed touches no dead window.
    if (g_num) {
      g_num->selected = 0;
      g_num->Repaint();
    }
  });
}

// ListKey has the first say; the keys below are handled here when it leaves them, and the rest go
// to the window's default.
int32_t CGeoNum::OnKey(WindowEvent* event) {
  GeometryState* s = CurrentState();
  if (!event || !s) return Cwindow::OnKey(event);
  if (ListKey(event)) return 1;
  switch (EventKeyCode(*event)) {
    case K_CLEAR:
      ConfirmClearAll();
      return 1;
    case K_COPY:
      if (HasSelection()) {
        // Copies the result alone, without the expression shown before it in the row.
        CasRef value(CasVectorElement(s->numValues, selected));
        const std::string text = GeoValueText(value.get());
        std::u16string wide(text.size() + 1, u'\0');
        wide.resize(Utf8ToWide(text.c_str(), wide.data(), text.size()));
        ClipboardSetText(gCalcState, wide.c_str(), 0, 0);
      }
      return 1;
    case K_DELETE:
    case K_DELETE_ALT:
      if (HasSelection()) DeleteSelected();
      return 1;
    default:
      return Cwindow::OnKey(event);
  }
}

void GeoNumOk() {
  GeometryState* s = CurrentStateForWrite();
  if (!s) return;
  CasRef value(GeoParseEntryLine());
  // Without a parsed value the entry line stays open with its text, since it is closed further
  // down.
  if (!value) return;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  // Read before GeoCloseEntry ends the edit, to learn below whether the line was opened on this
  // view.
  Cwindow* edited = line ? line->Owner() : nullptr;
  GeoCloseEntry();
  if (g_num && gDesktop) gDesktop->SetFocus(g_num);
  // An undef result closes the line but leaves the stored expression as it was.
  if (CasGeoIsUndef(value.get()) || !g_num || edited != g_num) return;
  if (g_num->selected < 0 || g_num->selected >= Calculations()) return;
  CasVectorSet(s->numCalcs, 2 * g_num->selected, value.get());
  GeoNumRecompute(s);
  g_num->Repaint();
}

void GeoOpenVarsChooser(int32_t key) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  GeometryState* s = CurrentState();
  const void* rows = nullptr;
  // The menu the app menus may still hold (the catalogue's, or older names) gives way to fresh names.
  if (app) GeoMenuCallback(app, GEO_MENU_FREE_VARS, nullptr, 0, nullptr);
  // A count of -1 stands for no app, no state or an empty figure, and takes the same error path as
  // an empty menu.
  const int32_t count = s && app && GeoCount(s->definitions) > 0 ? GeoMenuCallback(app, GEO_MENU_VARS, &rows, 0, nullptr) : -1;
  if (count <= 0 || !rows) {
    FlashErrorIcon();
    return;
  }
  std::vector<GeoChooserGroup> groups;
  const auto* table = static_cast<const AppVarGroup*>(rows);
  for (int32_t i = 0; i < count; ++i) {
    // The figure's own groups; the app's variables have their menu.
    if (table[i].captionTextId < TEXT_ALL || table[i].captionTextId > TEXT_CURVES) continue;
    GeoChooserGroup group;
    group.caption = table[i].captionTextId;
    // The names are copied into the group and the code is the entry's place in its table; a
    // missing name becomes an empty row.
    for (uint32_t k = 0; k < table[i].entryCount; ++k) {
      group.rows.emplace_back(table[i].entries[k].name ? table[i].entries[k].name : u"");
      group.codes.push_back(k);
    }
    groups.push_back(std::move(group));
  }
  if (!GeoOpenGroupChooser(TEXT_VARS, std::move(groups), key, VarChosen, VarsClosed)) VarsClosed();
}

}  // namespace geometry
