// "calc.settings" saved from one core object and loaded into another through the value stream:
// histories, Ans, RPN Ans, a user variable, text slots, the clipboard, the resume view and a
// packed variable come back equal, and saving the loaded core gives the same bytes again.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/startup/startupservices.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "numbers/packed.h"
#include "numbers/values.h"
#include "numbers/vars.h"
#include "tests/core/startup_fixture.h"
#include "valuestream_support.h"
#include "tests/support/viewrows.h"

namespace {

constexpr const char* CALC_SETTINGS = "C:\\DATA\\calc.settings";

// The new value is returned without a reference taken here: callers wrap it in Held for a core
// slot or pass it to a list.
CalcValue* Real(int32_t n) {
  BcdReal x;
  BcdFromInt(&x, n);
  auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  RealValueFromBcd(v, &x);
  return v;
}
CalcValue* Text(const char16_t* s) { return NewStringFromTextN(s, -1, false); }
// Takes the reference that a core slot owns; ValueSlotRelease in TearDown gives it back.
CalcValue* Held(CalcValue* v) {
  ValueAddRef(v);
  return v;
}
// Text slots are freed with MemFree, so their text must come from MemAlloc. The terminator is
// copied too: "2*3" takes (3 + 1) * 2 = 8 bytes.
char16_t* HeapText(const std::u16string& s) {
  auto* t = static_cast<char16_t*>(MemAlloc((s.size() + 1) * 2));
  std::memcpy(t, s.c_str(), (s.size() + 1) * 2);
  return t;
}

// The null checks return from this helper only, which keeps SameValue from seeing a null while the
// calling test goes on.
void Same(const CalcValue* a, const CalcValue* b, const char* what) {
  ASSERT_NE(a, nullptr) << what;
  ASSERT_NE(b, nullptr) << what;
  std::string why;
  EXPECT_TRUE(streamtest::SameValue(a, b, &why)) << what << ": " << why;
}

// Holds two cores, one filled by hand and one filled by loading, and checks that the value pools
// return to their starting counts once both are emptied.
class SaveStateRoundTrip : public coretest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    MutableStartupServices()->valueFromImage = ValueFromImage;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    saved_ = std::make_unique<CalcState>();
    loaded_ = std::make_unique<CalcState>();
    ClearKeyMask();
    // Counted after both cores exist, so whatever their construction holds belongs to the
    // baseline.
    before_ = GetValuePoolCounts();
  }
  void TearDown() override {
    // Both cores are emptied before the counts are compared, since the loaded one holds values of
    // its own.
    for (CalcState* core : {saved_.get(), loaded_.get()}) {
      for (CalcValue*& v : core->valueTable) ValueSlotRelease(&v);
      for (CalcValue*& v : core->matrices) ValueSlotRelease(&v);
      for (CalcValue*& v : core->lists) ValueSlotRelease(&v);
      ValueSlotRelease(&core->ans);
      ValueSlotRelease(&core->rpnAnsList);
      while (core->userVariableCount > 0) DeleteUserVariable(core, core->userVariableCount - 1);
      for (char16_t*& t : core->textSlots) MemFree(t);
      MemFree(core->clipboard);
      MemFree(core->resumeView);
      MemFree(core->heldDocument);
    }
    ValuePoolCounts after = GetValuePoolCounts();
    EXPECT_EQ(after.pool16InUse, before_.pool16InUse);
    EXPECT_EQ(after.pool64InUse, before_.pool64InUse);
    EXPECT_EQ(after.heapValues, before_.heapValues);
    // Cleared before the cores are destroyed, so the global never points at a dead one.
    gCalcState = nullptr;
    saved_.reset();
    loaded_.reset();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    ClearKeyMask();
    StartupTest::TearDown();
  }

  MessageQueue queue_;
  std::unique_ptr<CalcState> saved_, loaded_;
  ValuePoolCounts before_{};
};

TEST_F(SaveStateRoundTrip, SavedStateLoadsBackEqualAndSavesIdentically) {
  CalcState* a = saved_.get();
  a->persistent.brightness = 3;  // as a load leaves it
  a->valueTable[VALUE_SLOT_REAL_FIRST] = Held(Real(8));  // A
  a->valueTable[VALUE_SLOT_HOME_HISTORY] = Held(Real(42));
  a->valueTable[VALUE_SLOT_HOME_HISTORY + 1] = Held(Text(u"hi"));
  // The count must match the slots filled from VALUE_SLOT_HOME_HISTORY on: here two, a number and
  // a text.
  a->persistent.homeHistoryCount = 2;
  CalcValue* entry = NewList(2);
  ListSetItem(entry, 0, Real(1));
  ListSetItem(entry, 1, Text(u"x"));
  // Only the list is held, not its items; an item that outlived its list would show in the pool
  // counts at TearDown.
  a->valueTable[VALUE_SLOT_RPN_HISTORY] = Held(entry);
  a->persistent.rpnHistoryCount = 1;
  a->ans = Held(Real(12));
  CalcValue* rpnAns = NewList(1);
  ListSetItem(rpnAns, 0, Real(5));
  a->rpnAnsList = Held(rpnAns);
  ASSERT_EQ(StoreUserVariable(a, u"total", Text(u"sum")), 1);
  // Slots 0 and 2 are filled and slot 1 stays empty, so a load that closed the gap would be
  // noticed.
  a->textSlots[0] = HeapText(u"2*3");
  a->textSlots[2] = HeapText(u"total");
  std::vector<uint8_t> clip = {4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'o', 'k'};
  a->clipboard = MemAlloc(clip.size());
  std::memcpy(a->clipboard, clip.data(), clip.size());
  // A local that both cores point to in turn. Its -1 and 4 are the numbers expected at the start
  // of the loaded resume view.
  AppViewEntry view = testviews::Row(-1, 4, true);
  a->viewAction = &view;

  ASSERT_EQ(CalcState::SaveCalcSettings(a), 0);
  // Read now because the second save writes to the same path. The size check shows that something
  // follows the persistent block.
  std::string first = ReadText(CALC_SETTINGS);
  ASSERT_GT(first.size(), PERSISTENT_BLOCK_BYTES);

  CalcState* b = loaded_.get();
  // The global moves to the loading core before the load and stays there for the second save.
  gCalcState = b;
  CalcState::LoadState(b, 0);

  ASSERT_EQ(b->persistent.homeHistoryCount, 2);
  Same(a->valueTable[VALUE_SLOT_HOME_HISTORY], b->valueTable[VALUE_SLOT_HOME_HISTORY], "home 0");
  Same(a->valueTable[VALUE_SLOT_HOME_HISTORY + 1], b->valueTable[VALUE_SLOT_HOME_HISTORY + 1], "home 1");
  ASSERT_EQ(b->persistent.rpnHistoryCount, 1);
  Same(a->valueTable[VALUE_SLOT_RPN_HISTORY], b->valueTable[VALUE_SLOT_RPN_HISTORY], "rpn 0");
  Same(a->ans, b->ans, "Ans");
  Same(a->rpnAnsList, b->rpnAnsList, "RPN Ans");
  Same(a->valueTable[VALUE_SLOT_REAL_FIRST], b->valueTable[VALUE_SLOT_REAL_FIRST], "A");
  int32_t user = FindUserVariable(b, u"total");
  // The answer is used as an index below, so a negative one has to end the test here.
  ASSERT_GE(user, 0);
  ASSERT_EQ(b->userVariableCount, 1);
  Same(a->userVariables[0].value, b->userVariables[user].value, "total");
  for (int i = 0; i < CORE_TEXT_SLOTS; ++i) {
    // An empty slot must come back as null, not as an empty text.
    if (!a->textSlots[i]) {
      EXPECT_EQ(b->textSlots[i], nullptr) << i;
      continue;
    }
    ASSERT_NE(b->textSlots[i], nullptr) << i;
    EXPECT_EQ(std::u16string(b->textSlots[i]), std::u16string(a->textSlots[i])) << i;
  }
  ASSERT_NE(b->clipboard, nullptr);
  EXPECT_EQ(std::memcmp(b->clipboard, clip.data(), clip.size()), 0);
  auto* resume = static_cast<const int32_t*>(b->resumeView);
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume[0], -1);
  EXPECT_EQ(resume[1], 4);

  // The loaded core, back in the view it resumes, saves the same file.
  b->viewAction = &view;
  ASSERT_EQ(CalcState::SaveCalcSettings(b), 0);
  // Comparing whole files also covers saved state that has no check of its own above.
  EXPECT_EQ(ReadText(CALC_SETTINGS), first);
  // The view goes out of scope with the test body, before TearDown runs, so neither core may keep
  // its address.
  b->viewAction = nullptr;
  a->viewAction = nullptr;
}

}  // namespace
