// The core's menu and chooser callbacks: the Vars tests, the menu open test, the text picks, the
// catalog order and the exam configuration items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exammode.h"
#include "core/menus/chooseritems.h"
#include "core/menus/memoryrows.h"
#include "core/programs/notes.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "core/menus/menuopentests.h"
#include "core/menus/programvaritems.h"
#include "core/langtext.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "core/menus/textpicks.h"
#include "language/cmds/commandtable.h"
#include "language/program/programrecord.h"
#include "numbers/vars.h"
#include "tests/core/entry_fixture.h"

namespace coretest {
namespace {

// A name table: variable count, exported functions, then the entries' kind+name texts.
std::vector<uint8_t> NameTable(uint32_t variables, uint16_t functions, const std::vector<std::u16string>& entries) {
  // Builds the layout by hand: the variable count in bytes 0 to 3 and the function count in bytes
  // 4 and 5, low byte first. An entry's first character is its kind, "1" for exported and "0" for
  // private, so "1F" becomes 31 00 46 00 and four zero bytes.
  std::vector<uint8_t> t(NAME_TABLE_HEADER_BYTES, 0);
  WriteU32Le(variables, t.data());
  t[4] = uint8_t(functions), t[5] = uint8_t(functions >> 8);
  for (const auto& e : entries) {
    for (char16_t u : e) t.push_back(uint8_t(u)), t.push_back(uint8_t(u >> 8));
    t.insert(t.end(), {0, 0, 0, 0});  // terminator, then the empty second text
  }
  return t;
}

// Fixture that lends the core programs built from name tables. The tables, records and pointer
// array stay the fixture's own, and the core only gets their addresses.
class MenuCallbacks : public EntryTest {
 protected:
  // The record keeps a bare pointer into the table's bytes, which is why the table is stored in
  // the fixture first and the pointer taken from there.
  void AddProgram(std::vector<uint8_t> table) {
    tables_.push_back(std::move(table));
    ProgramRecord p{};
    p.nameTable = tables_.back().data();
    p.nameTableSize = uint32_t(tables_.back().size());
    records_.push_back(p);
  }
  // Has to run after each AddProgram: growing records_ can move the records, so the pointers are
  // collected anew and handed to the core together with the count.
  void Publish() {
    pointers_.clear();
    for (auto& r : records_) pointers_.push_back(&r);
    core_->programs = pointers_.data();
    core_->programCount = int32_t(pointers_.size());
  }
  // Takes back what was lent before the base teardown runs, so that it finds no programs or
  // variables which belong to the fixture or to a test's stack.
  void TearDown() override {
    core_->programs = nullptr;
    core_->programCount = 0;
    core_->userVariables = nullptr;
    core_->userVariableCount = 0;
    EntryTest::TearDown();
  }
  std::vector<std::vector<uint8_t>> tables_;
  std::vector<ProgramRecord> records_;
  std::vector<ProgramRecord*> pointers_;
};

TEST_F(MenuCallbacks, UserFunctionAndVariableTests) {
  tables_.reserve(4);
  EXPECT_EQ(UserFunctionExists(core_.get()), 0);
  EXPECT_EQ(UserVariableExists(core_.get()), 0);
  // The table counts one variable, but its kind is "0", so the count alone must not decide the
  // answer.
  AddProgram(NameTable(1, 0, {u"0priv"}));  // a private variable only
  Publish();
  EXPECT_EQ(UserVariableExists(core_.get()), 0);
  EXPECT_EQ(UserFunctionExists(core_.get()), 0);
  AddProgram(NameTable(0, 1, {u"1F"}));  // an exported function
  Publish();
  EXPECT_EQ(UserFunctionExists(core_.get()), 1);
  EXPECT_EQ(UserVariableExists(core_.get()), 0);
  AddProgram(NameTable(2, 0, {u"1V", u"0w"}));  // an exported variable
  Publish();
  EXPECT_EQ(UserVariableExists(core_.get()), 1);

  // The programs are taken away, so the answers below can come only from the user variables.
  core_->programs = nullptr;
  core_->programCount = 0;
  UserVariable vars[1] = {};
  // Four bytes are the letter and its terminating zero.
  std::memcpy(vars[0].name, u"k", 4);
  vars[0].value = EmptyValue();  // a real
  core_->userVariables = vars;
  core_->userVariableCount = 1;
  EXPECT_EQ(UserVariableExists(core_.get()), 1);
  EXPECT_EQ(UserFunctionExists(core_.get()), 0);  // a real is no function
}

TEST_F(MenuCallbacks, MenuMayOpenAsksEveryTestThenPrepares) {
  // Static because the prepare step is a plain function pointer and its lambda cannot capture a
  // local.
  static int prepared;
  struct Case {
    int32_t (*windowTest)(Cwindow*);
    int32_t (*test)();
    int32_t expected;
  };
  auto yes = [](Cwindow*) -> int32_t { return 1; };
  auto no = [](Cwindow*) -> int32_t { return 0; };
  // 7 stands for yes here: any nonzero answer counts, while the result of the open test is still
  // 1.
  auto plainYes = []() -> int32_t { return 7; };
  auto plainNo = []() -> int32_t { return 0; };
  // A missing test counts as passed. One refusal is enough, whichever of the two tests it comes
  // from.
  const Case cases[] = {
      {nullptr, nullptr, 1}, {yes, nullptr, 1}, {nullptr, plainYes, 1}, {yes, plainYes, 1},
      {no, plainYes, 0},     {yes, plainNo, 0}, {nullptr, plainNo, 0},
  };
  for (const Case& c : cases) {
    prepared = 0;
    Entry().refusals = 0;
    MenuOpenTest d{c.windowTest, c.test, [] { ++prepared; }};
    EXPECT_EQ(MenuMayOpen(&d, nullptr), c.expected);
    // On success the prepare step runs once and nothing is refused; on a refusal it is the other
    // way round.
    EXPECT_EQ(prepared, c.expected);
    EXPECT_EQ(Entry().refusals, 1 - c.expected);
  }
}

TEST_F(MenuCallbacks, UnitPickInsertsTheMarkUnlessTheTextContinuesAUnit) {
  struct Case {
    const char16_t* line;
    int32_t cursor;
    int32_t lineFocused;
    const char16_t* typed;
  };
  // The mark is left out after "_", "(", "*" and "/", and inside a unit already begun, as after
  // "5_k" or a micro sign. After "5_k+" a new operand starts and gets its mark, and the x of "5x"
  // belongs to no unit, so it gets one too.
  const Case cases[] = {
      {u"", 0, 1, u"_m"},       {u"5", 1, 1, u"_m"},     {u"5_", 2, 1, u"m"},   {u"(", 1, 1, u"m"},
      {u"2*", 2, 1, u"m"},      {u"3/", 2, 1, u"m"},     {u"5_k", 3, 1, u"m"},  {u"1\u00B5", 2, 1, u"m"},
      {u"5_k+", 4, 1, u"_m"},   {u"5x", 2, 1, u"_m"},    {u"5", 1, 0, u"m"},    // another window: as it is
      {u"5_k 2", 1, 1, u"_m"},  // only the unit before the cursor counts
  };
  // A unit text that carries its own mark gets no second one.
  Entry().text = u"5";
  Entry().cursor = 1;
  UnitPick(core_.get(), u"_ft");
  EXPECT_EQ(Entry().typed.back(), u"_ft");
  for (const Case& c : cases) {
    // The list of typed texts is emptied for each case, so exactly one entry shows that a pick
    // types once.
    Entry().typed.clear();
    Entry().text = c.line;
    Entry().cursor = c.cursor;
    Entry().lineFocused = c.lineFocused;
    UnitPick(core_.get(), u"m");
    ASSERT_EQ(Entry().typed.size(), 1u);
    // The line is narrowed to bytes only to label a failure; characters outside ASCII may come out
    // wrong in that label.
    EXPECT_EQ(Entry().typed[0], c.typed) << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
  }
}

TEST_F(MenuCallbacks, CommandPickAddsBracketsWithinTheTextBuffer) {
  CommandPick(core_.get(), u"SIN");
  std::u16string longName(40, u'A');
  CommandPick(core_.get(), longName.c_str());
  ASSERT_EQ(Entry().typed.size(), 2u);
  EXPECT_EQ(Entry().typed[0], u"SIN()");
  // The name is cut to 31 units so that both brackets still fit: 31 + 2 = 33. Cutting after the
  // brackets were added would lose them.
  EXPECT_EQ(Entry().typed[1], std::u16string(31, u'A') + u"()");  // 33 units and the zero
  EXPECT_EQ(Entry().typedFlags[0], 0x10u);
}

// Text choosers (kinds 1 and 5) get the entry's text in the core's buffer, cut at 33 units; the
// other kinds read the entry's leading word back as a number.
TEST_F(MenuCallbacks, ColumnTextPickGivesTheTextToTextChoosersAndTheWordToTheOthers) {
  const std::u16string longText(40, u'g');
  struct Case {
    uint32_t kind;
    const char16_t* text;
    uint32_t word;
    std::u16string textOut;  // empty: the word comes back
  };
  const Case cases[] = {
      {1, u"GA", 11, u"GA"}, {5, u"Point B", 12, u"Point B"}, {1, longText.c_str(), 13, std::u16string(33, u'g')},
      {0, u"GA", 0x1234, u""}, {3, u"GA", 7, u""},          {4, u"GA", 0, u""},
  };
  for (const Case& c : cases) {
    // The result has two meanings. For kinds 1 and 5 it is a real pointer into the core's buffer;
    // for the others it is the word itself in pointer form and must not be followed.
    const char16_t* got = ColumnTextPick(core_.get(), c.kind, c.text, c.word);
    if (c.textOut.empty()) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(got), uintptr_t(c.word)) << "kind " << c.kind;
      continue;
    }
    // Asserted before the text is read, because a wrong result might be no address at all.
    ASSERT_EQ(got, core_->textBuffer) << "kind " << c.kind;
    EXPECT_EQ(std::u16string(got), c.textOut) << "kind " << c.kind;
  }
  EXPECT_EQ(ColumnTextPick(nullptr, 1, u"GA", 3), nullptr) << "no core object, no buffer";
}

TEST_F(MenuCallbacks, CatalogOrderSkipsALeadingSymbol) {
  struct Case {
    const char16_t *a, *b;
    int sign;
  };
  // A leading symbol is skipped on either side, and what follows is compared by character code:
  // "a" (0x61) comes after "B" (0x42), so case is not folded. A name that is the start of another
  // comes first.
  const Case cases[] = {
      {u"ABS", u"ACOS", -1}, {u"\u221A", u"\u222B", 0},  // the symbols alone compare equal
      {u"\u2202x", u"x", 0}, {u"B", u"\u03C0A", 1},      // π skipped: "A" before "B"
      {u"a", u"B", 1},       {u"SIN", u"SINH", -1},
  };
  for (const Case& c : cases) {
    int32_t r = CatalogNameOrder(c.a, c.b);
    // Only the sign is the contract, so the result is reduced to -1, 0 or 1 before it is compared.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST_F(MenuCallbacks, ExamConfigurationItems) {
  ExamConfig configs[2] = {};
  // 16 bytes are the seven letters and the zero. Entry 0 keeps an empty name, and its row reads
  // "Default Exam".
  std::memcpy(configs[1].name, u"Physics", 16);
  core_->examConfigs = configs;
  core_->examConfigCount = 2;
  EXPECT_EQ(std::u16string(ExamConfigItemText(core_.get(), 0)), u"Default Exam");
  EXPECT_EQ(std::u16string(ExamConfigItemText(core_.get(), 1)), u"Physics");
  // An index equal to the count is past the end and gives null.
  EXPECT_EQ(ExamConfigItemText(core_.get(), 2), nullptr);
  // The configurations are on this test's stack, so the core must let go of them before the
  // function returns.
  core_->examConfigs = nullptr;
  core_->examConfigCount = 0;
}

TEST_F(MenuCallbacks, RecordWordIsTheThirdWordOfTwelveByteRecords) {
  uint32_t words[9] = {};
  EXPECT_EQ(RecordWord(words, 0), &words[2]);
  // Record 2 starts at word 6, so its third word is word 8.
  EXPECT_EQ(RecordWord(words, 2), &words[8]);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// Fixture for the memory screen. It fills the matrix and list slots with empty values, so the
// sizes start from a known base, and notes the size of one empty list for the sums below.
class MemoryRows : public MenuCallbacks {
 protected:
  void SetUp() override {
    MenuCallbacks::SetUp();
    for (auto*& m : core_->matrices) ValueSlotSet(&m, NewMatrixValue(0, 1, 1, 1, false));
    for (auto*& l : core_->lists) ValueSlotSet(&l, NewList(0));
    emptyListBytes_ = ValueStorageSize(core_->lists[0]);
  }
  void TearDown() override {
    // These values were made in SetUp or assigned by a test, and the slots hold the references, so
    // they are released before the base teardown.
    for (auto*& m : core_->matrices) ValueSlotRelease(&m);
    for (auto*& l : core_->lists) ValueSlotRelease(&l);
    core_->notes = nullptr;
    core_->noteCount = 0;
    MenuCallbacks::TearDown();
  }
  // Asks for rows from 0 upwards until one is refused, so the number of rows comes from the
  // function under test and not from a constant.
  std::vector<std::u16string> Labels() {
    std::vector<std::u16string> out;
    MemoryRow row;
    for (int32_t n = 0; MemoryScreenRow(core_.get(), n, &row); ++n) out.emplace_back(row.label);
    return out;
  }
  uint32_t Bytes(int32_t n) {
    // Starts from a zeroed row, so a refused row number gives 0 bytes along with the failed check.
    MemoryRow row{};
    EXPECT_EQ(MemoryScreenRow(core_.get(), n, &row), 1);
    return row.bytes;
  }
  uint32_t emptyListBytes_ = 0;
};

TEST_F(MemoryRows, LabelsMoveDownWithoutUserVariables) {
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"Apps", u"Programs", u"Notes", u"Matrices", u"Lists", u"History",
                                                  u"CAS", u"CAS Vars"}));
  UserVariable vars[1] = {};
  vars[0].value = EmptyValue();
  core_->userVariables = vars;
  core_->userVariableCount = 1;
  // The user variables take row 7 and push CAS Vars down to row 8, so a row number past 6 has no
  // fixed meaning.
  EXPECT_EQ(Labels().size(), 9u);
  EXPECT_EQ(Labels()[7], u"User Variables");
  EXPECT_EQ(Labels()[8], u"CAS Vars");
}

TEST_F(MemoryRows, SizesOfTheKinds) {
  // The stored size of the ten empty matrices and lists is left out.
  EXPECT_EQ(ValueStorageSize(core_->matrices[0]) * 10, EMPTY_MATRICES_BYTES);
  EXPECT_EQ(emptyListBytes_ * 10, EMPTY_LISTS_BYTES);
  EXPECT_EQ(Bytes(3), 0u);
  EXPECT_EQ(Bytes(4), 0u);
  CalcValue* list = NewList(3);
  for (uint32_t i = 0; i < 3; ++i) ListSetItem(list, i, EmptyValue());
  AssignValueRef(&core_->lists[4], list);
  // Nine lists are still empty, and ten empty ones are subtracted, so what remains is the filled
  // list less one empty list.
  EXPECT_EQ(Bytes(4), ValueStorageSize(list) - emptyListBytes_);
  NoteEntry notes[2] = {};
  notes[0].size = 100;
  notes[1].size = 28;
  core_->notes = notes;
  core_->noteCount = 2;
  EXPECT_EQ(Bytes(2), 128u);
  // Starts from the links in place and changes two of them, so the others keep working after the
  // install.
  CoreLinks links = Links();
  links.casHistorySize = []() -> uint32_t { return 4096; };
  links.casVariablesSize = []() -> uint32_t { return 512; };
  InstallCoreLinks(links);
  EXPECT_EQ(Bytes(6), 4096u);
  EXPECT_EQ(Bytes(7), 512u);  // CAS Vars on row 7 without user variables
  MemoryRow row;
  EXPECT_EQ(MemoryScreenRow(core_.get(), 8, &row), 0);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// Covers both pickers in one run. The typed texts and their flags pile up in call order and are
// compared at the end: 0x10 goes with names that get brackets, 0x20 with plain ones.
TEST_F(MenuCallbacks, CatalogAndVarsPicksTypeNames) {
  const CommandEntry* sin = FindCommandEntry(u"SIN", CommandTable());
  const CommandEntry* pi = FindCommandEntry(u"PI", CommandTable());
  ASSERT_NE(sin, nullptr);
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(CatalogPick(core_.get(), 12, uint32_t(CommandEntryNumber(sin))), 1);
  EXPECT_EQ(CatalogPickPosition(), 12);
  EXPECT_EQ(CatalogPick(core_.get(), 3, uint32_t(CommandEntryNumber(pi))), 1);
  // A refused pick types nothing and does not count as the last position either, so the 3 of the
  // pick before it stays.
  EXPECT_EQ(CatalogPick(core_.get(), 5, CAS_COMMAND_NUMBER_BASE + 1), 0);  // no CAS spelling to type
  EXPECT_EQ(CatalogPickPosition(), 3);
  VarsPick(core_.get(), u"Total", 0);
  // The last argument marks a function, so F gets its brackets where Total gets none.
  VarsPick(core_.get(), u"F", 1);
  EXPECT_EQ(Entry().typed, (std::vector<std::u16string>{u"SIN()", u"PI", u"Total", u"F()"}));
  EXPECT_EQ(Entry().typedFlags, (std::vector<uint32_t>{0x10, 0x20, 0x20, 0x10}));
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// A program compiled from its text, its record freed at the end.
struct CompiledProgram {
  ProgramRecord record{};
  explicit CompiledProgram(const char16_t* text) {
    // The name table is reset first, so that the compiler starts from an empty one.
    ProgramResetNameTable(&record);
    EXPECT_EQ(CompileProgram(&record, WideDup(text), 0, 1, 0), 1);
  }
  ~CompiledProgram() {
    record.flags &= ~PROGRAM_FLAG_CHANGED;  // nothing to write back
    ProgramDestroy(&record);
  }
};

std::vector<std::u16string> ItemTexts(const ProgramRecord* p) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < ProgramVarItemCount(p); ++i) {
    const char16_t* t = ProgramVarItemText(p, i);
    // A null text is turned into a marker, since a string cannot be built from a null pointer. The
    // expected side uses the same marker, so a missing table entry compares equal.
    out.emplace_back(t ? t : u"(none)");
  }
  return out;
}

TEST_F(MenuCallbacks, ProgramVariableItemsAreThreeFixedRowsThenTheExports) {
  // The fixed rows show what the interface table holds for their identifiers.
  const auto Fixed = [](uint32_t id) { return std::u16string(GetLangString(id) ? GetLangString(id) : u"(none)"); };
  const std::vector<std::u16string> fixed = {u"Home Vars", Fixed(237), Fixed(312)};
  struct Case {
    const char16_t* source;
    std::vector<std::u16string> exports;
  };
  const Case cases[] = {
      {u"p:=1;\nEXPORT F()\nBEGIN\n RETURN p;\nEND;", {}},  // a private variable and a function only
      {u"EXPORT a:=1;", {u"a"}},
      {u"EXPORT a:=1;\nb:=2;\nEXPORT c:=3;", {u"a", u"c"}},
      {u"EXPORT a, b;\nEXPORT G()\nBEGIN\nEND;", {u"a", u"b"}},  // one declaration, both listed
  };
  // Each case compiles real source, so the rows are checked against the name table that the
  // compiler writes and not one made by hand.
  for (const Case& c : cases) {
    CompiledProgram program(c.source);
    const ProgramRecord* p = &program.record;
    std::vector<std::u16string> expected = fixed;
    expected.insert(expected.end(), c.exports.begin(), c.exports.end());
    // Private variables and functions are not counted: "EXPORT a", private b and "EXPORT c" give 3
    // + 2 = 5 rows.
    EXPECT_EQ(ProgramVarItemCount(p), int32_t(3 + c.exports.size()));
    EXPECT_EQ(ItemTexts(p), expected);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ProgramVarFixedTextId(i), PROGRAM_VAR_FIXED_TEXT_IDS[i]);
      EXPECT_EQ(ProgramVarItemName(p, i), nullptr);  // no variable to type
    }
    for (size_t k = 0; k < c.exports.size(); ++k)
      EXPECT_EQ(std::u16string(ProgramVarItemName(p, int32_t(3 + k))), c.exports[k]);
    // One past the last row and a negative row both give null.
    EXPECT_EQ(ProgramVarItemText(p, ProgramVarItemCount(p)), nullptr);
    EXPECT_EQ(ProgramVarItemText(p, -1), nullptr);
  }
  // Without a program even the three fixed rows are gone.
  EXPECT_EQ(ProgramVarItemCount(nullptr), 0);
}

TEST_F(MenuCallbacks, ProgramVariableItemsStopAtTheEndOfATableWhoseCountIsTooLarge) {
  std::vector<uint8_t> table = NameTable(2, 0, {u"1A", u"0B"});
  WriteU32Le(0xFFFFFFF0u, table.data());  // as a damaged file could give it
  ProgramRecord p{};
  p.nameTable = table.data();
  p.nameTableSize = uint32_t(table.size());
  // The walk is bounded by the table's size and not only by its count: three fixed rows and the
  // exported A make 4, and the private B adds none.
  EXPECT_EQ(ProgramVarItemCount(&p), 4);
  EXPECT_EQ(std::u16string(ProgramVarItemName(&p, 3)), u"A");
}

}  // namespace
}  // namespace coretest
