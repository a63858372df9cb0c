// The equation apps' layouts, their default state blocks and the reference words of state blocks.
#include <cstring>
#include <vector>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "numbers/dcboperationsc.h"

// ---- Reference words ----
namespace {

// Slot h - 1 holds the pointer of handle h; freed slots are reused first.
struct ReferenceTable {
  std::vector<void*> pointers;
  std::vector<uint32_t> freeHandles;
};

// Never destroyed: the apps' states keep their handles until the process ends, and what the
// handles name must stay reachable until then (a destroyed table would leave the leak checker
// blocks that look lost).
ReferenceTable& References() {
  static ReferenceTable* table = new ReferenceTable;
  return *table;
}



}  // namespace

void* StatePointer(const void* state, uint32_t byteOffset) {
  uint32_t handle = StateWordAt(state, byteOffset);
  const ReferenceTable& table = References();
  if (handle == 0 || handle > table.pointers.size()) return nullptr;
  return table.pointers[handle - 1];
}

bool SetStatePointer(void* state, uint32_t byteOffset, void* pointer) {
  ReferenceTable& table = References();
  uint32_t old = StateWordAt(state, byteOffset);
  if (old != 0 && old <= table.pointers.size()) {
    // A word that still names its own handle reuses it.
    if (pointer) {
      table.pointers[old - 1] = pointer;
      return true;
    }
    table.pointers[old - 1] = nullptr;
    table.freeHandles.push_back(old);
    SetStateWordAt(state, byteOffset, 0);
    return true;
  }
  if (!pointer) {
    SetStateWordAt(state, byteOffset, 0);
    return true;
  }
  uint32_t handle;
  try {
    if (!table.freeHandles.empty()) {
      handle = table.freeHandles.back();
      table.freeHandles.pop_back();
    } else {
      table.pointers.push_back(nullptr);
      handle = static_cast<uint32_t>(table.pointers.size());
    }
  } catch (...) {
    return false;
  }
  table.pointers[handle - 1] = pointer;
  SetStateWordAt(state, byteOffset, handle);
  return true;
}

// ---- Layouts ----
namespace {

constexpr char16_t THETA = u'\u03B8';

constexpr EquationAppLayout kLayouts[] = {
    // app, letters, entries, expressions, slots, record 0, block, check rule, extra kind, extra, refs,
    // independent, exam feature
    {0, {u'F', 0}, 10, 1, 180, 448, 492, EQ_CHECK_FIRST_SLOT, EQ_EXTRA_LIST, 436, 0, u'X', 11},
    {1, {u'E', 0}, 10, 1, 180, 408, 456, EQ_CHECK_FIRST_SLOT, EQ_EXTRA_SOLVE_BUFFER, EQ_SOLVE_BUFFER_LENGTH, 0, u'X', 33},
    {2, {u'H', 0}, 5, 2, 160, 552, 632, EQ_CHECK_FIRST_SLOT, EQ_EXTRA_COLUMNS, 472, 240, u'X', 44},
    {3, {u'S', 0}, 5, 3, 160, 640, 740, EQ_CHECK_TWO_SLOTS, EQ_EXTRA_COLUMNS, 280, 360, u'X', 75},
    {5, {u'X', u'Y'}, 10, 2, 180, 496, 580, EQ_CHECK_TWO_SLOTS, EQ_EXTRA_LIST, 484, 0, u'T', 117},
    {6, {u'R', 0}, 10, 1, 180, 416, 460, EQ_CHECK_FIRST_SLOT, EQ_EXTRA_LIST, 404, 0, THETA, 128},
    {7, {u'U', 0}, 10, 3, 180, 632, 756, EQ_CHECK_SEQUENCE, EQ_EXTRA_LIST, 620, 0, u'N', 139},
    {17, {u'V', 0}, 10, 1, 180, 456, 500, EQ_CHECK_FIRST_SLOT, EQ_EXTRA_LIST, 356, 0, u'X', 22},
};

}  // namespace

const EquationAppLayout* EquationLayout(uint32_t appIndex) {
  for (const EquationAppLayout& layout : kLayouts)
    if (layout.appIndex == appIndex) return &layout;
  return nullptr;
}

const EquationAppLayout* EquationLayoutOf(const CAppInstance* instance) {
  return instance ? EquationLayout(instance->header.appIndex) : nullptr;
}

uint32_t EquationSlotCount(const EquationAppLayout* layout) { return uint32_t{layout->entries} * layout->expressions; }

uint32_t EquationSlotOffset(const EquationAppLayout* layout, int32_t entry, int32_t expression) {
  return layout->slots + EQ_SLOT_BYTES * (static_cast<uint32_t>(entry) * layout->expressions + expression);
}

// ---- Palette ----
namespace {

constexpr uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

constexpr uint32_t PaletteWord(uint16_t c) {
  return Expand5((c >> 10) & 31) | Expand5((c >> 5) & 31) << 8 | Expand5(c & 31) << 16;
}

}  // namespace

uint32_t PaletteColourWord(uint32_t k) { return PaletteWord(EQ_PALETTE[k % EQ_PALETTE_SIZE]); }

uint32_t Colour15Word(uint16_t colour) { return PaletteWord(colour); }

// ---- Default blocks ----
namespace {

template <size_t N>
struct BlockImage {
  std::array<uint8_t, N> bytes{};

  constexpr void Word(uint32_t offset, uint32_t w) { PutStateWordImage(bytes.data() + offset, w); }
  constexpr void Real(uint32_t offset, int8_t kind, int32_t exponent, uint64_t mantissa) {
    PutRealImage(bytes.data() + offset, MakeBcdReal(kind, exponent, mantissa));
  }
  constexpr void Zero(uint32_t offset) { Real(offset, BCD_KIND_POSITIVE, 0, 0); }
  constexpr void Positive(uint32_t offset, int32_t exponent, uint64_t mantissa) {
    Real(offset, BCD_KIND_POSITIVE, exponent, mantissa);
  }
  // The plot setup head, check word, form bits and the colours of the template.
  constexpr void Template(uint32_t appIndex, uint32_t colours, uint32_t checkWord) {
    std::array<uint8_t, PLOT_SETUP_BYTES> head = PlotSetupDefaultImage(appIndex);
    for (uint32_t i = 0; i < PLOT_SETUP_BYTES; ++i) bytes[i] = head[i];
    Word(EQ_CHECK_WORD, checkWord);
    Word(EQ_FORM_BITS, 0);
    for (uint32_t i = 0; i < colours; ++i) Word(EQ_COLOURS + 4 * i, PaletteWord(EQ_PALETTE[i]));
  }
};

// 0.1, 4, 0.05 and the other defaults of the apps' own settings.
constexpr uint64_t M_1 = BCD_ONE_MANTISSA;
constexpr uint64_t M_4 = 0x0400000000000000ull;
constexpr uint64_t M_5 = 0x0500000000000000ull;
constexpr uint64_t M_12 = 0x0120000000000000ull;
constexpr uint64_t M_24 = 0x0240000000000000ull;
constexpr uint64_t M_2PI = 0x0628318530718000ull;       // 6.28318530718
constexpr uint64_t M_PI_24 = 0x0130899693900000ull;     // 0.1308996939
constexpr uint64_t M_ONE_TENTH = BCD_ONE_MANTISSA;      // with exponent -1

// NumStart 0, NumStep 0.1, NumZoom 4 at the numeric part's start.
template <size_t N>
constexpr void NumericDefaults(BlockImage<N>& b, uint32_t numStart) {
  b.Zero(numStart);
  b.Positive(numStart + 16, -1, M_ONE_TENTH);
  b.Positive(numStart + 32, 0, M_4);
}

constexpr BlockImage<492> FunctionDefault() {
  BlockImage<492> b;
  b.Template(0, 10, 0);
  for (uint32_t off = 264; off <= 328; off += 16) b.Zero(off);  // SignedArea, Extremum, Isect, Root, Slope
  NumericDefaults(b, 344);
  b.Word(432, 3);  // the numeric view's two words: 0, 3
  return b;
}

constexpr BlockImage<456> SolveDefault() {
  BlockImage<456> b;
  b.Template(1, 10, 0);
  b.bytes[260] = u'A';  // the independent variable's name, UTF-16
  return b;
}

constexpr BlockImage<632> OneVarDefault() {
  BlockImage<632> b;
  b.Template(2, 5, 1);
  b.Positive(320, 0, M_1);   // Hwidth
  b.Zero(336);               // Hmin
  b.Positive(352, 1, M_24);  // Hmax
  return b;
}

constexpr BlockImage<740> TwoVarDefault() {
  BlockImage<740> b;
  b.Template(3, 5, 1);
  // Each analysis's fit word: fit type 0, mark style k.
  for (uint32_t k = 0; k < 5; ++k) b.bytes[360 + 16 * k] = static_cast<uint8_t>(k << 6);
  for (uint32_t k = 0; k < 5; ++k) b.bytes[361 + 16 * k] = static_cast<uint8_t>(k >> 2);
  return b;
}

constexpr BlockImage<580> ParametricDefault() {
  BlockImage<580> b;
  b.Template(5, 10, 0);
  b.Zero(344);                                // Tmin
  b.Positive(360, 1, M_12);                   // Tmax
  b.Positive(376, -2, M_5);                   // Tstep 0.05
  NumericDefaults(b, 392);
  return b;
}

constexpr BlockImage<460> PolarDefault() {
  BlockImage<460> b;
  b.Template(6, 10, 0);
  b.Zero(264);                   // θmin
  b.Positive(280, 0, M_2PI);     // θmax
  b.Positive(296, -1, M_PI_24);  // θstep
  NumericDefaults(b, 312);
  return b;
}

constexpr BlockImage<756> SequenceDefault() {
  BlockImage<756> b;
  b.Template(7, 10, 0);
  b.Positive(432, 0, M_1);   // Nmin
  b.Positive(448, 1, M_24);  // Nmax
  for (uint32_t k = 0; k < 10; ++k) b.bytes[EQ_SEQUENCE_STATE_BYTES + k] = 0x08;
  b.Positive(528, 0, M_1);   // NumStart
  b.Positive(544, 0, M_1);   // NumStep
  b.Positive(560, 0, M_4);   // NumZoom
  return b;
}

constexpr BlockImage<500> RazedeviDefault() {
  BlockImage<500> b;
  b.Template(17, 10, 0);
  NumericDefaults(b, 264);   // X column
  NumericDefaults(b, 368);   // Y column
  b.Word(264 + 88, 3);
  b.Word(368 + 80, 512);     // the Y column's points-of-interest kind: Off
  b.Word(368 + 88, 2);
  return b;
}

}  // namespace

extern const std::array<uint8_t, 492> FUNCTION_DEFAULT_STATE = FunctionDefault().bytes;
extern const std::array<uint8_t, 456> SOLVE_DEFAULT_STATE = SolveDefault().bytes;
extern const std::array<uint8_t, 632> ONEVAR_DEFAULT_STATE = OneVarDefault().bytes;
extern const std::array<uint8_t, 740> TWOVAR_DEFAULT_STATE = TwoVarDefault().bytes;
extern const std::array<uint8_t, 580> PARAMETRIC_DEFAULT_STATE = ParametricDefault().bytes;
extern const std::array<uint8_t, 460> POLAR_DEFAULT_STATE = PolarDefault().bytes;
extern const std::array<uint8_t, 756> SEQUENCE_DEFAULT_STATE = SequenceDefault().bytes;
extern const std::array<uint8_t, 500> RAZEDEVI_DEFAULT_STATE = RazedeviDefault().bytes;
