// The parabola explorer's window, its soft keys, its right-half texts and its two commands.
#include <cstdlib>
#include <utility>

#include "apps/framework/apprecord.h"
#include "apps/framework/appvars.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/langtext.h"
#include "language/cmds/commandentry.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/valueconversions.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace quadexapp {

namespace {

constexpr uint32_t HELP_CREATED = 365, HELP_GRAPH = 366, HELP_EQUATION = 367, HELP_TEST = 368;
constexpr uint32_t TEXT_TRY = 401;
// The explorer window that exists now, or null: the constructor sets it and the destructor clears
// it. The helpers below test it because soft key actions and labels are plain functions that are
// given no window.
CQuadExp* g_window = nullptr;

// Unpacks a fresh copy of the stored state on each call, or the defaults when there is no state
// block. Changing the copy has no effect until it goes through Save.
QuadExpState Current() {
  const uint8_t* p = ExplorerState(QUAD_EXP_APP_INDEX, false);
  return p ? LoadQuadExp(p) : LoadQuadExp(QUAD_EXP_DEFAULT);
}
void Save(const QuadExpState& s) {
  if (uint8_t* p = ExplorerState(QUAD_EXP_APP_INDEX, true)) StoreQuadExp(s, p);
}
void Redraw() {
  if (g_window) g_window->flags |= WINDOW_REDRAW;
}
// Without a window the reference leads to a static spare, so callers can pass it on or write to it
// without a test of their own.
int32_t& Cursor() {
  static int32_t none = 0;
  return g_window ? g_window->cursor : none;
}
void SetHelp(uint32_t topic) {
  if (g_window) g_window->helpTopic = int32_t(topic);
}
// The state is stored first because the soft key labels read it back through Current(); keys
// installed before the save could show old labels.
void Apply(const QuadExpState& s) {
  Save(s);
  InstallQuadExpKeys(s);
  Redraw();
}

// The bullet marks the active choice. Labels are worked out from the stored state at each call, so
// the key tables below can stay constant.
const char16_t* EqLabel(const SoftKey*) { return Current().graphMode ? u"Eq" : u"Eq\u2022"; }
const char16_t* GraphLabel(const SoftKey*) { return Current().graphMode ? u"Graph\u2022" : u"Graph"; }
// Steps 0, 1 and 2 stand for increments of 1, 2 and .5. StepAction cycles through them in that
// order, and (2 + 1) % 3 leads back to 0.
const char16_t* StepLabel(const SoftKey*) {
  const int32_t i = Current().step;
  return i == 1 ? u"Incr 2" : i == 2 ? u"Incr .5" : u"Incr 1";
}
const char16_t* LevelLabel(const SoftKey*) {
  static const char16_t* const L[4] = {u"Lev 1", u"Lev 2", u"Lev 3", u"Lev 4"};
  const int32_t l = Current().level;
  // A level outside 0 to 3 shows as the last one, which keeps the index inside the table.
  return L[l >= 0 && l < 4 ? l : 3];
}
const char16_t* HardLabel(const SoftKey*) { return Current().easy ? u"Hard" : u"Hard\u2022"; }
const char16_t* EasyLabel(const SoftKey*) { return Current().easy ? u"Easy\u2022" : u"Easy"; }

void EqAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  s.graphMode = 0;
  SetHelp(HELP_EQUATION);
  Apply(s);
}
void GraphAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  s.graphMode = 1;
  SetHelp(HELP_GRAPH);
  Apply(s);
}
void StepAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  s.step = (s.step + 1) % 3;
  Apply(s);
}
void LevelAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  NextQuadLevel(s, Cursor(), QuadRandom20, QuadRandom14);
  if (g_window) g_window->wrong = 0;
  Apply(s);
}
// Shared by Test, Hard and Easy: Test passes on the stored difficulty, the other two set their
// own. The choice is in s before NewQuadTest gets it, and a wrong mark left from an earlier answer
// is cleared.
void StartTest(uint8_t easy) {
  QuadExpState s = Current();
  s.easy = easy;
  NewQuadTest(s, Cursor(), QuadRandom20, QuadRandom14);
  if (g_window) g_window->wrong = 0;
  SetHelp(HELP_TEST);
  Apply(s);
}
void TestAction(const SoftKey*, int32_t) { StartTest(Current().easy); }
void HardAction(const SoftKey*, int32_t) { StartTest(0); }
void EasyAction(const SoftKey*, int32_t) { StartTest(1); }
void CheckAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  // The mode sits in the masked bits of test and the try count from bit 8 up, so the two are
  // always taken apart before use.
  if ((s.test & QUAD_MODE_MASK) != QUAD_RUNNING) return;
  // Read before CheckQuad gets s, so nothing done there can affect it. Without a change since the
  // last check, the wrong mark keeps its value.
  const bool counted = s.changed;
  const bool right = CheckQuad(s);
  if (g_window && counted) g_window->wrong = right ? 0 : 1;
  Apply(s);
  // The message comes after Apply, so the new state is stored and the matching keys are installed
  // before the box opens.
  if (right) {
    const std::u16string text = GetLangString(TEXT_TRY) + IntText(s.test >> 8) + u"\nWell Done!";
    CMessageBox::ShowText(text.c_str(), nullptr, nullptr, 0);
  }
}
void AnswerAction(const SoftKey*, int32_t) {
  QuadExpState s = Current();
  AnswerQuad(s);
  if (g_window) g_window->wrong = 0;
  Apply(s);
}
void EndAction(const SoftKey*, int32_t) {
  // Starts from a new state instead of Current(), then puts the cursor and the wrong mark back to
  // zero with it.
  QuadExpState s;
  ResetQuadExp(s);
  Cursor() = 0;
  if (g_window) g_window->wrong = 0;
  Apply(s);
}

const SoftKey KEY_EQ{EqLabel, 0, {}, EqAction, nullptr};
const SoftKey KEY_GRAPH{GraphLabel, 0, {}, GraphAction, nullptr};
const SoftKey KEY_STEP{StepLabel, 0, {}, StepAction, nullptr};
const SoftKey KEY_LEVEL{LevelLabel, 0, {}, LevelAction, nullptr};
const SoftKey KEY_TEST{nullptr, 0, u"Test", TestAction, nullptr};
const SoftKey KEY_HARD{HardLabel, 0, {}, HardAction, nullptr};
const SoftKey KEY_EASY{EasyLabel, 0, {}, EasyAction, nullptr};
const SoftKey KEY_CHECK{nullptr, 0, u"Check", CheckAction, nullptr};
const SoftKey KEY_ANSWER{nullptr, 0, u"Answ", AnswerAction, nullptr};
const SoftKey KEY_END{nullptr, 0, u"End", EndAction, nullptr};
// Three sets, one for each test mode; InstallQuadExpKeys chooses among them. A null entry leaves
// its position without a key. Check and Answ appear only while a test runs.
const SoftKeySet NORMAL_KEYS{{&KEY_EQ, &KEY_GRAPH, &KEY_STEP, &KEY_LEVEL, &KEY_TEST, nullptr}, 0, nullptr};
const SoftKeySet RUNNING_KEYS{{&KEY_HARD, &KEY_EASY, &KEY_LEVEL, &KEY_CHECK, &KEY_ANSWER, &KEY_END}, 0, nullptr};
const SoftKeySet OVER_KEYS{{&KEY_HARD, &KEY_EASY, &KEY_LEVEL, &KEY_END, nullptr, nullptr}, 0, nullptr};

// Thousandths written with one decimal (rounded half away from zero).
std::u16string Thousandths(int64_t m, bool forceSign, char16_t mark) {
  // Integer division drops the fraction towards zero, so the half is added with the sign of m:
  // 1250 gives 1300 / 100 = 13, written 1.3, and -1250 gives -13. From -49 to 49 the result is 0,
  // without a minus sign.
  const int64_t t = (m < 0 ? m - 50 : m + 50) / 100;
  return WriteCoefficient(t, forceSign, mark);
}

std::u16string RootText(const BcdReal* x) { return ExplorerNumberText(x, 3); }

// Stops at the first argument that is null or does not convert. The entries of out after it are
// then unset, so callers must not use out on false.
bool Reals(CalcValue** args, int32_t count, BcdReal* out) {
  for (int32_t i = 0; i < count; ++i)
    if (!args[i] || !ObjectToBcd(args[i], &out[i])) return false;
  return true;
}

// Results are cut to 12 significant digits here, after the working, so the intermediate steps keep
// the full precision of BcdReal.
CalcValue* Real(BcdReal x) {
  BcdReal r;
  RoundToDigits(&x, 12, &r, ROUND_SIGNIFICANT);
  return BcdToObject(&r, 0, 0);
}

// b² − 4ac: its status.
int Discriminant(const BcdReal* v, BcdReal* out) {
  BcdReal bb, ac, four, fac;
  BcdMul(&v[1], &v[1], &bb);
  BcdMul(&v[0], &v[2], &ac);
  IntToBcd(4, &four);
  BcdMul(&four, &ac, &fac);
  // Callers take a status of 2 or more as an error number and hand it to MakeError.
  return BcdSub(&bb, &fac, out);
}

constexpr uint16_t QUAD_FEATURE = 194;
// The two commands differ only in name and handler. Both take exactly three arguments, and the
// listwise flag is removed from the common kind flags.
constexpr CommandEntry Entry(const char16_t* name, RunHandler run) {
  CommandEntry e{};
  e.name = name;
  e.run = run;
  e.minArgs = 3;
  e.maxArgs = 3;
  e.evaluateMask = 0xFFFF;
  e.kindFlags = APP_VAR_KIND_FLAGS & ~CMD_LISTWISE;
  e.category = APP_VAR_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = QUAD_FEATURE;
  return e;
}
const CommandEntry COMMANDS[2] = {Entry(u"SOLVE", QuadSolve), Entry(u"DELTA", QuadDelta)};

}  // namespace

// The 2 is the length of COMMANDS, so an added command needs both changed.
const AppVarGroup QUAD_EXP_COMMAND_GROUP = {122, 2, COMMANDS, 0};

CalcValue* QuadDelta(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal v[3], d;
  if (count != 3 || !Reals(args, 3, v)) return MakeError(ERROR_INVALID_INPUT);
  const int status = Discriminant(v, &d);
  if (status >= 2) return MakeError(uint8_t(status));
  return Real(d);
}

// Solves aX² + bX + c = 0 for the arguments a, b, c. The result is a single number for a linear
// equation or a double root, otherwise a list of two roots in rising order. For 1, -3, 2 the
// discriminant is 1, the numerators are 4 and 2, and the list is {1, 2}.
CalcValue* QuadSolve(const CommandEntry*, CalcValue** args, int32_t count) {
  BcdReal v[3];
  if (count != 3 || !Reals(args, 3, v)) return MakeError(ERROR_INVALID_INPUT);
  // With a = 0 the division by 2a is impossible, so the equation is solved as -c/b: 0, 2, -6 gives
  // 3. With b zero as well there is no X left to solve for.
  if (BcdIsZero(&v[0])) {
    if (BcdIsZero(&v[1])) return MakeError(ERROR_INVALID_INPUT);
    BcdReal q;
    BcdDiv(&v[2], &v[1], &q);
    BcdNegateInPlace(&q);
    return Real(q);
  }
  BcdReal d, root, twoA, two, minusB;
  int status = Discriminant(v, &d);
  if (status >= 2) return MakeError(uint8_t(status));
  IntToBcd(2, &two);
  BcdMul(&two, &v[0], &twoA);
  minusB = v[1];
  BcdNegateInPlace(&minusB);
  if (BcdIsZero(&d)) {
    BcdReal q;
    BcdDiv(&minusB, &twoA, &q);
    return Real(q);
  }
  // The sign of d is not tested beforehand; the status of the square root decides whether an error
  // goes back.
  status = BcdSqrt(&d, &root);
  if (status >= 2) return MakeError(uint8_t(status));
  BcdReal n1, n2, x1, x2;
  BcdAdd(&minusB, &root, &n1, Subtract::No);
  BcdSub(&minusB, &root, &n2);
  BcdDiv(&n1, &twoA, &x1);
  BcdDiv(&n2, &twoA, &x2);
  BcdReal diff;
  BcdSub(&x1, &x2, &diff);
  // A negative a makes the divisor negative and turns the order round. For -1, 3, -2 the quotients
  // are x1 = 1 and x2 = 2, and the swap makes x2 the smaller, which goes first in the list.
  if (diff.kind == BCD_KIND_NEGATIVE) std::swap(x1, x2);
  CalcValue* list = NewList(2);
  if (!list || ValueIsError(list)) return list;
  ListSetItem(list, 0, Real(x2));
  ListSetItem(list, 1, Real(x1));
  return list;
}

std::u16string WriteCoefficient(int64_t tenths, bool forceSign, char16_t mark) {
  std::u16string out;
  // The sign is written separately because -5 tenths has the whole part 0, which would lose it;
  // the result is -0.5. With forceSign, zero gets a plus.
  if (tenths < 0 || forceSign) out += tenths < 0 ? u'-' : u'+';
  const int64_t m = std::llabs(tenths);
  out += IntText(int32_t(m / 10));
  out += mark;
  out += char16_t(u'0' + m % 10);
  return out;
}

// The state holds a, h and v of Y = a(X + h)² + v in tenths. For 10, -20, -40 the texts are
// Y=X²-4.0X, a discriminant of 16.0 and the roots 0 and 4.
QuadTexts QuadRightTexts(const QuadExpState& s, char16_t mark) {
  QuadTexts t;
  // P, Q and R in thousandths.
  const int64_t A = s.a, H = s.h, V = s.v;
  // Multiplied out, the coefficients are a, 2ah and ah² + v. In tenths, A·H² is already in
  // thousandths, while A and V need a factor of 100 and 2·A·H a factor of 10.
  const int64_t P = 100 * A, Q = 20 * A * H, R = A * H * H + 100 * V;
  std::u16string eq = u"Y=";
  bool any = false;
  // any tells whether a term has been written. It forces the sign that joins later terms, and it
  // limits the unwritten 1 to the leading term: a second term of 1 is written +1.0X.
  auto term = [&](int64_t c, const char16_t* x) {
    const int64_t tenths = (c < 0 ? c - 50 : c + 50) / 100;
    if (tenths == 0) return;  // a term that writes as zero is left out
    // Only a leading coefficient of 1 (or -1) is left unwritten.
    if (x[0] && !any && tenths == 10) {
    } else if (x[0] && !any && tenths == -10) {
      eq += u"-";
    } else {
      eq += WriteCoefficient(tenths, any, mark);
    }
    eq += x;
    any = true;
  };
  term(P, u"X\u00B2");
  term(Q, u"X");
  term(R, u"");
  if (!any) eq += u"0";
  t.equation = eq;
  // Q² − 4PR = −4·a·v (in units), here in hundredths: −4AV.
  const int64_t D = -4 * A * V;
  // The factor 10 turns hundredths into the thousandths that Thousandths expects.
  t.discriminant = u"b\u00B2-4ac: " + Thousandths(10 * D, false, mark);
  // A negative D means that a and v have the same sign, so the curve never meets the X axis.
  // Returning here keeps a negative number from the square root below.
  if (D < 0) {
    t.roots[0] = u"No real roots";
    return t;
  }
  BcdReal h, ten, vh, a, q, r, center, x1, x2;
  IntToBcd(int32_t(-H), &h);
  IntToBcd(10, &ten);
  BcdDiv(&h, &ten, &center);
  IntToBcd(int32_t(-V), &vh);
  IntToBcd(int32_t(A), &a);
  // From (X + h)² = -v/a. Both numbers are in tenths, so the scale cancels and, unlike h, the
  // quotient needs no division by ten.
  BcdDiv(&vh, &a, &q);
  BcdSqrt(&q, &r);
  if (D == 0) {
    t.roots[0] = u"X=" + RootText(&center);
    return t;
  }
  // r is not negative, so X1 is the smaller root whatever the sign of a.
  BcdSub(&center, &r, &x1);
  BcdAdd(&center, &r, &x2, Subtract::No);
  t.roots[0] = u"X1=" + RootText(&x1);
  t.roots[1] = u"X2=" + RootText(&x2);
  return t;
}

// A mode that is neither running nor over gets the normal keys. The sets are static, so the
// pointer handed over stays valid.
void InstallQuadExpKeys(const QuadExpState& s) {
  const int32_t mode = s.test & QUAD_MODE_MASK;
  SetSoftKeys(mode == QUAD_RUNNING ? &RUNNING_KEYS : mode == QUAD_OVER ? &OVER_KEYS : &NORMAL_KEYS);
}

CQuadExp* QuadExpWindow() { return g_window; }

CQuadExp::CQuadExp() : ExplorerWindow(HELP_CREATED) { g_window = this; }

CQuadExp::~CQuadExp() {
  // Clears the pointer only if it still refers to this window, so destroying an older one cannot
  // unregister its successor.
  if (g_window == this) g_window = nullptr;
}

void CQuadExp::Hide() { Cwindow::Hide(); }

// Draws only when WINDOW_REDRAW is set and clears it, so a change must go through Redraw to be
// seen. The left half takes the graph, the right half the texts.
void CQuadExp::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  drawnTexts.clear();
  const QuadExpState s = Current();
  const char16_t mark = ExplorerDecimalMark();
  const int32_t half = width / 2, ox = half / 2, oy = height / 2;
  Clear(background);
  // Starting at the remainder makes the 15 pixel grid pass through the axes: with ox = 80 the dots
  // are at 5, 20 and so on, up to 80.
  for (int32_t x = ox % 15; x < half; x += 15)
    for (int32_t y = oy % 15; y < height; y += 15) SetPixel(x, y, textColour);
  DrawHLine(0, half - 1, oy, textColour);
  DrawVLine(ox, 0, height - 1, textColour);
  DrawVLine(half, 0, height - 1, textColour);
  // Joins neighbouring columns by short lines. Rows count downwards on screen, so the parabola's
  // height is subtracted from oy. Pieces wholly above or below the window are skipped, and the
  // other ends are held within ±1000 so that steep curves give moderate coordinates.
  auto curve = [&](int32_t a, int32_t h, int32_t v) {
    for (int32_t i = -ox + 1; i < half - ox; ++i) {
      const int32_t y0 = oy - ParabolaRow(i - 1, a, h, v), y1 = oy - ParabolaRow(i, a, h, v);
      if ((y0 < 0 && y1 < 0) || (y0 >= height && y1 >= height)) continue;
      DrawLine(this, ox + i - 1, y0 < -1000 ? -1000 : y0 > 1000 ? 1000 : y0, ox + i,
               y1 < -1000 ? -1000 : y1 > 1000 ? 1000 : y1, textColour);
    }
  };
  curve(s.a, s.h, s.v);
  if (s.test & QUAD_MODE_MASK) {
    const int32_t l = s.level;
    // The target uses only what its level asks for: level 0 a, level 1 h, level 2 v, and level 3
    // all three. The rest take the values of the plain parabola, a = 1.0 (10 tenths) and h = v =
    // 0.
    curve(l == 1 || l == 2 ? 10 : s.targetA, l == 0 || l == 2 ? 0 : s.targetH, l == 0 || l == 1 ? 0 : s.targetV);
  }
  const QuadTexts t = QuadRightTexts(s, mark);
  const int32_t px = half + 6, line = LineHeight() + 4;
  int32_t y = 4;
  Text(t.equation, px, y, textColour, background);
  y += line;
  Text(t.discriminant, px, y, textColour, background);
  y += line;
  for (const std::u16string& r : t.roots) {
    // An unused second root takes no line, so the try count moves up.
    if (r.empty()) continue;
    Text(r, px, y, textColour, background);
    y += line;
  }
  if (s.test & QUAD_MODE_MASK) {
    Text(GetLangString(TEXT_TRY) + IntText(s.test >> 8), px, y, textColour, background);
    y += line;
    if (wrong) Text(u"Incorrect", px, y, textColour, background);
  }
}

// QuadExpKeyAction works on a copy of the state, which is stored only when it reports the key as
// handled. Keys left over go to the base window, and one that it refuses as well flashes the error
// icon unless it is a navigation key. Past the first test the answer is always 1.
int32_t CQuadExp::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  QuadExpState s = Current();
  switch (QuadExpKeyAction(s, cursor, EventKeyCode(*event))) {
    case QUAD_KEY_HANDLED: Apply(s); return 1;
    case QUAD_KEY_COPY: {
      // A buffer of one character filled by the base title operation, which leaves it empty.
      char16_t buffer[2] = {};
      Cwindow::GetTitle(buffer, 2);
      if (gCalcState) ClipboardSetText(gCalcState, buffer, 0, 0);
      return 1;
    }
    case QUAD_KEY_CLOSE: Hide(); return 1;
    case QUAD_KEY_DEFAULT: break;
  }
  if (Cwindow::OnKey(event)) return 1;
  if (!IsDialogNavKey(event)) FlashErrorIcon();
  return 1;
}

int32_t CQuadExp::OnPointer(WindowEvent* event, int32_t grabbed) {
  QuadExpState s = Current();
  switch (event->type) {
    // Keeps the shape as it was at the touch; each following drag or pinch is given this record
    // along with the current state.
    case EVENT_POINTER_DOWN: down = {s.a, s.h, s.v, -1}; return 1;
    // One word packs two signed 16-bit numbers. The casts bring back the sign: 0xFFF6000A gives 10
    // from the low half and -10 from the high half.
    case EVENT_DRAG: QuadDrag(s, down, int16_t(event->words[1] & 0xFFFF), int16_t(event->words[1] >> 16)); break;
    case EVENT_PINCH: QuadPinch(s, down, int16_t(event->words[1] & 0xFFFF), int16_t(event->words[1] >> 16)); break;
    default: return Cwindow::OnPointer(event, grabbed);
  }
  Save(s);
  Redraw();
  return 1;
}

// The view is opened by the deferred call, so the hook answers 0 to keep the framework from
// opening one itself.
int32_t QuadExpStart(CAppInstance*) {
  OpenExplorerViewDeferred();
  return 0;
}

int32_t OpenQuadExp(const AppViewEntry*) {
  if (!gDesktop) return 0;
  // The old window goes before the new one is made, since both use g_window. Deleting null does
  // nothing.
  delete g_window;
  ShowExplorerWindow(new CQuadExp());
  QuadExpState s = Current();
  // A finished test left in graph mode is reopened in equation mode, and this is saved before the
  // keys are installed.
  if ((s.test & QUAD_MODE_MASK) == QUAD_OVER && s.graphMode) {
    s.graphMode = 0;
    Save(s);
  }
  InstallQuadExpKeys(s);
  return 1;
}

void LeaveQuadExp(const AppViewEntry*) {
  delete g_window;
  g_window = nullptr;
}

}  // namespace quadexapp
