// Lists and strings.
#include <string>
#include <vector>

#include "core/memory.h"
#include "numbers/valueconversions.h"
#include "values_support.h"

namespace {

using valuetest::Bits;
using valuetest::Int;
using valuetest::IsErrorCode;
using valuetest::ValuesTest;

using ValueListTest = ValuesTest;
using ValueStringTest = ValuesTest;

// Built from the stored length rather than up to a zero, so a length that counts past an embedded
// zero shows up as a mismatch.
std::u16string Text(const CalcValue* s) { return std::u16string(AsString(s)->text, AsString(s)->length); }

TEST_F(ValueListTest, NewListUpTo999Items) {
  CalcValue* list = NewList(999);
  ASSERT_EQ(ValueTypeOf(list), VALUE_LIST);
  EXPECT_EQ(AsList(list)->itemCount, 999);
  for (uint32_t i = 0; i < 999; ++i) ASSERT_EQ(AsList(list)->items[i], EmptyValue());
  EXPECT_EQ(list->refCount, 0);
  ValueDestroyIfUnused(list);
  EXPECT_EQ(NewList(1000), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
  // 65536 cut to 16 bits would be 0 and pass for an empty list, so the limit has to be tested on
  // the full count.
  EXPECT_EQ(NewList(65536), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
  CalcValue* none = NewList(-5);
  EXPECT_EQ(AsList(none)->itemCount, 0);
  ValueDestroyIfUnused(none);
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(NewList(10), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
}

TEST_F(ValueListTest, SetItemAddsAReferenceReplaceReleasesTheOld) {
  CalcValue* list = NewList(2);
  CalcValue* a = Int(1);
  ListSetItem(list, 0, a);
  EXPECT_EQ(a->refCount, 1);
  CalcValue* b = Int(2);
  // The list held the only reference to a, so the replacement frees it; the pointer must not be
  // read from here on.
  ListReplaceItem(list, 0, b);
  EXPECT_EQ(AsList(list)->items[0], b);
  // A two-item list is a heap block here (8-byte references): only b is left in the pools.
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, start_.pool16InUse + 1) << "a should be freed";
  ValueDestroyIfUnused(list);
}

// {10, 11, 12, 13, 14, 15} with start and end.
TEST_F(ValueListTest, RemoveRange) {
  struct Case {
    // end is exclusive and the range is clamped to the list: {1, 3} drops indices 1 and 2, {4,
    // 100} drops 4 and 5, {-1, 2} drops 0 and 1. With a start past the last item and a later end,
    // as in {7, 9}, nothing goes.
    int32_t start, end;
    std::vector<int> kept;  // empty with refused = the refusal
    // Set where a non-zero end lies before start. The values are compared as given, before
    // clamping: {100, 50} is refused although both lie past the six items.
    bool refused;
  };
  const Case cases[] = {
      {1, 3, {10, 13, 14, 15}, false},
      {0, 6, {}, false},
      {0, 1, {11, 12, 13, 14, 15}, false},
      {5, 6, {10, 11, 12, 13, 14}, false},
      {3, 3, {10, 11, 12, 13, 14, 15}, false},
      {4, 100, {10, 11, 12, 13}, false},
      {7, 9, {10, 11, 12, 13, 14, 15}, false},
      {2, 0, {10, 11, 12, 13}, false},  // end 0: the last start items go
      {0, 0, {10, 11, 12, 13, 14, 15}, false},
      {6, 0, {}, false},
      {100, 0, {}, false},
      {-1, 2, {12, 13, 14, 15}, false},
      {4, 2, {}, true},
      {1, -3, {}, true},
      {100, 50, {}, true},
  };
  // One source list serves all the cases, so ListRemoveRange has to build a new list and leave
  // this one as it was.
  CalcValue* list = NewList(6);
  for (uint32_t i = 0; i < 6; ++i) ListSetItem(list, i, Int(10 + i));
  for (const Case& c : cases) {
    CalcValue* r = ListRemoveRange(list, c.start, c.end);
    if (c.refused) {
      EXPECT_EQ(r, ErrorConstant(ERROR_INVALID_INPUT)) << c.start << "," << c.end;
      continue;
    }
    ASSERT_EQ(ValueTypeOf(r), VALUE_LIST) << c.start << "," << c.end;
    ASSERT_EQ(AsList(r)->itemCount, c.kept.size()) << c.start << "," << c.end;
    for (size_t k = 0; k < c.kept.size(); ++k) {
      EXPECT_EQ(Bits(AsList(r)->items[k]), static_cast<uint64_t>(c.kept[k])) << c.start << "," << c.end;
      EXPECT_EQ(AsList(r)->items[k]->refCount, 2) << "kept items are shared, one more reference";
    }
    // Gives back the result's references; otherwise the next case would find counts of 3 instead
    // of 2 on items kept in both.
    ValueDestroyIfUnused(r);
  }
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(AsList(list)->items[i]->refCount, 1);
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(ListRemoveRange(list, 1, 2), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
  mirel::host::FailHeapAfter(-1);
  ValueDestroyIfUnused(list);
}

TEST_F(ValueListTest, SetItemUnsharedCopiesAValueAlreadyInside) {
  CalcValue* list = NewList(2);
  ValueAddRef(list);  // a list that is stored into has a holder
  CalcValue* a = NewList(1);
  ListSetItem(a, 0, Int(7));
  ListSetItem(list, 0, a);
  // a already sits in slot 0, so slot 1 receives a copy that carries the 7 along, and a keeps its
  // count of 1.
  ListSetItemUnshared(list, 1, a);
  EXPECT_NE(AsList(list)->items[1], a);
  EXPECT_EQ(Bits(AsList(AsList(list)->items[1])->items[0]), 7u);
  EXPECT_EQ(a->refCount, 1);
  // Storing the list into itself stores a copy: no cycle.
  ListSetItemUnshared(list, 1, list);
  EXPECT_NE(AsList(list)->items[1], list);
  EXPECT_FALSE(ValueContains(AsList(list)->items[1], list));
  // A value from outside is stored as it is.
  CalcValue* b = Int(8);
  ListSetItemUnshared(list, 1, b);
  EXPECT_EQ(AsList(list)->items[1], b);
  ValueRelease(list);
  // An unheld list stored into itself is not disposed of under the store.
  CalcValue* temp = NewList(1);
  // temp has a count of 0, so taking and dropping a reference during the store could free it while
  // it is being written.
  ListSetItemUnshared(temp, 0, temp);
  EXPECT_EQ(ValueTypeOf(AsList(temp)->items[0]), VALUE_LIST);
  ValueDestroyIfUnused(temp);
}

TEST_F(ValueListTest, FindErrorGivesTheErrorAndDisposesOfTheList) {
  CalcValue* fine = NewList(2);
  ListSetItem(fine, 0, Int(1));
  EXPECT_EQ(ListFindError(fine), fine);
  ValueDestroyIfUnused(fine);
  CalcValue* bad = NewList(3);
  ListSetItem(bad, 0, Int(1));
  ListSetItem(bad, 1, ErrorConstant(24));
  ListSetItem(bad, 2, ErrorConstant(47));
  // The lowest index wins, 24 before 47. The call has disposed of bad, so the test must not
  // destroy it again.
  EXPECT_EQ(ListFindError(bad), ErrorConstant(24));
  // An allocated error outlives its list as an unheld temporary.
  CalcValue* level = ValueCopy(ErrorConstant(ERROR_INTERRUPTED));
  CalcValue* withLevel = NewList(1);
  ListSetItem(withLevel, 0, level);
  CalcValue* found = ListFindError(withLevel);
  EXPECT_EQ(found, level);
  // Leaving the list took the count from 1 to 0 without freeing the error, so the caller now has
  // to dispose of it.
  EXPECT_EQ(found->refCount, 0);
  EXPECT_EQ(ErrorCodeOf(found), 65);
  ValueDestroyIfUnused(found);
}

TEST_F(ValueStringTest, NewStringFromTextN) {
  struct Case {
    const char16_t* text;
    // -1 reads up to the terminator. Otherwise count limits the source characters, and a zero
    // still ends the text sooner: withZero with 5 gives "ab". The upper limit applies to count
    // itself, so 65536 is refused even for "abc".
    int32_t count;
    // Folds each pair of quotes into one and keeps a lone quote. count applies before folding: a""
    // with 2 reads the a and one quote, which gives a".
    bool unescape;
    const char16_t* expected;  // null: no string
  };
  static const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd', 0};
  const Case cases[] = {
      {u"abc", -1, false, u"abc"},
      {u"abcdef", 3, false, u"abc"},
      {withZero, 5, false, u"ab"},
      {u"abc", 0, false, u""},
      {nullptr, 5, false, u""},
      {nullptr, -1, true, u""},
      {u"abc", 65535, false, u"abc"},
      {u"abc", 65536, false, nullptr},
      {u"a\"\"b", -1, true, u"a\"b"},
      {u"a\"\"b", -1, false, u"a\"\"b"},
      {u"\"\"\"\"", -1, true, u"\"\""},
      {u"\"", -1, true, u"\""},
      {u"\"\"\"", -1, true, u"\"\""},
      {u"a\"\"", 2, true, u"a\""},
      {u"\"\"x", 3, true, u"\"x"},
  };
  for (const Case& c : cases) {
    CalcValue* s = NewStringFromTextN(c.text, c.count, c.unescape);
    if (!c.expected) {
      EXPECT_EQ(s, nullptr) << c.count;
      continue;
    }
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(ValueTypeOf(s), VALUE_STRING);
    EXPECT_EQ(Text(s), std::u16string(c.expected)) << c.count;
    EXPECT_EQ(AsString(s)->text[AsString(s)->length], 0) << "terminated";
    // Two bytes per character of the folded text plus a fixed 8, so "abc" gives 14.
    EXPECT_EQ(ValueStorageSize(s), 2u * AsString(s)->length + 8);
    ValueDestroyIfUnused(s);
  }
  mirel::host::FailHeapAfter(0);
  // A text this long needs the heap, so the forced failure is reached.
  EXPECT_EQ(NewStringFromTextN(u"a longer text than sixteen bytes", -1, false), nullptr);
}

TEST_F(ValueStringTest, NewStringLimitsAndTerminator) {
  CalcValue* s = NewString(65535);
  ASSERT_EQ(ValueTypeOf(s), VALUE_STRING);
  EXPECT_EQ(AsString(s)->length, 65535);
  EXPECT_EQ(AsString(s)->text[65535], 0);
  EXPECT_EQ(ValueStorageSize(s), 2u * 65535 + 8);
  ValueDestroyIfUnused(s);
  EXPECT_EQ(NewString(65536), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
}

TEST_F(ValueStringTest, ConcatStrings) {
  CalcValue* ab = ConcatStrings(u"ab", u"cd");
  EXPECT_EQ(Text(ab), u"abcd");
  ValueDestroyIfUnused(ab);
  CalcValue* empty = ConcatStrings(u"", u"");
  EXPECT_EQ(AsString(empty)->length, 0);
  ValueDestroyIfUnused(empty);
  // 40000 + 25535 = 65535, the greatest length accepted; the extra y pushed below makes it 65536.
  std::u16string a(40000, u'x'), b(25535, u'y');
  CalcValue* full = ConcatStrings(a.c_str(), b.c_str());
  ASSERT_EQ(ValueTypeOf(full), VALUE_STRING);
  EXPECT_EQ(AsString(full)->length, 65535);
  EXPECT_EQ(AsString(full)->text[40000], u'y');
  ValueDestroyIfUnused(full);
  b.push_back(u'y');
  EXPECT_EQ(ConcatStrings(a.c_str(), b.c_str()), ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
  mirel::host::FailHeapAfter(0);
  // Failed memory gives null here, while an excessive length gives an error value, so a caller has
  // to handle both.
  EXPECT_EQ(ConcatStrings(u"a longer text", u" than sixteen bytes"), nullptr);
}

TEST_F(ValueStringTest, StringToHeapTextCopiesWithTheTerminator) {
  CalcValue* s = NewStringFromTextN(u"hi", -1, false);
  char16_t* t = StringToHeapText(s);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::u16string(t), u"hi");
  EXPECT_NE(static_cast<void*>(t), static_cast<void*>(AsString(s)->text));
  MemFree(t);
  ValueDestroyIfUnused(s);
}

}  // namespace
