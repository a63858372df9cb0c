// The CAS context's settings read and written through the library's own accessors, for the
// "CAS Settings" screen. Off the CAS thread or without a context the getters answer the library's
// defaults and the setters do nothing.
#include "core/uishared/cascontextsettings.h"
#include "language/cas/engine/casinternal.h"

#include "core/calcstate.h"

namespace casbridge {
namespace {

// The numbers integer_format takes for the two bases that are not decimal. Decimal itself is
// written as 0, so it needs no constant here.
constexpr int HEX_BASE = 16, OCTAL_BASE = 8;

// One gate for the accessors that use the context: null both off the CAS thread and when Context()
// gives none, so a caller makes a single test before it touches the library.
giac::context* Ready() { return OnCasThread() ? Context() : nullptr; }

int32_t Radians() {
  giac::context* ctx = Ready();
  return ctx ? (giac::angle_radian(ctx) ? 1 : 0) : 1;
}
void SetRadians(int32_t on) {
  if (giac::context* ctx = Ready()) giac::angle_radian(on != 0, ctx);
}

int32_t NumberFormat() {
  giac::context* ctx = Ready();
  const int f = ctx ? giac::scientific_format(ctx) : 0;
  // Any other stored value, 0 included, reads as the standard format.
  return f == 1 ? CAS_NUMBER_SCIENTIFIC : f == 2 ? CAS_NUMBER_ENGINEERING : CAS_NUMBER_STANDARD;
}
void SetNumberFormat(int32_t format) {
  // A format outside 0 to 2 is written as 0, so 3 or -1 selects the standard format instead of
  // reaching the library.
  if (giac::context* ctx = Ready()) giac::scientific_format(format < 0 || format > 2 ? 0 : format, ctx);
}

int32_t Digits() {
  giac::context* ctx = Ready();
  return ctx ? giac::decimal_digits(ctx) : 12;
}
void SetDigits(int32_t digits) {
  if (giac::context* ctx = Ready()) giac::decimal_digits(digits, ctx);
}

int32_t IntegerBase() {
  giac::context* ctx = Ready();
  const int base = ctx ? giac::integer_format(ctx) : 0;
  // Only 16 and 8 are told apart. A stored 0 or 10 reads as decimal, and SetIntegerBase writes
  // decimal back as 0.
  return base == HEX_BASE ? CAS_BASE_HEX : base == OCTAL_BASE ? CAS_BASE_OCTAL : CAS_BASE_DECIMAL;
}
void SetIntegerBase(int32_t base) {
  if (giac::context* ctx = Ready())
    giac::integer_format(base == CAS_BASE_HEX ? HEX_BASE : base == CAS_BASE_OCTAL ? OCTAL_BASE : 0, ctx);
}

int32_t Simplification() {
  // The level lives in the calculator's persistent flags, not in the CAS context, so this pair
  // tests gCalcState in place of Ready() and works on any thread.
  return gCalcState ? int32_t((gCalcState->persistent.flags & CAS_SIMPLIFY_FLAGS_MASK) >> CAS_SIMPLIFY_FLAGS_SHIFT) : 0;
}
void SetSimplification(int32_t level) {
  if (!gCalcState) return;
  uint32_t& flags = gCalcState->persistent.flags;
  // The old level is cleared before the new one is put in. Masking the shifted level keeps one
  // that is too large from spilling into the neighbouring flags; its upper bits are dropped.
  flags = (flags & ~CAS_SIMPLIFY_FLAGS_MASK) | ((uint32_t(level) << CAS_SIMPLIFY_FLAGS_SHIFT) & CAS_SIMPLIFY_FLAGS_MASK);
}

// Gives the address of the library's own flag, which SwitchOn only reads; writing goes through
// SetSwitch. The two switch statements must list the same cases, or a switch could be set but
// always read as off.
bool* SwitchOf(CasSwitch which, giac::context* ctx) {
  switch (which) {
    case CAS_SWITCH_APPARENT_INTEGERS: return &giac::integer_mode(ctx);
    case CAS_SWITCH_APPROXIMATE: return &giac::approx_mode(ctx);
    case CAS_SWITCH_COMPLEX_VARIABLES: return &giac::complex_variables(ctx);
    case CAS_SWITCH_FACTOR_SQRT: return &giac::withsqrt(ctx);
    case CAS_SWITCH_FACTOR_COMPLEX: return &giac::complex_mode(ctx);
    case CAS_SWITCH_ALL_SOLUTIONS: return &giac::all_trig_sol(ctx);
    case CAS_SWITCH_INCREASING_POWERS: return &giac::increasing_power(ctx);
    default: return nullptr;
  }
}

int32_t SwitchOn(CasSwitch which) {
  giac::context* ctx = Ready();
  bool* b = ctx ? SwitchOf(which, ctx) : nullptr;
  return b && *b ? 1 : 0;
}
// Through the library's setters, which also keep what depends on a switch.
void SetSwitch(CasSwitch which, int32_t on) {
  giac::context* ctx = Ready();
  if (!ctx) return;
  const bool b = on != 0;
  switch (which) {
    case CAS_SWITCH_APPARENT_INTEGERS: giac::integer_mode(b, ctx); break;
    case CAS_SWITCH_APPROXIMATE: giac::approx_mode(b, ctx); break;
    case CAS_SWITCH_COMPLEX_VARIABLES: giac::complex_variables(b, ctx); break;
    case CAS_SWITCH_FACTOR_SQRT: giac::withsqrt(b, ctx); break;
    case CAS_SWITCH_FACTOR_COMPLEX: giac::complex_mode(b, ctx); break;
    case CAS_SWITCH_ALL_SOLUTIONS: giac::all_trig_sol(b, ctx); break;
    case CAS_SWITCH_INCREASING_POWERS: giac::increasing_power(b, ctx); break;
    default: break;
  }
}

double Limit(CasLimit which) {
  giac::context* ctx = Ready();
  // There is no early return without a context, because the function and Newton limits are library
  // globals and can be read without one. SetLimit does ask for a context, even for those two.
  switch (which) {
    case CAS_LIMIT_EVALUATION: return ctx ? giac::eval_level(ctx) : 25;
    case CAS_LIMIT_REPLACEMENT: return ctx ? giac::prog_eval_level_val(ctx) : 1;
    case CAS_LIMIT_FUNCTION: return giac::MAX_RECURSION_LEVEL;
    case CAS_LIMIT_EPSILON: return ctx ? giac::epsilon(ctx) : 1e-12;
    case CAS_LIMIT_PROBABILITY: return ctx ? giac::proba_epsilon(ctx) : 1e-15;
    case CAS_LIMIT_NEWTON: return giac::NEWTON_DEFAULT_ITERATION;
    default: return 0;
  }
}
void SetLimit(CasLimit which, double value) {
  giac::context* ctx = Ready();
  if (!ctx) return;
  switch (which) {
    // The whole-number limits are cut toward zero by the cast, so 25.9 is stored as 25. The two
    // tolerances keep the full double.
    case CAS_LIMIT_EVALUATION: giac::eval_level(ctx) = int(value); break;
    case CAS_LIMIT_REPLACEMENT: giac::prog_eval_level_val(int(value), ctx); break;
    case CAS_LIMIT_FUNCTION: giac::MAX_RECURSION_LEVEL = int(value); break;
    case CAS_LIMIT_EPSILON: giac::epsilon(value, ctx); break;
    case CAS_LIMIT_PROBABILITY: giac::proba_epsilon(ctx) = value; break;
    case CAS_LIMIT_NEWTON: giac::NEWTON_DEFAULT_ITERATION = int(value); break;
    default: break;
  }
}

}  // namespace

// The accessors have internal linkage, so this table of pointers is how other code reaches them.
// Until it has been installed, the screen has no way into this code.
void InstallContextSettings() {
  CasContextSettings s;
  s.radians = Radians;
  s.setRadians = SetRadians;
  s.numberFormat = NumberFormat;
  s.setNumberFormat = SetNumberFormat;
  s.digits = Digits;
  s.setDigits = SetDigits;
  s.integerBase = IntegerBase;
  s.setIntegerBase = SetIntegerBase;
  s.simplification = Simplification;
  s.setSimplification = SetSimplification;
  s.switchOn = SwitchOn;
  s.setSwitch = SetSwitch;
  s.limit = Limit;
  s.setLimit = SetLimit;
  InstallCasContextSettings(s);
}

}  // namespace casbridge
