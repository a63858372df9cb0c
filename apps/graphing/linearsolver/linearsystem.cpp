// The Linear Solver's state block: its words read and written little-endian, the copies to and
// from matrices of the number engine, and the conversion between the two sizes.
#include "apps/graphing/linearsolver/linearsolver.h"

#include "numbers/matrixvalues.h"
#include "numbers/packed.h"
#include "numbers/values.h"

namespace {

constexpr uint32_t OFFSET_DIMENSIONS = 4, OFFSET_ROWS = 8, OFFSET_COLUMNS = 12;

uint32_t Get32(const void* block, uint32_t offset) {
  const auto* p = static_cast<const uint8_t*>(block) + offset;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(void* block, uint32_t offset, uint32_t value) {
  auto* p = static_cast<uint8_t*>(block) + offset;
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

void SetSize(void* block, uint32_t rows) {
  Put32(block, OFFSET_DIMENSIONS, 2);
  Put32(block, OFFSET_ROWS, rows);
  Put32(block, OFFSET_COLUMNS, rows + 1);
}

PackedReal PackedEntry(const void* block, uint32_t index) {
  return PackedRealFromBytes(static_cast<const uint8_t*>(block) + LINEAR_SYSTEM_ENTRIES_OFFSET + 8 * index);
}

void PutPackedEntry(void* block, uint32_t index, PackedReal p) {
  PackedRealToBytes(p, static_cast<uint8_t*>(block) + LINEAR_SYSTEM_ENTRIES_OFFSET + 8 * index);
}

}  // namespace

// Header (count 0, type 4), 2 dimensions, 3 rows, 4 columns; all-zero packed reals are +0.
alignas(16) const uint8_t LINEAR_SYSTEM_DEFAULT[LINEAR_SYSTEM_BYTES] = {0, 0, VALUE_MATRIX, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};

uint32_t LinearSystemRows(const void* block) { return Get32(block, OFFSET_ROWS) == 2 ? 2 : 3; }
uint32_t LinearSystemColumns(const void* block) { return LinearSystemRows(block) + 1; }
uint8_t LinearSystemTypeByte(const void* block) { return static_cast<const uint8_t*>(block)[2]; }
void SetLinearSystemTypeByte(void* block, uint8_t type) { static_cast<uint8_t*>(block)[2] = type; }

BcdReal LinearSystemEntry(const void* block, uint32_t index) {
  BcdReal x{};
  PackedToBcd(PackedEntry(block, index), &x);
  return x;
}

void SetLinearSystemEntry(void* block, uint32_t index, const BcdReal& x) {
  if (index < LINEAR_SYSTEM_MAX_ENTRIES) PutPackedEntry(block, index, PackedReal{BcdToPacked(&x)});
}

void ClearLinearSystem(void* block) {
  const uint32_t rows = LinearSystemRows(block);
  for (uint32_t i = 0; i < LINEAR_SYSTEM_MAX_ENTRIES; ++i) PutPackedEntry(block, i, PackedReal{0});
  SetSize(block, rows);
}

CalcValue* LinearSystemToMatrix(const void* block) {
  const uint32_t rows = LinearSystemRows(block), columns = rows + 1;
  CalcValue* m = NewMatrixValue(2, rows, columns, 1, false);
  if (!m) return nullptr;
  for (uint32_t i = 0; i < rows * columns; ++i) AsMatrix(m)->elements[i] = PackedEntry(block, i);
  return m;
}

bool WriteMatrixToLinearSystem(void* block, const CalcValue* m) {
  if (!m || ValueTypeOf(m) != VALUE_MATRIX || MatrixIsComplex(m)) return false;
  const MatrixValue* v = AsMatrix(m);
  if (v->shape != 2 || !((v->rows == 2 && v->columns == 3) || (v->rows == 3 && v->columns == 4))) return false;
  // The display bit is the app's own; the rest of the header is a plain matrix header again.
  const uint8_t display = LinearSystemTypeByte(block) & LINEAR_SYSTEM_DISPLAY_BIT;
  Put32(block, 0, 0);
  SetLinearSystemTypeByte(block, VALUE_MATRIX | display);
  SetSize(block, v->rows);
  for (uint32_t i = 0; i < LINEAR_SYSTEM_MAX_ENTRIES; ++i)
    PutPackedEntry(block, i, i < v->rows * v->columns ? v->elements[i] : PackedReal{0});
  return true;
}

void ConvertLinearSystem(void* block, uint32_t rows) {
  const uint32_t from = LinearSystemRows(block);
  if (rows == from || (rows != 2 && rows != 3)) return;
  PackedReal e[LINEAR_SYSTEM_MAX_ENTRIES];
  for (uint32_t i = 0; i < LINEAR_SYSTEM_MAX_ENTRIES; ++i) e[i] = PackedEntry(block, i);
  // Indices in the 3 × 4 layout of a11 a12 b1 a21 a22 b2, and in the 2 × 3 layout.
  constexpr uint32_t WIDE[6] = {0, 1, 3, 4, 5, 7};
  if (rows == 2) {
    for (uint32_t k = 0; k < 6; ++k) PutPackedEntry(block, k, e[WIDE[k]]);
    // The third row stays where it lies in the 3 × 4 layout, for the way back.
    for (uint32_t k = 6; k < 8; ++k) PutPackedEntry(block, k, PackedReal{0});
  } else {
    for (uint32_t k = 0; k < 8; ++k) PutPackedEntry(block, k, PackedReal{0});
    for (uint32_t k = 0; k < 6; ++k) PutPackedEntry(block, WIDE[k], e[k]);
  }
  SetSize(block, rows);
}
