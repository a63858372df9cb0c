// INPUT through a recording form: the fields it builds (kinds by the variable's family, labels,
// help lines, reset texts, the one- and two-column layouts), the edits it takes or refuses, what
// accepting and cancelling store, and the arguments it refuses before showing anything.
#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "home_values_fixture.h"
#include "language/cmds/commandwindows.h"
#include "language/interpreter/evalcontext.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

struct RecordedField {
  int32_t kind;
  std::u16string label, help, text, reset;
  bool hasReset;
  std::string real;
  int32_t column, row, x, labelWidth, width;
};

// An edit the "user" makes: a typed text, or a number for a number field.
struct Edit {
  int32_t index;
  const char16_t* text;  // null: the number below
  int32_t number;
};

struct FormRecorder {
  int32_t shows = 0;
  bool titled = false;
  std::u16string title;
  int32_t single = -1;
  std::vector<RecordedField> fields;
  std::vector<Edit> edits;
  std::vector<std::u16string> refusals;  // one per edit, "" when taken
  int32_t answer = 1;
  int32_t terminalHides = 0, waitingAtShow = -1;
};
FormRecorder* g_form = nullptr;

std::string RealText(const BcdReal& r) {
  CalcValue* v = BcdToObject(&r, 0, 1);
  char16_t* text = ObjectToText(v, -1, -1, -1);
  std::string s = ToUtf8(text ? text : u"");
  MemFree(text);
  ValueDestroyIfUnused(v);
  return s;
}

int32_t RecordForm(const char16_t* title, const CommandFormField* fields, int32_t count, int32_t single,
                   CommandFieldCommit commit, CommandWindowClosed closed, void* data) {
  FormRecorder& r = *g_form;
  ++r.shows;
  r.titled = title != nullptr;
  r.title = title ? title : u"";
  r.single = single;
  r.waitingAtShow = gMessageQueue ? MessageQueue::WaitingCount(gMessageQueue) : -1;
  r.fields.clear();
  for (int32_t i = 0; i < count; ++i) {
    const CommandFormField& f = fields[i];
    r.fields.push_back({f.kind, f.label, f.help, f.text ? f.text : u"", f.resetText ? f.resetText : u"",
                        f.hasReset != 0, f.kind == COMMAND_FIELD_REAL ? RealText(f.real) : "", f.column, f.row, f.x,
                        f.labelWidth, f.width});
  }
  for (const Edit& e : r.edits) {
    BcdReal real = IntToBcdValue(e.number);
    const char16_t* refusal = commit(data, e.index, e.text, e.text ? nullptr : &real);
    r.refusals.emplace_back(refusal ? refusal : u"");
  }
  closed(data, r.answer);
  return 1;
}

// The dialog font of the double: 5 pixels a unit.
int32_t MeasureFive(const char16_t* text) { return int32_t(std::u16string(text ? text : u"").size()) * 5; }

class InputCommand : public HomeValuesTest {
 protected:
  void SetUp() override {
    HomeValuesTest::SetUp();
    g_form = &rec_;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    CommandWindowServices windows;
    windows.showForm = RecordForm;
    windows.measureText = MeasureFive;
    InstallCommandWindowServices(windows);
    CoreLinks links;
    links.hideTerminal = [] { ++g_form->terminalHides; };
    InstallCoreLinks(links);
  }
  void TearDown() override {
    while (core_->userVariableCount > 0) DeleteUserVariable(core_.get(), core_->userVariableCount - 1);
    InstallCoreLinks(CoreLinks{});
    InstallCommandWindowServices(CommandWindowServices{});
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    g_form = nullptr;
    HomeValuesTest::TearDown();
  }
  std::string Line(const char16_t* line, uint32_t flags = 0) { return ToUtf8(RunLanguageLine(line, flags)); }

  MessageQueue queue_;
  FormRecorder rec_;
};

TEST_F(InputCommand, FieldKindsLabelsAndHelpLinesFollowTheVariables) {
  ASSERT_EQ(Line(u"A:=2.5"), "2.5");
  ASSERT_EQ(Line(u"L1:={1,2}"), "{1,2}");
  ASSERT_EQ(Line(u"Z1:=3"), "3");
  ASSERT_EQ(StoreUserVariable(core_.get(), u"Speed", Real(7)), 1);
  MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 30);
  rec_.answer = 0;
  EXPECT_EQ(Line(u"INPUT({A,Z1,M1,L1,Speed})"), "0");
  EXPECT_EQ(rec_.waitingAtShow, 0);  // the queue was flushed
  EXPECT_EQ(rec_.terminalHides, 1);
  EXPECT_FALSE(rec_.titled);
  EXPECT_EQ(rec_.single, 0);
  ASSERT_EQ(rec_.fields.size(), 5u);
  struct {
    int32_t kind;
    const char16_t* label;
    const char16_t* text;
  } expected[] = {
      {COMMAND_FIELD_REAL, u"A", u""},         {COMMAND_FIELD_COMPLEX, u"Z1", u"3"},
      {COMMAND_FIELD_MATRIX, u"M1", u"[[0]]"}, {COMMAND_FIELD_LIST, u"L1", u"{1,2}"},
      {COMMAND_FIELD_GENERAL, u"Speed", u"7"},
  };
  for (size_t i = 0; i < 5; ++i) {
    const RecordedField& f = rec_.fields[i];
    EXPECT_EQ(f.kind, expected[i].kind) << i;
    EXPECT_EQ(f.label, expected[i].label) << i;
    EXPECT_EQ(f.help, u"Enter value for" + std::u16string(expected[i].label)) << i;
    EXPECT_EQ(f.text, expected[i].text) << i;
    EXPECT_FALSE(f.hasReset) << i;
  }
  EXPECT_EQ(rec_.fields[0].real, "2.5");
  // Given labels and help texts, a title, one field; a long default help line is cut to 39 units.
  rec_.answer = 1;
  EXPECT_EQ(Line(u"INPUT(A,\"T\",\"Rate\",\"How fast\")"), "1");
  EXPECT_EQ(rec_.title, u"T");
  EXPECT_EQ(rec_.single, 1);
  EXPECT_EQ(rec_.fields[0].label, u"Rate");
  EXPECT_EQ(rec_.fields[0].help, u"How fast");
  EXPECT_EQ(Line(u"INPUT(A,\"T\",\"abcdefghijklmnopqrstuvwxyz\")"), "1");
  EXPECT_EQ(rec_.fields[0].help, u"Enter value forabcdefghijklmnopqrstuvwx");
  EXPECT_EQ(rec_.fields[0].help.size(), 39u);
}

TEST_F(InputCommand, ResetValuesAreRealsShownByTheirPrinterText) {
  ASSERT_EQ(Line(u"B:=1"), "1");
  rec_.answer = 0;
  EXPECT_EQ(Line(u"INPUT({A,B,Z2},\"T\",{},{},{1/4,\"x\",3})"), "0");
  ASSERT_EQ(rec_.fields.size(), 3u);
  EXPECT_TRUE(rec_.fields[0].hasReset);
  EXPECT_EQ(rec_.fields[0].reset, u".25");
  EXPECT_EQ(rec_.fields[1].reset, u"0");  // not a number: resets to 0
  EXPECT_EQ(rec_.fields[2].reset, u"3");
}

// 8 fields fill one column 312 wide; 9 make two of 145, the second 160 over. A label is its width
// + 6, + 10 for a default label, at most a third of the column.
TEST_F(InputCommand, FieldsLieInOneOrTwoColumns) {
  rec_.answer = 0;
  EXPECT_EQ(Line(u"INPUT({A,B,C,D,E,F,G,H},\"T\",{\"a\",\"bb\",\"abcdefghijklmnopqrstuvwxyz\"})"), "0");
  ASSERT_EQ(rec_.fields.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(rec_.fields[i].column, 0);
    EXPECT_EQ(rec_.fields[i].row, int32_t(i));
    EXPECT_EQ(rec_.fields[i].x, 4);
    EXPECT_EQ(rec_.fields[i].width, 312);
  }
  EXPECT_EQ(rec_.fields[0].labelWidth, 5 + 6);
  EXPECT_EQ(rec_.fields[1].labelWidth, 10 + 6);
  EXPECT_EQ(rec_.fields[2].labelWidth, 104);      // 136 cut to a third of 312
  EXPECT_EQ(rec_.fields[3].labelWidth, 5 + 16);   // "D", a default label
  EXPECT_EQ(Line(u"INPUT({A,B,C,D,E,F,G,H,Z1})"), "0");
  ASSERT_EQ(rec_.fields.size(), 9u);
  EXPECT_EQ(rec_.fields[7].column, 0);
  EXPECT_EQ(rec_.fields[8].column, 1);
  EXPECT_EQ(rec_.fields[8].row, 0);
  EXPECT_EQ(rec_.fields[8].x, 164);
  EXPECT_EQ(rec_.fields[0].width, 145);
  EXPECT_EQ(rec_.fields[8].labelWidth, 26);       // "Z1": 10 + 16
  EXPECT_EQ(Line(u"INPUT({A,B,C,D,E,F,G,H,Z1},\"T\",\"abcdefghij\")"), "0");
  EXPECT_EQ(rec_.fields[0].labelWidth, 48);       // 56 cut to a third of 145
}

TEST_F(InputCommand, AcceptStoresEveryFieldInOrderAndCancelNothing) {
  ASSERT_EQ(Line(u"A:=1"), "1");
  ASSERT_EQ(Line(u"L2:={5}"), "{5}");
  ASSERT_EQ(Line(u"W:=0"), "0");
  rec_.edits = {{0, nullptr, 7}, {1, u"{1,2}+1", 0}, {2, u"A+1", 0}, {3, u"2+", 0}, {1, u"3", 0}};
  rec_.answer = 0;
  EXPECT_EQ(Line(u"INPUT({A,L2,M2,N})"), "0");
  // The same again leaves the values as it found them: every value made for the form is gone.
  ValuePoolCounts before = GetValuePoolCounts();
  EXPECT_EQ(Line(u"INPUT({A,L2,M2,N})"), "0");
  ValuePoolCounts after = GetValuePoolCounts();
  EXPECT_EQ(after.pool16InUse, before.pool16InUse);
  EXPECT_EQ(after.pool64InUse, before.pool64InUse);
  EXPECT_EQ(after.heapValues, before.heapValues);
  EXPECT_EQ(Line(u"A"), "1");
  EXPECT_EQ(Line(u"L2"), "{5}");
  // A list field took a list, refused a number; the matrix field refused a number; a syntax error.
  ASSERT_EQ(rec_.refusals.size(), 10u);
  EXPECT_EQ(rec_.refusals[0], u"");
  EXPECT_EQ(rec_.refusals[1], u"");
  EXPECT_NE(rec_.refusals[2], u"");
  EXPECT_NE(rec_.refusals[3], u"");
  EXPECT_NE(rec_.refusals[4], u"");
  rec_.refusals.clear();
  rec_.answer = 1;
  rec_.edits = {{0, nullptr, 7}, {1, u"{1,2}+1", 0}, {3, u"A*3", 0}};
  EXPECT_EQ(Line(u"INPUT({A,L2,W,N})"), "1");
  EXPECT_EQ(Line(u"A"), "7");
  EXPECT_EQ(Line(u"L2"), "{2,3}");
  EXPECT_EQ(Line(u"W"), "0");   // never edited: its own value stored back
  EXPECT_EQ(Line(u"N"), "3");   // A still held 1 when the field was committed
}

TEST_F(InputCommand, BadArgumentsAreRefusedBeforeTheForm) {
  struct {
    const char16_t* line;
    const char* expected;
  } cases[] = {
      {u"INPUT({A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q})", "error 24"},
      {u"INPUT({})", "error 24"},
      {u"INPUT(A,5)", "error 47"},
      {u"INPUT(A,\"T\",\"a\",5)", "error 47"},
      {u"INPUT(A,\"T\",7)", "error 47"},
      {u"INPUT(\"s\")", "error 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.expected) << ToUtf8(c.line);
  EXPECT_EQ(rec_.shows, 0);
  EXPECT_EQ(Line(u"INPUT(A)", EVAL_FLAG_NO_INTERACTION), "error 54");
  EXPECT_EQ(rec_.shows, 0);
  EXPECT_EQ(Line(u"INPUT({A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P})"), "1");
  EXPECT_EQ(rec_.fields.size(), 16u);
}

}  // namespace
}  // namespace langtest
