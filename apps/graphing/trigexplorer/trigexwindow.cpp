// The sine explorer's window: the curve, the equation, keys, pen and its soft keys.
#include "apps/framework/apprecord.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "ui/display/desktop.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/titlebar/titlestrip.h"

namespace trigex {

namespace {

constexpr uint32_t HELP_CREATED = 370, HELP_GRAPH = 371, HELP_EQUATION = 372, HELP_TEST = 373;
constexpr uint32_t TEXT_RESET = 1124, TEXT_RIGHT = 596, TEXT_WRONG = 597, TEXT_TRY = 401;
constexpr int32_t ANGLE_DEGREES = 1;
// The one open window, set by the constructor and cleared by the destructor. The soft-key actions
// can run without it, so they test it for null.
CTrigExp* g_window = nullptr;

// Nothing is cached between calls: each action loads the state, changes its copy and has to Save
// it, or the change is lost. Without a stored block the defaults are used.
TrigExpState Current() {
  const uint8_t* p = ExplorerState(TRIG_EXP_APP_INDEX, false);
  return p ? LoadTrigExp(p) : LoadTrigExp(TRIG_EXP_DEFAULT);
}
void Save(const TrigExpState& s) {
  if (uint8_t* p = ExplorerState(TRIG_EXP_APP_INDEX, true)) StoreTrigExp(s, p);
}
// Only sets the flag; the drawing happens when Paint next runs and finds it.
void Redraw() {
  if (g_window) g_window->flags |= WINDOW_REDRAW;
}
bool Degrees() { return GetAngleMode() == ANGLE_DEGREES; }
void SetHelp(uint32_t topic) {
  if (g_window) g_window->helpTopic = int32_t(topic);
}

const char16_t* ModeLabel(const SoftKey*) { return Current().equationMode ? u"Eq" : u"Graph"; }
const char16_t* FunctionLabel(const SoftKey*) { return Current().sine ? u"SIN" : u"COS"; }
const char16_t* AngleLabel(const SoftKey*) { return Degrees() ? u"Deg" : u"Rad"; }
const char16_t* SubModeLabel(const SoftKey*) { return Current().origin ? u"Orig" : u"Extr"; }
// The radian labels name the same steps as TrigStep: pi/9 is 20 degrees, pi/6 is 30 and pi/4 is
// 45.
const char16_t* IncrementLabel(const SoftKey*) {
  static const char16_t* const DEG[3] = {u"20\u00B0", u"30\u00B0", u"45\u00B0"};
  static const char16_t* const RAD[3] = {u"\u03C0/9", u"\u03C0/6", u"\u03C0/4"};
  const int32_t i = Current().increment;
  const int32_t k = i == 0 ? 0 : i == 1 ? 1 : 2;
  return Degrees() ? DEG[k] : RAD[k];
}
const char16_t* LevelLabel(const SoftKey*) {
  static const char16_t* const LABELS[5] = {u"Lev 1", u"Lev 2", u"Lev 3", u"Lev 4", u"Lev 5"};
  const int32_t l = Current().level;
  return LABELS[l >= 0 && l < 5 ? l : 4];
}
// After a right check RUNNING_KEYS may still be installed, as the test word then holds more than
// TRIG_OVER. The mode bits blank the label in that case.
const char16_t* CheckLabel(const SoftKey*) { return (Current().test & TRIG_MODE_MASK) == TRIG_OVER ? u"" : u"Check"; }
const char16_t* AnswerLabel(const SoftKey*) { return (Current().test & TRIG_MODE_MASK) == TRIG_OVER ? u"" : u"Answ"; }

// Declared ahead because KEY_MODE needs its address, while its body needs KEY_SUBMODE, defined
// further down.
void ModeAction(const SoftKey*, int32_t);
void FunctionAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  s.sine = s.sine ? 0 : 1;
  Save(s);
  Redraw();
}
void AngleAction(const SoftKey*, int32_t) {
  if (!gCalcState || !gCalcState->currentApp) return;
  // The app header numbers the units differently from GetAngleMode: 2 is written here to switch to
  // degrees, although ANGLE_DEGREES is 1.
  gCalcState->currentApp->header.angleMode = Degrees() ? 1 : 2;  // the other unit, as the app's own
  Redraw();
}
void SubModeAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  s.origin = s.origin ? 0 : 1;
  Save(s);
  Redraw();
}
void IncrementAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  s.increment = (s.increment + 1) % 3;
  Save(s);
  Redraw();
}
void TestAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  StartTrigTest(s, TrigRandomR);
  Save(s);
  SetHelp(HELP_TEST);
  // The keys are chosen from the test word, so this has to follow StartTrigTest.
  InstallTrigExpKeys(s);
  Redraw();
}
void LevelAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  // The cursor is kept in a local first, since there may be no window to hold it.
  int32_t cursor = 0;
  NextTrigLevel(s, cursor, TrigRandomR);
  if (g_window) g_window->cursor = cursor;
  Save(s);
  InstallTrigExpKeys(s);
  Redraw();
}
void CheckAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  // This just marks the check. The next Paint judges it through JudgeTrig and shows the message,
  // so the redraw is needed for the player to get an answer.
  CheckTrig(s);
  Save(s);
  Redraw();
}
void AnswerAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  if (Cmenu* bar = MenuBar()) {
    // Slots 3 and 4 hold Check and Answer in RUNNING_KEYS; emptying them gives the same bar as
    // OVER_KEYS.
    bar->SetKey(3, nullptr);
    bar->SetKey(4, nullptr);
  }
  AnswerTrig(s);
  Save(s);
  Redraw();
}
// Shared by the End key and the confirmed reset. The keys are reinstalled because a test may have
// been running with its own set.
void Defaults() {
  TrigExpState s;
  ResetTrigExp(s);
  Save(s);
  if (g_window) g_window->cursor = 0;
  InstallTrigExpKeys(s);
  Redraw();
}
void EndAction(const SoftKey*, int32_t) { Defaults(); }

const SoftKey KEY_MODE{ModeLabel, 0, {}, ModeAction, nullptr};
const SoftKey KEY_FUNCTION{FunctionLabel, 0, {}, FunctionAction, nullptr};
const SoftKey KEY_ANGLE{AngleLabel, 0, {}, AngleAction, nullptr};
const SoftKey KEY_SUBMODE{SubModeLabel, 0, {}, SubModeAction, nullptr};
const SoftKey KEY_INCREMENT{IncrementLabel, 0, {}, IncrementAction, nullptr};
const SoftKey KEY_TEST{nullptr, 0, u"Test", TestAction, nullptr};
const SoftKey KEY_LEVEL{LevelLabel, 0, {}, LevelAction, nullptr};
const SoftKey KEY_CHECK{CheckLabel, 0, {}, CheckAction, nullptr};
const SoftKey KEY_ANSWER{AnswerLabel, 0, {}, AnswerAction, nullptr};
const SoftKey KEY_END{nullptr, 0, u"End", EndAction, nullptr};
// Slot 3 is left empty for KEY_SUBMODE, which InstallTrigExpKeys and ModeAction put there in graph
// mode only.
const SoftKeySet EXPLORE_KEYS{{&KEY_MODE, &KEY_FUNCTION, &KEY_ANGLE, nullptr, &KEY_TEST, &KEY_INCREMENT}, 0, nullptr};
const SoftKeySet RUNNING_KEYS{{&KEY_ANGLE, &KEY_INCREMENT, &KEY_LEVEL, &KEY_CHECK, &KEY_ANSWER, &KEY_END}, 0, nullptr};
const SoftKeySet OVER_KEYS{{&KEY_ANGLE, &KEY_INCREMENT, &KEY_LEVEL, nullptr, nullptr, &KEY_END}, 0, nullptr};

void ModeAction(const SoftKey*, int32_t) {
  TrigExpState s = Current();
  s.equationMode = s.equationMode ? 0 : 1;
  Save(s);
  // The choice between origin and extremum affects the arrows in graph mode alone, so its key goes
  // away in equation mode.
  if (Cmenu* bar = MenuBar()) bar->SetKey(3, s.equationMode ? nullptr : &KEY_SUBMODE);
  SetHelp(s.equationMode ? HELP_EQUATION : HELP_GRAPH);
  Redraw();
}

int32_t ResetConfirmed(Cwindow*, int32_t result, void*) {
  if (result == MESSAGE_OK) Defaults();
  return 1;
}

// Runs when the "right" message is closed and takes away Check and Answer, which have no more use
// in this round.
int32_t RightAnswerClosed(Cwindow*, int32_t, void*) {
  if (Cmenu* bar = MenuBar()) {
    bar->SetKey(3, nullptr);
    bar->SetKey(4, nullptr);
  }
  return 1;
}

}  // namespace

void InstallTrigExpKeys(const TrigExpState& s) {
  if (s.test == 0) {
    SetSoftKeys(&EXPLORE_KEYS);
    if (!s.equationMode)
      if (Cmenu* bar = MenuBar()) bar->SetKey(3, &KEY_SUBMODE);
  } else {
    // The whole word is compared, so the reduced set is for a test ended by AnswerTrig; after a
    // right check the slots are emptied one by one or their labels are blank.
    SetSoftKeys(s.test == TRIG_OVER ? &OVER_KEYS : &RUNNING_KEYS);
  }
}

CTrigExp* TrigExpWindow() { return g_window; }

CTrigExp::CTrigExp() : ExplorerWindow(HELP_CREATED) { g_window = this; }

CTrigExp::~CTrigExp() {
  // The test keeps a window that is destroyed late from clearing the pointer to a newer one.
  if (g_window == this) g_window = nullptr;
}

// Draws axes, reference curve, curve and equation from one loaded copy of the state, and also
// moves the test forward: JudgeTrig runs here, and the changed copy is saved on each way out after
// that.
void CTrigExp::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  drawnTexts.clear();
  TrigExpState s = Current();
  // The axis is the middle of the area below the 16-pixel equation row: a height of 200 puts it at
  // 108.
  const int32_t w = width, h = height, axis = (h + 16) / 2;
  const bool degrees = Degrees();
  const char16_t mark = ExplorerDecimalMark();
  DrawRect(0, 17, w, h - 17, background, background);
  DrawVLine(0, 16, h, textColour);
  DrawHLine(0, w - 1, 16, textColour);
  DrawHLine(0, w - 1, axis, textColour);
  // Each fifth of the width stands for 180 degrees, the same scale TrigDrag uses. The width has to
  // be at least 5, or the loop below would not advance.
  const int32_t fifth = w / 5;
  for (int32_t x = fifth; x <= w; x += fifth) DrawVLine(x, axis - 2, axis + 2, textColour);
  for (int32_t y = axis - 16; y > 16; y -= 16) DrawHLine(0, 2, y, textColour);
  for (int32_t y = axis + 16; y < h; y += 16) DrawHLine(0, 2, y, textColour);
  static const char16_t* const DEG[4] = {u"180", u"360", u"540", u"720"};
  static const char16_t* const RAD[4] = {u"\u03C0", u"2\u03C0", u"3\u03C0", u"4\u03C0"};
  for (int32_t k = 1; k <= 4; ++k) {
    const std::u16string label = degrees ? DEG[k - 1] : RAD[k - 1];
    Text(label, k * fifth - TextWidth(label) / 2, axis, textColour, background);
  }
  Text(u"+4", 5, 44, textColour, background);
  Text(u"+2", 5, 76, textColour, background);
  Text(u"-2", 5, 140, textColour, background);
  Text(u"-4", 5, 172, textColour, background);
  int32_t a, b, c, d;
  // During a test the curve shown is the target; the player's own values appear in the equation
  // only.
  if (s.test == 0) {
    LevelLimited(s, &a, &b, &c, &d);
  } else {
    a = s.targetA;
    b = s.targetB;
    c = s.targetC;
    d = s.targetD;
  }
  // Draws one short segment in every four pixels, giving a dotted plain sine to compare with.
  for (int32_t x = 3; x < w; x += 4)
    DrawLine(this, x - 1, axis - TrigCurveY(x - 1, 10, 10, 0, 0, true), x, axis - TrigCurveY(x, 10, 10, 0, 0, true),
             textColour);
  for (int32_t x = 0; x < w; ++x)
    DrawLine(this, x - 1, axis - TrigCurveY(x - 1, a, b, c, d, s.sine), x, axis - TrigCurveY(x, a, b, c, d, s.sine),
             textColour);
  // The curve can reach into the equation row: a and d at 30 lift it 48 + 48 = 96 pixels, to y =
  // 12 when the axis is at 108. The row is therefore cleared after the curve and before the text.
  DrawRect(0, 0, w, 16, background, background);
  // Has to come before the equation and the verdict, since it forces the hidden terms and may end
  // the test.
  JudgeTrig(s);
  size_t selStart = 0, selEnd = 0;
  const std::u16string equation = TrigEquationText(s, cursor, degrees, mark, &selStart, &selEnd);
  if (selEnd > selStart) {
    int32_t x = Text(equation.substr(0, selStart), 4, 0, textColour, background);
    x = Text(equation.substr(selStart, selEnd - selStart), x, 0, background, textColour);
    Text(equation.substr(selEnd), x, 0, textColour, background);
  } else {
    Text(equation, 4, 0, textColour, background);
  }
  if (s.test != 0 && s.checkShown == 1) {
    Text(std::u16string(GetLangString(TEXT_TRY)) + IntText(s.test >> 8), w - w / 4 + 6, 0, textColour, background);
    // Cleared and saved before the message box opens, so that a later paint does not show the same
    // verdict again.
    s.checkShown = 0;
    if ((s.test & TRIG_MODE_MASK) != TRIG_OVER) {
      // Until a key sets this again, CheckTrig does not count another attempt.
      s.changed = 0;
      Save(s);
      ShowMessageBoxTitled(TEXT_WRONG, 0, nullptr, nullptr, 0);
    } else {
      Save(s);
      CMessageBox::ShowText(GetLangString(TEXT_RIGHT), nullptr, RightAnswerClosed, 0);
    }
    return;
  }
  Save(s);
}

int32_t CTrigExp::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  TrigExpState s = Current();
  const int32_t key = EventKeyCode(*event);
  const TrigKeyResult result = TrigExpKeyAction(s, cursor, key);
  // With the test over the key changed nothing, so there is nothing to store.
  if ((s.test & TRIG_MODE_MASK) != TRIG_OVER) Save(s);
  switch (result) {
    case TRIG_KEY_HANDLED: Redraw(); return 1;
    case TRIG_KEY_CONFIRM_RESET: CMessageBox::ShowText(GetLangString(TEXT_RESET), nullptr, ResetConfirmed, 1); return 1;
    case TRIG_KEY_COPY: {
      // The title operation is the base one here: it leaves the buffer empty.
      char16_t buffer[2] = {};
      Cwindow::GetTitle(buffer, 2);
      if (gCalcState) ClipboardSetText(gCalcState, buffer, 0, 0);
      return 1;
    }
    case TRIG_KEY_DEFAULT: break;
  }
  if (key == 4) return Cancel(this);
  if (Cwindow::OnKey(event)) return 1;
  // Keys nobody took are still reported as handled, except the dialog navigation keys, which are
  // passed on.
  return IsDialogNavKey(event) ? 0 : 1;
}

int32_t CTrigExp::OnPointer(WindowEvent* event, int32_t grabbed) {
  TrigExpState s = Current();
  switch (event->type) {
    // These starting values are the base for the whole gesture: TrigDrag and TrigTwoFinger apply
    // the full movement to them at each event.
    case EVENT_POINTER_DOWN: down = {s.a, s.b, s.c, s.d}; return 0;
    case EVENT_DRAG:
      // One word packs both movements, x in the low half and y in the high half. The 16-bit casts
      // restore the sign: 0xFFF0 is -16.
      TrigDrag(s, down, int16_t(event->words[1] & 0xFFFF), int16_t(event->words[1] >> 16), width);
      break;
    case EVENT_PINCH: TrigTwoFinger(s, down, int16_t(event->words[1] & 0xFFFF), int16_t(event->words[1] >> 16)); break;
    default: return 0;
  }
  Save(s);
  Redraw();
  return 1;
}

int32_t TrigExpStart(CAppInstance*) {
  OpenExplorerViewDeferred();
  return 0;
}

int32_t OpenTrigExp(const AppViewEntry*) {
  if (!gDesktop) return 0;
  // The old window goes first; its destructor clears g_window, and the constructor of the new one
  // sets it again.
  delete g_window;
  ShowExplorerWindow(new CTrigExp());
  InstallTrigExpKeys(Current());
  return 1;
}

void LeaveTrigExp(const AppViewEntry*) {
  delete g_window;
  g_window = nullptr;
}

}  // namespace trigex
