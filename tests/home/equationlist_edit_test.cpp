// An equation list editing its formula in the real shared entry line: the line takes the text,
// the edit keys and its share of the height, and gives everything back when the edit ends.
#include <algorithm>
#include <string>

#include "eqw/views/equationlist.h"
#include "tests/home/entryline_fixture.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"

namespace hometest {
namespace {

std::u16string g_formula = u"X^2+1";
intptr_t FormulaText(int32_t, int32_t, intptr_t) { return reinterpret_cast<intptr_t>(g_formula.c_str()); }
const EquationCellDesc FORMULA{EQ_CELL_FORMULA, 1, 1, 0, 0, nullptr, nullptr, FormulaText};
const EquationCellDesc* const CELLS[1] = {&FORMULA};
const EquationListDesc LIST = [] {
  EquationListDesc d;
  d.entryCount = 3;
  d.cellsPerLine = 1;
  d.linesPerEntry = 1;
  d.cells = CELLS;
  return d;
}();

TEST_F(EntryLineTest, AnEquationListEditsInTheLineAndGetsItsHeightBack) {
  SetRpnSetting(false);
  core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (1u << FLAGS_ENTRY_SHIFT);
  CEQList* list = CEQList::Create(&LIST, 1);
  ASSERT_NE(list, nullptr);
  const int32_t height = list->height;
  list->EditAction();
  EXPECT_EQ(gDesktop->GetFocus(0), line_);
  EXPECT_EQ(gDesktop->GetFocus(1), list);
  EXPECT_EQ(Text(), u"X^2+1");
  EXPECT_EQ(std::u16string(SoftKey::Label(MenuBar()->KeySet().keys[5])), u"OK");
  // The list keeps at most two thirds of the shared height and the line sits right below it.
  const int32_t total = line_->y + line_->height - list->y;
  EXPECT_LE(list->height, 2 * total / 3);
  EXPECT_EQ(line_->y, list->y + list->height);
  EXPECT_EQ(list->SavedHeight(), height);
  // Cancel ends the edit: focus, height and the list's own keys come back.
  MenuBar()->PressKey(4);
  EXPECT_EQ(gDesktop->GetFocus(0), list);
  EXPECT_EQ(list->height, height);
  EXPECT_EQ(std::u16string(SoftKey::Label(MenuBar()->KeySet().keys[0])), u"Edit");
  EXPECT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  delete list;
}

TEST_F(EntryLineTest, AnEquationListClosedWhileEditingEndsTheEdit) {
  CEQList* list = CEQList::Create(&LIST, 1);
  ASSERT_NE(list, nullptr);
  list->EditAction();
  ASSERT_EQ(GetFormServices().fieldEditOwner(), list);
  delete list;
  EXPECT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  EXPECT_NE(gDesktop->GetFocus(0), line_);
}

// As an app's slot does: each call makes the text anew in the form asked for and frees the last one.
char16_t* g_lent = nullptr;
intptr_t RemadeText(int32_t, int32_t, intptr_t mode) {
  std::u16string made = mode == EQ_TEXT_EDITING ? u"X^2+1" : u"X\u00B2+1";
  delete[] g_lent;
  g_lent = new char16_t[made.size() + 1];
  std::copy(made.c_str(), made.c_str() + made.size() + 1, g_lent);
  return reinterpret_cast<intptr_t>(g_lent);
}

// Opening the editor lays the list out again, which asks for the display text: the text being
// handed to the editor must not be the one that call frees, in either entry mode.
TEST_F(EntryLineTest, AnEditTakesTheTextThatTheListsNextLayoutReplaces) {
  const EquationCellDesc remade{EQ_CELL_FORMULA, 1, 1, 0, 0, nullptr, nullptr, RemadeText};
  const EquationCellDesc* const cells[1] = {&remade};
  EquationListDesc desc = LIST;
  desc.cells = cells;
  for (uint32_t entry : {0u, 1u}) {
    SCOPED_TRACE(entry == 0 ? "textbook" : "algebraic");
    SetRpnSetting(false);
    core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (entry << FLAGS_ENTRY_SHIFT);
    CEQList* list = CEQList::Create(&desc, 1);
    ASSERT_NE(list, nullptr);
    list->EditAction();
    EXPECT_NE(Text().find(u"X^2+1"), std::u16string::npos) << std::string(Text().begin(), Text().end());
    MenuBar()->PressKey(4);
    delete list;
  }
  delete[] g_lent;
  g_lent = nullptr;
}

}  // namespace
}  // namespace hometest
