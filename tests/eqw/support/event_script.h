// Event scripts for formula tests: one event a line, played into a formula laid out for a test
// window, so that expected results are written as text.
//
//   key N                          key code N
//   text "S" [flags=F] [adjust=A]  a text event; S is UTF-8, \" and \\ escape
//   down X Y | up X Y | tap X Y | long X Y   pointer events at (X, Y) of the formula's area
//   drag DX DY TX TY               a drag: moved (DX, DY) since the last report, (TX, TY) since the press
//   step MS                        time passes; the formula keeps no clock, so nothing happens
//
// After each line the player notes the answer and the state: the text form with "|" at the
// caret's offset (or "@-1" when it falls nowhere) and the kinds from the root down to the caret.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eqw/formula/formula.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "ui/gfx/bitmap.h"
#include "ui/windows/window.h"

namespace eqwtest {

// The text form with the caret, and the path to the caret: "2+3/(|) fraction.1".
std::string CaretState(const CFormula& f);

struct ScriptStep {
  std::string line;
  int answer;
  std::string state;  // CaretState after the step
};

// Plays every line; each step is laid out for window and checked by the tree checker (a failure
// there is reported as a test failure naming the line).
std::vector<ScriptStep> PlayScript(CFormula* f, Cwindow* window, const std::string& script);
// The steps as "line -> answer: state" lines, for a failure message.
std::string Transcript(const std::vector<ScriptStep>& steps);

// A key code handed to the formula, the tree checked after it; the formula's answer.
int Key(CFormula& f, Cwindow* window, int code);

// One script and what its last step must give.
struct Case {
  const char* script;
  int answer;
  const char* state;
};

// Formulas of a test window of 320 x 120 on a screen of its own.
class ScriptTest : public EqwTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Plays the case into a formula of the context and text whose area is the window's.
  void Run(const Case& c, LayoutContext context, const char16_t* text = u"");
  std::unique_ptr<Cbitmap> screen_;
  std::unique_ptr<Cwindow> window_;
};

}  // namespace eqwtest
