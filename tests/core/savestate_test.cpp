// Saving the core object into "calc.settings" without the language's stream writer: values that
// cannot be serialised become empty records and the later records stay in place; texts, the
// resume view, the clipboard, the held document and the packed variables are written; a failed
// write keeps the previous file.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "filestore_fixture.h"
#include "language/stream/valuestream.h"
#include "numbers/bcdcomplex.h"
#include "numbers/containers.h"
#include "numbers/packed.h"
#include "numbers/values.h"
#include "tests/support/oracle.h"
#include "tests/support/viewrows.h"

namespace {

using coretest::FileStoreTest;

char16_t* HeapText(const std::u16string& s) {
  auto* t = static_cast<char16_t*>(MemAlloc((s.size() + 1) * 2));
  std::memcpy(t, s.c_str(), (s.size() + 1) * 2);
  return t;
}

CalcValue* Real(int32_t n) {
  BcdReal x;
  BcdFromInt(&x, n);
  auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  RealValueFromBcd(v, &x);
  ValueAddRef(v);
  return v;
}

class SaveCalcSettings : public FileStoreTest {
 protected:
  void SetUp() override {
    FileStoreTest::SetUp();
    core_ = std::make_unique<CalcState>();
    CalcSettingsContentInit(&loaded_);
  }
  void TearDown() override {
    CalcSettingsContentFree(&loaded_);
    for (CalcValue*& v : core_->valueTable) ValueSlotRelease(&v);
    ValueSlotRelease(&core_->ans);
    for (char16_t*& t : core_->textSlots) MemFree(t);
    MemFree(core_->clipboard);
    MemFree(core_->heldDocument);
    core_.reset();
    FileStoreTest::TearDown();
  }
  CalcSettingsLoad Load() {
    CalcSettingsContentFree(&loaded_);
    block_ = PersistentBlock{};
    return LoadCalcSettings(&block_, &loaded_);
  }

  std::unique_ptr<CalcState> core_;
  CalcSettingsContent loaded_;
  PersistentBlock block_{};
};

TEST_F(SaveCalcSettings, UnserialisableValuesBecomeEmptyRecordsAndTheRestFollows) {
  // No stream writer for the values: the core links the language, so it is taken away here.
  SetValueLanguageServices(nullptr);
  struct Restore {
    ~Restore() { InstallValueStreamServices(); }
  } restore;
  core_->valueTable[VALUE_SLOT_HOME_HISTORY] = Real(5);
  core_->valueTable[VALUE_SLOT_HOME_HISTORY + 1] = Real(6);
  core_->persistent.homeHistoryCount = 2;
  core_->ans = Real(9);
  core_->textSlots[0] = HeapText(u"1+2");
  core_->textSlots[3] = HeapText(u"older entry");
  AppViewEntry view = testviews::Row(-1, 7, true);
  core_->viewAction = &view;
  std::vector<uint8_t> clip = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  core_->clipboard = MemAlloc(clip.size());
  std::memcpy(core_->clipboard, clip.data(), clip.size());

  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);

  // Each value is an empty record.
  ASSERT_EQ(loaded_.homeCount, 2u);
  EXPECT_EQ(loaded_.home[0].size, 0u);
  EXPECT_EQ(loaded_.home[1].size, 0u);
  EXPECT_EQ(loaded_.ans.size, 0u);
  EXPECT_EQ(loaded_.rpnCount, 0u);
  ASSERT_TRUE(loaded_.hasResumeView);
  EXPECT_EQ(loaded_.resumeApp, -1);
  EXPECT_EQ(loaded_.resumeView, 7);
  ASSERT_NE(loaded_.texts[0], nullptr);
  EXPECT_EQ(std::u16string(loaded_.texts[0]), u"1+2");
  EXPECT_EQ(loaded_.texts[1], nullptr);
  ASSERT_NE(loaded_.texts[3], nullptr);
  EXPECT_EQ(std::u16string(loaded_.texts[3]), u"older entry");
  ASSERT_EQ(loaded_.clipboard.size, clip.size());
  EXPECT_EQ(std::vector<uint8_t>(loaded_.clipboard.bytes, loaded_.clipboard.bytes + clip.size()), clip);
  EXPECT_EQ(loaded_.programOrder.size, 2u);  // the empty list: one zero unit
  EXPECT_EQ(loaded_.noteOrder.size, 2u);
  EXPECT_EQ(loaded_.userCount, 0u);
  EXPECT_EQ(loaded_.heldDocument.bytes, nullptr);
  // Records 1 (no apps) to 19: nothing was cut off.
  EXPECT_EQ(loaded_.recordsRestored, 2u + 1 + 5 + 1 + 2 + 2 + 2 + 2);
  // The core's own blocks were lent, not taken.
  EXPECT_EQ(std::u16string(core_->textSlots[0]), u"1+2");
  core_->viewAction = nullptr;
}

// Each list's ids go into the header beside the counts, read back by a reader of its own; a second
// start over the file goes on numbering from the largest stored number.
TEST_F(SaveCalcSettings, HistoryIdsAreStoredInTheHeaderAndNumberingGoesOn) {
  CalcState* core = core_.get();
  auto add = [core](int32_t list, uint32_t kind, uint32_t form, uint32_t number) {
    CalcValue* v = Real(int32_t(number));
    // A scroll offset given with the id is never stored.
    CalcState::AddHistoryEntry(core, v, PackHistoryId(kind, form, number) | 0x18u, list);
    ValueRelease(v);
  };
  const uint32_t first = CalcState::NextHistoryNumber(core, HISTORY_LIST_HOME);
  add(HISTORY_LIST_HOME, 0, 0, first);
  add(HISTORY_LIST_HOME, 1, 2, first);
  add(HISTORY_LIST_HOME, 0, 0, CalcState::NextHistoryNumber(core, HISTORY_LIST_HOME));
  for (uint32_t form : {0u, 1u, 0u}) add(HISTORY_LIST_RPN, 1, form, CalcState::NextHistoryNumber(core, HISTORY_LIST_RPN));
  ASSERT_EQ(CalcState::SaveCalcSettings(core), 0);

  auto r = testsupport::RunOracle("tests/core/oracles/history_ids.py", HostFile("calc.settings").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "home 3 0,0,0,1 1,2,0,0 0,0,0,0\n"
            "rpn 3 1,0,0,2 1,1,0,1 1,0,0,0\n");

  // The second start: the block and the counts as the file holds them, the counters unknown.
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);
  CalcState second;
  second.persistent = block_;
  EXPECT_EQ(CalcState::History(&second, HISTORY_LIST_HOME).ids[1], PackHistoryId(1, 2, 0));
  EXPECT_EQ(CalcState::NextHistoryNumber(&second, HISTORY_LIST_HOME), 2u);
  EXPECT_EQ(CalcState::NextHistoryNumber(&second, HISTORY_LIST_RPN), 3u);
}

TEST_F(SaveCalcSettings, AViewThatIsNotResumableGivesAnEmptyRecordFour) {
  AppViewEntry view = testviews::Row(2, 3, false);
  core_->viewAction = &view;
  core_->textSlots[4] = HeapText(u"last");
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);
  EXPECT_FALSE(loaded_.hasResumeView);
  ASSERT_NE(loaded_.texts[4], nullptr);
  EXPECT_EQ(std::u16string(loaded_.texts[4]), u"last");
  core_->viewAction = nullptr;
}

TEST_F(SaveCalcSettings, VariablesArePackedIntoTheBlock) {
  core_->valueTable[VALUE_SLOT_REAL_FIRST + 0] = Real(7);    // A
  core_->valueTable[VALUE_SLOT_REAL_FIRST + 26] = Real(-3);  // θ
  BcdComplex z;
  BcdFromInt(&z.re, 2);
  BcdFromInt(&z.im, -4);
  CalcValue* c = NewComplex(&z, 0);
  ValueAddRef(c);
  core_->valueTable[VALUE_SLOT_COMPLEX_FIRST + 9] = c;  // Z9
  core_->persistent.realVariables[1] = 0x1234;          // B: no value, the packed field stays

  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);
  BcdReal x;
  BcdFromInt(&x, 7);
  EXPECT_EQ(block_.realVariables[0], BcdToPacked(&x));
  BcdFromInt(&x, -3);
  EXPECT_EQ(block_.realVariables[26], BcdToPacked(&x));
  EXPECT_EQ(block_.realVariables[1], 0x1234u);
  EXPECT_EQ(block_.complexVariables[9][0], BcdToPacked(&z.re));
  EXPECT_EQ(block_.complexVariables[9][1], BcdToPacked(&z.im));
  EXPECT_EQ(block_.complexVariables[9][0], core_->persistent.complexVariables[9][0]);
}

TEST_F(SaveCalcSettings, TheHeldDocumentIsWrittenByItsOwnLength) {
  std::vector<uint8_t> held(90);
  for (size_t i = 0; i < held.size(); ++i) held[i] = uint8_t(i * 3 + 1);
  for (int i = 0; i < 4; ++i) held[72 + i] = uint8_t(84 >> (8 * i));  // the document is 84 bytes
  core_->heldDocument = MemAlloc(held.size());
  std::memcpy(core_->heldDocument, held.data(), held.size());
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);
  ASSERT_EQ(loaded_.heldDocument.size, 84u);
  EXPECT_EQ(std::vector<uint8_t>(loaded_.heldDocument.bytes, loaded_.heldDocument.bytes + 84),
            std::vector<uint8_t>(held.begin(), held.begin() + 84));
  EXPECT_FALSE(loaded_.hasListPart);
}

TEST_F(SaveCalcSettings, AFailedWriteKeepsThePreviousFile) {
  core_->textSlots[0] = HeapText(u"kept");
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  std::vector<uint8_t> before = FileBytes("calc.settings");
  ASSERT_GT(before.size(), PERSISTENT_BLOCK_BYTES);

  MemFree(core_->textSlots[0]);
  core_->textSlots[0] = HeapText(u"lost at a full flash");
  core_->persistent.homeDigits = 9;
  for (int64_t budget : {int64_t(0), int64_t(100), int64_t(PERSISTENT_BLOCK_BYTES + 10)}) {
    SCOPED_TRACE(budget);
    mirel::host::FailStoreWritesAfter(budget);
    EXPECT_EQ(CalcState::SaveCalcSettings(core_.get()), -1);
    mirel::host::FailStoreWritesAfter(-1);
    EXPECT_EQ(FileBytes("calc.settings"), before);
  }
  ASSERT_EQ(Load(), CalcSettingsLoad::Loaded);
  EXPECT_EQ(std::u16string(loaded_.texts[0]), u"kept");
  EXPECT_EQ(block_.homeDigits, DefaultPersistentBlock().homeDigits);
}

}  // namespace
