/*
 * Plays scripts of key, text and pointer events on a formula and records the answer and caret
 * state after each line. PlayScript lays out the formula, lets Play turn the line into an event
 * and deliver it, then lays out again, checks the tree and stores the step. ScriptTest::Run
 * compares only the last step with the expected case, but prints the whole transcript on a
 * mismatch.
 */
#include "tests/eqw/support/event_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {

namespace {

// UTF-16 never needs more units than UTF-8 has bytes, so the byte count is a sufficient limit.
std::u16string Utf16(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  out.resize(Utf8ToWide(s.c_str(), out.data(), s.size()));
  return out;
}

// The quoted text of a text line, unescaped.
std::string Quoted(std::istringstream& in) {
  std::string out;
  char c;
  while (in.get(c) && c != '"') {
  }
  while (in.get(c) && c != '"') {
    // The second read replaces the backslash with the character after it, which is taken
    // literally: \" gives a quote and \n gives the letter n.
    if (c == '\\' && in.get(c)) {
      out += c;
      continue;
    }
    out += c;
  }
  return out;
}

int Play(CFormula* f, Cwindow* window, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "key") {
    int code = 0;
    in >> code;
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = static_cast<uint32_t>(code);
    return f->HandleKey(&e, window);
  }
  if (verb == "text") {
    std::u16string text = Utf16(Quoted(in));
    uint32_t flags = 0;
    int adjust = 0;
    std::string option;
    while (in >> option) {
      // Base 0 lets the flags be written in hexadecimal, so "flags=0x10" gives 16; adjust is
      // decimal.
      if (option.rfind("flags=", 0) == 0) flags = static_cast<uint32_t>(std::stoul(option.substr(6), nullptr, 0));
      if (option.rfind("adjust=", 0) == 0) adjust = std::stoi(option.substr(7));
    }
    WindowEvent e = MakeTextEvent(text.c_str(), flags, static_cast<int16_t>(adjust));
    return f->InsertTyped(&e, window);
  }
  // Coordinates left out of the line stay 0; only a drag uses the second point.
  WindowEvent e;
  int32_t a = 0, b = 0, c = 0, d = 0;
  in >> a >> b >> c >> d;
  if (verb == "drag") {
    e.type = EVENT_DRAG;
    e.words[0] = PackPoint(a, b);
    e.words[1] = PackPoint(c, d);
    return f->HandlePointer(&e, window);
  }
  // Sends no event, so the caller just lays out, checks and records the present state.
  if (verb == "step") return 0;
  e.type = verb == "down" ? EVENT_POINTER_DOWN : verb == "up" ? EVENT_POINTER_UP : verb == "tap" ? EVENT_TAP
         : verb == "long"                                                                          ? EVENT_LONG_PRESS
                                                                                                   : EVENT_NONE;
  if (e.type == EVENT_NONE) {
    ADD_FAILURE() << "unknown script line: " << line;
    return -1;
  }
  e.words[0] = PackPoint(a, b);
  return f->HandlePointer(&e, window);
}

}  // namespace

// Unlike PlayScript, this checks the tree without laying it out again.
int Key(CFormula& f, Cwindow* window, int code) {
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = static_cast<uint32_t>(code);
  int answer = f.HandleKey(&e, window);
  EXPECT_EQ(CheckFormula(f), "") << "after key " << code;
  return answer;
}

// Text "ab" with the caret at 1 reads "a|b". An offset outside the text gives the whole text and "
// @-1" instead.
std::string CaretState(const CFormula& f) {
  char16_t* text = f.GetText();
  std::u16string s = text ? text : u"";
  MemFree(text);
  int32_t at = f.CursorTextOffset();
  std::string out;
  if (at >= 0 && static_cast<size_t>(at) <= s.size())
    out = Utf8Text(s.substr(0, at)) + "|" + Utf8Text(s.substr(at));
  else
    out = Utf8Text(s) + " @-1";
  std::string path;
  for (const CEqw5Node* n = f.cursor.node; n && n->parent; n = n->parent) {
    std::string step = std::string(KindName(n->parent->KindCode())) + "." + std::to_string(n->IndexInParent());
    // The walk climbs from the caret's node, so each step goes in front and the path reads from
    // the root down.
    path = path.empty() ? step : step + " " + path;
  }
  return path.empty() ? out : out + " " + path;
}

std::vector<ScriptStep> PlayScript(CFormula* f, Cwindow* window, const std::string& script) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(script);
  std::string line;
  f->Relayout(window);
  while (std::getline(lines, line)) {
    // Leading spaces are dropped so that scripts can be indented, and lines of spaces alone record
    // no step.
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first);
    int answer = Play(f, window, line);
    f->Relayout(window);
    std::string problem = CheckFormula(*f);
    // Not fatal, so the remaining lines still play and appear in the transcript.
    if (!problem.empty()) ADD_FAILURE() << "after \"" << line << "\": " << problem;
    steps.push_back({line, answer, CaretState(*f)});
  }
  return steps;
}

std::string Transcript(const std::vector<ScriptStep>& steps) {
  std::string out;
  for (const ScriptStep& s : steps) out += s.line + " -> " + std::to_string(s.answer) + ": " + s.state + "\n";
  return out;
}

void ScriptTest::SetUp() {
  EqwTest::SetUp();
  // The screen leaves two pixels on every side of the 320 by 120 window.
  screen_ = std::make_unique<Cbitmap>(324, 124);
  window_ = std::make_unique<Cwindow>(screen_.get(), 2, 2, 320, 120);
}

void ScriptTest::TearDown() {
  // The window was built on the screen's pointer, so it goes first.
  window_.reset();
  screen_.reset();
  EqwTest::TearDown();
}

void ScriptTest::Run(const Case& c, LayoutContext context, const char16_t* text) {
  CFormula f(context, text);
  f.SetSize(320, 120);
  std::vector<ScriptStep> steps = PlayScript(&f, window_.get(), c.script);
  // Stops here for a script without steps, because back() needs at least one element.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().answer, c.answer) << Transcript(steps);
  EXPECT_EQ(steps.back().state, c.state) << Transcript(steps);
}

}  // namespace eqwtest
