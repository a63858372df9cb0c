// List commands through the language: one line a row with its printed result, the commands that
// evaluate parts (leak checks of the fixture cover their error paths), and a seeded sweep of SORT
// and POS over random mixed-type lists.
#include <algorithm>
#include <random>
#include <vector>

#include "interpreter_support.h"
#include "line_cases.h"
#include "numbers/vars.h"
#include "language/cmds/handlers_list.h"
#include "language/operators/operators.h"
#include "numbers/bcdcomplex.h"
#include "numbers/matrixvalues.h"

namespace langtest {
namespace {

// Each row is one whole line run by itself, and a refusal prints as "error" with a number, so
// values and refusals are compared as plain text in the same way. The pairs of rows mark where
// lists and arrays part ways: SUB({1,2,3},3,2) gives an empty list while SUB([1,2,3],3,2) is error
// 24. An end past the last item is cut back, so SUB({1,2,3},2,9) gives {2,3}.
const LineCase kListCases[] = {
    // List literals evaluate their items.
    {u"{1+1,2}", u"{2,2}"},
    {u"{1,{2*3}}", u"{1,{6}}"},
    {u"{}", u"{}"},
    {u"{1/0,2}", u"error 4"},
    {u"EVALLIST(5)", u"5"},
    {u"CONCAT({1,2},3,{4})", u"{1,2,3,4}"},
    {u"CONCAT(5)", u"{5}"},
    {u"SUB({1,2,3},2,9)", u"{2,3}"},
    {u"SUB({1,2,3},3,2)", u"{}"},
    {u"SUB({1,2,3},0,2)", u"error 24"},
    {u"SUB({},1,2)", u"{}"},
    {u"SUB(5,1,2)", u"error 47"},
    {u"SUB([1,2,3,4],2,3)", u"[2,3]"},
    {u"SUB([1,2,3],3,2)", u"error 24"},
    {u"SUB([[1,2,3],[4,5,6]],{1,2},{2,9})", u"[[2,3],[5,6]]"},
    {u"SUB([[1,2],[3,4]],{2,1},{1,1})", u"error 24"},
    {u"SUB([[1,2],[3,4]],{0,1},{1,1})", u"error 24"},
    {u"REVERSE({1,2,3})", u"{3,2,1}"},
    {u"REVERSE(1)", u"error 47"},
    {u"SORT({3,1,2,1})", u"{1,1,2,3}"},
    {u"SORT({\"b\",\"a\"})", u"{\"a\",\"b\"}"},
    {u"SORT(5)", u"error 47"},
    {u"POS({1,2,2},2)", u"2"},
    {u"POS({1,2},\"a\")", u"0"},
    {u"POS(1,1)", u"error 47"},
    {u"SIZE({\"ab\",\"c\"})", u"2"},
    {u"DIM({\"ab\",\"c\"})", u"{2,1}"},
    {u"SIZE(5)", u"1"},
    {u"SIZE(\"abc\")", u"3"},
    {u"SIZE([[1,2,3],[4,5,6]])", u"{2,3}"},
    {u"SIZE([1,2,3])", u"{3}"},
    {u"MAKELIST(X^2,X,1,4)", u"{1,4,9,16}"},
    {u"MAKELIST(X,X,5,1)", u"{5,4,3,2,1}"},
    {u"MAKELIST(X,X,5,1,1)", u"{}"},
    {u"MAKELIST(X,X,1,2,0.5)", u"{1,1.5,2}"},
    {u"MAKELIST(X*X+1,X,1,2)", u"{2,5}"},
    {u"MAKELIST({X},X,1,2)", u"{{1},{2}}"},  // items keep the counter's value of their turn
    {u"MAKELIST(X,X,\"a\",2)", u"error 47"},
    {u"MAKELIST(X,X,1,1000)", u"error 38"},
    {u"SIZE(MAKELIST(X,X,1,999))", u"999"},
    {u"MAKELIST(1/(X-2),X,1,3)", u"error 4"},
    {u"∆LIST({1,4,9})", u"{3,5}"},
    {u"∆LIST({1})", u"error 57"},
    {u"∆LIST(1)", u"error 47"},
    {u"∆LIST({1,\"a\"})", u"error 47"},
    {u"∑LIST({1,2,3})", u"6"},
    {u"∑LIST({})", u"error 57"},
    {u"∑LIST({7})", u"7"},
    {u"∑LIST(5)", u"5"},
    {u"∑LIST({{1,2},{3,4}})", u"{4,6}"},
    {u"∑LIST({1,\"a\"})", u"\"1a\""},
    {u"∑LIST({1,[1]})", u"error 47"},
    {u"∏LIST({2,3,4})", u"24"},
    {u"∏LIST({7})", u"error 57"},
    {u"∏LIST(2)", u"error 47"},
    {u"REPLACE({1,2,3,4},2,{9,8})", u"{1,9,8,4}"},
    {u"REPLACE({1,2,3},3,{9,8})", u"{1,2,9}"},
    {u"REPLACE({1,2},5,{9})", u"{1,2}"},
    {u"REPLACE({1,2},0,{9})", u"error 24"},
    {u"REPLACE({1,2},1,9)", u"error 24"},
    {u"REPLACE(\"abc\",5,\"xy\")", u"\"abc xy\""},
    {u"REPLACE(\"abcd\",2,\"X\")", u"\"aXcd\""},
    {u"REPLACE(\"aaa\",\"aa\",\"b\")", u"\"ba\""},
    {u"REPLACE(\"abc\",\"\",\"x\")", u"error 24"},
    {u"REPLACE(\"abc\",0,\"x\")", u"error 47"},
    {u"REPLACE([[1,2],[3,4]],{2,2},[[9,9]])", u"[[1,2],[3,9]]"},
    {u"REPLACE([[1,2],[3,4]],{3,1},[[9]])", u"error 24"},
    {u"REPLACE([[1,2],[3,4]],{1,1},5)", u"error 47"},
    {u"REPLACE([1,2,3],2,[7,8,9])", u"[1,7,8]"},
    {u"REPLACE(5,1,2)", u"error 47"},
    {u"EXECON(\"&1+&2\",{1,2,3},{10,20})", u"{11,22}"},
    {u"EXECON(\"&2-&1\",{1,4,9})", u"{3,5}"},
    {u"EXECON(\"&12-&11\",{1,4,9},{0})", u"{3,5}"},
    {u"EXECON(\"&1*2\",[1,2,3])", u"[2,4,6]"},
    {u"EXECON(\"&1+&2\",[[1,2],[3,4]],[[10,20],[30,40]])", u"[[11,22],[33,44]]"},
    {u"EXECON(\"STRING(&1)\",[1,2])", u"{\"1\",\"2\"}"},
    {u"EXECON(\"&1\",{-1})", u"{−1}"},
    {u"EXECON(\"&x\",{1})", u"error 24"},
    {u"EXECON(\"&3\",{1},{2})", u"error 24"},
    {u"EXECON(\"&2\",{1})", u"error 24"},  // one item: nothing at offset 1
    {u"EXECON(5,{1})", u"error 24"},
    {u"EXECON(\"&1\",5)", u"error 24"},
    {u"EXECON(\"1/(&1-1)\",{3,1})", u"error 4"},
    {u"EXECON(\"&1+\",{1})", u"error 22"},
    {u"EDITLIST(M1)", u"error 24"},
    {u"EDITLIST(L1)", u"{}"},
};

// The home lists the lines loaded or stored are let go before the leak check.
class ListCommands : public InterpreterTest {
 protected:
  // The slots are reached through core_, so they are released before the base class takes its
  // turn.
  void TearDown() override {
    for (int32_t i = 0; i < 10; ++i) ValueSlotRelease(GetHomeListSlot(core_.get(), i));
    InterpreterTest::TearDown();
  }
};

TEST_F(ListCommands, Cases) {
  ExpectLines(kListCases);
}

// The lines depend on their order: the first stores L1 and the later ones read it. The sum is
// 5+6+7 = 18, and the closing read of L1 would show {7,6,5} if REVERSE had worked in place.
TEST_F(ListCommands, ListVariablesThroughTheCommands) {
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"L1:={5,6,7}")), "{5,6,7}");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"EDITLIST(L1)")), "{5,6,7}");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST(L1)")), "18");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"EVALLIST(L1)")), "{5,6,7}");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"REVERSE(L1)")), "{7,6,5}");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"L1")), "{5,6,7}");  // the commands made new lists
}

// ---- The sweep ----

CalcValue* RandomItem(std::mt19937& rng, int depth);

// Calls RandomItem for its items, which may call back here for a nested list. With n of 0 the loop
// does not run and the list stays empty.
CalcValue* RandomList(std::mt19937& rng, int depth, uint32_t n) {
  CalcValue* list = NewList(static_cast<int32_t>(n));
  // The added level is what ends the recursion: the outer list has depth 0, its items depth 1, and
  // the items of a nested list depth 2, where RandomItem draws no more lists.
  for (uint32_t k = 0; k < n; ++k) ListReplaceItem(list, k, RandomItem(rng, depth + 1));
  return list;
}

CalcValue* RandomItem(std::mt19937& rng, int depth) {
  // Kinds 5 and 6, a list and an integer object, are drawn only below depth 2. Without this limit,
  // lists could nest without bound.
  std::uniform_int_distribution<int> kind(0, depth < 2 ? 6 : 4);
  // Eleven possible values against lists of up to 23 items make equal numbers frequent, which both
  // the sort and the search need to be tried on.
  std::uniform_int_distribution<int> small(-5, 5);
  switch (kind(rng)) {
    case 0:
    case 1:
      return IntToObject(small(rng), 1);
    case 2: {
      BcdComplex z{};
      IntToBcd(small(rng), &z.re);
      IntToBcd(small(rng), &z.im);
      return NewComplex(&z, 0);
    }
    case 3: {
      // One letter out of a, b and c with its terminator; so few texts make duplicates likely.
      char16_t text[2] = {static_cast<char16_t>(u'a' + (rng() % 3)), 0};
      return NewStringFromTextN(text, 1, false);
    }
    case 4: {
      CalcValue* m = NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, 1 + rng() % 2, 1, false);
      return FinishMatrixResult(m);
    }
    case 5:
      // Passes its own depth on unchanged, since RandomList adds the level. The nested list has 0
      // to 2 items.
      return RandomList(rng, depth, rng() % 3);
    default:
      return NewInteger(static_cast<uint32_t>(rng() % 4), 0, 8, 0);
  }
}

// Calls a command's handler directly, without parser or command table entry. The argument count
// follows from b: a null b means a command of one argument, as for RunSort.
CalcValue* CallHandler(CalcValue* (*handler)(const CommandEntry*, CalcValue**, int32_t), CalcValue* a, CalcValue* b) {
  CalcValue* args[4] = {a, b, nullptr, nullptr};
  return handler(nullptr, args, b ? 2 : 1);
}

// SORT gives a permutation of its items (numbers alone in order), POS the leading equal item.
TEST_F(ListCommands, SortAndPosSweepOverMixedLists) {
  // The fixed seed repeats the same lists on each run with the same standard library, so the round
  // number in a failure message is enough to find the case again.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 10000; ++round) {
    CalcValue* list = RandomList(rng, 0, rng() % 24);
    // The test's own reference keeps the list, and with it the pointer in, valid through both
    // handler calls; it is given back at the end of the round.
    ValueAddRef(list);
    const ListValue* in = AsList(list);
    CalcValue* sorted = CallHandler(RunSort, list, nullptr);
    ASSERT_EQ(ValueTypeOf(sorted), VALUE_LIST);
    // These hold item pointers, not values, so the later comparison asks that the sorted list
    // contain the very same objects, each as often as before.
    std::vector<CalcValue*> before(in->items, in->items + in->itemCount);
    std::vector<CalcValue*> after(AsList(sorted)->items, AsList(sorted)->items + AsList(sorted)->itemCount);
    // An empty list also counts as numbers only; the loop below starts at 1 and then has nothing
    // to compare.
    bool numbersOnly = std::all_of(before.begin(), before.end(), [](CalcValue* v) { return ValueTypeOf(v) == VALUE_REAL; });
    if (numbersOnly) {
      for (size_t k = 1; k < after.size(); ++k) {
        BcdReal x{}, y{};
        ObjectToBcd(after[k - 1], &x);
        ObjectToBcd(after[k], &y);
        // Asks that no item be less than the one before it, which lets equal neighbours pass.
        EXPECT_FALSE(BcdLess(&y, &x)) << "round " << round;
      }
    }
    // Sorting both by address removes the order and leaves a comparison of contents. It has to
    // follow the order check above, which needs the items as the command left them.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "round " << round;
    ValueDestroyIfUnused(sorted);

    // The count is tested first, so an empty list never reaches the remainder by zero and gets a
    // random probe. Otherwise about half the probes are items of the list, for which a hit is
    // certain.
    CalcValue* probe = in->itemCount && rng() % 2 ? in->items[rng() % in->itemCount] : RandomItem(rng, 0);
    ValueAddRef(probe);
    CalcValue* pos = CallHandler(RunPos, list, probe);
    int32_t at = -1;
    ASSERT_TRUE(ObjectToInt(pos, &at, false)) << "round " << round;
    ASSERT_GE(at, 0);
    // Positions count from 1 and 0 means not found, so the item count itself is a valid answer.
    ASSERT_LE(at, static_cast<int32_t>(in->itemCount));
    if (at > 0) {
      EXPECT_EQ(ValueCompare(in->items[at - 1], probe), 0);
    }
    // The number of leading items that must differ from the probe: for position 3 these are items
    // 0 and 1, for position 0 the whole list. This proves that the hit is the first one.
    int32_t before_hit = at > 0 ? at - 1 : static_cast<int32_t>(in->itemCount);
    for (int32_t k = 0; k < before_hit; ++k) EXPECT_NE(ValueCompare(in->items[k], probe), 0) << "round " << round;
    ValueDestroyIfUnused(pos);
    ValueRelease(probe);
    ValueRelease(list);
  }
}

}  // namespace
}  // namespace langtest
