/*
 * Turns a stream of bytes into formulas and input events, with each choice drawn from EventBytes.
 * StartingFormula picks a content and a size and lays the formula out; PlayRandomEvent then draws
 * one event, hands it to the formula and returns a line naming it. The order of the draws gives
 * each byte its meaning, so adding, dropping or moving one changes what an existing buffer or seed
 * plays. Points also depend on the root's size at that moment.
 */
#include "tests/eqw/support/formula_events.h"

#include <vector>

#include "core/currentsettings.h"
#include "core/eventloop/windowevent.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace eqwtest {

namespace {

// What the keyboard and the menus type, with their flags and adjustments.
struct TypedSample {
  const char16_t* text;
  uint32_t flags;
  int16_t adjust;
};

// An entry's flags and adjustment travel with its text into MakeTextEvent. Many templates appear
// both open and closed, such as ABS( and ABS(), so that unfinished input is played too.
const TypedSample TEMPLATE_TEXTS[] = {
    {u"(", 0, 0},          {u")", 0, 0},           {u"()", 0x10, -1},       {u"{", 0, 0},
    {u"}", 0, 0},          {u"{}", 0, 0},          {u"''", 0, -1},          {u"'", 0, 0},
    {u"`", 0, 0},          {u"``", 0, 0},          {u"\"", 0, 0},           {u"\"\"", 0, 0},
    {u"_", 0, 0},          {u"/", 0, 0},           {u"/", 0x4, 0},          {u"^", 0, 0},
    {u"e^()", 0, 0},       {u"\u2081\u2080^", 0, 0}, {u"1\u2081\u2080^", 0, 0}, {u"\u221A", 0, 0},
    {u"\u221A ", 0, 0},    {u" \u221A ", 0, 0},    {u" NTHROOT ", 0, 0},    {u"\u222B(", 0, 0},
    {u"\u222B()", 0, 0},   {u"\u2211(", 0, 0},     {u"\u2211()", 0, 0},     {u"\u2202(", 0, 0},
    {u"\u2202()", 0, 0},   {u"ABS(", 0, 0},        {u"ABS()", 0, 0},        {u"PIECEWISE(", 0, 0},
    {u"PIECEWISE()", 0, 0}, {u"limit(", 0, 0},     {u"limit()", 0, 0},      {u"logb(,)", 0, 0},
    {u"|", 0, 0},          {u" | ", 0, 0},         {u"+/", 0, 0},           {u"\u00B0\u2032\u2033", 0, 0},
    {u"\u00B0", 0, 0},     {u"[", 0, 0},           {u"[]", 0, 0},           {u"]", 0, 0},
    {u"[[,],[,]]", 0, 0},  {u"[[,]]", 0, 0},       {u"[[],[]]", 0, 0},      {u",", 0, 0},
    {u";", 0, 0},          {u"\n", 0, 0},          {u"sin()", 0x10, -1},    {u"[[1,2],[3,4]]", 0, 0},
    {u"+", 0, 0},          {u"-", 0, 0},           {u"*", 0, 0},            {u" ", 0, 0},
};

const char16_t RANDOM_CHARACTERS[] = u"0123456789.,;+-*/^()[]{}xyzE\u2212\u03C0\uE003\u221E '\"`_|=<\n\u00B0";

const char16_t* const STARTING_TEXTS[] = {
    u"", u"2+3", u"1/2+x", u"[[1,2],[3,4]]", u"\u221A(2)*(a+b)", u"\"str\"", u"sin(x)^2", u"12.5\u03C0",
};

std::u16string RandomString(EventBytes* bytes) {
  std::u16string s;
  uint32_t n = 1 + bytes->Below(6);
  // sizeof counts bytes, so / 2 gives characters, and - 1 keeps the closing null out of the draw,
  // where it would cut the text short at c_str().
  for (uint32_t i = 0; i < n; ++i) s += RANDOM_CHARACTERS[bytes->Below(sizeof RANDOM_CHARACTERS / 2 - 1)];
  return s;
}

// A point somewhere over the formula, now and then outside it.
void RandomPoint(CFormula* f, EventBytes* bytes, int32_t* x, int32_t* y) {
  // The 20 extra pixels become a margin of 10 on each side: a root 50 wide gives x from -10 to 59.
  // Without a root the range is -10 to 29.
  int32_t w = f->root ? f->root->width + 20 : 40, h = f->root ? f->root->height + 20 : 40;
  *x = int32_t(bytes->Below(uint32_t(w))) - 10;
  *y = int32_t(bytes->Below(uint32_t(h))) - 10;
}

}  // namespace

// A spent buffer keeps giving 0, so events can still be drawn after its end: each choice then
// takes its first option, and PlayRandomEvent plays key 0. Without a buffer this is a xorshift
// generator that hands out the top byte of its state.
uint8_t EventBytes::Next() {
  if (data_) return used_ < size_ ? data_[used_++] : 0;
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return uint8_t(state_ >> 24);
}

std::unique_ptr<CFormula> StartingFormula(FormulaContextKind kind, EventBytes* bytes, Cwindow* window) {
  // Drawn before the switch for every kind, so DOCUMENT uses up these bytes as well although its
  // text is fixed.
  const char16_t* text = STARTING_TEXTS[bytes->Below(sizeof STARTING_TEXTS / sizeof *STARTING_TEXTS)];
  std::unique_ptr<CFormula> f;
  switch (kind) {
    case ENTRY_LINE: f = std::make_unique<CFormula>(LayoutContext{1, 1, 1, 0, 0, 0, -1}, text); break;
    case DISPLAY_ONLY: f = std::make_unique<CFormula>(DisplayContext(), text); break;
    case LINEAR_FIELD: f = std::make_unique<CFormula>(LayoutContext{1, 1, 1, 0, 1, 0, 3}, text); break;
    case LINEAR_WITH_NODES: f = std::make_unique<CFormula>(LayoutContext{1, 1, 1, 0, 2, 0, 3}, text); break;
    default: {
      FormatState state = DefaultDocumentFormatState();
      state.context = LayoutContext{1, 1, 1, 1, 0, 0, 3};
      // Half of the documents get a wrap width of 0, the others one of 60.
      state.wrapWidth = bytes->Below(2) ? 0 : 60;
      f = std::make_unique<CFormula>(state, u"ab cd\nef\n\ngh ij");
      break;
    }
  }
  // Widths run from 40 to 239 and heights from 12 to 71. The size is set before Relayout, so that
  // the layout is made for it.
  f->SetSize(40 + int32_t(bytes->Below(200)), 12 + int32_t(bytes->Below(60)));
  f->Relayout(window);
  return f;
}

std::string PlayRandomEvent(CFormula* f, Cwindow* window, EventBytes* bytes) {
  // Of ten values, 0 to 3 play a key, 4 and 5 a template text, 6 a random string, and 7 to 9 a
  // pointer event.
  uint32_t what = bytes->Below(10);
  if (what < 4) {
    // A key of any plane: plain, shifted, alpha and alpha-shifted codes.
    WindowEvent e;
    e.type = EVENT_KEY;
    // The keys the formula takes, without the three that clear it (they come with the other planes).
    static const uint8_t TAKEN[] = {2, 7, 8, 12, 19, 27, 30, 53, 58, 59, 63, 70, 104, 109, 110, 114};
    // One key in four is any code from 0 to 203; the others come from TAKEN, so that most keys
    // reach the formula's own handling.
    e.words[0] = bytes->Below(4) == 0 ? bytes->Below(204) : TAKEN[bytes->Below(sizeof TAKEN)];
    f->HandleKey(&e, window);
    return "key " + std::to_string(e.words[0]);
  }
  if (what < 7) {
    // This is a program-wide setting, not part of the formula, and it stays in force for later
    // events until the next text event draws again.
    SetCurrentNumberFormatWord(bytes->Below(2));
    std::u16string s;
    uint32_t flags = 0;
    int16_t adjust = 0;
    if (what < 6) {
      const TypedSample& t = TEMPLATE_TEXTS[bytes->Below(sizeof TEMPLATE_TEXTS / sizeof *TEMPLATE_TEXTS)];
      s = t.text;
      flags = t.flags;
      adjust = t.adjust;
    } else {
      s = RandomString(bytes);
      // Gives -1, 0 or 1.
      adjust = int16_t(bytes->Below(3)) - 1;
    }
    WindowEvent e = MakeTextEvent(s.c_str(), flags, adjust);
    f->InsertTyped(&e, window);
    std::string out = "text";
    // Characters are written as decimal codes, so quotes, line feeds and private-use characters
    // stay readable in a failure message: "2+" becomes "text 50 43".
    for (char16_t c : s) out += " " + std::to_string(c);
    return out;
  }
  // A pointer sequence event: down, up, tap, drag, long press (and the odd other type).
  static const uint32_t TYPES[] = {EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP, EVENT_DRAG, EVENT_DRAG,
                                   EVENT_LONG_PRESS, EVENT_POINTER_MOVE, EVENT_PINCH};
  WindowEvent e;
  // EVENT_DRAG stands twice in TYPES, so two pointer events in eight are drags. Types are drawn
  // independently, so a drag or an up may come without a down before it.
  e.type = TYPES[bytes->Below(8)];
  int32_t x, y;
  RandomPoint(f, bytes, &x, &y);
  if (e.type == EVENT_DRAG) {
    int32_t dx = int32_t(bytes->Below(41)) - 20, dy = int32_t(bytes->Below(41)) - 20;
    e.words[0] = PackPoint(dx, dy);
    // The second word is measured from the formula's recorded press point: a point at (30, 12)
    // after a press at (25, 10) gives (5, 2). The step in the first word is drawn separately and
    // need not agree with it.
    e.words[1] = PackPoint(x - f->pressX, y - f->pressY);
  } else {
    e.words[0] = PackPoint(x, y);
  }
  f->HandlePointer(&e, window);
  return "pointer " + std::to_string(e.type) + " " + std::to_string(x) + "," + std::to_string(y);
}

}  // namespace eqwtest
