// The plot window's keys with their repeat and acceleration, the free-cursor, digit-direction and
// trace keys, the pointer events with panning under the axis locks, and the pixel block transfer.
#include <cstdlib>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/display/keyrepeat.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/sketch.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace Grapher {

namespace {

constexpr int32_t CUSTOM_KEY = 13;
constexpr int32_t REPORT_KEY = 18;
constexpr int32_t SHIFT_JUMP_LEFT = KEY_LEFT + KEY_SHIFTED;    // 58
constexpr int32_t SHIFT_JUMP_RIGHT = KEY_RIGHT + KEY_SHIFTED;  // 59
constexpr int32_t KEY_CODE_LIMIT = 204;
constexpr int32_t CURSOR_PIXEL_LIMIT = (1 << 30) - 1;
constexpr uint64_t ARROW_MASK = 1ull << KEY_UP | 1ull << KEY_LEFT | 1ull << KEY_RIGHT | 1ull << KEY_DOWN;
constexpr uint32_t PLOT_XZOOM_BYTE = 4 * 16, PLOT_YZOOM_BYTE = 4 * 20;

// The repeat delays: the first again after 400 ms, then 80 ms, and from the eighteenth tick 12 ms.
constexpr int32_t REPEAT_FIRST_DELAY = 400, REPEAT_SECOND_DELAY = 80, REPEAT_FAST_DELAY = 12;
constexpr int32_t REPEAT_FAST_FROM = 18;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

bool IsArrowCode(int32_t code) {
  switch (code) {
    case 2: case 7: case 8: case 12: case 104: case 109: case 110: case 114:
      return true;
    default:
      return false;
  }
}

int32_t StepOf(int32_t code) {
  switch (code) {
    case 2: case 7: return -1;
    case 8: case 12: return 1;
    case 104: case 109: return -15;
    case 110: case 114: return 15;
    default: return 0;
  }
}

// The focus action of the desktop's key repeat: the window's tick with the armed step.
uint32_t SketchRepeatAction(Cwindow* focus, uintptr_t argument, uint32_t) {
  auto* sketch = dynamic_cast<CSketch*>(focus);
  if (!sketch) return 0;
  return uint32_t(sketch->KeyRepeatTick(int32_t(intptr_t(argument))));
}

bool RepeatRunning() {
  return gDesktop && gDesktop->repeatTimer != 0 && gDesktop->focusAction == SketchRepeatAction;
}

bool IsPanBase(int32_t base) {
  switch (base) {
    case 32: case 33: case 34: case 37: case 39: case 42: case 43: case 44:
      return true;
    default:
      return false;
  }
}

// The zoom factor at the byte of the current app's plot setup; undefined without one.
BcdReal ZoomFactor(uint32_t byte) {
  if (!gCalcState || !gCalcState->currentApp) return BcdReal{};
  const auto* block = static_cast<const uint8_t*>(CAppInstance::State(gCalcState->currentApp));
  return block ? BcdRealFromBytes(block + byte) : BcdReal{};
}

// trunc((zoom − 1) / 4 × size) as an unsigned 16-bit whole number, 0 when not finite.
int32_t PanAmount(const BcdReal& zoom, int32_t size) {
  const BcdReal one = IntToBcdValue(1), two = IntToBcdValue(2), n = IntToBcdValue(size);
  BcdReal a;
  BcdSubRound(&zoom, &one, &a);
  BcdDivRound(&a, &two, &a);
  BcdDivRound(&a, &two, &a);
  BcdMulRound(&a, &n, &a);
  if (!BcdIsFinite(&a)) return 0;
  return int32_t(uint16_t(BcdToInt(&a)));
}

// The model's reaction to input: a model that locks the trace shows its caption's item again.
void ModelInputReaction(CPlotModel* model) {
  if (model->LocksTrace()) model->RefreshCaptionItem();
}

// A drag total through the locks: with update, a lock whose test fails is dropped for the rest
// of the drag; then the locked components are zeroed.
DragDelta FilterDrag(CSketch* w, int32_t dx, int32_t dy, bool update) {
  DragDelta d;
  d.dx = dx, d.dy = dy, d.absX = std::abs(dx), d.absY = std::abs(dy);
  d.lockX = (w->flags & SKETCH_PAN_LOCK_X) ? 1 : 0;
  d.lockY = (w->flags & SKETCH_PAN_LOCK_Y) ? 1 : 0;
  if (update) {
    if (d.lockX && !w->KeepsHorizontalLock(d)) {
      d.lockX = 0;
      w->flags &= ~SKETCH_PAN_LOCK_X;
    }
    if (d.lockY && !w->KeepsVerticalLock(d)) {
      d.lockY = 0;
      w->flags &= ~SKETCH_PAN_LOCK_Y;
    }
  }
  w->ApplyPanLocks(&d);
  return d;
}

}  // namespace

// ---- Keys ----

int32_t CSketch::OnKey(WindowEvent* event) {
  if (gDesktop) gDesktop->DropCaret();
  BeforeInput(event);
  const int32_t code = EventKeyCode(*event);
  const int32_t base = BaseKeyCode(code);
  if (RepeatRunning() && base < 64 && (gDesktop->repeatKeyMask & (1ull << base))) return 1;
  if (code < KEY_CODE_LIMIT) ModelInputReaction(model);
  repeatAction = nullptr;
  accelerate = 1;
  PlotKeyRecord key;
  key.code = code;
  key.base = base;
  key.step = StepOf(code);
  key.mask = base < 64 ? 1ull << base : 0;
  key.event = event;
  if (RunModeKeys(this, &key)) return 1;
  if (repeatAction) {
    repeatCount = 0;
    if (gDesktop)
      gDesktop->SetFocusAndRun(this, SketchRepeatAction, uintptr_t(intptr_t(key.step)), uint32_t(code), key.mask);
    return 1;
  }
  if (Cwindow::OnKey(event)) return 1;
  if (IsDialogNavKey(event)) return 0;
  if (code == KEY_ESCAPE) return Cancel(this);
  if (code == CUSTOM_KEY) {
    if (!OnCustomKey(event)) FlashUiError();
    return 1;
  }
  if (code == REPORT_KEY) {
    const PlotToolOperations& tools = PlotTools();
    const char16_t* text = model->list.count ? model->ItemDefinitionText(model->CurrentItem()) : nullptr;
    const char16_t* prefix = tools.reportCode;
    const bool matches = text && prefix && prefix[0] && prefix[1] && text[0] == prefix[0] && text[1] == prefix[1];
    if (matches && tools.openReport)
      tools.openReport(model);
    else
      FlashUiError();
    return 1;
  }
  const UiLinks& ui = GetUiLinks();
  if (const char16_t* typed = ui.keyCharText ? ui.keyCharText(uint32_t(code)) : nullptr) {
    WindowEvent text = MakeTextEvent(typed);
    OnText(&text);
    return 1;
  }
  FlashUiError();
  return 1;
}

int32_t CSketch::KeyRepeatTick(int32_t step) {
  if (repeatCount < 255) ++repeatCount;
  if (!accelerate) repeatCount = 1;
  const int32_t delay = repeatCount < 2 ? REPEAT_FIRST_DELAY : repeatCount < REPEAT_FAST_FROM ? REPEAT_SECOND_DELAY
                                                                                              : REPEAT_FAST_DELAY;
  if (repeatCount >= REPEAT_FAST_FROM && (step == 1 || step == -1)) step *= 2;
  if (!repeatAction) return 0;
  return (this->*repeatAction)(step) ? delay : 0;
}

int32_t CSketch::FreeCursorKeys(PlotKeyRecord* key) {
  if (model->ModelKeys(key->event)) return 1;
  if (IsArrowCode(key->code)) {
    repeatAction = &CSketch::MoveDiagonally;
    key->mask = ARROW_MASK;
    key->step = std::abs(key->step);
    return 0;
  }
  switch (key->code) {
    case KEY_SHIFT_UP: CursorMoveTo(cursor.x, 0, 1); return 1;
    case SHIFT_JUMP_LEFT: CursorMoveTo(0, cursor.y, 1); return 1;
    case SHIFT_JUMP_RIGHT: CursorMoveTo(width - 1, cursor.y, 1); return 1;
    case KEY_SHIFT_DOWN: CursorMoveTo(cursor.x, height - 1, 1); return 1;
    default: break;
  }
  const int32_t answer = DigitDirectionKeys(key);
  return answer != PAN_NOT_A_PAN_KEY && answer != PAN_MOVER_ARMED ? 1 : 0;
}

int32_t CSketch::MoveDiagonally(int32_t step) {
  // The key state is read at every run, so a second arrow held turns the move diagonal.
  int32_t x = cursor.x, y = cursor.y;
  if (IsKeyDown(KEY_LEFT))
    x -= step;
  else if (IsKeyDown(KEY_RIGHT))
    x += step;
  if (IsKeyDown(KEY_UP))
    y -= step;
  else if (IsKeyDown(KEY_DOWN))
    y += step;
  CursorMoveTo(x, y, 1);
  return 1;
}

SketchPoint CSketch::PanStep(int32_t step, int32_t baseKey) const {
  const int32_t ax = PanAmount(ZoomFactor(PLOT_XZOOM_BYTE), width);
  const int32_t ay = PanAmount(ZoomFactor(PLOT_YZOOM_BYTE), height);
  int32_t sx = 0, sy = 0;
  if (baseKey == 32 || baseKey == 37 || baseKey == 42) sx = step;
  if (baseKey == 34 || baseKey == 39 || baseKey == 44) sx = -step;
  if (baseKey >= 32 && baseKey <= 34) sy = step;
  if (baseKey >= 42 && baseKey <= 44) sy = -step;
  return {Clamp(sx * ax, 1 - width, width - 1), Clamp(sy * ay, 1 - height, height - 1)};
}

int32_t CSketch::DigitDirectionKeys(PlotKeyRecord* key) {
  if (key->code != key->base + KEY_SHIFTED || !IsPanBase(key->base)) {
    const PlotToolOperations& tools = PlotTools();
    return tools.directZoomKeys ? tools.directZoomKeys(this, key) : PAN_NOT_A_PAN_KEY;
  }
  const SketchPoint move = PanStep(1, key->base);
  CSketch* second = model->secondSketch;
  if (second && second != this) {
    // The other window shows this window's view moved by one step, not its own moved again.
    PlotRangePair visible, stored;
    RangeShifted(&xAxis, move.x, &visible.x);
    RangeShifted(&yAxis, move.y, &visible.y);
    PlotRangePairDerive(&stored, &visible, 1);
    if (CheckXRange(&stored.x, 1) != 0 || CheckYRange(&stored.y, 1) != 0) return PAN_REFUSED;
    PlotWindowRecord record;
    record.window = stored;
    second->SetRange(record);
    return PAN_SECOND_CHANGED;
  }
  repeatAction = &CSketch::MovePan;
  accelerate = 0;
  repeatKey = uint8_t(key->base);
  panMove = move;
  return PAN_MOVER_ARMED;
}

SketchPoint CSketch::ClampedCursorPixel() const {
  const SketchPoint p = CursorPixel();
  return {Clamp(p.x, -CURSOR_PIXEL_LIMIT, CURSOR_PIXEL_LIMIT), Clamp(p.y, -CURSOR_PIXEL_LIMIT, CURSOR_PIXEL_LIMIT)};
}

int32_t CSketch::MovePan(int32_t) {
  // The picture scrolls under the cursor, which keeps its place on the plot.
  const SketchPoint from = ClampedCursorPixel();
  SetCursorPixel(from, from.x + panMove.x, from.y + panMove.y, 1);
  return 1;
}

namespace {

// The keys both trace handlers share: the curve switch (no acceleration), the trace move and the
// jumps to the ends of the x range; −1 for another key.
int32_t TraceCommonKeys(CSketch* w, PlotKeyRecord* key, CSketch::RepeatAction curve, CSketch::RepeatAction move) {
  switch (key->code) {
    case KEY_UP: case KEY_DOWN:
      w->accelerate = 0;
      w->repeatAction = curve;
      return 0;
    case KEY_LEFT: case KEY_RIGHT: case 109: case 110:
      w->repeatAction = move;
      return 0;
    case SHIFT_JUMP_LEFT: w->JumpToXMin(); return 1;
    case SHIFT_JUMP_RIGHT: w->JumpToXMax(); return 1;
    default: return -1;
  }
}

}  // namespace

int32_t CSketch::OnTraceKey(PlotKeyRecord* key) {
  if (const int32_t own = TraceCommonKeys(this, key, &CSketch::SelectCurve, &CSketch::RepeatMoveTrace); own >= 0)
    return own;
  const int32_t answer = DigitDirectionKeys(key);
  if (answer == PAN_MOVER_ARMED) return 0;
  if (answer != PAN_NOT_A_PAN_KEY) return 1;
  return model->ModelKeys(key->event) ? 1 : 0;
}

int32_t CSketch::TableTraceKeys(PlotKeyRecord* key) {
  if (const int32_t own = TraceCommonKeys(this, key, &CSketch::SelectCurveWithTable, &CSketch::MoveTableRow); own >= 0)
    return own;
  if (model->ModelKeys(key->event)) return 1;
  const int32_t answer = DigitDirectionKeys(key);
  return answer != PAN_NOT_A_PAN_KEY && answer != PAN_MOVER_ARMED ? 1 : 0;
}

int32_t CSketch::MoveTableRow(int32_t step) {
  // The split-screen table moves its selection once it has rows of its own; the cursor follows.
  const int32_t moved = MoveTrace(step);
  if (!moved) FlashUiError();
  return moved;
}

// ---- Pointer ----

void CSketch::ApplyPanLocks(DragDelta* drag) {
  if (drag->lockX && drag->lockY) {
    if (drag->absX <= drag->absY)
      drag->dx = 0;
    else
      drag->dy = 0;
  } else if (drag->lockX) {
    drag->dy = 0;
  } else if (drag->lockY) {
    if (drag->absX <= drag->absY)
      drag->dx = 0;
    else
      drag->dy = 0;
  }
}

int32_t CSketch::OnPointer(WindowEvent* event, int32_t grabbed) {
  (void)grabbed;
  if (gDesktop) gDesktop->DropCaret();
  BeforeInput(nullptr);
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      ModelInputReaction(model);
      if (FocusedAs<CChoose2>()) CloseFocusedChoosers();
      flags |= SKETCH_PAN_LOCK_X | SKETCH_PAN_LOCK_Y;
      break;
    case EVENT_TAP: {
      int32_t x = EventX(*event), y = EventY(*event);
      ScreenToWindow(&x, &y);
      TapPoint point;
      point.column = x;
      point.row = y;
      point.x = PixelToValue(&xAxis, x);
      point.y = PixelToValue(&yAxis, y);
      RunModeTap(this, &point);
      break;
    }
    case EVENT_DRAG: {
      const int32_t stepX = EventX(*event), stepY = EventY(*event);
      WindowEvent totals;
      totals.words[0] = event->words[1];
      const int32_t totalX = EventX(totals), totalY = EventY(totals);
      // The new total first, which may drop a lock, then the previous one under the same locks,
      // so that a lock dropped halfway does not make the picture jump.
      const DragDelta now = FilterDrag(this, totalX, totalY, true);
      const DragDelta before = FilterDrag(this, totalX - stepX, totalY - stepY, false);
      const int32_t dx = now.dx - before.dx, dy = now.dy - before.dy;
      if (dx != 0 || dy != 0) {
        const SketchPoint from = ClampedCursorPixel();
        SetCursorPixel(from, from.x + dx, from.y + dy, 1);
      }
      break;
    }
    case EVENT_LONG_PRESS: {
      int32_t x = EventX(*event), y = EventY(*event);
      ScreenToWindow(&x, &y);
      if (model->list.count != 0 && ModeAllowsLongPress(this))
        OnLongPress(SketchPoint{x, y});
      else
        FlashUiError();
      event->type = EVENT_NONE;
      break;
    }
    default:
      break;
  }
  return 1;
}

// ---- BlitTo ----

int32_t CSketch::Notify(void* record) {
  auto* request = static_cast<PixelBlockRequest*>(record);
  if (!request || !request->transfer) return 0;
  // Pixels saved before an autoscale's rescale are not drawn back over the new picture.
  CopyPixelBlock(request->transfer, this, request->x1, request->y1, request->x2, request->y2,
                 (flags & SKETCH_JUST_RESCALED) != 0);
  flags &= ~SKETCH_JUST_RESCALED;
  return 1;
}

}  // namespace Grapher
