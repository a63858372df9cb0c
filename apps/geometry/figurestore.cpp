/*
 * Keeps an ordered list of CAS assignments and the list of their values in step, index for index,
 * together with shown flags, trace positions and three undo snapshots. An append adds a definition
 * and its flag, then evaluates only that one when the values are in step, and otherwise the whole
 * list. Definitions run first to last, so that a later one can use the names of earlier ones.
 * Deleting and clearing take a snapshot before they change the lists, and undo puts a snapshot
 * back and recomputes the values, which snapshots leave out.
 */
#include "apps/geometry/figurestore.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "apps/geometry/casref.h"
#include "apps/geometry/geonames.h"
#include "apps/geometry/geonumeric.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/cas/casgeometry.h"
#include "core/eventloop/corelinks.h"
#include "ui/messagebox/messagebox.h"

namespace geometry {

namespace {

constexpr uint32_t NAME_BYTES = 128;

// Counts the live EvaluationScope objects over all blocks, while each block's own evaluating field
// counts only its own. GeoStoreEvaluating needs the global count because it is given no block.
int32_t g_evaluating = 0;

// For its lifetime the store evaluates: its names are the CAS's own, and no lookup recomputes.
class EvaluationScope {
 public:
  explicit EvaluationScope(GeometryState* s) : s_(s) {
    ++s_->evaluating;
    ++g_evaluating;
  }
  ~EvaluationScope() {
    --s_->evaluating;
    --g_evaluating;
  }
  // A copy would decrement both counters a second time without having incremented them.
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;

 private:
  GeometryState* s_;
};

void* EmptyList() { return CasGeoList(0, nullptr, false); }

void* Element(const void* list, int32_t i) { return CasVectorElement(list, i); }

// Gives an empty string when the bridge returns a negative result. GeoIndexOfName and GeoIsTraced
// take empty to mean that there is no usable name.
std::string NameOf(const void* identifier) {
  char buffer[NAME_BYTES];
  return CasGeoNameOf(identifier, buffer, sizeof buffer) >= 0 ? std::string(buffer) : std::string();
}

// True for a bare trace and for an assignment whose expression is a trace, so both trace(GA) and
// sto(trace(GA),GB) count.
bool IsTraceDefinition(const void* definition) {
  const CasGeoKind kind = CasGeoKindOf(definition);
  if (kind == CasGeoKind::Trace) return true;
  if (kind != CasGeoKind::Sto) return false;
  CasRef e(CasGeoPart(definition, 0));
  return CasGeoKindOf(e.get()) == CasGeoKind::Trace;
}

// The value of definition at level 1, or the integer 0 when it fails.
void* Evaluated(GeometryState* s, const void* definition) {
  EvaluationScope scope(s);
  void* out = nullptr;
  // A failed definition still yields a value, so its slot stays filled and values keeps the same
  // indexes as definitions.
  if (CasGeoEvaluate(definition, 1, false, &out) != 0 || !out) return CasGeoInteger(0);
  return out;
}

// A field holding anything but a list, such as the integer 0 that GeoInitState puts in the undo
// slots, is released and replaced by an empty list.
void EnsureList(void*& field) {
  if (!CasGeoIsList(field)) ReplaceField(field, EmptyList());
}

// One position appended to the name's trace-store entry, made when there is none.
void AppendPosition(GeometryState* s, const void* name, const void* position) {
  EnsureList(s->traces);
  const int32_t j = GeoFindFigure(s, name);
  if (j < GeoCount(s->traces)) {
    CasRef entry(Element(s->traces, j));
    CasRef positions(Element(entry.get(), 1));
    if (!CasGeoIsList(positions.get())) positions.Reset(EmptyList());
    CasGeoListAppend(positions.get(), position);
    // Element hands out a separate handle, so the longer position list is written back into the
    // entry and then the entry into the store, inner one first.
    CasVectorSet(entry.get(), 1, positions.get());
    CasVectorSet(s->traces, j, entry.get());
    return;
  }
  const void* one[1] = {position};
  CasRef positions(CasGeoList(position ? 1 : 0, one, false));
  const void* parts[2] = {name, positions.get()};
  CasRef entry(CasGeoList(2, parts, false));
  CasGeoListAppend(s->traces, entry.get());
}

// Runs after the values are computed and starts at currentFigure, with a negative one treated as
// 0. With three definitions, a currentFigure of 5 is lowered to 3 and nothing is recorded, while 1
// covers indexes 1 and 2.
void RecordTraces(GeometryState* s) {
  const int32_t n = GeoCount(s->definitions);
  if (s->currentFigure > n) s->currentFigure = n;
  for (int32_t i = std::max(s->currentFigure, 0); i < n; ++i) {
    CasRef definition(Element(s->definitions, i));
    CasRef names(CasGeoTracedNames(definition.get()));
    const int32_t count = GeoCount(names.get());
    if (count <= 0) continue;
    CasRef value(Element(s->values, i));
    if (CasGeoKindOf(value.get()) != CasGeoKind::Trace) continue;
    CasRef x(CasGeoArguments(value.get()));
    void* numeric = nullptr;
    void* position = nullptr;
    {
      EvaluationScope scope(s);
      // The arguments are evaluated twice, the second time on the result of the first. If the
      // first pass fails, position stays null and this definition records nothing.
      if (CasGeoEvaluate(x.get(), 1, true, &numeric) == 0) CasGeoEvaluate(numeric, 1, false, &position);
    }
    CasRef heldNumeric(numeric), heldPosition(position);
    if (!position) continue;
    // Each name the definition traces gets the same position.
    for (int32_t k = 0; k < count; ++k) {
      CasRef name(Element(names.get(), k));
      AppendPosition(s, name.get(), position);
    }
  }
}

// ---- Deleting ----

// The deletion the confirmation box waits for.
struct PendingDeletion {
  // The store is a borrowed pointer, which GeoReleaseState clears when that block goes. A null
  // store means that no deletion is waiting.
  GeometryState* store = nullptr;
  std::vector<int32_t> indexes;
  int32_t index = -1;
  GeoDeletedHook done = nullptr;
};
PendingDeletion g_pending;

// The figures at the indexes (any order) removed, highest first, after a snapshot; → the index
// brought inside the figure.
int32_t RemoveFigures(GeometryState* s, std::vector<int32_t> indexes, int32_t index) {
  // The snapshot comes before the first erase, so that undo can bring the figures back. The values
  // list is not shortened here, so callers recompute afterwards, as UntraceChosen does.
  GeoSnapshot(s);
  // Erasing from the top keeps the remaining indexes valid: with {1, 4}, removing 4 leaves 1 in
  // place, while removing 1 first would shift 4 down to 3.
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  for (int32_t i : indexes) {
    // Evaluating sto(e, n) left the CAS variable n behind: it goes with the figure, or a program
    // line would still find it.
    CasRef definition(Element(s->definitions, i));
    if (CasGeoKindOf(definition.get()) == CasGeoKind::Sto) {
      CasRef name(CasGeoPart(definition.get(), 1));
      const std::string narrow = NameOf(name.get());
      const std::u16string wide(narrow.begin(), narrow.end());
      if (!wide.empty()) CasVariableRemove(wide.c_str());
    }
    CasGeoListErase(s->definitions, i);
    CasGeoListErase(s->shown, i);
  }
  const int32_t n = GeoCount(s->definitions);
  // If the last two of four figures go and index was 2, n is 2 and index becomes 1. With no figure
  // left it becomes -1.
  if (index >= n) index = n - 1;
  return index;
}

int32_t ConfirmDeletion(Cwindow*, int32_t result, void*) {
  // Moving leaves the plain pointer and index members as they were, so the global is also reset.
  // This happens before the hook runs, which leaves the hook free to start another deletion.
  PendingDeletion pending = std::move(g_pending);
  g_pending = PendingDeletion{};
  if (result != MESSAGE_OK || !pending.store) return 1;
  const int32_t index = RemoveFigures(pending.store, pending.indexes, pending.index);
  if (pending.done) pending.done(pending.store, index);
  return 1;
}

// "Confirm Clearing" and the names as the CAS prints a sequence of them.
std::u16string ConfirmText(const void* names) {
  const int32_t count = GeoCount(names);
  // The held vector owns the names until the text is printed, while items only borrows their
  // handles. Growing held moves the CasRef objects but not the handles they carry, so the borrowed
  // pointers stay valid.
  std::vector<CasRef> held;
  std::vector<const void*> items;
  for (int32_t k = 0; k < count; ++k) {
    held.emplace_back(Element(names, k));
    items.push_back(held.back().get());
  }
  CasRef sequence(CasGeoList(count, items.data(), true));
  std::u16string text;
  if (const char16_t* lead = GetLangString(TEXT_CONFIRM_CLEARING)) text = lead;
  text += u' ';
  if (char16_t* printed = CasGeoText(sequence.get())) {
    text += printed;
    MemFree(printed);
  }
  return text;
}

}  // namespace

int32_t GeoCount(const void* list) { return CasVectorCount(list); }

bool GeoStoreEvaluating() { return g_evaluating > 0; }

// ---- The block ----

void GeoInitState(GeometryState* s, bool fromFile) {
  // The assignments below overwrite the fields without releasing them, so a live block has to give
  // up its values first.
  if (!fromFile) GeoReleaseState(s);
  s->plotView = nullptr;
  s->symbView = nullptr;
  s->numView = nullptr;
  CasTextOutput();
  for (void** field : {&s->definitions, &s->values, &s->shown, &s->traces, &s->numCalcs, &s->numValues, &s->frames})
    *field = EmptyList();
  // The integer 0 marks an undo slot as unused: it is no list of three parts, so GeoUndo does not
  // count it.
  for (void** field : {&s->undo[0], &s->undo[1], &s->undo[2], &s->renameFrom, &s->reservedValue})
    *field = CasGeoInteger(0);
  // Makes the first GeoValueByName compute the values.
  s->evaluated = 0;
  s->busy = 0;
  s->catalogMenu = nullptr;
  s->catalogMenuCount = 0;
  s->names = nullptr;
  s->evaluating = 0;
}

void GeoReleaseState(GeometryState* s) {
  if (!s) return;
  // A confirmation box may still be open for this block. With the pending record cleared, its
  // answer finds no store and deletes nothing.
  if (g_pending.store == s) g_pending = PendingDeletion{};
  // Each field ends null, so a later release of the same block finds no CAS value to release
  // again.
  for (void** field : {&s->definitions, &s->values, &s->frames, &s->traces, &s->undo[0], &s->undo[1], &s->undo[2],
                       &s->shown, &s->numCalcs, &s->numValues, &s->renameFrom, &s->reservedValue})
    ReplaceField(*field, nullptr);
  FreeNameTable(s);
}

// ---- Names ----

bool GeoNewName(GeometryState* s, char out[GEO_NAME_UNITS]) {
  // A name is free when no definition assigns it. Nothing is reserved here, so a second call
  // before the sto is appended gives the same name again.
  auto free = [s](const char* name) { return CasGeoFindAssignment(s->definitions, name) < 0; };
  // The zero padding ends both two-letter and three-letter names, and all four bytes are copied
  // out. One letter gives 25 names and two give 26 * 26 = 676, together 701.
  char name[GEO_NAME_UNITS] = {'G', 0, 0, 0};
  // GF is the library's own command, never a free name.
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (c == 'F') continue;
    name[1] = c;
    if (free(name)) return std::memcpy(out, name, sizeof name), true;
  }
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      name[1] = a, name[2] = b;
      if (free(name)) return std::memcpy(out, name, sizeof name), true;
    }
  out[0] = 0;
  // The error icon, as every refusal shows it.
  FlashRefusal();
  return false;
}

// ---- Appending and evaluating ----

void GeoAppendDefinition(GeometryState* s, const void* definition, bool makeCurrent) {
  CasGeoListAppend(s->definitions, definition);
  CasRef one(CasGeoInteger(1));
  CasGeoListAppend(s->shown, one.get());
  // Set before the evaluation, because GeoEvaluateLast may fall back to GeoRecompute, whose trace
  // recording starts at currentFigure.
  if (makeCurrent) s->currentFigure = GeoCount(s->definitions) - 1;
  // Set before evaluating, so that a lookup by name does not start a full recompute of its own.
  s->evaluated = 1;
  if (!CasGeoIsList(s->definitions)) return;
  GeoEvaluateLast(s);
}

void GeoAppendSymbolic(GeometryState* s, const void* symbolic, bool makeCurrent) {
  GeoAppendDefinition(s, symbolic, makeCurrent);
}

void GeoEvaluateLast(GeometryState* s) {
  const int32_t n = GeoCount(s->definitions);
  if (n <= 0) return;
  // Values not in step with the definitions (never computed since binding): all of them.
  if (GeoCount(s->values) != n - 1) {
    GeoRecompute(s);
    return;
  }
  CasGeoSetHistories(s->definitions, nullptr);
  CasRef placeholder(CasGeoInteger(0));
  // The slot exists before the evaluation starts, so lookups made meanwhile find a value at this
  // index, and the result then goes in by index.
  CasGeoListAppend(s->values, placeholder.get());
  CasRef definition(Element(s->definitions, n - 1));
  CasRef value(Evaluated(s, definition.get()));
  CasVectorSet(s->values, n - 1, value.get());
  CasGeoSetHistories(nullptr, s->values);
  CasRef names(CasGeoTracedNames(definition.get()));
  for (int32_t k = 0, count = GeoCount(names.get()); k < count; ++k) {
    CasRef name(Element(names.get(), k));
    // A newly traced name gets an entry with no positions yet. An existing entry is left alone, so
    // its recorded positions survive.
    if (GeoHasTraceData(s, name.get())) continue;
    EnsureList(s->traces);
    CasRef none(EmptyList());
    const void* parts[2] = {name.get(), none.get()};
    CasRef entry(CasGeoList(2, parts, false));
    CasGeoListAppend(s->traces, entry.get());
  }
  if (s->plotView && value) s->plotView->ApplyPlotOptions(value.get());
}

void GeoRecompute(GeometryState* s) {
  s->evaluated = 1;
  CasGeoSetHistories(s->definitions, nullptr);
  const int32_t n = GeoCount(s->definitions);
  if (n < 0) return;
  GeoPlotLink* view = s->plotView;
  // The short path replaces only the dependents' values and keeps the others, so it needs a values
  // list that already matches the definitions in length. While a figure is dragged this avoids
  // evaluating the rest at every step.
  if (view && GeoCount(s->values) == n && view->Moving() && view->DependentCount() > 0) {
    for (int32_t k = 0, count = view->DependentCount(); k < count; ++k) {
      const int32_t i = view->Dependent(k);
      if (i < 0 || i >= n) continue;
      CasRef definition(Element(s->definitions, i));
      CasRef value(Evaluated(s, definition.get()));
      CasVectorSet(s->values, i, value.get());
    }
  } else {
    // The new list has its full length from the start, because results are stored by index and
    // lookups may read it during the loop.
    ReplaceField(s->values, CasGeoZeros(n));
    for (int32_t i = 0; i < n; ++i) {
      CasRef definition(Element(s->definitions, i));
      CasRef value(Evaluated(s, definition.get()));
      CasVectorSet(s->values, i, value.get());
    }
  }
  CasGeoSetHistories(nullptr, s->values);
  RecordTraces(s);
}

// One forward pass finds the transitive dependents, since each assignment found adds its name to
// the set that later ones are tested against. If GB uses GA and GC uses GB, starting at GA
// collects GB, then GC, giving indexes {0, 1, 2}. A start that is no assignment gives empty lists.
void GeoDependents(GeometryState* s, int32_t index, void** outNames, std::vector<int32_t>* outIndexes) {
  std::vector<int32_t> indexes;
  std::vector<CasRef> names;
  std::set<std::string> collected;
  const int32_t n = GeoCount(s->definitions);
  CasRef first(index >= 0 && index < n ? Element(s->definitions, index) : nullptr);
  if (first && CasGeoKindOf(first.get()) == CasGeoKind::Sto) {
    names.emplace_back(CasGeoPart(first.get(), 1));
    collected.insert(NameOf(names.back().get()));
    indexes.push_back(index);
    for (int32_t j = index + 1; j < n; ++j) {
      CasRef definition(Element(s->definitions, j));
      const CasGeoKind kind = CasGeoKindOf(definition.get());
      if (kind != CasGeoKind::Sto && kind != CasGeoKind::Trace) continue;
      CasRef used(CasGeoIdentifiersOf(definition.get()));
      bool depends = false;
      for (int32_t k = 0, count = GeoCount(used.get()); k < count && !depends; ++k) {
        CasRef id(Element(used.get(), k));
        depends = collected.count(NameOf(id.get())) > 0;
      }
      if (!depends) continue;
      indexes.push_back(j);
      // A bare trace assigns no name, so it adds only its index and the index list can be longer
      // than the name list.
      if (kind == CasGeoKind::Sto) {
        names.emplace_back(CasGeoPart(definition.get(), 1));
        collected.insert(NameOf(names.back().get()));
      }
    }
  }
  if (outNames) {
    std::vector<const void*> items;
    for (const CasRef& r : names) items.push_back(r.get());
    *outNames = CasGeoList(int32_t(items.size()), items.data(), false);
  }
  if (outIndexes) *outIndexes = std::move(indexes);
}

// ---- Deleting, clearing and undo ----

int32_t GeoDeleteFigure(GeometryState* s, int32_t* index, GeoDeletedHook done) {
  const int32_t n = GeoCount(s->definitions);
  if (!index || *index < 0 || *index >= n) return 0;
  CasRef definition(Element(s->definitions, *index));
  if (IsTraceDefinition(definition.get())) {
    *index = RemoveFigures(s, {*index}, *index);
    return 1;
  }
  void* names = nullptr;
  std::vector<int32_t> indexes;
  GeoDependents(s, *index, &names, &indexes);
  CasRef heldNames(names);
  // The list includes the figure itself, so a size above 1 means that something depends on it.
  if (indexes.size() > 1) {
    const std::u16string text = ConfirmText(names);
    // Stored before the box opens, since ConfirmDeletion reads it, and dropped again if the box
    // cannot be shown.
    g_pending = PendingDeletion{s, indexes, *index, done};
    if (!ShowMessageTextCallback(text.c_str(), ConfirmDeletion, 1)) g_pending = PendingDeletion{};
    return 0;
  }
  // GeoDependents finds nothing for a definition that is no assignment, so the figure's own index
  // is put in.
  if (indexes.empty()) indexes.push_back(*index);
  *index = RemoveFigures(s, indexes, *index);
  return 1;
}

void GeoClearAll(GeometryState* s) {
  GeoSnapshot(s);
  for (void** field : {&s->definitions, &s->shown, &s->values, &s->traces, &s->frames}) ReplaceField(*field, EmptyList());
}

void GeoSnapshot(GeometryState* s) {
  for (void*& snapshot : s->undo) EnsureList(snapshot);
  // Both lists are reset together, so that the flags keep the same length as the definitions.
  if (!CasGeoIsList(s->definitions)) {
    ReplaceField(s->definitions, EmptyList());
    ReplaceField(s->shown, EmptyList());
  }
  ReplaceField(s->undo[2], s->undo[1]);
  // Only undo[2] is released. The other handles move down one slot, so undo[0] is overwritten
  // without a release because undo[1] now owns its old value.
  s->undo[1] = s->undo[0];
  const void* parts[3] = {s->definitions, s->shown, s->traces};
  s->undo[0] = CasGeoList(3, parts, false);
  // Position 0 lies before the newest snapshot, so the next undo with step 1 restores undo[0].
  s->undoPos = 0;
}

void GeoUndo(GeometryState* s, int32_t step) {
  // Only the snapshots taken so far: they fill from the newest.
  int32_t taken = 0;
  while (taken < 3 && GeoCount(s->undo[taken]) == 3) ++taken;
  if (taken == 0) return;
  if (s->plotView) s->plotView->CancelConstruction();
  // Positions run from 1 to taken and wrap both ways. With three snapshots, position 3 and step 1
  // give 4 % 3 = 1, while position 1 and step -1 give 0, which becomes 3. The 64-bit sum keeps a
  // negative step from wrapping as unsigned.
  int32_t k = int32_t((int64_t(step) + s->undoPos) % taken);
  if (k < 1) k += taken;
  s->undoPos = uint32_t(k);
  const void* snapshot = s->undo[k - 1];
  // The parts are taken out as separate handles and the snapshot stays in its slot, so stepping
  // round can restore it again.
  ReplaceField(s->definitions, Element(snapshot, 0));
  ReplaceField(s->shown, Element(snapshot, 1));
  ReplaceField(s->traces, Element(snapshot, 2));
  GeoRecompute(s);
  GeoNumRecompute(s);
  if (s->plotView) s->plotView->Refresh();
}

// ---- Lookups ----

void* GeoValueByName(GeometryState* s, const char* name) {
  if (!s || !name || !CasGeoIsList(s->definitions)) return nullptr;
  // The evaluating test keeps a lookup made from inside an evaluation from starting another
  // recompute.
  if (!s->evaluated && !s->evaluating) GeoRecompute(s);
  const int32_t i = CasGeoFindAssignment(s->definitions, name);
  if (i < 0) return nullptr;
  if (GeoCount(s->values) > i) return Element(s->values, i);
  CasRef definition(Element(s->definitions, i));
  return CasGeoPart(definition.get(), 0);
}

void* GeoValueByWideName(GeometryState* s, const char16_t* name) {
  if (!name) return nullptr;
  const size_t units = WideLength(name);
  if (units == 0 || units > GEO_WIDE_NAME_UNITS) return nullptr;
  // A UTF-16 unit needs at most three UTF-8 bytes, so 32 units need 96 bytes, plus one for the
  // zero added below.
  char utf8[GEO_WIDE_NAME_UNITS * 3 + 1];
  const size_t bytes = Utf8Encode(name, name + units, utf8, sizeof utf8 - 1, 1);
  utf8[bytes] = 0;
  return GeoValueByName(s, utf8);
}

void* GeoDefinitionOf(const char* name) {
  GeometryState* s = CurrentState();
  const int32_t i = s ? CasGeoFindAssignment(s->definitions, name) : -1;
  if (i < 0) return CasGeoUndef();
  CasRef definition(Element(s->definitions, i));
  return CasGeoPart(definition.get(), 0);
}

int32_t GeoIndexOfName(GeometryState* s, const void* name) {
  const std::string text = NameOf(name);
  return text.empty() ? -1 : CasGeoFindAssignment(s->definitions, text.c_str());
}

// An index without a flag counts as hidden, and a flag that is no integer counts as shown.
int32_t GeoIsShown(GeometryState* s, int32_t index) {
  CasRef flag(Element(s->shown, index));
  if (!flag) return 0;
  int32_t v = 0;
  return CasGeoIntegerOf(flag.get(), &v) ? (v != 0) : 1;
}

// ---- Traces ----

void* GeoTracedNames(GeometryState*, const void* definition) { return CasGeoTracedNames(definition); }

// Looks in the definitions, whereas GeoHasTraceData looks in the trace store. The two can differ:
// deleting a trace definition leaves the recorded positions behind.
bool GeoIsTraced(GeometryState* s, const void* name) {
  const std::string wanted = NameOf(name);
  if (wanted.empty()) return false;
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef definition(Element(s->definitions, i));
    CasRef names(CasGeoTracedNames(definition.get()));
    for (int32_t k = 0, count = GeoCount(names.get()); k < count; ++k) {
      CasRef id(Element(names.get(), k));
      if (NameOf(id.get()) == wanted) return true;
    }
  }
  return false;
}

int32_t GeoFindFigure(GeometryState* s, const void* name) {
  const int32_t n = GeoCount(s->traces);
  // With no list the count is -1, so 0 still fails the callers' test of index below count and
  // reads as not found.
  if (n < 0) return 0;
  for (int32_t j = 0; j < n; ++j) {
    CasRef entry(Element(s->traces, j));
    CasRef traced(Element(entry.get(), 0));
    if (traced && CasGeoEqual(traced.get(), name)) return j;
  }
  return n;
}

bool GeoHasTraceData(GeometryState* s, const void* name) { return GeoFindFigure(s, name) < GeoCount(s->traces); }

namespace {

template <typename Keep>
void* FiguresWhere(GeometryState* s, Keep keep) {
  std::vector<CasRef> held;
  std::vector<const void*> items;
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef definition(Element(s->definitions, i));
    if (CasGeoKindOf(definition.get()) != CasGeoKind::Sto || IsTraceDefinition(definition.get())) continue;
    CasRef name(CasGeoPart(definition.get(), 1));
    if (!keep(name.get())) continue;
    // The definition moves into held, which keeps it alive until the list is built, and items
    // borrows its handle.
    held.push_back(std::move(definition));
    items.push_back(held.back().get());
  }
  return CasGeoList(int32_t(items.size()), items.data(), false);
}

}  // namespace

void* GeoUntracedFigures(GeometryState* s) {
  return FiguresWhere(s, [s](const void* name) { return !GeoIsTraced(s, name); });
}

void* GeoTracedFigures(GeometryState* s) {
  return FiguresWhere(s, [s](const void* name) { return GeoHasTraceData(s, name); });
}

void GeoEraseTrace(GeometryState* s, const void* chosenDefinition, int32_t choiceIndex) {
  // A negative index comes from a chooser that had nothing to offer.
  if (choiceIndex < 0 || CasGeoKindOf(chosenDefinition) != CasGeoKind::Sto) return;
  CasRef name(CasGeoPart(chosenDefinition, 1));
  const int32_t j = GeoFindFigure(s, name.get());
  if (j >= GeoCount(s->traces)) return;
  // A name no longer traced loses its whole entry. One still traced keeps its entry with an empty
  // position list, ready for the next recompute to append to.
  if (!GeoIsTraced(s, name.get())) {
    CasGeoListErase(s->traces, j);
    return;
  }
  CasRef entry(Element(s->traces, j));
  CasRef none(EmptyList());
  CasVectorSet(entry.get(), 1, none.get());
  CasVectorSet(s->traces, j, entry.get());
}

void GeoSetPlotRange(GeometryState* s) {
  // The range is set first, so that the recompute evaluates the definitions under it.
  CasGeoSetPlotXRange(s->Xmin(), s->Xmax());
  GeoRecompute(s);
}

}  // namespace geometry
