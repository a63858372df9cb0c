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

#include <string>
#include <vector>

class CFormula;
class Cwindow;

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

}  // namespace eqwtest
