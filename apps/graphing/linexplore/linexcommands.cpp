// SolveForSlope and SolveForYIntercept.
#include "apps/framework/apprecord.h"
#include "apps/framework/appvars.h"
#include "apps/graphing/linexplore/linexplore.h"
#include "language/cmds/commandentry.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/conversions.h"
#include "numbers/dcboperationsc.h"
#include "numbers/valueconversions.h"

namespace linexapp {

namespace {

// Two commands worked in BCD reals: the slope through two points, and the intercept from a point
// and a slope. Both convert their arguments with Reals, compute, and hand the status and value to
// Rounded, which makes either an error or a number of 12 significant digits.
constexpr uint8_t ERROR_INFINITE_RESULT = 31;
constexpr uint16_t LIN_EXP_FEATURE = 183;

bool Reals(CalcValue** args, int32_t count, BcdReal* out) {
  for (int32_t i = 0; i < count; ++i)
    if (!args[i] || !ObjectToBcd(args[i], &out[i])) return false;
  return true;
}

CalcValue* Rounded(int status, BcdReal* x) {
  // A status below 2 still comes with a usable value; from 2 up the status itself serves as the
  // error number.
  if (status >= 2) return MakeError(uint8_t(status));
  BcdReal r;
  RoundToDigits(x, 12, &r, ROUND_SIGNIFICANT);
  return BcdToObject(&r, 0, 0);
}

constexpr CommandEntry Entry(const char16_t* name, RunHandler run, uint8_t args) {
  CommandEntry e{};
  e.name = name;
  e.run = run;
  // Equal minimum and maximum: the command takes exactly this many arguments.
  e.minArgs = args;
  e.maxArgs = args;
  e.evaluateMask = 0xFFFF;
  e.kindFlags = APP_VAR_KIND_FLAGS & ~CMD_LISTWISE;
  e.category = APP_VAR_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = LIN_EXP_FEATURE;
  return e;
}

const CommandEntry COMMANDS[2] = {
    Entry(u"SolveForSlope", SolveForSlope, 4),
    Entry(u"SolveForYIntercept", SolveForYIntercept, 3),
};

}  // namespace

CalcValue* SolveForSlope(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal v[4];
  if (count != 4 || !Reals(args, 4, v)) return MakeError(ERROR_INFINITE_RESULT);
  BcdReal dy, dx, q;
  // The order is x1, x2, y1, y2. For 1, 3, 2, 8 dy is -6 and dx is -2, so the slope is 3.
  BcdSub(&v[2], &v[3], &dy);
  const int status = BcdSub(&v[0], &v[1], &dx);
  if (status >= 2) return MakeError(uint8_t(status));
  // A vertical line has no slope, so this is caught before the division.
  if (BcdIsZero(&dx)) return MakeError(ERROR_INFINITE_RESULT);
  return Rounded(BcdDiv(&dy, &dx, &q), &q);
}

CalcValue* SolveForYIntercept(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal v[3];
  if (count != 3 || !Reals(args, 3, v)) return MakeError(ERROR_INVALID_INPUT);
  BcdReal xa, r;
  // The order is x, y, slope: 2, 7, 3 gives 7 - 2·3 = 1.
  const int status = BcdMul(&v[0], &v[2], &xa);
  if (status >= 2) return MakeError(uint8_t(status));
  return Rounded(BcdSub(&v[1], &xa, &r), &r);
}

const AppVarGroup LIN_EXP_COMMAND_GROUP = {122, 2, COMMANDS, 0};

}  // namespace linexapp
