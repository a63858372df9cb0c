// Resetting and deleting entries of the list and matrix catalogues, as a table of entry kinds.
#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/cas/casbridge.h"
#include "numbers/containers.h"
#include "numbers/values.h"
#include "numbers/vars.h"
#include "ui/catalogues/catalogentries.h"
#include "window_fixture.h"

namespace {

class CatalogEntries : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    list = static_cast<VariableList*>(MemAlloc(sizeof(VariableList)));
    *list = VariableList{0, 0, 0, nullptr};
  }
  void TearDown() override {
    FreeVariableList(list);
    while (core->userVariableCount > 0) DeleteUserVariable(core.get(), core->userVariableCount - 1);
    for (CalcValue*& v : core->lists)
      if (v) ValueRelease(v), v = nullptr;
    for (CalcValue*& v : core->matrices)
      if (v) ValueRelease(v), v = nullptr;
    if (held) ValueRelease(held);
    WindowTest::TearDown();
  }
  void Hold(CalcValue** slot, CalcValue* v) {
    ValueAddRef(v);
    *slot = v;
  }
  // One entry of each sort: L1 (kind 6), M2 (kind 4), a complex slot (kind 3), a string slot
  // (kind 2), the user variable "UV" and the CAS variable "casv".
  void Fill(bool second = false) {
    Hold(&core->lists[1], NewList(3));
    Hold(&core->matrices[2], NewList(2));
    Hold(&held, NewStringFromTextN(u"abc", -1, false));
    ASSERT_EQ(StoreUserVariable(core.get(), u"UV", NewStringFromTextN(u"user", -1, false)), 1);
    // Stored before any entry points into the table (storing may move it).
    if (second) {
      ASSERT_EQ(StoreUserVariable(core.get(), u"UW", NewStringFromTextN(u"second", -1, false)), 1);
    }
    ASSERT_TRUE(AddVariableListEntry(list, u"L1", 6, &core->lists[1]));
    ASSERT_TRUE(AddVariableListEntry(list, u"M2", 4, &core->matrices[2]));
    ASSERT_TRUE(AddVariableListEntry(list, u"Z", 3, &held));
    ASSERT_TRUE(AddVariableListEntry(list, u"S", 2, &held));
    ASSERT_TRUE(AddVariableListEntry(list, u"UV", VARIABLE_KIND_OTHER, &core->userVariables[0].value));
    CalcValue* dummy = nullptr;
    ASSERT_TRUE(AddVariableListEntry(list, u"casv", VARIABLE_KIND_CAS, &dummy));
    list->entries[5].value = nullptr;  // a CAS entry holds no calculator value
  }
  std::u16string Names() {
    std::u16string out;
    for (uint32_t i = 0; i < list->count; ++i) out += std::u16string(list->entries[i].name) + u" ";
    return out;
  }
  VariableList* list = nullptr;
  CalcValue* held = nullptr;
};

TEST_F(CatalogEntries, ResetEmptiesBuiltInValuesByKindAndRemovesTheOthers) {
  struct Case {
    int32_t index;
    bool reset;  // else delete
    int32_t type;  // of the emptied value; −1 when the entry leaves the list
    const char16_t* label;
  };
  const Case cases[] = {
      {0, true, VALUE_LIST, u"Reset"},   {1, true, VALUE_MATRIX, u"Reset"}, {2, true, VALUE_REAL, u"Reset"},
      {3, true, VALUE_STRING, u"Reset"}, {4, true, -1, u"Delete"},          {5, true, -1, u"Delete"},
      {1, false, VALUE_LIST, u"Reset"},  {3, false, VALUE_LIST, u"Reset"},  {4, false, -1, u"Delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << (c.reset ? " reset" : " delete"));
    TearDown();
    SetUp();
    Fill();
    EXPECT_EQ(std::u16string(CatalogResetLabel(list, c.index)), c.label);
    const std::u16string name = list->entries[c.index].name;
    ASSERT_EQ(c.reset ? ResetCatalogEntry(list, c.index) : DeleteCatalogEntry(list, c.index), 1);
    if (c.type < 0) {
      EXPECT_EQ(list->count, 5u);
      EXPECT_EQ(Names().find(name + u" "), std::u16string::npos);
      if (name == u"UV") {
        EXPECT_EQ(core->userVariableCount, 0);
      }
      continue;
    }
    ASSERT_EQ(list->count, 6u);
    const VariableListEntry& e = list->entries[c.index];
    const CalcValue* v = *static_cast<CalcValue**>(e.value);
    EXPECT_EQ(ValueTypeOf(v), c.type);
    EXPECT_EQ(e.size, ValueIsHeap(v) ? ValueStorageSize(v) : 0u);
    if (c.type == VALUE_LIST) {
      EXPECT_EQ(reinterpret_cast<const ListValue*>(v)->itemCount, 0);
    }
    if (c.type == VALUE_STRING) {
      EXPECT_EQ(reinterpret_cast<const StringValue*>(v)->length, 0);
    }
    // Home lists and matrices are written again at the next save.
    if (c.index == 0) {
      EXPECT_EQ(core->changedLists, 1 << 1);
    }
    if (c.index == 1) {
      EXPECT_EQ(core->changedMatrices, 1 << 2);
    }
  }
}

TEST_F(CatalogEntries, DeletingAllKeepsTheOtherSlotsBoundAndEmptiesBuiltIns) {
  Fill(true);
  // "UV" sits in the first user slot; delete it while "UW" is listed after it.
  ASSERT_TRUE(AddVariableListEntry(list, u"UW", VARIABLE_KIND_OTHER, &core->userVariables[1].value));
  ASSERT_EQ(ResetCatalogEntry(list, 4), 1);
  ASSERT_EQ(std::u16string(list->entries[5].name), u"UW");
  EXPECT_EQ(list->entries[5].value, &core->userVariables[0].value);
  EXPECT_EQ(std::u16string(CatalogResetLabel(list, 5)), u"Delete");
  DeleteAllCatalogEntries(list);
  EXPECT_EQ(Names(), u"L1 M2 Z S ");
  EXPECT_EQ(core->userVariableCount, 0);
  for (uint32_t i = 0; i < list->count; ++i) EXPECT_EQ(ValueTypeOf(*static_cast<CalcValue**>(list->entries[i].value)), VALUE_LIST);
}

}  // namespace
