// Indexed reads and stores of the home lists and matrices: growing, appending, rows and columns,
// and the errors of bad indices.
#include "home_values_fixture.h"
#include "line_cases.h"

namespace langtest {
namespace {

class IndexedAccess : public HomeValuesTest {
 protected:
  void RunAll(std::initializer_list<LineCase> cases) { ExpectLines(cases); }
};

TEST_F(IndexedAccess, ListsGrowWithZerosAndIndexZeroAppends) {
  RunAll({
      {u"L1:={1,2}", u"{1,2}"},
      {u"L1(5):=9", u"9"},
      {u"L1", u"{1,2,0,0,9}"},
      {u"L1(0):=7", u"7"},
      {u"L1", u"{1,2,0,0,9,7}"},
      {u"L1(2)", u"2"},
      {u"L1(0)", u"error 24"},
      {u"L1(7)", u"error 24"},
      {u"L1(\"a\")", u"error 47"},
      {u"L1(1.5)", u"error 47"},
      {u"L1(1000):=1", u"error 38"},
      {u"L1", u"{1,2,0,0,9,7}"},  // a failed store leaves the list
      {u"L2:={{1,2},{3}}", u"{{1,2},{3}}"},
      {u"L2(1,2)", u"2"},
      {u"L2(3,2):=5", u"5"},
      {u"L2", u"{{1,2},{3},{0,5}}"},
      {u"L3:=[1,2]", u"{1,2}"},  // a vector stored into a list becomes its elements
  });
}

// Stores from the language mark the slot, so the next power-down writes its file; a failed store
// marks nothing.
TEST_F(IndexedAccess, StoresMarkTheSlotForTheNextSave) {
  core_->changedLists = 0;
  core_->changedMatrices = 0;
  RunAll({{u"L4(\"a\"):=1", u"error 47"}, {u"M2(0,0):=1", u"error 24"}});
  EXPECT_EQ(core_->changedLists, 0);
  EXPECT_EQ(core_->changedMatrices, 0);
  RunAll({{u"L4:={1}", u"{1}"}, {u"L0(2):=5", u"5"}, {u"M2:=[[1]]", u"[[1]]"}});
  EXPECT_EQ(core_->changedLists, (1 << 4) | (1 << 0));
  EXPECT_EQ(core_->changedMatrices, 1 << 2);
}

TEST_F(IndexedAccess, StoringIntoASharedListLeavesTheOtherHolder) {
  RunAll({
      {u"L1:={{1,2}}", u"{{1,2}}"},
      {u"L2:=L1", u"{{1,2}}"},
      {u"L1(1,1):=5", u"5"},
      {u"L1", u"{{5,2}}"},
      {u"L2", u"{{1,2}}"},
      {u"L1(2):=L1", u"{{5,2}}"},
      {u"L1", u"{{5,2},{{5,2}}}"},
  });
}

TEST_F(IndexedAccess, MatricesGrowAndGiveRowsAndColumns) {
  RunAll({
      {u"M1:=[[1,2],[3,4]]", u"[[1,2],[3,4]]"},
      {u"M1(3,4):=1", u"1"},
      {u"M1", u"[[1,2,0,0],[3,4,0,0],[0,0,0,1]]"},
      {u"M1:=[[1,2,3],[4,5,6]]", u"[[1,2,3],[4,5,6]]"},
      {u"M1(−2)", u"[2,5]"},
      {u"M1(2)", u"[4,5,6]"},
      {u"M1(2,3)", u"6"},
      {u"M1(3,1)", u"error 24"},
      {u"M1(0)", u"error 24"},
      {u"M1(−4)", u"error 24"},
      {u"M1(1):=[7]", u"[7]"},
      {u"M1", u"[[7,0,0],[4,5,6]]"},
      {u"M1(−4):=[1,2,3]", u"[1,2,3]"},
      {u"M1", u"[[7,0,0,1],[4,5,6,2],[0,0,0,3]]"},
      {u"M1(1):=5", u"error 47"},
      {u"M1(1,1):=\"x\"", u"error 47"},
      {u"M1(1,1):=(1,2)", u"1+2*\uE003"},
      {u"M1(1,1)==(1,2)", u"1"},
      {u"M1(2,1)", u"4"},
      {u"M2:=[1,2]", u"[1,2]"},
      {u"M2(4):=3", u"3"},
      {u"M2", u"[1,2,0,3]"},
      {u"M2(2,1)", u"error 45"},
      {u"M2(1,1):=1", u"error 45"},
      {u"M3:=5", u"[[5]]"},
      {u"M3:={{1,2},{3,4}}", u"[[1,2],[3,4]]"},
      {u"M3:={{1,2},{3}}", u"error 47"},
  });
}

TEST_F(IndexedAccess, MatrixGrowthIsLimitedInBothDirectionsAtOnce) {
  RunAll({
      {u"M1:=[[1]]", u"[[1]]"},
      {u"M1(30,30):=1", u"error 38"},  // 29 × 29 more places
      {u"M1", u"[[1]]"},
      {u"M1(23,23):=1", u"1"},         // 22 × 22 = 484
      {u"SIZE(M1)", u"{23,23}"},
      {u"M2:=[[1]]", u"[[1]]"},
      {u"M2(1,700):=2", u"2"},         // one direction only
      {u"SIZE(M2)", u"{1,700}"},
      {u"M2(60000,1):=2", u"error 38"},  // beyond user memory
      {u"SIZE(M2)", u"{1,700}"},
  });
}

}  // namespace
}  // namespace langtest
