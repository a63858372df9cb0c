// The line explorer's window: graph half, panel half, keys, pen and its soft keys.
#include <cstring>

#include "apps/framework/apprecord.h"
#include "apps/graphing/linexplore/linexplore.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "core/power/power.h"
#include "core/timers/timerlist.h"
#include "numbers/dcboperationsc.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace linexapp {

namespace {

// Connects the rules of LinExpState to the screen. Soft keys, keys and the pen follow one path:
// Current() loads a copy of the stored state, a rule changes it, Save() writes it back and
// Redraw() flags the window, whose Paint loads the state afresh. A change that is not saved is
// therefore lost. The window itself keeps just what the block does not: the selected term, the
// line at pen-down and the delayed showing of the target. Changes of the test mode also need
// InstallLinExpKeys, since each mode has its own key set.
constexpr uint32_t HELP_WINDOW = 414;
constexpr uint32_t TEXT_RESET = 1124, TEXT_RIGHT = 596, TEXT_TRY = 401;
constexpr uint32_t TARGET_DELAY_MS = 500;
constexpr uint16_t ACTIVE_SYMBOL = 0x0010, IDLE_SYMBOL = 0x318C;  // dark blue, dark grey (15-bit)
CLinExp* g_window = nullptr;

LinExpState Current() {
  const uint8_t* p = ExplorerState(LIN_EXP_APP_INDEX, false);
  // Falls back on the defaults, so callers get a usable state even when the app has none.
  return p ? LoadLinExp(p) : LoadLinExp(LIN_EXP_DEFAULT);
}
void Save(const LinExpState& s) {
  if (uint8_t* p = ExplorerState(LIN_EXP_APP_INDEX, true)) StoreLinExp(s, p);
}
void Redraw() {
  if (g_window) g_window->flags |= WINDOW_REDRAW;
}
int32_t Mode(const LinExpState& s) { return s.test & LIN_TEST_MODE_MASK; }

const char16_t* EqLabel(const SoftKey*) { return Current().graphControls ? u"Eq" : u"Eq\u2022"; }
const char16_t* GraphLabel(const SoftKey*) { return Current().graphControls ? u"Graph\u2022" : u"Graph"; }
const char16_t* IncrLabel(const SoftKey*) {
  const int32_t i = Current().increment;
  return i == 1 ? u"Incr 2" : i == 2 ? u"Incr .5" : u"Incr 1";
}
const char16_t* LevelLabel(const SoftKey*) { return Current().level == 1 ? u"Lev 2" : u"Lev 1"; }

void SetControls(int32_t graph) {
  LinExpState s = Current();
  s.graphControls = uint8_t(graph);
  Save(s);
  if (g_window) g_window->helpTopic = int32_t(HELP_WINDOW);
  Redraw();
}
void EqAction(const SoftKey*, int32_t) { SetControls(0); }
void GraphAction(const SoftKey*, int32_t) { SetControls(1); }
void IncrAction(const SoftKey*, int32_t) {
  LinExpState s = Current();
  // Goes round through 0, 1 and 2, labelled as steps of 1, 2 and .5.
  s.increment = (s.increment + 1) % 3;
  Save(s);
  Redraw();
}
void StartProblem(LinExpState& s) {
  NewLinProblem(s, GetTickMs());
  if (g_window) {
    g_window->selectedTerm = 0;
    g_window->showTarget = 0;
  }
  // Saved before the keys are installed, because their labels are read from the stored state.
  Save(s);
  InstallLinExpKeys(s);
  Redraw();
}
void LevelAction(const SoftKey*, int32_t) {
  LinExpState s = Current();
  s.level = s.level ? 0 : 1;
  if (g_window) g_window->selectedTerm = 0;
  // In a test a new level needs a new problem: the target has an intercept at level 2 but not at
  // level 1.
  if (Mode(s)) {
    StartProblem(s);
    return;
  }
  Save(s);
  Redraw();
}
void TestAction(const SoftKey*, int32_t) {
  LinExpState s = Current();
  StartProblem(s);
}

uint32_t ShowTargetTick(int32_t, uintptr_t) {
  if (g_window) {
    // Marks the timer as done, so that neither a later check nor the destructor tries to kill it.
    g_window->targetTimer = -1;
    g_window->showTarget = 1;
    Redraw();
  }
  return 0;
}
void CheckAction(const SoftKey*, int32_t) {
  LinExpState s = Current();
  if (Mode(s) != LIN_TEST_RUNNING) return;
  const bool right = CheckLinExp(s);
  Save(s);
  // A right answer has moved the state into the answered mode, which has fewer keys.
  if (right) {
    InstallLinExpKeys(s);
    ShowMessageBox(TEXT_RIGHT, nullptr, nullptr, 0);
  } else if (g_window) {
    // After a wrong check the graph first shows the user's line, and ShowTargetTick switches to
    // the target 500 ms later.
    g_window->showTarget = 0;
    // A timer left from an earlier check would otherwise show the target before the new delay is
    // over.
    if (g_window->targetTimer > 0 && gTimerList) TimerList::Kill(gTimerList, g_window->targetTimer);
    g_window->targetTimer = gTimerList ? TimerList::Arm(gTimerList, TARGET_DELAY_MS, ShowTargetTick, 0) : -1;
  }
  Redraw();
}
void AnswerAction(const SoftKey*, int32_t) {
  LinExpState s = Current();
  if (Mode(s) != LIN_TEST_RUNNING) return;
  AnswerLinExp(s);
  Save(s);
  InstallLinExpKeys(s);
  Redraw();
}
void EndAction(const SoftKey*, int32_t) {
  LinExpState s;
  // Ends the test by going back to all defaults, so level and increment are reset along with the
  // line.
  ResetLinExp(s);
  Save(s);
  if (g_window) {
    g_window->selectedTerm = 0;
    g_window->showTarget = 0;
  }
  InstallLinExpKeys(s);
  Redraw();
}

const SoftKey KEY_EQ{EqLabel, 0, {}, EqAction, nullptr};
const SoftKey KEY_GRAPH{GraphLabel, 0, {}, GraphAction, nullptr};
const SoftKey KEY_INCR{IncrLabel, 0, {}, IncrAction, nullptr};
const SoftKey KEY_LEVEL{LevelLabel, 0, {}, LevelAction, nullptr};
const SoftKey KEY_TEST{nullptr, 0, u"Test", TestAction, nullptr};
const SoftKey KEY_CHECK{nullptr, 0, u"Check", CheckAction, nullptr};
const SoftKey KEY_ANSWER{nullptr, 0, u"Answ", AnswerAction, nullptr};
const SoftKey KEY_END{nullptr, 0, u"End", EndAction, nullptr};
const SoftKeySet EXPLORE_KEYS{{&KEY_EQ, &KEY_GRAPH, &KEY_INCR, &KEY_LEVEL, &KEY_TEST, nullptr}, 0, nullptr};
const SoftKeySet TEST_KEYS{{nullptr, nullptr, &KEY_LEVEL, &KEY_CHECK, &KEY_ANSWER, &KEY_END}, 0, nullptr};
// Level and End keep the places they have in TEST_KEYS.
const SoftKeySet ANSWERED_KEYS{{nullptr, nullptr, &KEY_LEVEL, nullptr, nullptr, &KEY_END}, 0, nullptr};

int32_t ResetConfirmed(Cwindow*, int32_t result, void*) {
  if (result != MESSAGE_OK) return 0;
  LinExpState s;
  ResetLinExp(s);
  Save(s);
  if (g_window) g_window->selectedTerm = 0;
  InstallLinExpKeys(s);
  Redraw();
  return 1;
}

std::u16string Rounded3(int32_t numerator, int32_t denominator) {
  BcdReal n, d, q;
  IntToBcd(numerator, &n);
  IntToBcd(denominator, &d);
  BcdDiv(&n, &d, &q);
  return ExplorerNumberText(&q, 3);
}

}  // namespace

void InstallLinExpKeys(const LinExpState& s) {
  const int32_t mode = Mode(s);
  // A mode other than 0 or answered gets the test keys.
  SetSoftKeys(mode == 0 ? &EXPLORE_KEYS : mode == LIN_TEST_ANSWERED ? &ANSWERED_KEYS : &TEST_KEYS);
}

CLinExp* LinExpWindow() { return g_window; }

CLinExp::CLinExp() : ExplorerWindow(HELP_WINDOW) { g_window = this; }

CLinExp::~CLinExp() {
  // A timer still pending would outlive its window and act on whichever one is open by then.
  if (targetTimer > 0 && gTimerList) TimerList::Kill(gTimerList, targetTimer);
  // Leaves the pointer alone if another window has already registered itself.
  if (g_window == this) g_window = nullptr;
}

int32_t CLinExp::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  const std::u16string text = LinEquationText(Current(), selectedTerm, ExplorerDecimalMark(), nullptr, nullptr);
  // One unit is held back for the terminator, and the returned length does not count it.
  const size_t n = text.size() < size_t(capacity - 1) ? text.size() : size_t(capacity - 1);
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return int32_t(n);
}

void CLinExp::Paint() {
  // Without the flag nothing is drawn, so code that changes what is shown has to call Redraw.
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  drawnTexts.clear();
  const LinExpState s = Current();
  const char16_t mark = ExplorerDecimalMark();
  // The origin is the centre of the left half, with grid dots every 16 pixels, one unit apart.
  const int32_t half = width / 2, ox = width / 4, oy = height / 2;
  Clear(background);
  // Graph half: grid dots, axes, the line.
  for (int32_t gx = ox % 16; gx < half; gx += 16)
    for (int32_t gy = oy % 16; gy < height; gy += 16) SetPixel(gx, gy, textColour);
  DrawHLine(0, half - 1, oy, textColour);
  DrawVLine(ox, 0, height - 1, textColour);
  DrawVLine(half, 0, height - 1, textColour);
  const bool target = showTarget && Mode(s) == LIN_TEST_RUNNING;
  // The target line replaces the user's while showTarget is set in a running test. At level 1 a
  // stored intercept is ignored.
  const int32_t a = target ? s.targetA : s.a, b = target ? s.targetB : (s.level == 1 ? s.b : 0);
  int32_t previous = 0;
  for (int32_t x = -ox; x < half - ox; ++x) {
    const int32_t row = oy - LineOffset(x, a, b);
    if (x == -ox) previous = row;
    // Each column is filled from the previous row to this one, so steep lines have no gaps: slope
    // 50 climbs 5 rows per pixel. The first column has no predecessor and starts from its own row.
    const int32_t top = row < previous ? row : previous, bottom = row < previous ? previous : row;
    // Cut to the window's height, and left out where the whole piece lies above or below it.
    if (bottom >= 0 && top < height) DrawVLine(ox + x, top < 0 ? 0 : top, bottom >= height ? height - 1 : bottom, textColour);
    previous = row;
  }
  // Panel.
  const int32_t px = half + 6, line = LineHeight() + 4;
  int32_t y = 4;
  Text(s.level == 1 ? u"Y=aX+b" : u"Y=aX", px, y, textColour, background, 1);
  y += line;
  size_t selStart = 0, selEnd = 0;
  const std::u16string equation = LinEquationText(s, selectedTerm, mark, &selStart, &selEnd);
  // The equation is drawn in three pieces, the selected one with text and background colours
  // swapped; each starts where the one before ended.
  if (selEnd > selStart) {
    int32_t x = Text(equation.substr(0, selStart), px, y, textColour, background);
    x = Text(equation.substr(selStart, selEnd - selStart), x, y, background, textColour);
    Text(equation.substr(selEnd), x, y, textColour, background);
  } else {
    Text(equation, px, y, textColour, background);
  }
  y += line;
  static const char16_t* const SYMBOLS[6] = {u"\u2190", u"\u2192", u"\u2191", u"\u2193", u"+", u"-"};
  const uint32_t active = ActiveSymbolMask(s);
  // The accent of the symbols that act now and the quieter grey of the others both keep their
  // contrast on the light background.
  const uint16_t accent = ACTIVE_SYMBOL, idle = IDLE_SYMBOL;
  int32_t x = px;
  // Bit i of the mask decides the colour of symbol i and the last argument, so SYMBOLS and
  // ActiveSymbolMask must keep the same order.
  for (int32_t i = 0; i < 6; ++i) x = Text(SYMBOLS[i], x, y, (active >> i & 1) ? accent : idle, background, active >> i & 1) + 3;
  Text(u" +/-", x, y, textColour, background);
  y += line;
  if (Mode(s) == 0) {
    // Both values are in tenths, which cancel in the quotient: a = 20 and b = -30 give 1.5. The Y
    // intercept below is divided by 10 instead.
    Text(u"X-Int: " + Rounded3(-b, a), px, y, textColour, background);
    y += line;
    Text(u"Y-Int: " + Rounded3(b, 10), px, y, textColour, background);
  } else if (s.test >> 8) {
    Text(GetLangString(TEXT_TRY) + IntText(s.test >> 8), px, y, textColour, background);
    y += line;
    if (Mode(s) == LIN_TEST_RUNNING) Text(u"Incorrect", px, y, textColour, background);
  }
}

int32_t CLinExp::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  LinExpState s = Current();
  // The rule works on the copy s but changes selectedTerm in place, as that is not part of the
  // block. Only a handled key leads to a save.
  switch (LinExpKeyAction(s, selectedTerm, EventKeyCode(*event))) {
    case LIN_KEY_HANDLED:
      Save(s);
      // Back to the user's own line once they act on it again.
      showTarget = 0;
      Redraw();
      return 1;
    case LIN_KEY_CONFIRM_RESET:
      // Nothing is reset yet; ResetConfirmed does that if the box is answered with OK.
      CMessageBox::ShowText(GetLangString(TEXT_RESET), nullptr, ResetConfirmed, 1);
      return 1;
    case LIN_KEY_COPY: {
      char16_t text[TITLE_WRITER_UNITS];
      // The copied text is the window's title, so it is the equation in the form now shown.
      GetTitle(text, TITLE_WRITER_UNITS);
      if (gCalcState) ClipboardSetText(gCalcState, text, 0, 0);
      return 1;
    }
    case LIN_KEY_CANCEL: return Cancel(this);
    case LIN_KEY_UNHANDLED: break;
  }
  if (Cwindow::OnKey(event)) return 1;
  if (gDesktop) gDesktop->SetFocus(this);
  return 0;
}

int32_t CLinExp::OnPointer(WindowEvent* event, int32_t grabbed) {
  LinExpState s = Current();
  // An answered line can no longer be moved by the pen, so its events go to the base window.
  if ((s.test & LIN_TEST_MODE_MASK) == LIN_TEST_ANSWERED) return Cwindow::OnPointer(event, grabbed);
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // Drag and rotation start from these values and not from the line as already moved, so
      // rounding to allowed values does not add up during a gesture.
      downA = s.a;
      downB = s.b;
      return 1;
    case EVENT_DRAG:
      // Level 1 has no intercept; the drag is taken but changes nothing.
      if (s.level != 1) return 1;
      // Two signed 16-bit distances share the word, dx in the low half and dy in the high one. The
      // casts restore the sign: 0xFFF0 becomes -16.
      s.b = DragIntercept(downA, downB, int16_t(event->words[1] & 0xFFFF), int16_t(event->words[1] >> 16));
      break;
    case EVENT_ROTATE: {
      // Touch directions turn clockwise on the screen, Direction32 counter-clockwise.
      const int32_t turn = int16_t(event->words[0] & 0xFFFF) - int16_t(event->words[0] >> 16);
      s.a = RotatedSlope(downA, turn);
      break;
    }
    default: return Cwindow::OnPointer(event, grabbed);
  }
  // Makes the next check count as a new try.
  s.changed = 1;
  Save(s);
  Redraw();
  return 1;
}

int32_t LinExpStart(CAppInstance*) {
  OpenExplorerViewDeferred();
  return 0;
}

int32_t OpenLinExp(const AppViewEntry*) {
  if (!gDesktop) return 0;
  // Must come before the new window is made: the constructor puts itself into g_window, and a
  // later delete would hit the new one.
  delete g_window;
  auto* window = new CLinExp();
  ShowExplorerWindow(window);
  // Chosen by the stored state, so a test that was under way comes back with its own keys.
  InstallLinExpKeys(Current());
  return 1;
}

void LeaveLinExp(const AppViewEntry*) {
  // The destructor also stops a pending target timer.
  delete g_window;
  g_window = nullptr;
}

}  // namespace linexapp
