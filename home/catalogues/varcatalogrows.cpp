// The rows of the matrix and list catalogues and of the Memory Manager's variable lists.
#include <algorithm>
#include <climits>
#include <string>

#include "home/catalogues/varcatalogs.h"
#include "home/hometexts.h"
#include "home/matedit/editorgrid.h"
#include "language/cas/casbridge.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"

namespace HomeScreen {
namespace {

constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_SELECTED = 309, C_SEPARATOR = 312;
// The dimensions begin 10 past the end of the name but never left of x + 25, so those of very
// short names line up.
constexpr int32_t NAME_X = 2, NAME_FIELD = 100, DIMENSIONS_MIN_X = 25, DIMENSIONS_GAP = 10, DIMENSIONS_FIELD = 150;
constexpr int32_t SIZE_FIELD = 60;
// Taken off a list record's size before it is shown.
constexpr uint32_t LIST_RECORD_HEAD = 8;
// The kilobytes' number text: separators word, and digits word and flags below 1 and from 1 on.
constexpr uint32_t SIZE_SEPARATORS = 0x1D07002E;
constexpr uint32_t SIZE_DIGITS_BELOW_ONE = 0x20F0C, SIZE_FLAGS_BELOW_ONE = 257;
constexpr uint32_t SIZE_DIGITS = 0x10F0C, SIZE_FLAGS = 1;

// Adds to the text already in the buffer, which must be terminated. The capacity must be at least
// 1, because capacity − 1 would wrap round at 0; the callers check that first.
void Append(char16_t* out, uint32_t capacity, const std::u16string& text) {
  uint32_t n = 0;
  while (n < capacity - 1 && out[n]) ++n;
  for (char16_t c : text) {
    // Keeps the last unit for the terminator: with capacity 4 and two units present, one more fits
    // and the rest is dropped.
    if (n + 1 >= capacity) break;
    out[n++] = c;
  }
  out[n] = 0;
}

// The limits of INT_MAX keep the width from being cut to a field.
int32_t TextWidth(const char16_t* text, int32_t size) {
  int32_t w = 0;
  MeasureText(nullptr, text, &w, nullptr, size, INT_MAX, INT_MAX, 0, 0, 0);
  return w;
}

}  // namespace

// A vector of 3 gives "3" and a 2 × 3 matrix "2*3"; a value of another type leaves the text empty.
void VariableRowDimensions(const VariableListEntry& e, char16_t* out, uint32_t capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  if (e.kind == VARIABLE_KIND_CAS) {
    const int32_t count = CasVectorCount(e.value);
    if (count < 0) return;
    Append(out, capacity, matedit::NumberText(count));
    // Only the first element is examined, so a CAS vector of two vectors of 3 shows "2*3" whatever
    // the length of the second. The element must be released once its own count has been read.
    void* first = count > 0 ? CasVectorElement(e.value, 0) : nullptr;
    const int32_t inner = CasVectorCount(first);
    CasValueRelease(first);
    if (inner >= 0) Append(out, capacity, u"*" + matedit::NumberText(inner));
    return;
  }
  const CalcValue* v = e.value ? *static_cast<CalcValue* const*>(e.value) : nullptr;
  if (!v) return;
  if (ValueTypeOf(v) == VALUE_LIST) {
    Append(out, capacity, matedit::NumberText(AsList(v)->itemCount));
  } else if (ValueTypeOf(v) == VALUE_MATRIX) {
    const MatrixValue* m = AsMatrix(v);
    // A vector keeps its number of elements in columns, so rows is not shown for it.
    if (m->shape == MATRIX_SHAPE_VECTOR)
      Append(out, capacity, matedit::NumberText(int32_t(m->columns)));
    else
      Append(out, capacity, matedit::NumberText(int32_t(m->rows)) + u"*" + matedit::NumberText(int32_t(m->columns)));
  }
}

void VariableRowSize(uint32_t bytes, char16_t* out, uint32_t capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  // Zero bytes skip the division and keep this "0".
  char16_t number[BCD_TEXT_UNITS] = {u'0', 0};
  if (bytes != 0) {
    BcdReal a{}, b{}, q{};
    // BcdFromInt is given a signed number, so larger sizes are held at INT32_MAX and cannot turn
    // negative.
    BcdFromInt(&a, int32_t(std::min<uint32_t>(bytes, INT32_MAX)));
    BcdFromInt(&b, 1024);
    BcdDiv(&a, &b, &q);
    // 512 bytes make 0.5 and take the format for values below one; 1536 make 1.5 and take the
    // other.
    const bool belowOne = bytes < 1024;
    if (!BcdToText(&q, number, SIZE_SEPARATORS, belowOne ? SIZE_DIGITS_BELOW_ONE : SIZE_DIGITS,
                   belowOne ? SIZE_FLAGS_BELOW_ONE : SIZE_FLAGS))
      number[0] = 0;
  }
  std::u16string text = number;
  text += HomeText(HomeTextId::Kilobytes);
  // The limit counts the unit too, so a long number costs the unit its end and does not widen the
  // text.
  if (text.size() > size_t(CATALOG_SIZE_CHARACTERS)) text.resize(CATALOG_SIZE_CHARACTERS);
  Append(out, capacity, text);
}

void DrawVariableRow(CChoose2* chooser, const VariableListEntry& e, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t paintFlags, int32_t index, bool listRecord) {
  const uint16_t ink = DesktopThemeColour(C_TEXT);
  const uint16_t fill = DesktopThemeColour((paintFlags & PAINT_SELECTED) ? C_SELECTED : C_BACKGROUND);
  FillRect(chooser, x, y, w, h, fill);
  if (index > 0) chooser->DrawHLine(x, x + w, y, DesktopThemeColour(C_SEPARATOR));
  const int32_t size = GetDefaultFontSize();
  const int32_t ty = y + (h - GetLineHeight(size)) / 2;
  const uint32_t colours = uint32_t(ink) | uint32_t(fill) << 16;

  const bool cas = e.kind == VARIABLE_KIND_CAS;
  const char16_t* mark = HomeText(HomeTextId::CasMark);
  // The mark's width comes off the name's field, so that a CAS name cut to fit still leaves room
  // for its mark.
  const int32_t nameField = NAME_FIELD - (cas ? TextWidth(mark, size) : 0);
  const std::u16string name = matedit::FitTextEnd(e.name ? e.name : u"", nameField, size);
  int32_t end = DrawText(chooser, name.c_str(), x + NAME_X, ty, matedit::GridTextAttributes(size, nameField, 0), colours);
  // The mark starts where the name ended, and the new end then places the dimensions.
  if (cas) end = DrawText(chooser, mark, end, ty, matedit::GridTextAttributes(size, NAME_FIELD, 0), colours);

  char16_t text[64];
  VariableRowDimensions(e, text, 64);
  DrawText(chooser, text, std::max(x + DIMENSIONS_MIN_X, end + DIMENSIONS_GAP), ty,
           matedit::GridTextAttributes(size, DIMENSIONS_FIELD, TEXT_CLIP), colours);

  // A list record of 108 bytes shows 100. One no larger than the head shows 0, where a plain
  // unsigned subtraction would wrap round to a huge size.
  const uint32_t bytes = listRecord ? (e.size > LIST_RECORD_HEAD ? e.size - LIST_RECORD_HEAD : 0) : e.size;
  VariableRowSize(bytes, text, 64);
  DrawText(chooser, text, x + w - SIZE_FIELD, ty, matedit::GridTextAttributes(size, SIZE_FIELD - 2, TEXT_RIGHT), colours);
}

}  // namespace HomeScreen
