// Starting an exam: activation into the active block, the exam-start message against an
// independent builder, the start over the classroom network, the exam that is over at once, the
// memory erase and the erase categories.
#include <cstring>
#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "core/examclock/examclock.h"
#include "core/power/power.h"
#include "core/stringutil.h"
#include "exammode_fixture.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/settingsvars.h"
#include "numbers/vars.h"

namespace coretest {
namespace {

// What the stand-ins of the other subsystems saw.
struct Calls {
  std::vector<std::string> order;
  std::vector<uint8_t> sent;
  uint8_t sentCommand = 0;
  int32_t adapterAnswer = 1;
  int32_t programsAll = -1, notesAll = -1;
};
Calls gCalls;

void InstallRecorders() {
  gCalls = Calls{};
  ExamModeServices* s = MutableExamModeServices();
  s->eraseApps = [](CalcState*) { gCalls.order.push_back("apps"); };
  s->resetBuiltInApps = [](CalcState*) { gCalls.order.push_back("reset apps"); };
  s->deletePrograms = [](CalcState*, int32_t, int32_t all) {
    gCalls.programsAll = all;
    gCalls.order.push_back("programs");
  };
  s->deleteNotes = [](CalcState*, int32_t, int32_t all) {
    gCalls.notesAll = all;
    gCalls.order.push_back("notes");
  };
  s->resetCasHistory = [](CalcState*) { gCalls.order.push_back("cas history reset"); };
  s->emptyCasHistory = [](CalcState*) { gCalls.order.push_back("cas history emptied"); };
  s->casPurgeVariables = [] { gCalls.order.push_back("cas variables"); };
  s->saveCalcSettings = [](CalcState*) { gCalls.order.push_back("calc.settings"); };
  s->returnHome = [](CalcState*) { gCalls.order.push_back("home"); };
  s->checkLinkAdapter = [] { return gCalls.adapterAnswer; };
  CoreLinks links = Links();
  links.sendPcLinkMessage = [](uint8_t command, const uint8_t* payload, uint32_t length) -> int32_t {
    gCalls.sentCommand = command;
    gCalls.sent.assign(payload, payload + length);
    gCalls.order.push_back("send");
    return 1;
  };
  InstallCoreLinks(links);
}

// The base TearDown does not reset the core links, so the sender has to be taken out here or it
// would stay installed for later tests.
void RemoveSender() {
  CoreLinks links = Links();
  links.sendPcLinkMessage = nullptr;
  InstallCoreLinks(links);
}

bool IsRealZero(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_REAL && BcdIsZero(AsReal(v)); }
bool IsComplexZero(const CalcValue* v) {
  return v && ValueTypeOf(v) == VALUE_COMPLEX && BcdIsZero(&AsComplex(v)->re) && BcdIsZero(&AsComplex(v)->im);
}

class ExamStartTest : public ExamModeTest {
 protected:
  void SetUp() override {
    ExamModeTest::SetUp();
    InstallRecorders();
    // The clock is frozen, so this is also the moment at which an exam started in the test begins,
    // and end times can be compared exactly.
    now_ = GetCurrentTime();
  }
  void TearDown() override {
    IndicatorsOff();  // no pattern tick may outlive the core object
    // The slots belong to core_, which the base TearDown destroys at the end, so their values have
    // to be released before that call.
    for (CalcValue*& v : core_->valueTable) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->matrices) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->lists) ValueSlotRelease(&v);
    while (core_->userVariableCount > 0) DeleteUserVariable(core_.get(), core_->userVariableCount - 1);
    RemoveSender();
    ExamModeTest::TearDown();
  }
  ExamConfigForm Select(const ExamConfig& config) {
    AppendExamConfig(core_.get(), config);
    ExamConfigForm form;
    form.configuration = core_->examConfigCount - 1;
    return form;
  }
  // Home memory with something in every category the erase clears.
  void FillMemory() {
    // The value is i + 1 so that letter 0 is nonzero too; a stored zero would look like an erased
    // variable.
    for (int32_t i = 0; i < LETTER_VARIABLE_COUNT; ++i) {
      CalcValue* v = IntToObject(i + 1, 1);
      StoreLetterValue(core_.get(), i, v);
      ValueDestroyIfUnused(v);
    }
    for (int32_t i = 0; i < DIGIT_VARIABLE_COUNT; ++i) {
      CalcValue* v = IntToObject(7, 1);
      StoreComplexValue(core_.get(), i, v);
      ValueDestroyIfUnused(v);
    }
    for (int32_t i = 0; i < HOME_MATRIX_COUNT; ++i) {
      // 2 by 3 differs in both directions from the 1 by 1 matrix that the erase leaves behind.
      CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 3, 1, false);
      AssignValueRef(&core_->matrices[i], m);
    }
    for (int32_t i = 0; i < HOME_LIST_COUNT; ++i) {
      CalcValue* l = NewList(2);
      ListSetItem(l, 0, IntToObject(1, 1));
      ListSetItem(l, 1, IntToObject(2, 1));
      AssignValueRef(&core_->lists[i], l);
    }
    for (int32_t i = 0; i < 3; ++i) {
      CalcValue* v = IntToObject(40 + i, 1);
      AssignValueRef(&core_->valueTable[VALUE_SLOT_HOME_HISTORY + i], v);
    }
    // The values above go straight into the slots, so the count has to be set by hand and must
    // match the three entries.
    core_->persistent.homeHistoryCount = 3;
    for (const char16_t* name : {u"speed", u"mass", u"g"}) {
      CalcValue* v = IntToObject(3, 1);
      ASSERT_EQ(StoreUserVariable(core_.get(), name, v), 1);
      ValueDestroyIfUnused(v);
    }
  }
  uint64_t now_ = 0;
};

TEST_F(ExamStartTest, ActivationFillsTheActiveBlockAndPayloadMatchesBuilder) {
  // Activation stores the duration in seconds as the end time, 90 * 60 = 5400, and not yet a point
  // in time. After the full start command the end time is the start time plus the duration, as the
  // tests further down check with now_.
  ExamConfigForm form = Select(MakeConfig(u"Chem", u"open sesame", 90, 0x0B, {0, 5, 64, 671}));
  core_->examBlock[EXAM_BLOCK_SECOND_TIME] = 0x77;  // cleared by activation
  ASSERT_EQ(ExamModeActivate(&form), 1);
  mirel::ClockRecord clock;
  clock.year = 2026, clock.month = 12, clock.day = 15, clock.hour = 21, clock.minute = 30, clock.second = 5;
  uint8_t payload[EXAM_START_PAYLOAD_BYTES];
  BuildExamStartPayload(core_->examBlock, clock, payload);
  // ExamConfigSetPassword keeps 10 units: "open sesam".
  auto expected = Oracle({"block 1|11|5400|0|open sesam|0,5,64,671", "payload 2026|12|15|21|30|5",
                          "payload 2099|1|31|0|0|59"});
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(payload, payload + EXAM_START_PAYLOAD_BYTES), expected[0]);
  clock.year = 2099, clock.month = 1, clock.day = 31, clock.hour = 0, clock.minute = 0, clock.second = 59;
  BuildExamStartPayload(core_->examBlock, clock, payload);
  EXPECT_EQ(std::vector<uint8_t>(payload, payload + EXAM_START_PAYLOAD_BYTES), expected[1]);
  ExamBlock block;
  DecodeExamBlock(core_->examBlock, &block);
  EXPECT_EQ(block.endTime, 5400u);
  EXPECT_EQ(block.secondTime, 0u);
  // A block in force refuses a second activation.
  ExamConfigForm other = Select(MakeConfig(u"Other", u"", 15, 0, {}));
  EXPECT_EQ(ExamModeActivate(&other), 0);
  EXPECT_EQ(ExamBlockEndTime(core_->examBlock), 5400u);
}

TEST_F(ExamStartTest, BlockCodecRoundTrip) {
  // The end time needs more than 32 bits, so a codec that cut it would fail here. The payload line
  // makes the builder print the block; the block image is the leading part of that payload,
  // followed by the clock.
  auto expected = Oracle({"block 1|6|1234567890123|42|pw|1,2,3,671", "payload 2000|1|1|0|0|0"});
  ASSERT_EQ(expected.size(), 1u);
  ExamBlock block;
  DecodeExamBlock(expected[0].data(), &block);
  EXPECT_EQ(block.inForce, 1);
  EXPECT_EQ(block.options, 6);
  EXPECT_EQ(block.endTime, 1234567890123u);
  EXPECT_EQ(block.secondTime, 42u);
  EXPECT_EQ(std::u16string(block.password), u"pw");
  uint8_t image[EXAM_BLOCK_IMAGE_BYTES];
  EncodeExamBlock(block, image);
  EXPECT_EQ(std::vector<uint8_t>(image, image + EXAM_BLOCK_IMAGE_BYTES),
            std::vector<uint8_t>(expected[0].begin(), expected[0].begin() + EXAM_BLOCK_IMAGE_BYTES));
  EXPECT_EQ(expected[0][EXAM_BLOCK_IMAGE_BYTES], 48);  // year 2000
}

TEST_F(ExamStartTest, StartOverTheNetworkSendsTheBlockAndWaitsForIt) {
  NetworkAttachedFlag.store(1);
  ExamConfigForm form = Select(MakeConfig(u"Net", u"x", 30, 0x01, {7}));
  // With a failed adapter check the command stops before sending: no request is pending and the
  // block is not in force, so the same form can be started again below.
  gCalls.adapterAnswer = 0;
  ExamModeStartCommand(&form);
  EXPECT_TRUE(gCalls.sent.empty());
  EXPECT_EQ(core_->linkRequestPending, 0);
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 0);

  gCalls.adapterAnswer = 1;
  ExamModeStartCommand(&form);
  EXPECT_EQ(gCalls.sentCommand, LINK_COMMAND_EXAM_START);
  // The block sent is in force and holds 30 * 60 = 1800 seconds, although the local block is out
  // of force when the command returns: it is activated, sent and then taken back.
  auto expected = Oracle({"block 1|1|1800|0|x|7", "payload 2026|12|15|21|30|5"});
  EXPECT_EQ(gCalls.sent, expected[0]);
  EXPECT_EQ(core_->linkRequestPending, 1);
  // Not started here: no erase, no home, the block out of force again.
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 0);
  EXPECT_EQ(gCalls.order, std::vector<std::string>({"send"}));
}

TEST_F(ExamStartTest, DurationZeroEndsAtOnce) {
  FillMemory();
  // With duration 0 the end time is the start time, so the exam is over as soon as it starts. The
  // erase and radians options are set and homeAngle begins at 1, so an erase or an angle change
  // that ran all the same would show up below.
  ExamConfigForm form = Select(MakeConfig(u"Default Exam", u"", 0, EXAM_OPTION_ERASE | EXAM_OPTION_RADIANS, {1, 7}));
  core_->persistent.homeAngle = 1;
  ExamModeStartCommand(&form);
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 0);
  EXPECT_EQ(ExamBlockEndTime(core_->examBlock), now_);  // the end time equals the start time
  EXPECT_EQ(IsDisabledByExamMode(7), 0);
  // Saved and over: nothing erased, the angle unchanged.
  EXPECT_EQ(gCalls.order, std::vector<std::string>({"calc.settings", "home"}));
  EXPECT_EQ(core_->userVariableCount, 3);
  EXPECT_EQ(core_->persistent.homeHistoryCount, 3);
  EXPECT_EQ(core_->persistent.homeAngle, 1);
}

TEST_F(ExamStartTest, EraseOptionClearsTheMemory) {
  FillMemory();
  ExamConfigForm form = Select(MakeConfig(u"Final", u"k", 120, EXAM_OPTION_ERASE | EXAM_OPTION_DEGREES, {7, 300}));
  core_->persistent.homeAngle = 0;
  ExamModeStartCommand(&form);
  ASSERT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 1);
  EXPECT_EQ(ExamBlockEndTime(core_->examBlock), now_ + 120 * 60);
  EXPECT_EQ(IsDisabledByExamMode(7), 1);
  EXPECT_EQ(IsDisabledByExamMode(300), 1);
  EXPECT_EQ(IsDisabledByExamMode(8), 0);
  EXPECT_EQ(core_->persistent.homeAngle, 1);  // degrees
  // The CAS history is emptied here, not reset as EraseCategory(6) does, and the CAS variables
  // service is not called. Feature 1 is not disabled in this configuration, so "reset apps" does
  // not appear.
  EXPECT_EQ(gCalls.order, std::vector<std::string>({"calc.settings", "apps", "programs", "notes", "cas history emptied",
                                                    "home"}));
  EXPECT_EQ(gCalls.programsAll, 1);
  EXPECT_EQ(gCalls.notesAll, 1);
  for (int32_t i = 0; i < LETTER_VARIABLE_COUNT; ++i) EXPECT_TRUE(IsRealZero(RecallLetterValue(core_.get(), i))) << i;
  for (int32_t i = 0; i < DIGIT_VARIABLE_COUNT; ++i) EXPECT_TRUE(IsComplexZero(RecallComplexValue(core_.get(), i))) << i;
  for (int32_t i = 0; i < HOME_MATRIX_COUNT; ++i) {
    const auto* m = reinterpret_cast<const MatrixValue*>(core_->matrices[i]);
    ASSERT_NE(m, nullptr);
    // Erased matrices and lists keep a value in their slot, a 1 by 1 matrix and an empty list, so
    // readers still find an object there. The history slots become null instead.
    EXPECT_EQ(m->rows, 1u) << i;
    EXPECT_EQ(m->columns, 1u) << i;
  }
  for (int32_t i = 0; i < HOME_LIST_COUNT; ++i) {
    ASSERT_NE(core_->lists[i], nullptr);
    EXPECT_EQ(ValueTypeOf(core_->lists[i]), VALUE_LIST);
    EXPECT_EQ(AsList(core_->lists[i])->itemCount, 0) << i;
  }
  EXPECT_EQ(core_->persistent.homeHistoryCount, 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(core_->valueTable[VALUE_SLOT_HOME_HISTORY + i], nullptr);
  EXPECT_EQ(core_->userVariableCount, 0);
}

TEST_F(ExamStartTest, WithoutEraseMemoryStays) {
  FillMemory();
  ExamConfigForm form = Select(MakeConfig(u"Quiz", u"", 15, 0, {1}));
  core_->persistent.homeAngle = 2;
  ExamModeStartCommand(&form);
  ASSERT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 1);
  // Feature 1 ("User Apps") disabled: the apps with their built-in names are reset.
  EXPECT_EQ(gCalls.order, std::vector<std::string>({"calc.settings", "reset apps", "home"}));
  EXPECT_EQ(core_->persistent.homeAngle, 2);  // "No change"
  EXPECT_EQ(core_->userVariableCount, 3);
  EXPECT_EQ(core_->persistent.homeHistoryCount, 3);
  EXPECT_EQ(AsList(core_->lists[0])->itemCount, 2);
}

TEST_F(ExamStartTest, AngleOptionSetsTheHomeAngle) {
  // Home angle 0 stands for radians and 1 for degrees. Without an angle bit in the options other
  // values pass through, as 2 and 3 show.
  struct Case {
    uint8_t options;
    int32_t before, after;
  } cases[] = {{0, 2, 2}, {EXAM_OPTION_RADIANS, 1, 0}, {EXAM_OPTION_DEGREES, 0, 1}, {EXAM_OPTION_BLINK, 3, 3}};
  for (const Case& c : cases) {
    // The block of the previous case is still in force and would make the next activation refuse.
    core_->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
    ExamConfigForm form = Select(MakeConfig(u"A", u"", 60, c.options, {}));
    core_->persistent.homeAngle = c.before;
    ExamModeStartCommand(&form);
    EXPECT_EQ(core_->persistent.homeAngle, c.after) << int(c.options);
  }
}

TEST_F(ExamStartTest, StartDoesNothingUnlessInForce) {
  StartExamMode(core_.get());
  EXPECT_TRUE(gCalls.order.empty());
  ExamModeStartCommand(nullptr);  // no configuration selected
  EXPECT_TRUE(gCalls.order.empty());
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 0);
}

TEST_F(ExamStartTest, EraseCategories) {
  // Kinds 0, 1, 2, 6 and 8 each call one service. Kinds 3, 4, 5 and 7 work on the core object's
  // own memory and are checked after FillMemory. Other numbers do nothing.
  struct Case {
    int32_t kind;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"apps"}}, {1, {"programs"}}, {2, {"notes"}}, {6, {"cas history reset"}}, {8, {"cas variables"}},
      {9, {}},       {-1, {}},          {1000, {}},
  };
  for (const Case& c : cases) {
    gCalls.order.clear();
    EraseCategory(c.kind);
    EXPECT_EQ(gCalls.order, c.calls) << c.kind;
  }
  FillMemory();
  EraseCategory(7);
  EXPECT_EQ(core_->userVariableCount, 0);
  EraseCategory(5);
  EXPECT_EQ(core_->persistent.homeHistoryCount, 0);
  EraseCategory(4);
  EXPECT_EQ(AsList(core_->lists[9])->itemCount, 0);
  EraseCategory(3);
  EXPECT_EQ(reinterpret_cast<const MatrixValue*>(core_->matrices[9])->rows, 1u);
  // Letters are not an erase category.
  EXPECT_FALSE(IsRealZero(RecallLetterValue(core_.get(), 0)));
}

TEST_F(ExamStartTest, ClearAllMemoryRunsEveryCategoryInOrder) {
  // 0 means declined. The accepted run follows the category numbers, so the service calls come out
  // in the order 0, 1, 2, 6, 8.
  ClearAllMemory(0);
  EXPECT_TRUE(gCalls.order.empty());
  ClearAllMemory(1);
  EXPECT_EQ(gCalls.order,
            std::vector<std::string>({"apps", "programs", "notes", "cas history reset", "cas variables"}));
}

TEST_F(ExamStartTest, MissingServicesAreSkipped) {
  // The exam services and the core links are stored separately, so both have to be emptied. In a
  // local start a missing service skips its own step and the rest goes on: the user variables are
  // still deleted. In a network start a missing adapter check stops everything.
  ResetExamModeServices();
  RemoveSender();
  FillMemory();
  ExamConfigForm form = Select(MakeConfig(u"Bare", u"", 60, EXAM_OPTION_ERASE, {1}));
  ExamModeStartCommand(&form);
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 1);
  EXPECT_EQ(core_->userVariableCount, 0);
  NetworkAttachedFlag.store(1);
  core_->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  ExamModeStartCommand(&form);  // no adapter check: the network start stops
  EXPECT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 0);
  EXPECT_EQ(SendExamStart(core_.get()), 0);
}

// The password reaches the block and the link message, never the debug output.
TEST_F(ExamStartTest, PasswordNeverReachesTheLog) {
  mirel::host::SetTrace(true);
  ExamConfigForm form = Select(MakeConfig(u"Secret", u"Zq9PwXy", 60, EXAM_OPTION_BLINK, {}));
  ASSERT_EQ(SaveExamConfigurations(), 0);
  LoadExamConfigurations();
  ExamModeStartCommand(&form);
  NetworkAttachedFlag.store(1);
  // The local start left the block in force, which would refuse the next activation. Clearing it
  // lets the network path run too, where the password goes into the message.
  core_->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  ExamModeStartCommand(&form);
  mirel::host::SetTrace(false);
  // Without this check the searches below would also pass if the network start had never built a
  // message.
  ASSERT_FALSE(gCalls.sent.empty());
  std::string log = Log();
  EXPECT_EQ(log.find("Zq9PwXy"), std::string::npos);
  // The leading characters as 16-bit units, low byte first. The array contains zero bytes and has
  // no terminator, so its length is passed along explicitly.
  const char wide[] = {'Z', 0, 'q', 0, '9', 0, 'P', 0, 'w', 0};
  EXPECT_EQ(log.find(std::string(wide, sizeof wide)), std::string::npos);
}

}  // namespace
}  // namespace coretest
