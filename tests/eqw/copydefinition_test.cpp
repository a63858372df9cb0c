// The focused equation list's definition copied with the app functions it calls written out: a
// fake app whose F1 and F2 give definitions, a one-line list whose label names the entry's own
// function, a store that records what it was handed, the refusals and the list's own action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/programs/appinstance.h"
#include "eqw/formula/formulacache.h"
#include "eqw/views/copydefinition.h"
#include "eqw/views/equationlist.h"
#include "language/cmds/commandentry.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "numbers/values.h"
#include "tests/eqw/support/eqw5_fixture.h"

namespace eqwtest {
namespace {

struct CopyRecord {
  std::u16string texts[10];
  std::vector<std::string> stored;  // entry: printed value
  std::vector<int32_t> ownAction;
};
CopyRecord* g_copy = nullptr;

std::string CopyPrinted(const CalcValue* v) {
  char16_t* t = ObjectToText(v, -1, -1, -1);
  std::string s;
  for (const char16_t* p = t; p && *p; ++p) s += *p < 0x80 ? char(*p) : '?';
  MemFree(t);
  return s;
}

CalcValue* Definition(const CommandEntry* entry, CalcValue**, int32_t) {
  return ParseText(entry->parameter == 1 ? u"X^2" : u"3*X", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
}
// As the app framework's definition variables: F1(X) or F1 alone.
constexpr CommandEntry AppFunction(const char16_t* name, int32_t which) {
  CommandEntry e{};
  e.name = name;
  e.run = Definition;
  e.maxArgs = 1;
  e.evaluateMask = 0xFFFF;
  e.parameter = which;
  e.kindFlags = 0x45;
  e.syntaxClass = SYNTAX_FUNCTION;
  return e;
}
const CommandEntry APP_FUNCTIONS[] = {AppFunction(u"F1", 1), AppFunction(u"F2", 2)};
const AppVarGroup APP_FUNCTION_GROUP[] = {{758, 2, APP_FUNCTIONS, 0}};

intptr_t CopyText(int32_t e, int32_t, intptr_t) { return reinterpret_cast<intptr_t>(g_copy->texts[e].c_str()); }
void CopyStore(int32_t e, int32_t, CalcValue* v) { g_copy->stored.push_back(std::to_string(e) + ": " + CopyPrinted(v)); }
void OwnCopy(int32_t e) { g_copy->ownAction.push_back(e); }

const EquationCellDesc COPY_LABEL{EQ_CELL_LABEL, 0, 0, 0, 0, [](int32_t, int32_t) -> const char16_t* { return u"F\u25C7(X)"; }};
const EquationCellDesc COPY_FORMULA = [] {
  EquationCellDesc d{EQ_CELL_FORMULA, 1, 2, 1, 0, nullptr, nullptr, CopyText};
  d.store = CopyStore;
  return d;
}();
const EquationCellDesc COPY_CHECK{EQ_CELL_CHECK_BOX, 1, 0, 2, 0, nullptr, nullptr,
                                  [](int32_t, int32_t, intptr_t) -> intptr_t { return 0; }};
const EquationCellDesc* const COPY_CELLS[3] = {&COPY_LABEL, &COPY_FORMULA, &COPY_CHECK};
const EquationCellDesc* const UNNAMED_CELLS[3] = {nullptr, &COPY_FORMULA, &COPY_CHECK};

EquationListDesc CopyList(const EquationCellDesc* const* cells, void (*own)(int32_t) = nullptr) {
  EquationListDesc d;
  d.entryCount = 10;
  d.cellsPerLine = 3;
  d.linesPerEntry = 1;
  d.cells = cells;
  d.copyDefinition = own;
  return d;
}

class CopyDefinition : public Eqw5Test {
 protected:
  void SetUp() override {
    Eqw5Test::SetUp();
    record_ = CopyRecord{};
    g_copy = &record_;
    appRecord_ = AppRecord{};
    appRecord_.varGroupCount = 1;
    appRecord_.varGroups = APP_FUNCTION_GROUP;
    app_.header.record = &appRecord_;
    core_->currentApp = &app_;
    // The parser finds names through the interpreter, as the firmware installs it.
    savedParser_ = CurrentParserServices();
    ParserServices parser = savedParser_;
    parser.resolveName = ResolveNameLimits;
    SetParserServices(&parser);
  }
  void TearDown() override {
    delete list_;
    TheFormulaCache().Reset();
    SetParserServices(&savedParser_);
    core_->currentApp = nullptr;
    g_copy = nullptr;
    Eqw5Test::TearDown();
  }
  void OpenAt(const EquationListDesc* d, int32_t entry, int32_t cell) {
    delete list_;
    list_ = CEQList::Create(d, 1);
    ASSERT_NE(list_, nullptr);
    list_->RestoreState({entry, cell, 0, nullptr});
  }
  // The expected text parsed and printed as the list's value would be.
  std::string Expected(int32_t entry, const char16_t* text) {
    CalcValue* v = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    std::string s = std::to_string(entry) + ": " + CopyPrinted(v);
    ValueDestroyIfUnused(v);
    return s;
  }

  CopyRecord record_;
  AppRecord appRecord_{};
  CAppInstance app_;
  ParserServices savedParser_;
  CEQList* list_ = nullptr;
};

TEST_F(CopyDefinition, WritesOutTheAppFunctionsButTheEntrysOwn) {
  const EquationListDesc named = CopyList(COPY_CELLS);
  record_.texts[0] = u"F1(X)+F2(X)";
  record_.texts[1] = u"F1(X)+F2(X)+2";
  record_.texts[2] = u"SIN(X)-X/3";  // nothing to write out
  record_.texts[9] = u"F2(X)-F1(X)";  // the label says F0: both written out
  Flashes();
  for (int32_t e : {0, 1, 2, 9}) {
    OpenAt(&named, e, 1);
    CopyDefinitionWithRename();
  }
  EXPECT_EQ(Flashes(), 0);
  EXPECT_EQ(record_.stored, (std::vector<std::string>{Expected(0, u"F1(X)+3*X"), Expected(1, u"X^2+F2(X)+2"),
                                                       Expected(2, u"SIN(X)-X/3"), Expected(9, u"3*X-X^2")}));
}

TEST_F(CopyDefinition, WithoutANameCellEveryCallIsWrittenOut) {
  const EquationListDesc unnamed = CopyList(UNNAMED_CELLS);
  record_.texts[0] = u"F1(X)-F2(X)";
  OpenAt(&unnamed, 0, 1);
  CopyDefinitionWithRename();
  EXPECT_EQ(record_.stored, (std::vector<std::string>{Expected(0, u"X^2-3*X")}));
}

TEST_F(CopyDefinition, RefusesWhatIsNoDefinitionAndDefersToTheListsOwnAction) {
  const EquationListDesc named = CopyList(COPY_CELLS);
  const EquationListDesc own = CopyList(COPY_CELLS, OwnCopy);
  record_.texts[0] = u"1+";
  Flashes();
  CopyDefinitionWithRename();  // no focused list
  EXPECT_EQ(Flashes(), 0);
  struct Case {
    const EquationListDesc* list;
    int32_t entry, cell;
    int flashes;
    std::vector<int32_t> own;
  } cases[] = {{&named, 0, 1, 1, {}},     // "1+" does not parse
               {&named, 3, 2, 1, {}},     // a check box is no formula
               {&own, 3, 2, 1, {}},       // not even for the list's own action
               {&own, 4, 1, 0, {4}}};     // which runs instead
  for (const Case& c : cases) {
    record_.ownAction.clear();
    OpenAt(c.list, c.entry, c.cell);
    ASSERT_EQ(list_->Cell(), c.cell);
    Flashes();
    CopyDefinitionWithRename();
    EXPECT_EQ(Flashes(), c.flashes) << c.entry << "," << c.cell;
    EXPECT_EQ(record_.ownAction, c.own) << c.entry << "," << c.cell;
  }
  EXPECT_TRUE(record_.stored.empty());
}

}  // namespace
}  // namespace eqwtest
