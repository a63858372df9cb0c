// Variable names against the command table, and the home and setting variables reached through
// their table entries, by parsed text evaluated with the interpreter.
#include <string>

#include "interpreter_support.h"
#include "language/cmds/handlers_variables.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "numbers/vars.h"

namespace langtest {
namespace {

// Each row is one verdict; why goes into the failure trace, so a row has to be recognisable by it.
// The name is an owned string rather than a pointer so that the 29 and 30 unit rows can be built
// by repeating one character.
struct NameCase {
  std::u16string name;
  bool valid;
  const char* why;
};

TEST_F(LanguageTest, IsValidVariableNameTable) {
  // The rows stand on both sides of each limit. Length is tried at 29 and 30 units, and the first
  // unit at & just below the letters, [ and _ between Z and a, and { just above z. A space or
  // quotation mark is accepted inside a name but refused as its last unit.
  const NameCase cases[] = {
      {u"abc", true, "plain letters"},
      {u"1abc", false, "leading digit"},
      {u"a b", true, "an inner space"},
      {u"ab ", false, "a trailing space"},
      {u"a:b", false, "a colon"},
      {std::u16string(29, u'v'), true, "29 units"},
      {std::u16string(30, u'v'), false, "30 units"},
      {u"Ans", false, "a built-in name"},
      {u"SIN", false, "a built-in command"},
      {u"sin", false, "a command name, case folded"},
      {u"A", false, "a letter variable"},
      {u"ans", true, "Ans is matched with exact case"},
      {u"", false, "empty"},
      {u"_x", true, "underscore is within A-z"},
      {u"[x", true, "[ is within A-z"},
      {u"{x", false, "{ is above z"},
      {u"\u00e9t\u00e9", true, "a leading unit above U+007F"},
      {u"&app", false, "& is below A"},
      {u"a\tb", false, "a control character"},
      {u"a\"", false, "a closing quotation mark"},
      {u"a\"b", true, "a quotation mark only matters as the last unit"},
      {u"a/b", false, "a slash"},
      {u"a\\b", false, "a backslash"},
      {u"a*b", false, "an asterisk"},
      {u"a?b", false, "a question mark"},
      {u"a<b", false, "<"},
      {u"a>b", false, ">"},
      {u"a|b", false, "|"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsValidVariableName(c.name.c_str()), c.valid) << ToUtf8(c.name);
  }
  // A null name has to be answered with false, not read.
  EXPECT_FALSE(IsValidVariableName(nullptr));
}

TEST_F(LanguageTest, IsReservedNameUsesEachEntrysCaseRule) {
  // The function hands back the table entry itself, so the result is compared with a lookup of the
  // same name and not with true.
  EXPECT_EQ(IsReservedName(u"Ans"), FindCommandEntry(u"Ans", CommandTable()));
  EXPECT_EQ(IsReservedName(u"ANS"), nullptr);
  // The entry of SIN folds case, so sin finds it, while the entry of Ans does not and ANS above
  // finds nothing.
  EXPECT_NE(IsReservedName(u"sin"), nullptr);
  EXPECT_NE(IsReservedName(u"+"), nullptr) << "the operators stand in the command table too";
  EXPECT_EQ(IsReservedName(u"abc"), nullptr);
  EXPECT_EQ(IsReservedName(nullptr), nullptr);
}

// ---- Through the table and the interpreter ----

class VarsThroughLanguage : public InterpreterTest {
 protected:
  // Values stored by a test outlive its body because the slots hold counted references. They are
  // given up here while core_ can still be reached, before the base class tears down. The first
  // loop stops short of VALUE_SLOT_HOME_HISTORY, so that slot and those after it are not touched
  // here.
  void TearDown() override {
    for (int i = 0; i < VALUE_SLOT_HOME_HISTORY; ++i) Clear(&core_->valueTable[i]);
    for (auto& m : core_->matrices) Clear(&m);
    for (auto& l : core_->lists) Clear(&l);
    Clear(&core_->ans);
    Clear(&core_->rpnAnsList);
    InterpreterTest::TearDown();
  }
  // Takes the address of the slot so that it can be nulled after the release; an empty slot is
  // accepted and clearing twice does no harm.
  static void Clear(CalcValue** slot) {
    if (*slot) ValueRelease(*slot);
    *slot = nullptr;
  }
  // The text parsed and evaluated; the result held once (Drop it).
  CalcValue* Run(const char16_t* text) {
    // Every text given to Run must leave this null, so the errors listed in the tables below are
    // expected from evaluation and not from a stop in the parser.
    const char16_t* at = nullptr;
    CalcValue* tree = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_EQ(at, nullptr) << ToUtf8(text);
    // A parse error gets a reference of its own before it is returned, so callers can Drop the
    // result the same way on both paths.
    if (ValueIsError(tree)) {
      ValueAddRef(tree);
      return tree;
    }
    // The tree comes from the parser with no holder; this reference keeps it alive while it is
    // evaluated. The result needs no ValueAddRef, since EvalTree hands it over already held.
    ValueAddRef(tree);
    CalcValue* result = EvalTree(tree);
    ValueRelease(tree);
    return result;
  }
  // The error code of the evaluated text, 0 when it gave a value.
  uint8_t Code(const char16_t* text) {
    CalcValue* r = Run(text);
    // The code is read before Drop, which may free the error object.
    uint8_t code = ValueIsError(r) ? ErrorCodeOf(r) : 0;
    Drop(r);
    return code;
  }
  int32_t Number(const char16_t* text) {
    CalcValue* r = Run(text);
    int32_t n = AsInt(r);
    Drop(r);
    return n;
  }
};

// A refused row has a null check, and its expected is then not looked at.
struct TextCase {
  const char16_t* text;
  uint8_t error;
  const char16_t* check;  // read afterwards (when accepted)
  int32_t expected;
};

TEST_F(VarsThroughLanguage, StoresAndReadsTable) {
  // The rows share one calculator state and must stay in this order. Bits:=64 followed by
  // Signed:=1 makes Bits read -63; Bits:=16 then resets Signed to 0, and Signed:=1 makes Bits read
  // -16. HComplex:=5 shows that a value can be accepted and still read back differently, here as
  // 1.
  const TextCase cases[] = {
      {u"5▶A", 0, u"A", 5},
      {u"B:=7", 0, u"B", 7},
      {u"HDigits:=12", ERROR_INVALID_INPUT, nullptr, 0},
      {u"HDigits:=11", 0, u"HDigits", 11},
      {u"Language:=0", ERROR_INVALID_INPUT, nullptr, 0},
      {u"Language:=8", ERROR_INVALID_INPUT, nullptr, 0},
      {u"HAngle:=0.5", ERROR_BAD_ARGUMENT_TYPE, nullptr, 0},
      {u"HAngle:=\"1\"", ERROR_BAD_ARGUMENT_TYPE, nullptr, 0},
      {u"HAngle:=1", 0, u"HAngle", 1},
      {u"Bits:=64", 0, u"Bits", 64},
      {u"Signed:=1", 0, u"Bits", -63},
      {u"Bits:=16", 0, u"Signed", 0},
      {u"Signed:=1", 0, u"Bits", -16},
      {u"HComplex:=5", 0, u"HComplex", 1},
      {u"Base:=4", ERROR_INVALID_INPUT, nullptr, 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // Evaluating the text performs the store, so this has to come before the variable is read
    // back.
    EXPECT_EQ(Code(c.text), c.error);
    if (c.check) {
      EXPECT_EQ(Number(c.check), c.expected);
    }
  }
}

TEST_F(VarsThroughLanguage, LetterAndComplexEntries) {
  const CommandEntry* a = Op(u"A");
  const CommandEntry* z1 = Op(u"Z1");
  ASSERT_TRUE(a && z1);
  CalcValue* five = Real(5);
  EXPECT_EQ(a->store(a, five, nullptr, 0), five);
  EXPECT_EQ(a->run(a, nullptr, 0), five) << "A reads the very object stored";
  CalcValue* two = Real(2);
  // Z1 turns the real 2 into a complex number, a different object, so two is left to the test to
  // free. No such call is made for five, which the slot of A holds until TearDown.
  CalcValue* z = z1->store(z1, two, nullptr, 0);
  EXPECT_EQ(ValueTypeOf(z), VALUE_COMPLEX);
  ValueDestroyIfUnused(two);
  const CommandEntry* d = Op(u"D");
  // Builds 3+2i, which the real variable D has to refuse.
  BcdComplex c{};
  IntToBcd(3, &c.re);
  IntToBcd(2, &c.im);
  CalcValue* threeTwo = NewComplex(&c, 0);
  EXPECT_TRUE(ValueIsError(d->store(d, threeTwo, nullptr, 0)));
  ValueDestroyIfUnused(threeTwo);
}

TEST_F(VarsThroughLanguage, MatrixAndListEntriesLoadTheirSlot) {
  const CommandEntry* m0 = Op(u"M0");
  const CommandEntry* l0 = Op(u"L0");
  ASSERT_TRUE(m0 && l0);
  // Running the entry without arguments gives the matrix in slot 0 itself, not a copy, as the
  // pointer comparison below shows.
  CalcValue* m = m0->run(m0, nullptr, 0);
  ASSERT_EQ(ValueTypeOf(m), VALUE_MATRIX);
  EXPECT_EQ(core_->matrices[0], m);
  CalcValue* l = l0->run(l0, nullptr, 0);
  ASSERT_EQ(ValueTypeOf(l), VALUE_LIST);
  EXPECT_EQ(core_->lists[0], l);
  // A whole list stored into L0 replaces it.
  CalcValue* list = List({Real(1), Real(2)});
  EXPECT_EQ(l0->store(l0, list, nullptr, 0), list);
  EXPECT_EQ(core_->lists[0], list);
  // The slot is the only holder, so TearDown's release is the one that frees the list.
  EXPECT_EQ(list->refCount, 1);
}

TEST_F(VarsThroughLanguage, GraphicVariablesEvaluateToTheirOwnCall) {
  for (const char16_t* text : {u"G1", u"∞", u"COLOR"}) {
    SCOPED_TRACE(ToUtf8(text));
    // These names have no stored value to give, so evaluation answers with a call that still
    // carries the entry of the name.
    CalcValue* r = Run(text);
    ASSERT_EQ(ValueTypeOf(r), VALUE_CALL);
    EXPECT_EQ(AsCall(r)->entry, Op(text));
    Drop(r);
  }
}

TEST_F(VarsThroughLanguage, IndexedListFormsReadAndStoreElements) {
  const CommandEntry* l1 = Op(u"L1");
  CalcValue* one = Real(1);
  // The same real 1 serves as the index and, further down, as the element stored, so the read can
  // be checked by identity.
  CalcValue* slots[2] = {one, nullptr};
  EXPECT_TRUE(IsErrorCode(l1->run(l1, slots, 1), ERROR_INVALID_INPUT)) << "no item 1 in an empty list";
  // Storing at index 1 of an empty list appends: the item that could not be read a line earlier
  // now exists and the count becomes 1.
  EXPECT_FALSE(ValueIsError(l1->store(l1, one, slots, 1)));
  EXPECT_EQ(AsList(core_->lists[1])->itemCount, 1);
  EXPECT_EQ(l1->run(l1, slots, 1), one);
  ValueSlotRelease(&core_->lists[1]);
  ValueDestroyIfUnused(one);
}

}  // namespace
}  // namespace langtest
