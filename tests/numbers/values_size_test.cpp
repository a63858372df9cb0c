// Stored sizes by type (the device's form: 4-byte references), the value stream buffer and the
// user-memory budget.
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "language/stream/valuestream.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "values_support.h"

namespace {

using valuetest::Int;
using valuetest::IsErrorCode;
using valuetest::ValuesTest;

using ValueSizeTest = ValuesTest;

// A name value built by hand: qualifier q, name n.
CalcValue* NewName(const std::u16string& qualifier, const std::u16string& name) {
  // The 2 extra units are the zero ends of both strings. For F1 with no qualifier that gives 6 +
  // 2·(0 + 2 + 2) = 14 bytes, the size expected below.
  size_t bytes = offsetof(NameValue, text) + 2 * (qualifier.size() + name.size() + 2);
  auto* v = static_cast<NameValue*>(ValueAlloc(bytes));
  ValueInitHeader(&v->head, VALUE_NAME);
  // Both lengths are stored in single bytes, so neither part may exceed 255 units.
  v->head.count = static_cast<uint8_t>(qualifier.size());
  v->nameLength = static_cast<uint8_t>(name.size());
  v->reserved = 0;
  std::memcpy(v->text, qualifier.c_str(), 2 * (qualifier.size() + 1));
  // The name starts one unit after the qualifier's terminator: unit 9 for "Function", unit 1 for
  // an empty qualifier.
  std::memcpy(v->text + qualifier.size() + 1, name.c_str(), 2 * (name.size() + 1));
  return &v->head;
}

TEST_F(ValueSizeTest, SizesOfTheLeafTypes) {
  struct Case {
    const char* what;
    CalcValue* value;
    uint32_t size;
  };
  BcdComplex z = {};
  z.re = kBcdOne;
  z.im = kBcdTwo;
  // Strings take 8 + 2·length, so 18 for "hello". Matrices take 16 plus 8 per element, doubled for
  // complex: 16 + 6·8 = 64 and 16 + 12·8 = 112 for 2x3. The vector's 7 does not enter its size: 16
  // + 4·8 = 48.
  Case cases[] = {
      {"real", BcdToObject(&kBcdConstants.log10Of2, 0, 0), 16},
      {"shared real", SharedSmallInteger(5), 16},
      {"integer", NewInteger(1, 0, -8, 0), 16},
      {"empty string", NewString(0), 8},
      {"string of 5", NewStringFromTextN(u"hello", -1, false), 18},
      {"complex", NewComplex(&z, 0), 32},
      {"error", ErrorConstant(38), 8},
      {"1x1 matrix", NewMatrixValue(2, 1, 1, 1, false), 24},
      {"2x3 matrix", NewMatrixValue(2, 2, 3, 1, false), 64},
      {"2x3 complex matrix", NewMatrixValue(2, 2, 3, 1, true), 112},
      {"vector of 4", NewMatrixValue(1, 7, 4, 1, false), 48},
      {"empty list", NewList(0), 8},
      {"name F1", NewName(u"", u"F1"), 14},
      {"name Function.F1", NewName(u"Function", u"F1"), 30},
  };
  for (Case& c : cases) {
    ASSERT_NE(c.value, nullptr) << c.what;
    EXPECT_EQ(ValueStorageSize(c.value), c.size) << c.what;
    // The table mixes heap values with shared constants; this call frees the first and leaves the
    // others alone.
    ValueDestroyIfUnused(c.value);
  }
}

TEST_F(ValueSizeTest, ListCountsFourBytesPerItemPlusItsItems) {
  CalcValue* inner = NewList(2);  // 4·2 + 8 + two shared reals of 16
  CalcValue* list = NewList(3);
  ListSetItem(list, 0, Int(1));
  ListSetItem(list, 1, NewStringFromTextN(u"abc", -1, false));
  ListSetItem(list, 2, inner);
  // Slots not yet set hold the shared empty value, which is counted in full for each slot: 8 + 8 +
  // 32 = 48. The outer list then comes to 12 + 8 + 16 + 14 + 48 = 98, whatever the size of a
  // pointer on the host.
  uint32_t innerSize = 4 * 2 + 8 + 16 + 16;
  EXPECT_EQ(ValueStorageSize(inner), innerSize);
  EXPECT_EQ(ValueStorageSize(list), 4u * 3 + 8 + 16 + 14 + innerSize);
  // The empty value in a slot still counts as a real.
  CalcValue* five = NewList(5);
  EXPECT_EQ(ValueStorageSize(five), 4u * 5 + 8 + 5 * 16);
  ValueDestroyIfUnused(five);
  ValueDestroyIfUnused(list);
}

// Command entries: the test's stand-in knows each entry's name length.
struct FakeEntry {
  uint32_t nameUnits;
};
// Casts the opaque pointer back to FakeEntry, so a call node measured under this fixture must have
// an entry that points to one.
uint32_t FakeEntryNameUnits(const CommandEntry* e) { return reinterpret_cast<const FakeEntry*>(e)->nameUnits; }
uint32_t FakeArchiveSize(const CasValue* v) { return static_cast<uint32_t>(v->gen); }

// Supplies the two sizes that ValueStorageSize asks the language for: the length of a command
// entry's name and the archive size of a CAS value.
class ValueLanguageSizeTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    ValueLanguageServices s = {};
    s.entryNameUnits = FakeEntryNameUnits;
    s.casArchiveSize = FakeArchiveSize;
    SetValueLanguageServices(&s);
  }
  void TearDown() override {
    SetValueLanguageServices(nullptr);
    ValuesTest::TearDown();
  }
};

TEST_F(ValueLanguageSizeTest, CallNodeCountsItsNameEntryAndArguments) {
  static const FakeEntry plus = {1};
  auto* call = static_cast<CallNodeValue*>(ValueAlloc(offsetof(CallNodeValue, args) + 2 * sizeof(CalcValue*)));
  ValueInitHeader(&call->head, VALUE_CALL);
  call->head.count = 2;
  // Exactly one of name and entry is set at a time in this test. Here the entry gives the name;
  // further down it is cleared and a name value takes over.
  call->name = nullptr;
  call->entry = reinterpret_cast<const CommandEntry*>(&plus);
  ValueSlotSet(&call->args[0], Int(2));
  ValueSlotSet(&call->args[1], NewStringFromTextN(u"xy", -1, false));
  // 4·2 + 12, the entry's name "+" as 2·1 + 2, then 16 and 12.
  EXPECT_EQ(ValueStorageSize(&call->head), 4u * 2 + 12 + 4 + 16 + 12);
  // A late-bound call counts its name value instead of an entry.
  call->entry = nullptr;
  ValueSlotSet(&call->name, NewName(u"", u"F1"));
  // The 14 of the name value F1 replaces the 4 of the entry's name, so the total goes from 52 to
  // 62.
  EXPECT_EQ(ValueStorageSize(&call->head), 4u * 2 + 12 + 14 + 16 + 12);
  ValueDestroyIfUnused(&call->head);
}

TEST_F(ValueLanguageSizeTest, UnitsFunctionInterpreterAndCasValues) {
  // Value with units "m" (one factor, 3 bytes) on the real 5.
  auto* u = static_cast<UnitValue*>(ValueAlloc(offsetof(UnitValue, text) + 4 + 3));
  ValueInitHeader(&u->head, VALUE_UNITS);
  u->head.count = 1;
  u->factorBytes = 3;
  u->reserved = 0;
  // The text "m" with its zero takes 4 bytes and the factor's 3 bytes follow, which is the 4 + 3
  // allocated above.
  u->text[0] = u'm';
  u->text[1] = 0;
  ValueSlotSet(&u->value, SharedSmallInteger(5));
  EXPECT_EQ(ValueStorageSize(&u->head), 2u * 1 + 3 + 14 + 16);
  ValueDestroyIfUnused(&u->head);

  // Function definition F(X) with an empty body block: 8 + "F\0X\0" (8 bytes) + the block's 8.
  auto* f = static_cast<FunctionValue*>(ValueAlloc(offsetof(FunctionValue, names) + 8));
  ValueInitHeader(&f->head, VALUE_FUNCTION);
  f->head.count = 1;
  // The literal holds four units, F, 0, X and its own closing 0, so 8 bytes copy both names with
  // their terminators.
  std::memcpy(f->names, u"F\0X", 8);
  CalcValue* body = NewList(0);
  // The whole type byte is overwritten to turn the empty list into a block, so the heap flag has
  // to be given again, or the block would not be freed with the function.
  body->typeByte = VALUE_BLOCK | VALUE_HEAP_FLAG;
  ValueSlotSet(&f->body, body);
  EXPECT_EQ(ValueStorageSize(&f->head), 8u + 8 + 8);
  ValueDestroyIfUnused(&f->head);

  auto* c = static_cast<ContinuationValue*>(ValueAlloc(sizeof(ContinuationValue)));
  ValueInitHeader(&c->head, VALUE_CONTINUATION);
  // Continuations and list mappings count as a flat 8 bytes, whatever their structs take up in
  // memory.
  EXPECT_EQ(ValueStorageSize(&c->head), 8u);
  ValueDestroyIfUnused(&c->head);
  auto* m = static_cast<ListMappingValue*>(ValueAlloc(sizeof(ListMappingValue)));
  ValueInitHeader(&m->head, VALUE_LIST_MAPPING);
  EXPECT_EQ(ValueStorageSize(&m->head), 8u);
  ValueDestroyIfUnused(&m->head);

  auto* cas = static_cast<CasValue*>(ValueAlloc(sizeof(CasValue)));
  ValueInitHeader(&cas->head, VALUE_CAS);
  cas->gen = 37;  // the stand-in's archive size
  EXPECT_EQ(ValueStorageSize(&cas->head), 16u + 37);
  ValueDestroyIfUnused(&cas->head);
}

// The stand-in stream writer: the record bytes of a leaf value.
uint8_t* WriteLeaf(const CalcValue* v, uint8_t* p) {
  // A plain byte copy works only for values without references, such as the strings used here,
  // whose bytes in memory match the stored form. The returned pointer is the end of what was
  // written.
  uint32_t n = ValueStorageSize(v);
  std::memcpy(p, v, n);
  return p + n;
}

// Installs WriteLeaf as the stream writer, which ValueSerialize needs in order to produce any
// output.
class ValueSerializeTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    ValueLanguageServices s = {};
    s.writeValueToStream = WriteLeaf;
    SetValueLanguageServices(&s);
  }
  void TearDown() override {
    SetValueLanguageServices(nullptr);
    ValuesTest::TearDown();
  }
};

TEST_F(ValueSerializeTest, WritesTheStreamIntoABufferOfTheStoredSize) {
  CalcValue* s = NewStringFromTextN(u"abc", -1, false);
  uint32_t size = 99;
  uint8_t* buffer = nullptr;
  EXPECT_EQ(ValueSerialize(s, &size, &buffer), 2);
  EXPECT_EQ(size, 14u);
  ASSERT_NE(buffer, nullptr);
  // The text follows 6 bytes of header, and its 8 bytes include the terminator: 6 + 8 = 14, the
  // size reported.
  EXPECT_EQ(std::memcmp(buffer + 6, u"abc", 8), 0);
  // The buffer belongs to the caller and is released with MemFree.
  MemFree(buffer);
  ValueDestroyIfUnused(s);
}

TEST_F(ValueSerializeTest, AFailedAllocationReportsNothingWritten) {
  CalcValue* s = NewStringFromTextN(u"abc", -1, false);
  uint32_t size = 99;
  // Any non-null pointer would do: together with the 99 it shows that a failure resets both
  // outputs.
  uint8_t* buffer = reinterpret_cast<uint8_t*>(&size);
  // Set after the string was made, so the request that fails is the one for the buffer.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(ValueSerialize(s, &size, &buffer), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, nullptr);
  ValueDestroyIfUnused(s);
}

TEST_F(ValueSizeTest, SerializeWithoutAStreamWriterFails) {
  // The numbers link the language, whose stream writer installs itself: take it away here.
  SetValueLanguageServices(nullptr);
  struct Restore {
    // The destructor puts the real stream writer back however the test is left, so later tests
    // find it installed.
    ~Restore() { InstallValueStreamServices(); }
  } restore;
  uint32_t size = 5;
  uint8_t* buffer = nullptr;
  EXPECT_EQ(ValueSerialize(SharedSmallInteger(0), &size, &buffer), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, nullptr);
}

// The home data of an empty state: ten 1 × 1 matrices and ten empty lists.
std::vector<CalcValue*> g_home;
// Sums the sizes anew at each call, so FreeUserMemory follows what g_home holds at that moment.
// Sources are plain functions without an argument, hence the globals.
uint64_t HomeBytes() {
  uint64_t n = 0;
  for (CalcValue* v : g_home) n += ValueStorageSize(v);
  return n;
}
uint64_t g_bigBytes = 0;
uint64_t BigBytes() { return g_bigBytes; }

TEST_F(ValueSizeTest, FreeUserMemoryOfAnEmptyStateAndWhenFull) {
  EXPECT_EQ(FreeUserMemory(), USER_MEMORY_BYTES);
  for (int i = 0; i < 10; ++i) g_home.push_back(NewMatrixValue(2, 1, 1, 1, false));
  for (int i = 0; i < 10; ++i) g_home.push_back(NewList(0));
  AddUserMemorySource(HomeBytes);
  EXPECT_EQ(FreeUserMemory(), 262144u - 10 * 24 - 10 * 8);
  AddUserMemorySource(BigBytes);
  // The home data takes 10·24 + 10·8 = 320 bytes, so the two sources together use up the 262144
  // bytes exactly.
  g_bigBytes = 262144 - 320;
  EXPECT_EQ(FreeUserMemory(), 0u);
  // 1048576 is more than the whole budget; an unsigned subtraction without a limit would wrap to a
  // huge amount of free memory.
  g_bigBytes = 1u << 20;
  EXPECT_EQ(FreeUserMemory(), 0u) << "never below 0";
  RemoveUserMemorySource(BigBytes);
  // HomeBytes reads the values through g_home, so it has to be removed before they are destroyed.
  RemoveUserMemorySource(HomeBytes);
  EXPECT_EQ(FreeUserMemory(), USER_MEMORY_BYTES);
  for (CalcValue* v : g_home) ValueDestroyIfUnused(v);
  // Drops the dangling pointers, which a repeated run in the same process would otherwise measure
  // again.
  g_home.clear();
}

}  // namespace
