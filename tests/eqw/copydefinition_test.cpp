// The focused equation list's definition copied with the app functions it calls written out: a
// one-line list whose label names the entry's own function, a store that records what it was
// handed, the refusals and the list's own action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eqw/formula/formulacache.h"
#include "eqw/views/copydefinition.h"
#include "eqw/views/equationlist.h"
#include "language/parser/parser.h"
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
  }
  void TearDown() override {
    delete list_;
    TheFormulaCache().Reset();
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
  CEQList* list_ = nullptr;
};

TEST_F(CopyDefinition, StoresTheParsedDefinitionOfTheCurrentEntry) {
  // This program's parser resolves no app function (that takes the app framework), so the walk
  // finds nothing to write out: the definition is stored as parsed, with and without a name cell.
  const EquationListDesc named = CopyList(COPY_CELLS);
  const EquationListDesc unnamed = CopyList(UNNAMED_CELLS);
  record_.texts[0] = u"X^2+2*X";
  record_.texts[9] = u"SIN(X)-X/3";
  Flashes();
  OpenAt(&named, 0, 1);
  CopyDefinitionWithRename();
  OpenAt(&named, 9, 1);
  CopyDefinitionWithRename();
  OpenAt(&unnamed, 0, 1);
  CopyDefinitionWithRename();
  EXPECT_EQ(Flashes(), 0);
  EXPECT_EQ(record_.stored, (std::vector<std::string>{Expected(0, u"X^2+2*X"), Expected(9, u"SIN(X)-X/3"),
                                                       Expected(0, u"X^2+2*X")}));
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
