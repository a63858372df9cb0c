/*
 * Runs the entry line of the geometry views: its soft keys, its key hooks, the command choosers
 * and what happens to a typed value. Enter or OK parses the line through the CAS, and the value
 * then goes to the first use that fits: an argument of a waiting construction, the field of a
 * solution curve, a recompute, a rename, a replaced definition, a sequence plot or a new
 * definition. These paths share the current state's definition list and the name being edited.
 * Definitions are changed after a snapshot is taken and, in most paths, after the typed value has
 * been checked.
 */
#include "apps/geometry/geoentry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geogroupchooser.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geonumeric.h"
#include "apps/geometry/geonumview.h"
#include "apps/geometry/geoplot.h"
#include "core/calcstate.h"
#include "core/entry/casentry.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "home/commandcatalogue.h"
#include "home/commandline.h"
#include "language/cas/cascommandtable.h"
#include "language/cas/casgeometry.h"
#include "language/cmds/commandtable.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace geometry {

namespace {

constexpr uint8_t K_ENTER = 30, K_ESC = 46, K_CANCEL = 4;
constexpr uint32_t TEXT_CMDS = 1860, TEXT_CANCEL = 5, TEXT_OK = 6;

// The name whose definition is being edited, held as an own copy. It is empty when the line is not
// editing a definition, and GeoEntryOk uses that to tell an edit from a new entry.
CasRef g_editedName;

constexpr uint32_t TEXT_GEOMETRY_COMMANDS = 1861;

// A chooser group before it is filled: the text number of its caption and the CAS command category
// its rows come from.
struct CommandGroup {
  uint32_t caption;
  uint16_t category;
};
// The chooser shows the groups in this order.
constexpr CommandGroup CONSTRUCTION_GROUPS[] = {{255, CAS_GROUP_POINT},   {256, CAS_GROUP_LINE},
                                                {258, CAS_GROUP_POLYGON}, {257, CAS_GROUP_CURVE},
                                                {259, CAS_GROUP_TRANSFORM}, {262, CAS_GROUP_MEASURE_PLOT}};
constexpr CommandGroup NUMERIC_GROUPS[] = {{261, CAS_GROUP_MEASURE}, {260, CAS_GROUP_TEST}};

// A group of the CAS command table: its commands' names, each typed as the catalogue types it.
GeoChooserGroup CatalogueGroup(const CommandGroup& g) {
  GeoChooserGroup out;
  out.caption = g.caption;
  const auto rows = CasCommandRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows without a name are skipped, but i still counts them, because the code below is built
    // from the row's index in the whole table.
    if (!rows[i].name || !CasEntryInCategory(rows[i], g.category)) continue;
    out.rows.emplace_back(rows[i].name);
    // Pushed in step with rows, so that an entry's position in the chooser also finds its code in
    // CommandChosen.
    out.codes.push_back(CAS_COMMAND_NUMBER_BASE | uint32_t(i));
  }
  return out;
}

void CommandChosen(CChoose2* chooser, const GeoChooserGroup& group, int32_t entry) {
  // The entry line is parsed by the CAS.
  CommandCatalogueTypeCode(chooser, group.codes[size_t(entry)], true);
}

void CommandsPressed(const SoftKey*, int32_t key) { GeoOpenCommandsChooser(key, false); }
void CancelPressed(const SoftKey*, int32_t) { GeoEntryCancel(); }
void OkPressed(const SoftKey*, int32_t) { GeoEntryOk(); }

const SoftKey COMMANDS_KEY{nullptr, TEXT_CMDS, {}, CommandsPressed, nullptr};
const SoftKey X_KEY{nullptr, 0, {u'x'}, nullptr, nullptr};
const SoftKey Y_KEY{nullptr, 0, {u'y'}, nullptr, nullptr};
const SoftKey CANCEL_KEY{nullptr, TEXT_CANCEL, {}, CancelPressed, nullptr};
const SoftKey OK_KEY{nullptr, TEXT_OK, {}, OkPressed, nullptr};
const SoftKeySet ENTRY_KEYS{{&COMMANDS_KEY, &EMPTY_SOFT_KEY, &X_KEY, &Y_KEY, &CANCEL_KEY, &OK_KEY}, 0, nullptr};

CCommandLine* Line() { return gCalcState ? gCalcState->entryLine : nullptr; }

bool IsEquation(const void* value) { return CasGeoFunctionName(value) == "="; }

// A name that no definition uses and the library does not know.
bool IsFreeName(GeometryState* s, const void* name) {
  char text[GEO_WIDE_NAME_UNITS];
  // Anything but an identifier is refused, so a number or an expression typed as a new name fails
  // here.
  if (CasGeoKindOf(name) != CasGeoKind::Identifier || CasGeoNameOf(name, text, sizeof text) < 0) return false;
  if (CasGeoIsLibraryName(text)) return false;
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef definition(CasVectorElement(s->definitions, i));
    // All identifiers in a definition count, not just the name it assigns, so a name merely used
    // as a variable is taken too.
    CasRef used(CasGeoIdentifiersOf(definition.get()));
    for (int32_t j = 0, m = GeoCount(used.get()); j < m; ++j) {
      CasRef u(CasVectorElement(used.get(), j));
      if (CasGeoEqual(u.get(), name)) return false;
    }
  }
  return true;
}

// Every element of the list with the identifier from replaced by to.
void SubstituteIn(void* list, const void* from, const void* to) {
  for (int32_t i = 0, n = GeoCount(list); i < n; ++i) {
    CasRef e(CasVectorElement(list, i));
    CasRef changed(CasGeoSubstitute(e.get(), from, to));
    // When a substitution gives nothing, the element stays as it was.
    if (changed) CasVectorSet(list, i, changed.get());
  }
}

bool Rename(GeometryState* s, const void* to) {
  // The checks come before the snapshot, so a refused name changes nothing and renamePending stays
  // set for another try.
  if (!s->renameFrom || !IsFreeName(s, to)) return false;
  GeoSnapshot(s);
  // Calculations and traces can refer to figures by name, so they are changed along with the
  // definitions; otherwise they would still hold the old name.
  for (void* list : {s->definitions, s->numCalcs, s->traces}) SubstituteIn(list, s->renameFrom, to);
  s->renamePending = 0;
  GeoRecompute(s);
  GeoNumRecompute(s);
  return true;
}

// The definition assigning the Symbolic view's edited name replaced by one of the typed value.
bool ReplaceEdited(GeometryState* s, const void* value) {
  char name[GEO_WIDE_NAME_UNITS];
  if (CasGeoNameOf(g_editedName.get(), name, sizeof name) < 0) return false;
  const int32_t index = CasGeoFindAssignment(s->definitions, name);
  // A value naming a figure defined further down is refused, so that a definition does not come to
  // depend on one after it.
  if (index < 0 || GeoNamesLaterFigure(s, value, index)) return false;
  CasRef sto(CasGeoMakeSto(value, g_editedName.get()));
  if (!sto) return false;
  GeoSnapshot(s);
  CasVectorSet(s->definitions, index, sto.get());
  GeoRecompute(s);
  return true;
}

// The result is empty when GeoNewName finds no name; callers test for that before storing.
CasRef NewName(GeometryState* s) {
  char name[GEO_NAME_UNITS];
  return GeoNewName(s, name) ? CasRef(CasGeoIdentifier(name)) : CasRef();
}

// The typed value as the next argument(s) of the construction waiting.
void NextArgument(CGeoPlot* view, GeometryState* s, const void* value) {
  // The candidate proposed at the cursor is no argument given.
  view->step = std::min<int32_t>(view->step, int32_t(view->pickedArgs.size()));
  // step counts the accepted arguments, so cutting both lists to it drops a candidate that was
  // only proposed. The typed value then takes that place.
  view->pickedArgs.resize(size_t(view->step));
  view->tempObjects.resize(std::min(view->tempObjects.size(), size_t(view->step)));
  // A typed sequence supplies several arguments at once: "A,B" fills two places and raises step by
  // 2.
  const int32_t count = CasGeoIsSequence(value) ? GeoCount(value) : 1;
  for (int32_t i = 0; i < count; ++i) {
    // A plain value still belongs to the caller, so it is copied. A sequence of one element is
    // unpacked like a longer one.
    CasRef e(count == 1 && !CasGeoIsSequence(value) ? CasGeoCopy(value) : CasVectorElement(value, i));
    view->tempObjects.push_back(CasRef(CasGeoCopy(e.get())));
    view->pickedArgs.push_back(std::move(e));
  }
  view->step += count;
  const std::string& command = view->lastStepFunction;
  // After its second argument, similarity needs an angle, so the line is opened again with the
  // default angle as its text.
  if (command == "similarity" && view->step == 2) {
    GeoOpenEntryLine(GeoDefaultAngleText());
    return;
  }
  // An equation describes a line or circle completely, so y=2*x+1 finishes the construction even
  // if more arguments were expected.
  const bool equation = (command == "line" || command == "circle") && IsEquation(value);
  if (!equation && view->step < s->pendingArgCount) {
    view->Refresh();
    return;
  }
  CasRef name(NewName(s));
  std::vector<const void*> args;
  for (const CasRef& a : view->pickedArgs) args.push_back(a.get());
  CasRef call(CasGeoApply(command.c_str(), int32_t(args.size()), args.data()));
  // Without a name or a valid call there is nothing to store; the definitions stay unchanged, but
  // the collected arguments are still cleared below.
  CasRef sto(name && call ? CasGeoMakeSto(call.get(), name.get()) : nullptr);
  if (sto) {
    GeoSnapshot(s);
    GeoAppendSymbolic(s, sto.get(), true);
  }
  // Back to step 0 with no arguments. The pending count and the command are not touched here.
  view->pickedArgs.clear();
  view->tempObjects.clear();
  view->step = 0;
  view->Refresh();
}

// A typed plotfield(f, …): its field kept, the start point of a solution curve picked next.
bool StartOdeCurve(CGeoPlot* view, const void* value) {
  // Picking the start point needs the Plot view. Without one the result is false, and GeoEntryOk
  // goes on to treat the value as an ordinary entry.
  if (!view) return false;
  // The library has two spellings of the command.
  const std::string function = CasGeoFunctionName(value);
  if (function != "plotfield" && function != "fieldplot") return false;
  CasRef arguments(CasGeoCallArguments(value));
  // Several arguments come as a sequence, a single one as the bare value; either way the first is
  // the field.
  CasRef field(CasGeoIsSequence(arguments.get()) ? CasVectorElement(arguments.get(), 0) : CasGeoCopy(arguments.get()));
  if (!field) return false;
  GeoStartCommand(view, "plotode", "plotode", 1, u"Point_on_ode_curve", false);
  // Stored after GeoStartCommand, so that nothing done while starting the command can overwrite
  // it.
  view->zeroValue = std::move(field);
  return true;
}

// Gives an empty reference for a null input or a failed evaluation, which lets callers test the
// result alone.
CasRef Evaluated(const void* cas, bool approximate) {
  void* out = nullptr;
  return CasRef(cas && CasGeoEvaluate(cas, 1, approximate, &out) == 0 ? out : nullptr);
}

// A typed plotseq(expression, start or x=[start, …], count): its start point and its plot. False
// when its arguments are no expression, real start and whole count.
bool AppendTypedSequence(GeometryState* s, const void* value) {
  CasRef args(CasGeoCallArguments(value));
  // At least three arguments are needed; those after the third are ignored.
  if (!CasGeoIsSequence(args.get()) || GeoCount(args.get()) < 3) return false;
  CasRef expression(CasVectorElement(args.get(), 0)), second(CasVectorElement(args.get(), 1));
  CasRef third(CasVectorElement(args.get(), 2));
  CasRef start(CasGeoCopy(second.get()));
  // For x=[0.5, 0, 1] the start is the list's first element, 0.5; for x=0.5 it is the right side
  // itself. Without an equation the argument is the start.
  if (IsEquation(second.get())) {
    CasRef sides(CasGeoCallArguments(second.get()));
    CasRef right(CasVectorElement(sides.get(), 1));
    start.Reset(CasGeoIsList(right.get()) ? CasVectorElement(right.get(), 0) : CasGeoCopy(right.get()));
  }
  // The start is evaluated approximately because a double is wanted. The count is evaluated
  // exactly, so that a whole number stays an integer for the test below.
  CasRef startValue(Evaluated(start.get(), true)), countValue(Evaluated(third.get(), false));
  double re = 0, im = 0;
  int32_t count = 0;
  // A start with an imaginary part, or a count below 1, refuses the entry before anything is
  // appended.
  if (!expression || !CasGeoComplexOf(startValue.get(), &re, &im) || im != 0 ||
      !CasGeoIntegerOf(countValue.get(), &count) || count < 1)
    return false;
  CasRef at(CasGeoDouble(re));
  GeoAppendSequencePlot(s, expression.get(), at.get(), count);
  return true;
}

}  // namespace

const SoftKeySet* GeoEntrySoftKeys() { return &ENTRY_KEYS; }

namespace {

// Enter finishes with ok, Esc (or Cancel on an empty line) drops the entry; after the line, any
// key it did not use flashes the error icon.
int32_t EntryKey(WindowEvent* event, int32_t phase, void (*ok)()) {
  if (!event || event->type != EVENT_KEY) return 0;
  const uint8_t key = EventKeyCode(*event);
  // Phase 1 comes before the line sees the key. Returning 0 there passes the key on, and returning
  // 1 ends its handling.
  if (phase == 1) {
    CCommandLine* line = Line();
    if (key == K_ENTER) {
      ok();
      return 1;
    }
    // Cancel drops the entry only when the line is empty; with text in it, the key goes on to the
    // line.
    if (key == K_ESC || (key == K_CANCEL && line && line->IsEditTextEmpty())) {
      GeoEntryCancel();
      return 1;
    }
    return 0;
  }
  FlashErrorIcon();
  return 1;
}

}  // namespace

// The two hooks differ only in the function that Enter calls.
int32_t GeoEntryKeyHook(Cwindow*, WindowEvent* event, int32_t phase) { return EntryKey(event, phase, GeoEntryOk); }
int32_t GeoNumEntryKeyHook(Cwindow*, WindowEvent* event, int32_t phase) { return EntryKey(event, phase, GeoNumOk); }

void GeoCloseEntry() {
  GeometryState* s = CurrentState();
  CCommandLine* line = Line();
  // The field edit is ended only if one is open, so closing twice does no harm.
  if (line && line->FieldEditDepth() > 0) line->EndFieldEdit(line->Owner());
  // A waiting construction keeps its prompts for the next argument. GEO_BOX_ZOOM shares the same
  // field but is not a construction, so its prompts are cleared.
  const bool pending = s && s->pendingArgCount != 0 && s->pendingArgCount != GEO_BOX_ZOOM;
  if (CGeoPlot* view = OpenedGeoPlot(); view && !pending) view->prompts.clear();
}

void* GeoParseEntryLine() {
  CCommandLine* line = Line();
  if (!line) return nullptr;
  // CopyText hands over a buffer that must be freed here; a null one is treated as an empty line.
  char16_t* typed = line->CopyText();
  const std::u16string text = typed ? typed : u"";
  MemFree(typed);
  if (text.empty()) {
    FlashErrorIcon();
    return nullptr;
  }
  CalcValue* parsed = nullptr;
  const int32_t errorAt = CasParseEntry(gCalcState, text.c_str(), &parsed);
  // A result of 0 or more is the position of the error. The message shows the typed text, and the
  // cursor is then put at that position for correction.
  if (errorAt >= 0) {
    CMessageBox::ShowText(text.c_str(), &IMAGE_ERROR_ICON, nullptr, 0);
    line->SetEditLineCursor(errorAt);
    return nullptr;
  }
  // The CAS value is taken out before the parsed wrapper is let go. The caller owns the result,
  // which GeoEntryOk puts in a CasRef.
  void* value = CasGeoUnwrap(parsed);
  ValueDestroyIfUnused(parsed);
  return value;
}

void GeoOpenCommandsChooser(int32_t key, bool numeric) {
  GeometryState* s = CurrentState();
  // The numeric chooser needs the Numeric view; the other needs the Symbolic view or an opened
  // Plot view.
  const bool open = s && (numeric ? s->numView != nullptr : (s->symbView || OpenedGeoPlot()));
  if (!open) {
    FlashErrorIcon();
    return;
  }
  std::vector<GeoChooserGroup> groups;
  if (numeric) {
    for (const CommandGroup& g : NUMERIC_GROUPS) groups.push_back(CatalogueGroup(g));
  } else {
    for (const CommandGroup& g : CONSTRUCTION_GROUPS) groups.push_back(CatalogueGroup(g));
  }
  GeoOpenGroupChooser(TEXT_GEOMETRY_COMMANDS, std::move(groups), key, CommandChosen);
}

bool GeoNamesLaterFigure(GeometryState* s, const void* value, int32_t index) {
  CasRef used(CasGeoIdentifiersOf(value));
  // Only definitions after index are searched. Replacing entry 0 by midpoint(A,B) while entry 2
  // assigns B gives true.
  for (int32_t j = index + 1, n = GeoCount(s->definitions); j < n; ++j) {
    CasRef d(CasVectorElement(s->definitions, j));
    if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) continue;
    CasRef name(CasGeoPart(d.get(), 1));
    for (int32_t k = 0, m = GeoCount(used.get()); k < m; ++k) {
      CasRef u(CasVectorElement(used.get(), k));
      if (CasGeoEqual(u.get(), name.get())) return true;
    }
  }
  return false;
}

// Keeps a copy, so the caller's name may go away; null ends the edit.
void GeoSetEditedName(const void* name) { g_editedName.Reset(name ? CasGeoCopy(name) : nullptr); }

void GeoEntryCancel() {
  g_editedName.Reset();
  GeoCloseEntry();
}

void GeoEntryOk() {
  GeometryState* s = CurrentState();
  if (!s || !Line()) return;
  CasRef value(GeoParseEntryLine());
  // Parsing comes before closing, so after an error the line stays open with its text.
  if (!value) return;
  CGeoPlot* view = OpenedGeoPlot();
  GeoCloseEntry();
  // Taken out of the shared variable at once, so that whichever branch runs, the next entry does
  // not inherit the edit.
  CasRef edited(g_editedName.release());
  const bool pending = s->pendingArgCount != 0 && s->pendingArgCount != GEO_BOX_ZOOM;
  if (pending && view) {
    NextArgument(view, s, value.get());
    return;
  }
  if (StartOdeCurve(view, value.get())) return;
  // An undefined value adds no definition; it only has the figures computed again.
  if (CasGeoIsUndef(value.get())) {
    GeoRecompute(s);
  } else if (s->renamePending) {
    if (!Rename(s, value.get())) FlashErrorIcon();
  } else if (edited) {
    // ReplaceEdited reads the shared variable, so the name is put back for that call and cleared
    // afterwards whatever the outcome.
    g_editedName = std::move(edited);
    if (!ReplaceEdited(s, value.get())) FlashErrorIcon();
    g_editedName.Reset();
  } else if (CasGeoFunctionName(value.get()) == "plotseq") {
    // A sequence plot makes its own entries, so it must be caught before the general case, which
    // would store the whole call under one new name.
    GeoSnapshot(s);
    if (!AppendTypedSequence(s, value.get())) FlashErrorIcon();
  } else if (CasRef name = NewName(s)) {
    CasRef sto(CasGeoMakeSto(value.get(), name.get()));
    if (sto) {
      GeoSnapshot(s);
      GeoAppendSymbolic(s, sto.get(), true);
    }
  }
  // Both views can show the definitions, so each one that is open is marked for repainting, even
  // after a refused entry.
  if (view) view->Refresh();
  if (s->symbView) s->symbView->flags |= WINDOW_REDRAW;
}

}  // namespace geometry
