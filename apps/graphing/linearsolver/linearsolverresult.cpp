// The line under the Linear Solver's form: the solution (also written into the home variables),
// the reduced equations of a dependent system, or the statement that there is no solution.
#include "apps/graphing/linearsolver/linearsolver.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/vars.h"

namespace {

// Turns the stored system into the text shown under the form. LinearSolverResultText copies the
// block into a matrix, solves it and picks the wording by the solver's code, with SolverNumberText
// writing the numbers and FormatEquation the reduced rows. A unique solution also goes into the
// home variables as a side effect.
constexpr uint32_t TEXT_INFINITE_SOLUTIONS = 485;
constexpr uint32_t TEXT_NO_SOLUTIONS = 509;
constexpr uint32_t TEXT_ERROR_BASE = 647;
constexpr int32_t LETTER_X = 23;  // X, Y, Z follow
constexpr char16_t NO_BREAK_SPACE = u'\u00A0';
constexpr char16_t UNKNOWNS[3] = {u'X', u'Y', u'Z'};
// The alternative form: fractions within 16 digits and characters, 11 digits for the formats.
constexpr uint32_t ALTERNATE_DIGITS = 0xB1010;
constexpr uint32_t ALTERNATE_FLAGS = NUMBER_FRACTION;

std::u16string Lang(uint32_t id) {
  const char16_t* t = GetLangString(id);
  return t ? t : u"";
}

void StoreHomeReal(CalcState* core, int32_t letter, const BcdReal& x) {
  if (!core) return;
  CalcValue* v = BcdToObject(&x, 0, 1);
  // A value that could not be made is not stored, and the letter keeps what it held.
  if (ValueIsError(v)) return;
  StoreLetterValue(core, letter, v);
  ValueDestroyIfUnused(v);
}

}  // namespace

std::u16string SolverNumberText(const CAppInstance* app, const BcdReal& x, bool alternate) {
  char16_t buffer[BCD_TEXT_UNITS] = {};
  uint32_t digits = ALTERNATE_DIGITS, flags = ALTERNATE_FLAGS;
  if (!alternate) {
    const uint32_t format = app ? uint32_t(CAppInstance::ModeSetting(app)) & NUMBER_FORMAT_MASK : NUMBER_STANDARD;
    const int32_t d = app && app->header.numberFormat ? CAppInstance::ModeSetting2(app) : 12;
    // Places outside 0 to 11 count as 12, as does an app without a number format of its own.
    const uint32_t places = d >= 0 && d <= 11 ? uint32_t(d) : 12u;
    // Three numbers packed by bytes: 4 places give 12 + 32·256 + 4·65536 = 0x4200C.
    digits = 12u | 32u << 8 | places << 16;
    flags = format;
  }
  if (!BcdToText(&x, buffer, CurrentNumberSeparators(), digits, flags)) return u"";
  return buffer;
}

bool FormatEquation(std::u16string* out, const BcdReal* row, uint32_t count, const CAppInstance* app,
                    bool alternate) {
  bool any = false;
  for (uint32_t j = 0; j < count; ++j) any = any || !BcdIsZero(&row[j]);
  // An all-zero row leaves *out untouched, which lets the caller stop before it adds a line.
  if (!any) return false;
  bool first = true;
  for (uint32_t j = 0; j < count; ++j) {
    const bool rightHandSide = j + 1 == count;
    // Zero coefficients drop out, but a zero right-hand side is still written. The row 1 0 2 5
    // becomes " 1*X+ 2*Z= 5"; a negative coefficient keeps its own sign after the plus.
    if (!rightHandSide && BcdIsZero(&row[j])) continue;
    if (!first) *out += rightHandSide ? u'=' : u'+';
    first = false;
    *out += u' ';
    *out += SolverNumberText(app, row[j], alternate);
    if (!rightHandSide) {
      *out += u'*';
      *out += UNKNOWNS[j];
    }
  }
  return true;
}

std::u16string LinearSolverResultText(CAppInstance* app, CalcState* core) {
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return u"";
  const uint32_t n = LinearSystemRows(state);
  const bool alternate = LinearSystemTypeByte(state) & LINEAR_SYSTEM_DISPLAY_BIT;
  CalcValue* m = LinearSystemToMatrix(state);
  if (!m) return ErrorMessage(ERROR_INSUFFICIENT_MEMORY) ? ErrorMessage(ERROR_INSUFFICIENT_MEMORY) : u"";
  BcdReal out[LINEAR_SYSTEM_MAX_ENTRIES] = {};
  // What out holds depends on the code: the n unknowns in order for a unique solution, reduced
  // rows of n + 1 entries for many.
  const int code = SolveLinearSystem(m, out, 1);
  ValueDestroyIfUnused(m);
  std::u16string text;
  switch (code) {
    case LINEAR_UNIQUE:
      for (uint32_t i = 0; i < n; ++i) {
        // Letters 23, 24 and 25 in turn; a 2 × 2 system leaves Z as it was.
        StoreHomeReal(core, LETTER_X + int32_t(i), out[i]);
        if (i) text += u"  ";
        text += UNKNOWNS[i];
        text += u':';
        text += NO_BREAK_SPACE;
        text += SolverNumberText(app, out[i], alternate);
      }
      return text;
    case LINEAR_MANY:
      text = Lang(TEXT_INFINITE_SOLUTIONS);
      // The reduced rows but the last; an all-zero row ends the text.
      for (uint32_t r = 0; r + 1 < n; ++r) {
        std::u16string line;
        if (!FormatEquation(&line, out + r * (n + 1), n + 1, app, alternate)) break;
        text += u'\n';
        text += line;
      }
      return text;
    case LINEAR_NONE:
      return Lang(TEXT_NO_SOLUTIONS);
    default:
      // The code is negated to index the error texts: -3 would select text 650.
      return Lang(TEXT_ERROR_BASE + uint32_t(-code));
  }
}
