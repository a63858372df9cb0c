#include "language/cmds/handlers_apptime.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/menukeys.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/units/unitexpr.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint8_t ERROR_NO_INPUT = 54;
constexpr uint32_t DESKTOP_REDRAW_SUPPRESSED = 0x2000;
// System view table positions of STARTVIEW −1 … −8, and of STARTVIEW 6.
constexpr int32_t SYSTEM_VIEW_POSITIONS[8] = {0, 1, 2, 3, 5, 7, 9, 11};
constexpr int32_t STARTVIEW_SIX_POSITION = 4;

bool NoInteraction(CalcValue** args, int32_t count) {
  return (HandlerContext(args, count)->flags & EVAL_FLAG_NO_INTERACTION) != 0;
}

// The row at that position of the system view table made current: 0 when it has no screen yet or
// the switch is refused.
int32_t SwitchToSystemView(int32_t position) {
  const StartupServices& services = Startup();
  auto* row = static_cast<const AppViewEntry*>(services.specialViewRecord ? services.specialViewRecord(position) : nullptr);
  if (!row || !row->openHook || !Links().switchViewAction) return 0;
  return Links().switchViewAction(row) ? 1 : 0;
}

void RepaintDesktop() {
  const CoreLinks& links = Links();
  Cwindow* desktop = links.desktop ? links.desktop() : nullptr;
  if (!desktop) return;
  if (links.setFlags) links.setFlags(desktop, DESKTOP_REDRAW_SUPPRESSED, 0);
  if (links.paintTree) links.paintTree(desktop);
}

// The frame word above the result slot that TIME keeps its start tick in.
CalcValue*& TickWord(CalcValue** args, int32_t count) { return args[count + 2]; }

// seconds (the call's own value) with the unit second.
CalcValue* Seconds(CalcValue* seconds) {
  static const char16_t kSecond[] = u"s";
  int8_t factors[UNIT_FACTOR_BYTES_MAX];
  int32_t bytes = 0;
  if (ScanUnitExpression(kSecond, factors, &bytes, UNIT_FACTOR_BYTES_MAX) == 0) return MakeError(ERROR_INVALID_INPUT);
  return NewUnitValue(kSecond, 1, factors, bytes, seconds);
}

}  // namespace

// `(`, the back-quote entry and QUOTE pass their one argument through: `(` and the back-quote entry
// get it evaluated, QUOTE as it was written (its evaluate mask is 0).
CalcValue* RunParen(const CommandEntry*, CalcValue** args, int32_t) { return args[0]; }
CalcValue* RunQuote(const CommandEntry*, CalcValue** args, int32_t) { return args[0]; }

CalcValue* RunEval(const CommandEntry*, CalcValue** args, int32_t count) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) != 0) return args[count + 1];
  SetFramePhase(frame, 1);
  return RequestPart(args, count, args[0]);
}

CalcValue* RunTicks(const CommandEntry*, CalcValue**, int32_t) {
  BcdReal tick{};
  UIntToBcd(GetTickMs(), &tick);
  return BcdToObject(&tick, 0, 1);
}

CalcValue* RunTime(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count == 0 || !args[0]) {
    mirel::ClockRecord clock;
    OsGetClock(&clock);
    BcdReal second = IntToBcdValue(int32_t(clock.hour) * 3600 + int32_t(clock.minute) * 60 + int32_t(clock.second));
    BcdReal hour = IntToBcdValue(3600), hours{};
    BcdDiv(&second, &hour, &hours);
    return BcdToObject(&hours, TO_OBJECT_DMS, 1);
  }
  CEvalContext* context = HandlerContext(args, count);
  EvalWord* frame = context->topFrame;
  if (FramePhase(frame) == 0) {
    // The result slot and the tick word become the frame's own before the expression runs, so
    // that its frames build above them.
    int32_t end = FrameIndex(context, frame) + EVAL_FRAME_HEADER + count + 3;
    if (context->used < end) {
      if (!CEvalContext::Reserve(context, end - context->used)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
      frame = context->topFrame;
      args = FrameArgs(frame);
      args[count + 1] = nullptr;
    }
    TickWord(args, count) = reinterpret_cast<CalcValue*>(static_cast<uintptr_t>(GetTickMs()));
    SetFramePhase(frame, 1);
    return RequestPart(args, count, args[0]);
  }
  // Unsigned difference: the tick may wrap during the expression.
  uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TickWord(args, count)));
  uint32_t elapsed = GetTickMs() - start;
  TickWord(args, count) = nullptr;
  BcdReal ms{}, thousand = IntToBcdValue(1000), seconds{};
  UIntToBcd(elapsed, &ms);
  BcdDiv(&ms, &thousand, &seconds);
  CalcValue* value = BcdToObject(&seconds, 0, 1);
  if (ValueIsError(value)) return value;
  CalcValue* united = Seconds(value);
  if (united != value) ValueDestroyIfUnused(value);
  return united;
}

CalcValue* RunStartApp(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  if (ValueTypeOf(args[0]) != VALUE_STRING) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CAppInstance* app = gCalcState ? FindAppInstance(gCalcState, AsString(args[0])->text) : nullptr;
  if (!app) return IntToObject(0, 1);
  CalcState::SetCurrentApp(gCalcState, app, 1);
  return IntToObject(1, 1);
}

CalcValue* RunStartView(const CommandEntry*, CalcValue** args, int32_t count) {
  if (NoInteraction(args, count)) return MakeError(ERROR_NO_INPUT);
  int64_t n = 0, redraw = 1;
  if (!ObjectToInt64(args[0], &n, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (count >= 2 && args[1] && !ObjectToInt64(args[1], &redraw, true)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (n < -8) return MakeError(ERROR_INVALID_INPUT);
  if (n == 6) return IntToObject(SwitchToSystemView(STARTVIEW_SIX_POSITION), 1);
  if (n == 7) {
    OpenAppViewMenu(gCalcState);
    return IntToObject(1, 1);
  }
  int32_t done = 0;
  if (n < 0) done = SwitchToSystemView(SYSTEM_VIEW_POSITIONS[-n - 1]);
  else {
    int64_t view = n >= 8 ? n - 2 : n;
    if (view > INT32_MAX) view = INT32_MAX;
    done = gCalcState ? CalcState::RunAppAction(gCalcState, int32_t(view), nullptr) : 0;
  }
  if (!done) return IntToObject(0, 1);
  if (redraw != 0) RepaintDesktop();
  return IntToObject(1, 1);
}
