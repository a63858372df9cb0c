// Typed text into formulas, as event scripts: characters, the template strings, fractions around
// the operand before the caret, matrices, the argument separator and the linear modes.
#include <gtest/gtest.h>

#include "core/eventloop/windowevent.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/matrixeditableflag.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/event_script.h"

namespace eqwtest {
namespace {

using TypingTest = ScriptTest;

LayoutContext TwoD() { return LayoutContext{1, 1, 1, 0, 0, 0, 3}; }

TEST_F(TypingTest, TemplatesOnAnEmptyRow) {
  // The path after the text names the kinds from the root down to the caret's text with the index
  // of each child on the way.
  const Case cases[] = {
      {"text \"2\"\ntext \"+\"\ntext \"3\"\ntext \"/\"", 1, "2+3/(|) line.1 fraction.1 line.0"},
      {"text \"2\"\ntext \"/\" flags=4", 1, "2((|)/()) line.1 fraction.0 line.0"},
      {"text \"/\"", 1, "(|)/() line.1 fraction.0 line.0"},
      {"text \".\"\ntext \"/\"", 1, "./| line.0"},
      {"text \"2+.\"\ntext \"/\"", 1, "2+./| line.0"},
      {"text \"2.\"\ntext \"/\"", 1, "2./(|) line.1 fraction.1 line.0"},
      {"text \"e^()\"", 1, "e^(|) line.1 power.0 line.0"},
      {"text \"₁₀^\"", 1, "₁₀^(|) line.1 power.0 line.0"},
      {"text \"1₁₀^\"", 1, "1₁₀^(|) line.1 power.0 line.0"},
      {"text \".\"\ntext \"^\"", 1, ".^| line.0"},
      {"text \"√\"", 1, "√(|) line.1 root.0 line.0"},
      // An empty index is not written: the caret in it has no linear offset.
      {"text \" NTHROOT \"", 1, "√() @-1 line.1 root.0 line.0"},
      {"text \"∫(\"", 1, "∫() @-1 line.1 integral.2 line.0"},
      {"text \"∑(\"", 1, "∑(,|,,) line.1 sigma.1 line.0"},
      {"text \"limit(\"", 1, "limit(,|,) line.1 limit.1 line.0"},
      {"text \"∂(\"", 1, "∂(|,) line.1 derivative.0 line.0"},
      {"text \"ABS(\"", 1, "ABS(|) line.1 abs.0 line.0"},
      {"text \"PIECEWISE(\"", 1, "PIECEWISE(,|,) line.1 piecewise.0 line.0"},
      {"text \"logb(,)\"", 1, "logb(,|) line.1 logb.1 line.0"},
      {"text \"|\"", 1, "|(|) line.1 where.0 line.0"},
      {"text \" | \"", 1, "|(|) line.1 where.0 line.0"},
      {"text \"5\"\ntext \"+/\"", 1, "5|+()/() line.0"},
      {"text \"°′″\"", 1, "|°′″ line.0"},
      {"text \"30\"\ntext \"°\"\ntext \"15\"\ntext \"°\"\ntext \"20\"\ntext \"°\"", 1, "30°15′20″| line.0"},
      {"text \"°\"\ntext \"°\"", 1, "°′| line.0"},
      {"text \"''\" adjust=-1", 1, "'|' line.0"},
      {"text \"(\"\ntext \"()\"\ntext \"{}\"", 1, "(({|})) line.6"},
      {"text \"7\"\ntext \"_\"", 1, "7_(|) line.1 unit.0 line.0"},
      {"text \"x\"\ntext \"_\"", 1, "x_| line.0"},
      {"text \"\\\"\"\ntext \"/\"", 1, "\"/|\" line.1 string.0 line.0"},
      {"text \"\"", 1, "| line.0"},
  };
  for (const Case& c : cases) Run(c, TwoD());
}

TEST_F(TypingTest, TooDeepTakesCharacters) {
  // Each root adds a template and a row: after nine the caret's text lies 20 levels down.
  std::string script;
  for (int i = 0; i < 10; ++i) script += "text \"√\"\n";
  script += "text \"/\"";
  CFormula f(TwoD(), u"");
  std::vector<ScriptStep> steps = PlayScript(&f, window_.get(), script);
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "√(";
  EXPECT_EQ(steps.back().state.substr(0, nine.size() + 5), nine + "√/|") << Transcript(steps);
  EXPECT_EQ(f.EntryKind(), 1);
}

TEST_F(TypingTest, Matrices) {
  const Case cases[] = {
      {"text \"[\"", 1, "[|] line.1 matrix.0 line.0"},
      {"text \"[]\"", 1, "[|] line.1 matrix.0 line.0"},
      {"text \"[[,],[,]]\"", 1, "[[|,],[,]] line.1 matrix.0 line.0"},
      {"text \"[[,]]\"", 1, "[[|,]] line.1 matrix.0 line.0"},
      {"text \"[[],[]]\"", 1, "[[|],[]] line.1 matrix.0 line.0"},
      {"text \"[[,]]\"\ntext \"[[,]]\"", 0, "[[|,]] line.1 matrix.0 line.0"},
      {"text \"[[,]]\"\ntext \"[[],[]]\"", 0, "[[|,]] line.1 matrix.0 line.0"},
      {"text \"]\"", 0, "| line.0"},
      {"text \"[[,]]\"\ntext \"]\"", 1, "[[,]]| line.2"},
      // The separator: the next cell, a new column at the end of the last one, the rest of a cell
      // moved into the new column.
      {"text \"[[,]]\"\ntext \",\"", 1, "[[,|]] line.1 matrix.1 line.0"},
      {"text \"[[,]]\"\ntext \",\"\ntext \",\"", 1, "[[,,|]] line.1 matrix.2 line.0"},
      {"text \"[[,]]\"\ntext \"12\"\nkey 7\ntext \",\"", 1, "[[1,|2,]] line.1 matrix.1 line.0"},
      {"text \"[[],[]]\"\ntext \"ab\"\nkey 7\nkey 7\ntext \",\"", 1, "[[,|ab],[,]] line.1 matrix.1 line.0"},
      // In a piecewise definition: a new pair after a condition, a character after a value.
      {"text \"PIECEWISE(\"\nkey 8\ntext \",\"", 1, "PIECEWISE(,,,|,) line.1 piecewise.2 line.0"},
      {"text \"PIECEWISE(\"\ntext \",\"", 1, "PIECEWISE(,,|,) line.1 piecewise.0 line.0"},
      {"text \"1\"\ntext \",\"", 1, "1,| line.0"},
  };
  for (const Case& c : cases) Run(c, TwoD());
}

TEST_F(TypingTest, BracketInsideAMatrixTogglesItsHandlesWithItsFlag) {
  // The flag decides the stride of every cell walk: the handles come and go with it, and the caret
  // stays in its cell. The player checks the tree after every step.
  CFormula f(TwoD(), u"");
  std::vector<ScriptStep> steps =
      PlayScript(&f, window_.get(), "text \"[[,],[,]]\"\ntext \"1\"\nkey 12\nkey 8\ntext \"4\"\ntext \"[\"");
  auto* m = static_cast<CEqw5NodeMatrix*>(f.root->ChildAt(1));
  ASSERT_EQ(m->KindCode(), EQW_KIND_MATRIX);
  EXPECT_FALSE(m->editable);
  EXPECT_EQ(m->ChildCount(), 4);
  EXPECT_EQ(steps.back().state, "[[1,],[,4|]] line.1 matrix.3 line.0") << Transcript(steps);
  steps = PlayScript(&f, window_.get(), "text \"[\"");
  EXPECT_TRUE(m->editable);
  EXPECT_EQ(m->ChildCount(), 9);
  EXPECT_EQ(steps.back().state, "[[1,],[,4|]] line.1 matrix.4 line.0") << Transcript(steps);
  // Off again with the caret on a handle: it moves to the end of the cell before.
  f.cursor.Init(m->ChildAt(5), 0);
  ASSERT_EQ(f.cursor.node->KindCode(), EQW_KIND_MATRIX_EDITING);
  EqwEditContext edit;
  edit.Init(&f.cursor, f.selection);
  SetMatrixEditable(m, false, &edit);
  f.Relayout(window_.get());
  EXPECT_EQ(CheckFormula(f), "");
  EXPECT_EQ(CaretState(f), "[[1,],[,4|]] line.1 matrix.3 line.0");
}

TEST_F(TypingTest, ThroughTheTextParser) {
  const Case cases[] = {
      {"text \"sin()\"", 1, "sin(|) line.2"},
      {"text \"sin(\"\ntext \"x\"\ntext \")\"\ntext \"cos()\"", 1, "sin(x)cos(|) line.6"},
      // A matrix typed into the empty cell of an editable 1 x 1 matrix becomes its cells.
      {"text \"[\"\ntext \"[[1,2],[3,4]]\"", 1, "[[1,2],[3,4|]] line.1 matrix.4 line.0"},
      {"text \"[\"\ntext \"[\"\ntext \"[[1,2],[3,4]]\"", 1, "[[1,2],[3,4|]] line.1 matrix.3 line.0"},
      {"text \"[[,]]\"\nkey 8\ntext \"[5,6]\"", 1, "[[,5,6|]] line.1 matrix.2 line.0"},
      {"text \"[1,2]\"", 1, "[1,2]| line.2"},
  };
  for (const Case& c : cases) Run(c, TwoD());
}

TEST_F(TypingTest, LinearModeTwoAtTheTopLevel) {
  LayoutContext mode2{1, 1, 1, 0, 2, 0, 3};
  const Case cases[] = {
      {"text \"'\"", 1, "'|' line.1 quote.0 line.0"},
      {"text \"''\"", 1, "'|' line.1 quote.0 line.0"},
      {"text \"`\"", 1, "`|` line.1 backquote.0 line.0"},
      {"text \"\\\"\\\"\"", 1, "\"|\" line.1 string.0 line.0"},
      {"text \"(\"", 1, "(|) line.1 container.0 line.0"},
      {"text \")\"", 1, "(|) line.1 container.0 line.0"},
      {"text \"{}\"", 1, "{|} line.1 container.0 line.0"},
      {"text \"12\"\ntext \"_\"", 1, "12_(|) line.1 unit.0 line.0"},
      {"text \"a\"\ntext \"_\"", 1, "a_| line.0"},
      {"text \"[[,]]\"", 1, "[[|,]] line.1 matrix.0 line.0"},
      {"text \"2\"\ntext \"/\"", 1, "2/| line.0"},
      {"text \"√\"", 1, "√| line.0"},
  };
  for (const Case& c : cases) Run(c, mode2);
  LayoutContext linear{1, 1, 1, 0, 1, 0, 3};
  Run({"text \"(\"\ntext \"[[,]]\"\ntext \"'\"", 1, "([[,]]'| line.0"}, linear);
}

TEST_F(TypingTest, RefusedAndIgnoredEvents) {
  CFormula f(TwoD(), u"");
  WindowEvent typed = MakeTextEvent(u"2");
  EXPECT_EQ(f.InsertTyped(nullptr, window_.get()), 0);
  CFormula shown(LayoutContext{1, 1, 0, 0, 0, 0, 3}, u"");
  EXPECT_EQ(shown.InsertTyped(&typed, window_.get()), 0);
  EXPECT_TRUE(shown.IsEmpty());
  WindowEvent none = MakeTextEvent(nullptr);
  EXPECT_EQ(f.InsertTyped(&none, window_.get()), 1);
  EXPECT_TRUE(f.IsEmpty());
}

}  // namespace
}  // namespace eqwtest
