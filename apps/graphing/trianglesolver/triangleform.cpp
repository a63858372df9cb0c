// The Triangle Solver's Numeric view: six fields for the sides and angles, the triangle's picture
// at the lower right, the message line, and the soft keys of the right-triangle mode, the solve,
// the second triangle and the angle unit.
#include <string>

#include "apps/framework/apprecord.h"
#include "apps/graphing/solverforms.h"
#include "apps/graphing/trianglesolver/trianglesolver.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "numbers/trigcalc.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/menubar.h"

namespace {

// Runs the form on top of the app's state block, where an unknown part is stored as −1 and shown
// as a blank field. Form events and soft key actions write parts or flags into that block, and
// LoadFields or ShowPart copy them to the fields. Edits, resets and both mode toggles end in
// Unsolved, which drops the last result; TriangleSolve hands the block to TriSolveCore, and
// ShowSolution stores the computed parts. The dialog and the solution are shared through g_form
// and g_solution, so OpenTriangleForm must run before a solve, and LeaveTriangleForm ends the life
// of both.
constexpr uint32_t TITLE_TRIANGLE_SOLVER = 408;
constexpr uint32_t HELP_TRIANGLE_FORM = 375;
constexpr uint32_t TEXT_NOT_ENOUGH = 489, TEXT_NO_SIDE = 490, TEXT_INVALID = 491, TEXT_NO_SOLUTION = 492;
constexpr uint32_t TEXT_SOLVED = 493, TEXT_SUM_RADIANS = 494, TEXT_SUM_DEGREES = 495;
constexpr uint32_t TEXT_ENTER_3 = 499, TEXT_ENTER_2 = 500, TEXT_INFINITE = 518;
constexpr uint8_t KEY_MINUS = 45, KEY_NEGATE = 27;
constexpr uint32_t C_FOREGROUND = 305, C_ALTERNATE = 308;
constexpr int32_t MESSAGE_Y = 196;

class TriangleDialog;
// Owned here together with g_solution: null until OpenTriangleForm and again after
// LeaveTriangleForm, so the key actions test both pointers before using them.
TriangleDialog* g_form = nullptr;
TriangleSolution* g_solution = nullptr;
uint32_t g_message = TEXT_ENTER_3;
// AngleC as it stood when the right-triangle mode replaced it. It starts as −1, the unknown mark,
// so without a saved value leaving the mode blanks the field.
BcdReal g_angleCBeforeRect = MakeBcdReal(BCD_KIND_NEGATIVE, 0, BCD_ONE_MANTISSA);

CAppInstance* App() { return gCalcState ? gCalcState->currentApp : nullptr; }
const void* State() { return App() ? CAppInstance::State(App()) : nullptr; }
void* StateForWrite() { return App() ? CAppInstance::StateForWrite(App()) : nullptr; }
bool RectOn() { return State() && (TriangleFlags(State()) & TRIANGLE_FLAG_RECT); }

uint32_t PromptText() { return RectOn() ? TEXT_ENTER_2 : TEXT_ENTER_3; }

// The form: AngleC cannot be edited in the right-triangle mode, and a typed minus sign is ignored.
class TriangleDialog : public Cdialog {
 public:
  using Cdialog::Cdialog;
  // Returning 1 without calling the base class keeps the editor from opening on the locked right
  // angle.
  int32_t BeginEdit(void* record) override {
    if (RectOn() && state->currentKind == FORM_ITEM_EDIT && state->currentIndex == ANGLE_C) return 1;
    return Cdialog::BeginEdit(record);
  }
  // Only a text that is a single minus, ASCII or U+2212, is swallowed. A longer one such as "-5"
  // goes on to the base class, and ValidValue turns down negative numbers.
  int32_t OnText(WindowEvent* event) override {
    const char16_t* t = event ? EventText(*event) : nullptr;
    if (t && (t[0] == u'-' || t[0] == u'\u2212') && t[1] == 0) return 1;
    return Cdialog::OnText(event);
  }
};

constexpr FormEditField Field(int32_t x, int32_t y, const char16_t* label) {
  FormEditField f{};
  f.x = x;
  f.y = y;
  f.width = 100;
  f.flags = FORM_EDIT_NUMERIC;
  f.label.literal = label;
  return f;
}
constexpr FormEditField FIELDS[TRIANGLE_PART_COUNT] = {
    Field(40, 36, u"a"), Field(40, 66, u"b"), Field(40, 96, u"c"),
    Field(200, 36, u"A"), Field(200, 66, u"B"), Field(200, 96, u"C"),
};

constexpr FormPage MakePage() {
  FormPage p{};
  p.editFieldCount = TRIANGLE_PART_COUNT;
  p.editFields = FIELDS;
  p.initialItemKind = FORM_ITEM_EDIT;
  p.event = TriangleFormEvents;
  p.titleTextId = TITLE_TRIANGLE_SOLVER;
  p.helpTopic = HELP_TRIANGLE_FORM;
  return p;
}
const FormPage PAGE = MakePage();

// ---- Soft keys ----
const char16_t* RectLabel(const SoftKey*) { return RectOn() ? u"\u22BF\u2022" : u"\u22BF"; }
const char16_t* UnitLabel(const SoftKey*) { return TriangleAppInDegrees(App()) ? u"Degrees" : u"Radians"; }
void RectAction(const SoftKey*, int32_t) { TriangleToggleRect(); }
void UnitAction(const SoftKey*, int32_t) { TriangleToggleAngleUnit(); }
void AltAction(const SoftKey*, int32_t) { TriangleAlternate(); }
void SolveAction(const SoftKey*, int32_t) { TriangleSolve(); }
// The right-triangle and unit keys get their text from a function because it depends on the state;
// the other two have fixed text.
const SoftKey KEY_RECT{RectLabel, 0, {}, RectAction, nullptr};
const SoftKey KEY_UNIT{UnitLabel, 0, {}, UnitAction, nullptr};
const SoftKey KEY_ALT{nullptr, 0, {u'A', u'l', u't'}, AltAction, nullptr};
const SoftKey KEY_SOLVE{nullptr, 0, {u'S', u'o', u'l', u'v', u'e'}, SolveAction, nullptr};
// The unit's label needs the last key, the widest.
const SoftKeySet KEYS{{&SOLVER_EDIT_KEY, &KEY_RECT, &KEY_SOLVE, nullptr, nullptr, &KEY_UNIT}, 0, nullptr};
// Same slots as KEYS with Alt in the empty fifth one, so no other key moves when a second triangle
// appears.
const SoftKeySet KEYS_WITH_ALT{{&SOLVER_EDIT_KEY, &KEY_RECT, &KEY_SOLVE, nullptr, &KEY_ALT, &KEY_UNIT}, 0, nullptr};

// Chooses the set from the current solution, so it has to run after g_solution changes.
void ShowKeys() {
  SetSoftKeys(TriangleAltOffered() ? &KEYS_WITH_ALT : &KEYS);
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

// Tests the stored value rather than printing it, so the −1 of an unknown part appears as an empty
// field.
void ShowPart(Cdialog* form, const void* state, uint32_t part) {
  const BcdReal x = TrianglePartValue(state, part);
  if (TrianglePartKnown(x))
    form->SetRealField(part, x);
  else
    form->SetTextField(part, u"");
}

void LoadFields(Cdialog* form) {
  const void* state = State();
  if (!form || !state) return;
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p) ShowPart(form, state, p);
  form->flags |= WINDOW_REDRAW;
}

// Forgets what a solve left: the second triangle and the highlights.
void Unsolved() {
  // Clearing the whole solution also clears its two flag, which makes ShowKeys below take the Alt
  // key away.
  if (g_solution) *g_solution = TriangleSolution{};
  if (g_form) g_form->highlightedEdits = 0;
  // PromptText reads the right-triangle flag, so a caller that changes the flag must store it
  // before calling Unsolved.
  g_message = PromptText();
  ShowKeys();
}

// The solution's shown triangle into its computed parts, in the state and the fields.
void ShowSolution(uint32_t first) {
  void* state = StateForWrite();
  if (!state || !g_solution) return;
  // The slots are packed: n advances only on computed parts, in part order. With a, b and A given,
  // the computed c, B and C take slots first + 0, + 1 and + 2, where first is 0 or 3.
  uint32_t n = 0;
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p) {
    if (!(g_solution->mask & TriangleMaskBit(p))) continue;
    SetTrianglePart(state, p, g_solution->slots[first + n]);
    ++n;
  }
  if (!g_form) return;
  LoadFields(g_form);
  // The highlight bits run the other way from the mask: part p is bit 5 − p in the mask but bit p
  // here. Three computed angles are 0x07 in the mask and 0x38 in highlightedEdits.
  uint32_t lit = 0;
  for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p)
    if (g_solution->mask & TriangleMaskBit(p)) lit |= 1u << p;
  g_form->highlightedEdits = lit;
}

// Zero passes, and so does an angle equal to the straight angle: in degrees 180 is accepted and
// 180.5 is not. Sides have no upper limit.
bool ValidValue(uint32_t part, const BcdReal& x) {
  if (BcdIsUndefined(&x) || x.kind < 0) return false;
  if (part < ANGLE_A) return true;
  const TriangleUnits u = TriangleUnitsOf(App());
  return BcdLessEqual(&x, &u.straight);
}

// ---- The picture ----
struct Point {
  int32_t x, y;
};

void Label(Cdialog* form, const char16_t* text, Point at) {
  const uint32_t attributes = uint32_t(3) << TEXT_SIZE_SHIFT | 12u | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
  DrawText(form, text, at.x, at.y, attributes,
           uint32_t(DesktopThemeColour(C_FOREGROUND)) | uint32_t(DesktopThemeColour(C_ALTERNATE)) << 16);
}

// Draws one of two fixed shapes chosen by the mode; the solved values do not change its
// proportions. Side letters sit near the midpoint of their side: in the right-triangle mode c
// lands at x = (212 + 304) / 2 + 4 = 262, since subtracting −4 moves it right, clear of the
// slanted line.
void DrawPicture(Cdialog* form) {
  const uint16_t ink = DesktopThemeColour(C_FOREGROUND);
  const bool rect = RectOn();
  // Vertices A, B, C; the side opposite each vertex bears its small letter.
  const Point A = rect ? Point{212, 134} : Point{208, 186}, B = {304, 186}, C = rect ? Point{212, 186} : Point{238, 134};
  DrawLine(form, A.x, A.y, B.x, B.y, ink);
  DrawLine(form, B.x, B.y, C.x, C.y, ink);
  DrawLine(form, C.x, C.y, A.x, A.y, ink);
  if (rect) {  // the right angle's square at C
    DrawLine(form, C.x, C.y - 8, C.x + 8, C.y - 8, ink);
    DrawLine(form, C.x + 8, C.y - 8, C.x + 8, C.y, ink);
  }
  Label(form, u"A", {A.x - 12, A.y - (rect ? 6 : 14)});
  Label(form, u"B", {B.x + 3, B.y - 14});
  Label(form, u"C", {C.x - (rect ? 12 : 4), C.y - (rect ? 14 : 17)});
  Label(form, u"a", {(B.x + C.x) / 2 + 4, (B.y + C.y) / 2 - 14});
  Label(form, u"b", {(A.x + C.x) / 2 - (rect ? 12 : 14), (A.y + C.y) / 2 - 10});
  Label(form, u"c", {(A.x + B.x) / 2 - (rect ? -4 : 4), (A.y + B.y) / 2 - (rect ? 14 : 16)});
}

}  // namespace

int32_t TriangleFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b) {
  if (!form || !App()) return 0;
  // The low byte of b is the field's index, which equals the part number because FIELDS lists the
  // parts in TrianglePart order.
  const uint32_t index = uint32_t(b) & 0xFF;
  switch (event) {
    case FORM_EVENT_BUILT:
      // Uses the form argument, so filling the fields does not depend on g_form being assigned
      // yet.
      LoadFields(form);
      return 1;
    case FORM_EVENT_VALIDATE:
      if (!a || index >= TRIANGLE_PART_COUNT) return 1;
      if (ValidValue(index, *reinterpret_cast<const BcdReal*>(a))) return 1;
      form->pendingRejection = TEXT_INVALID;
      return 0;
    case FORM_EVENT_CHANGED: {
      if (!(uint32_t(b) & FORM_INDEX_EDIT) || !a || index >= TRIANGLE_PART_COUNT) return 0;
      void* state = StateForWrite();
      if (!state) return 0;
      if (index == ANGLE_C && RectOn()) {
        // Writes the stored right angle back over whatever the field now holds, leaving the state
        // and the solution alone.
        ShowPart(form, state, ANGLE_C);  // locked: the right angle stays
        return 1;
      }
      SetTrianglePart(state, index, *reinterpret_cast<const BcdReal*>(a));
      Unsolved();
      return 1;
    }
    case FORM_EVENT_RESET_ITEM: {
      // Bits 8 to 15 of b carry the item's kind, which must be an edit field.
      if ((uint32_t(b) >> 8 & 0xFF) != FORM_ITEM_EDIT || index >= TRIANGLE_PART_COUNT) return 0;
      void* state = StateForWrite();
      if (!state || (index == ANGLE_C && RectOn())) return 1;
      SetTrianglePart(state, index, MakeBcdReal(BCD_KIND_NEGATIVE, 0, BCD_ONE_MANTISSA));
      ShowPart(form, state, index);
      Unsolved();
      return 1;
    }
    case FORM_EVENT_CLEARED: {
      void* state = StateForWrite();
      if (!state) return 0;
      // The flags lie behind the six parts, so clearing the parts leaves the right-triangle mode
      // on, and AngleC must then get its right angle back.
      const uint32_t flags = TriangleFlags(state);
      for (uint32_t p = 0; p < TRIANGLE_PART_COUNT; ++p)
        SetTrianglePart(state, p, MakeBcdReal(BCD_KIND_NEGATIVE, 0, BCD_ONE_MANTISSA));
      if (flags & TRIANGLE_FLAG_RECT) SetTrianglePart(state, ANGLE_C, TriangleUnitsOf(App()).right);
      LoadFields(form);
      Unsolved();
      return 1;
    }
    case FORM_EVENT_KEY: {
      const auto* key = reinterpret_cast<const WindowEvent*>(a);
      const uint8_t code = key ? EventKeyCode(*key) : 0;
      return code == KEY_MINUS || code == KEY_NEGATE ? 1 : 0;
    }
    case FORM_EVENT_EDIT:
      return index == ANGLE_C && RectOn() ? 1 : 0;
    case FORM_EVENT_PAINTED:
      DrawPicture(form);
      DrawFormTextLines(form, GetLangString(g_message) ? GetLangString(g_message) : u"", 8, MESSAGE_Y, 180);
      return 1;
    default:
      return 0;
  }
}

void TriangleToggleRect() {
  void* state = StateForWrite();
  if (!state) return;
  // The flag is flipped in the state first, because Unsolved at the end picks the prompt for two
  // or three values from it.
  const uint32_t flags = TriangleFlags(state) ^ TRIANGLE_FLAG_RECT;
  SetTriangleFlags(state, flags);
  if (flags & TRIANGLE_FLAG_RECT) {
    // AngleC has to be saved before the next line overwrites it.
    g_angleCBeforeRect = TrianglePartValue(state, ANGLE_C);
    SetTrianglePart(state, ANGLE_C, TriangleUnitsOf(App()).right);
  } else {
    SetTrianglePart(state, ANGLE_C, g_angleCBeforeRect);
  }
  if (g_form) LoadFields(g_form);
  Unsolved();
}

void TriangleSolve() {
  void* state = StateForWrite();
  if (!state || !g_solution) return;
  const TriangleUnits u = TriangleUnitsOf(App());
  // Indexed by TriangleStatus, so the order must follow that enum: status 2 gives TEXT_NOT_ENOUGH.
  // Entry 0 is a filler, because an angle sum that is too large has one text per unit and is
  // handled apart.
  static constexpr uint32_t MESSAGES[] = {0, TEXT_INFINITE, TEXT_NOT_ENOUGH, TEXT_NO_SIDE, TEXT_NO_SOLUTION, TEXT_SOLVED};
  const int32_t status = TriSolveCore(state, g_solution, u);
  g_message = status == TRIANGLE_ANGLES_TOO_LARGE ? (u.mode == ANGLE_DEGREES ? TEXT_SUM_DEGREES : TEXT_SUM_RADIANS)
                                                  : MESSAGES[status];
  // Refreshes the fields from the state even when no triangle was found; ShowSolution then adds
  // the results and highlights after a success. Those results are stored as ordinary known parts.
  if (g_form) LoadFields(g_form);
  if (status == TRIANGLE_SOLVED) ShowSolution(0);
  ShowKeys();
}

void TriangleAlternate() {
  if (!TriangleAltOffered()) return;
  // Flips between slots 0-2 and 3-5. The check above also guarantees that g_solution is not null.
  g_solution->showing ^= 1;
  ShowSolution(g_solution->showing ? 3 : 0);
}

void TriangleToggleAngleUnit() {
  CAppInstance* app = App();
  void* state = StateForWrite();
  if (!app || !state) return;
  // Read once before the mode changes, since the loop and the new mode both depend on the old
  // unit. DMS counts as degrees, so from there the key goes to radians and then to plain degrees.
  const bool degrees = TriangleAppInDegrees(app);
  for (uint32_t p = ANGLE_A; p <= ANGLE_C; ++p) {
    BcdReal x = TrianglePartValue(state, p);
    // Unknown angles keep their −1 mark; a known 60 degrees becomes about 1.0472.
    if (!TrianglePartKnown(x)) continue;
    if (degrees)
      BcdMulRound(&x, &TriangleDegreeFactor(), &x);
    else
      BcdDivRound(&x, &TriangleDegreeFactor(), &x);
    SetTrianglePart(state, p, x);
  }
  // The header word is the Home angle mode + 1.
  app->header.angleMode = uint32_t(degrees ? ANGLE_RADIANS : ANGLE_DEGREES) + 1;
  // Must follow the mode change to get the new unit's constant. Converting would drift:
  // 1.57079632679 / 0.0174532925199 is 89.9999999999 at 12 digits, not 90.
  if (TriangleFlags(state) & TRIANGLE_FLAG_RECT) SetTrianglePart(state, ANGLE_C, TriangleUnitsOf(app).right);
  if (g_form) LoadFields(g_form);
  Unsolved();
}

bool TriangleAltOffered() { return g_solution && g_solution->two; }

int32_t TriangleSolverStart(CAppInstance*) {
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 0;  // the Numeric view instead of view 0
}

int32_t OpenTriangleForm(const AppViewEntry*) {
  // Checked before anything is allocated, so a refusal leaves nothing to free.
  if (!Cdialog::DescriptionFits(&PAGE)) return 0;
  g_solution = new TriangleSolution{};
  g_message = PromptText();
  g_form = new TriangleDialog(WindowGeometry{0, 0, FORM_WIDTH, FORM_HEIGHT}, &PAGE, 0);
  g_form->flags |= WINDOW_OWNS_BUFFER;
  ShowKeys();
  return 1;
}

void LeaveTriangleForm(const AppViewEntry*) {
  // Both pointers are reset after the delete because TriangleAltOffered, TriangleSolve and the
  // toggles take null to mean that no form is open.
  delete g_form;
  g_form = nullptr;
  delete g_solution;
  g_solution = nullptr;
}

Cdialog* TriangleForm() { return g_form; }
const TriangleSolution* TriangleFormSolution() { return g_solution; }
uint32_t TriangleMessage() { return g_message; }
