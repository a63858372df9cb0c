// The app file's records: 0 the block's 352-byte image, 1 the figure as one archived CAS sequence
// (definitions, shown, traces), 2 the Numeric view's calculations. Records arrive from files that
// may come over the link: every element is checked before it is taken.
#include <cstring>
#include <new>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometryapp.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/cas/casgeometry.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"

namespace geometry {

namespace {

constexpr int32_t RECORD_BLOCK = 0, RECORD_FIGURE = 1, RECORD_CALCULATIONS = 2;

// True while the header still points at the built-in app's own state, which is shared and must not
// be changed or freed as if it were the app's own.
bool IsDefaultBlock(const AppHeader* header) {
  const AppHeader* builtIn = BuiltInAppHeader(GEOMETRY_APP_INDEX);
  return builtIn && header->state == builtIn->state;
}

GeometryState* LiveState(AppHeader* header) {
  // A block that can be read and restored into: the built-in default counts as none, so restoring
  // a record cannot write to it.
  if (!header || header->appIndex != GEOMETRY_APP_INDEX || !header->state || IsDefaultBlock(header)) return nullptr;
  return static_cast<GeometryState*>(header->state);
}

// The CAS value an archived record holds (the record's bytes freed), or null.
void* Unarchived(void* data, uint32_t length) {
  void* cas = nullptr;
  if (data && length) {
    if (CalcValue* value = ValueFromImage(data, length)) {
      // The CAS value is taken out before its wrapper is let go. The record's bytes are freed
      // below on every path, so callers must not touch data again.
      cas = CasGeoUnwrap(value);
      ValueDestroyIfUnused(value);
    }
  }
  MemFree(data);
  return cas;
}

// The value's archive as a record to write and free.
int32_t Archived(const void* cas, uint32_t* outLength, void** outData) {
  if (!cas) return APP_RECORD_FAILED;
  CalcValue* value = CasGeoWrap(cas);
  if (!value || ValueIsError(value)) return APP_RECORD_FAILED;
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  const int done = ValueSerialize(value, &size, &buffer);
  ValueDestroyIfUnused(value);
  // The outputs are set only past this point, so a failure leaves the caller's variables as they
  // were.
  if (done != APP_RECORD_WRITE_AND_FREE || !buffer) return APP_RECORD_FAILED;
  *outLength = size;
  *outData = buffer;
  return APP_RECORD_WRITE_AND_FREE;
}

bool AllDefinitions(const void* list) {
  for (int32_t i = 0, n = GeoCount(list); i < n; ++i) {
    CasRef definition(CasVectorElement(list, i));
    const CasGeoKind kind = CasGeoKindOf(definition.get());
    // Only these two kinds may stand in the definitions; one entry of another kind turns the whole
    // list down.
    if (kind != CasGeoKind::Sto && kind != CasGeoKind::Trace) return false;
  }
  // An empty list passes. A negative count skips the loop and is refused here.
  return GeoCount(list) >= 0;
}

// The flags when they are integers, one per definition (taken); else every flag 1.
void* SoundFlags(CasRef& flags, int32_t count) {
  // A list of the wrong length is no use, because flags belong to definitions by position: 2 flags
  // for 3 definitions are dropped and the result is 1, 1, 1.
  bool sound = GeoCount(flags.get()) == count;
  for (int32_t i = 0; sound && i < count; ++i) {
    CasRef flag(CasVectorElement(flags.get(), i));
    sound = CasGeoIntegerOf(flag.get(), nullptr);
  }
  if (sound) return flags.release();
  // ones owns the integers while items holds bare pointers to them, so ones must live until the
  // list has been built.
  std::vector<CasRef> ones;
  std::vector<const void*> items;
  for (int32_t i = 0; i < count; ++i) {
    ones.emplace_back(CasGeoInteger(1));
    items.push_back(ones.back().get());
  }
  return CasGeoList(count, items.data(), false);
}

// The entries of the form [identifier, list]; any other entry is left out.
void* SoundTraces(const void* traces) {
  std::vector<CasRef> kept;
  std::vector<const void*> items;
  for (int32_t i = 0, n = GeoCount(traces); i < n; ++i) {
    CasRef entry(CasVectorElement(traces, i));
    if (GeoCount(entry.get()) != 2) continue;
    CasRef name(CasVectorElement(entry.get(), 0)), positions(CasVectorElement(entry.get(), 1));
    if (CasGeoKindOf(name.get()) != CasGeoKind::Identifier || !CasGeoIsList(positions.get())) continue;
    // The entry moves first and its pointer is then read from kept, because the moved-from
    // reference no longer holds it.
    kept.push_back(std::move(entry));
    items.push_back(kept.back().get());
  }
  return CasGeoList(int32_t(items.size()), items.data(), false);
}

// Takes either form of the figure record and returns 1 when it was accepted. The definitions are
// checked before any field is replaced, so a refused record leaves the state as it was.
int32_t RestoreFigure(GeometryState* s, CasRef& figure) {
  if (!CasGeoIsList(figure.get())) return 0;
  if (!CasGeoIsSequence(figure.get())) {
    // The older form: the definitions alone.
    if (!AllDefinitions(figure.get())) return 0;
    // An empty reference offers no flags to match the definitions, so SoundFlags sets each of them
    // to 1.
    CasRef none;
    ReplaceField(s->shown, SoundFlags(none, GeoCount(figure.get())));
    // This comes after the flags because release empties figure, and the line above still needs
    // its count.
    ReplaceField(s->definitions, figure.release());
    // Values are not part of the record. Clearing this tells later users, such as the CGeoSymb
    // constructor, to recompute before showing anything.
    s->evaluated = 0;
    return 1;
  }
  CasRef definitions(CasVectorElement(figure.get(), 0));
  if (!CasGeoIsList(definitions.get()) || CasGeoIsSequence(definitions.get()) || !AllDefinitions(definitions.get()))
    return 0;
  CasRef flags(CasVectorElement(figure.get(), 1));
  ReplaceField(s->shown, SoundFlags(flags, GeoCount(definitions.get())));
  CasRef traces(CasVectorElement(figure.get(), 2));
  // Damaged traces do not cost the figure: when this element is not a list, the present traces
  // simply stay.
  if (CasGeoIsList(traces.get())) ReplaceField(s->traces, SoundTraces(traces.get()));
  ReplaceField(s->definitions, definitions.release());
  s->evaluated = 0;
  return 1;
}

int32_t RestoreCalculations(GeometryState* s, CasRef& calculations) {
  // The calculations go in pairs, so an odd count is refused.
  if (!CasGeoIsList(calculations.get()) || GeoCount(calculations.get()) % 2 != 0) return 0;
  ReplaceField(s->numCalcs, calculations.release());
  return 1;
}

int32_t BindBlock(void* data, uint32_t length, AppHeader* header) {
  // The image must have exactly the expected size, because DecodeStateImage is given no length of
  // its own.
  if (!data || length != GEOMETRY_STATE_BYTES) {
    MemFree(data);
    return 0;
  }
  void* storage = MemAlloc(sizeof(GeometryState));
  if (!storage) {
    MemFree(data);
    return 0;
  }
  std::memset(storage, 0, sizeof(GeometryState));
  auto* s = new (storage) GeometryState;
  DecodeStateImage(static_cast<const uint8_t*>(data), s);
  MemFree(data);
  GeoInitState(s, true);
  // The header gets the block only once it is decoded and initialised, so a failure above leaves
  // the header unchanged.
  header->state = s;
  return 1;
}

}  // namespace

int32_t GeoAppMessage(int32_t recordNumber, void* data, uint32_t length, AppHeader* header) {
  // The block's record is handled before LiveState is asked, because it is what creates the live
  // block. The figure and calculation records need that block and are refused if they come before
  // it.
  if (recordNumber == RECORD_BLOCK) return BindBlock(data, length, header);
  GeometryState* s = LiveState(header);
  if (recordNumber != RECORD_FIGURE && recordNumber != RECORD_CALCULATIONS) {
    // An unknown record is freed and reported as handled, so it does not make the restore fail.
    MemFree(data);
    return 1;
  }
  if (!s) {
    MemFree(data);
    return 0;
  }
  CasRef value(Unarchived(data, length));
  return recordNumber == RECORD_FIGURE ? RestoreFigure(s, value) : RestoreCalculations(s, value);
}

int32_t GeoAppBlock(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  if (header && IsDefaultBlock(header)) {
    // The untouched default has only its block to write. It is passed out without a copy and with
    // APP_RECORD_WRITE, so the caller does not free the built-in state.
    if (recordNumber != RECORD_BLOCK) return APP_RECORD_END;
    *outLength = GEOMETRY_STATE_BYTES;
    *outData = header->state;
    return APP_RECORD_WRITE;
  }
  GeometryState* s = LiveState(header);
  // Without a live block, record 0 is a failure, while any later number just ends the sequence.
  if (!s) return recordNumber == RECORD_BLOCK ? APP_RECORD_FAILED : APP_RECORD_END;
  switch (recordNumber) {
    case RECORD_BLOCK: {
      auto* image = static_cast<uint8_t*>(MemAlloc(GEOMETRY_STATE_BYTES));
      if (!image) return APP_RECORD_FAILED;
      EncodeStateImage(*s, image);
      *outLength = GEOMETRY_STATE_BYTES;
      *outData = image;
      return APP_RECORD_WRITE_AND_FREE;
    }
    case RECORD_FIGURE: {
      // RestoreFigure reads these back by position, 0, 1 and 2, so the order is part of the file
      // format.
      const void* parts[3] = {s->definitions, s->shown, s->traces};
      CasRef sequence(CasGeoList(3, parts, true));
      return Archived(sequence.get(), outLength, outData);
    }
    case RECORD_CALCULATIONS: {
      // Made only when there is no list of calculations yet, and held here until Archived has read
      // it. Its count of 0 is even, so it is accepted when restored.
      CasRef empty(CasGeoIsList(s->numCalcs) ? nullptr : CasGeoList(0, nullptr, false));
      return Archived(empty ? empty.get() : s->numCalcs, outLength, outData);
    }
    default:
      return APP_RECORD_END;
  }
}

}  // namespace geometry
