// AAS, ASA, SAS, SSA, SSS and DoSolve, and the variables SideA … AngleC and Rect.
#include <cstring>

#include "apps/framework/appvars.h"
#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint8_t ERROR_NO_SOLUTION = 26;
constexpr uint8_t ERROR_MANY_SOLUTIONS = 28;

enum Command : int32_t { CMD_AAS, CMD_ASA, CMD_SAS, CMD_SSA, CMD_SSS };

// Returns either the full list or the first error met; a half-filled list is destroyed before the
// error goes back.
CalcValue* ListOf(const BcdReal* x, int32_t n) {
  CalcValue* list = NewList(n);
  if (ValueIsError(list)) return list;
  for (int32_t i = 0; i < n; ++i) {
    CalcValue* item = BcdToObject(&x[i], 0, 1);
    if (ValueIsError(item)) {
      ValueDestroyIfUnused(list);
      return item;
    }
    ListReplaceItem(list, uint32_t(i), item);
  }
  return list;
}

// The limit is the straight angle in the app's own unit, for example 180 in degrees, and is itself
// allowed.
bool AngleWithin(const BcdReal& x, const TriangleUnits& u) { return BcdLessEqual(&x, &u.straight); }

constexpr CommandEntry Var(const char16_t* name, RunHandler run, StoreHandler store, int32_t parameter) {
  return AppVarEntry(name, run, store, parameter, TRIANGLE_SOLVER_FEATURE);
}

constexpr CommandEntry Command(const char16_t* name, RunHandler run, int32_t which, uint8_t args) {
  CommandEntry e = Var(name, run, nullptr, which);
  e.minArgs = args;
  e.maxArgs = args;
  e.kindFlags = APP_VAR_KIND_FLAGS & ~CMD_LISTWISE;  // a list argument is refused, not mapped
  return e;
}

}  // namespace

// Takes the arguments in the order the command's letters give, reorders them for the matching
// solver and returns its first three results as a list.
CalcValue* RunTriangleCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (count != 3) return MakeError(ERROR_INVALID_INPUT);
  BcdReal x[3];
  for (int i = 0; i < 3; ++i)
    if (!args[i] || !ObjectToBcd(args[i], &x[i]) || BcdIsUndefined(&x[i]) || x[i].kind < 0)
      return MakeError(ERROR_INVALID_INPUT);
  const TriangleUnits u = TriangleUnitsOf(AppOfEntry(entry));
  BcdReal out[6];
  int status = 0;
  switch (entry->parameter) {
    case CMD_AAS:
    case CMD_ASA: {
      const BcdReal& alpha = x[0];
      // AAS passes angle, angle, side and ASA passes angle, side, angle, so the second angle and
      // the side trade places.
      const BcdReal& beta = entry->parameter == CMD_AAS ? x[1] : x[2];
      const BcdReal& side = entry->parameter == CMD_AAS ? x[2] : x[1];
      BcdReal sum;
      BcdAdd(&alpha, &beta, &sum, Subtract::No);
      // The sum is tested too: 100 and 90 degrees each pass, but their 190 does not.
      if (!AngleWithin(alpha, u) || !AngleWithin(beta, u) || !AngleWithin(sum, u)) return MakeError(ERROR_INVALID_INPUT);
      status = entry->parameter == CMD_AAS ? SolveTwoAnglesSide(alpha, beta, side, out, u)
                                           : SolveAngleSideAngle(alpha, beta, side, out, u);
      break;
    }
    case CMD_SAS:
      if (!AngleWithin(x[1], u)) return MakeError(ERROR_INVALID_INPUT);
      // The enclosed angle is the middle argument, while the solver wants it first.
      status = SolveSideAngleSide(x[1], x[0], x[2], out, u);
      break;
    case CMD_SSA: {
      if (!AngleWithin(x[2], u)) return MakeError(ERROR_INVALID_INPUT);
      bool two = false;
      // The angle comes last in the command and first in the solver. Even when two triangles fit,
      // only the first is returned; out has six places because the solver can write a second
      // triangle behind the first.
      status = SolveSideSideAngle(x[2], x[0], x[1], out, &two, u);
      break;
    }
    default:
      status = SolveThreeSides(x[0], x[1], x[2], out, u);
      break;
  }
  // A status from 2 upwards is a failure and doubles as the number of the error returned.
  if (status >= 2) return MakeError(uint8_t(status));
  return ListOf(out, 3);
}

// Solves from the app's stored parts and returns the unknown ones in part order: a flat list for
// one triangle, a list of two lists when the given parts allow two.
CalcValue* RunDoSolve(const CommandEntry* entry, CalcValue**, int32_t) {
  CAppInstance* app = AppOfEntry(entry);
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return MakeError(app ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
  // Solved on a copy: the state stays as it is.
  uint8_t copy[TRIANGLE_STATE_BYTES];
  // TriSolveCore writes the right angle into the state when the Rect flag is set, so it must not
  // be given the live one.
  std::memcpy(copy, state, sizeof copy);
  TriangleSolution solution;
  int32_t n = 0;
  switch (TriSolveCore(copy, &solution, TriangleUnitsOf(app), &n)) {
    case TRIANGLE_INFINITE:
      return MakeError(ERROR_MANY_SOLUTIONS);
    case TRIANGLE_NO_SOLUTION:
      return MakeError(ERROR_NO_SOLUTION);
    case TRIANGLE_SOLVED:
      break;
    // Covers the remaining outcomes, such as too few known parts, no side, or angles adding up to
    // too much.
    default:
      return MakeError(ERROR_INVALID_INPUT);
  }
  if (!solution.two) return ListOf(solution.slots, n);
  CalcValue* both = NewList(2);
  if (ValueIsError(both)) return both;
  for (uint32_t k = 0; k < 2; ++k) {
    // The second triangle starts at slot 3, however many parts were computed: with n = 3 the lists
    // come from slots 0 to 2 and 3 to 5.
    CalcValue* one = ListOf(solution.slots + 3 * k, n);
    if (ValueIsError(one)) {
      ValueDestroyIfUnused(both);
      return one;
    }
    ListReplaceItem(both, k, one);
  }
  return both;
}

// The six parts have parameters 0 to 20 in steps of 4, sides before angles. Rect is a flag, not a
// number, so it has its own pair of handlers.
const CommandEntry TRIANGLE_SOLVER_NUMERIC_ENTRIES[7] = {
    Var(u"SideA", RecallAppVar, StoreAppVar, 0),   Var(u"SideB", RecallAppVar, StoreAppVar, 4),
    Var(u"SideC", RecallAppVar, StoreAppVar, 8),   Var(u"AngleA", RecallAppVar, StoreAppVar, 12),
    Var(u"AngleB", RecallAppVar, StoreAppVar, 16), Var(u"AngleC", RecallAppVar, StoreAppVar, 20),
    Var(u"Rect", RecallAppFlag, StoreAppFlag, AppFlagParameter(TRIANGLE_FLAGS_WORD, 0)),
};

// The first five share one handler and are told apart by their parameter. DoSolve takes no
// arguments, and its handler does not read the 0 given here.
const CommandEntry TRIANGLE_SOLVER_COMMAND_ENTRIES[6] = {
    Command(u"AAS", RunTriangleCommand, CMD_AAS, 3), Command(u"ASA", RunTriangleCommand, CMD_ASA, 3),
    Command(u"SAS", RunTriangleCommand, CMD_SAS, 3), Command(u"SSA", RunTriangleCommand, CMD_SSA, 3),
    Command(u"SSS", RunTriangleCommand, CMD_SSS, 3), Command(u"DoSolve", RunDoSolve, 0, 0),
};
