// Leaving exam mode through the password form, and the other keys of the exam screens; with the
// picture build/pictures/u12-exam.png.
#include <functional>
#include <string>
#include <vector>

#include "core/exammode.h"
#include "core/power/power.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "ui/menubar/softkeys.h"
#include "ui/tree/examconfigtree.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/icons.h"
#include "ui/services/examactions.h"
#include "window_fixture.h"

namespace {

// Puts the core into an exam, opens the exit form and checks what typing a password, pressing a
// key or saving a configuration does to the stored state. A refused password shows as a flashing
// icon, which a hook counts here. The fixture's helpers set up the exam block, count the flashes
// around one action and look for an armed timer by its period. The configuration case links a form
// to an entry of the core's list, opens the tree from it and saves back to the same entry.
int32_t g_flashes = 0;

class ExamActions : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_flashes = 0;
    gFlashIconShownHook = [](Cbitmap*) { ++g_flashes; };
  }
  // Removes the dialogs a case left open, also after a failed ASSERT. The loop relies on a deleted
  // form giving up the focus.
  void TearDown() override {
    while (Cdialog* form = GetFocusedDialog()) delete form;
    gFlashIconShownHook = nullptr;
    MessageQueue::Flush(&queue_);
    WindowTest::TearDown();
  }
  // The idle timer and the CAS flag are set along with the encoded block, so that a successful
  // exit can be seen to restore them.
  void StartExam(const char16_t* password) {
    ExamBlock block{};
    block.inForce = 1;
    WideCopyN(block.password, password, EXAM_PASSWORD_UNITS);
    EncodeExamBlock(block, core->examBlock);
    core->idleTimer.store(IDLE_TIMER_HANDED_OVER);
    core->persistent.casFlag = 1;
  }
  // The flash's wait ends at once on a queued key; the hook counts the flashes.
  int32_t Flashes(const std::function<void()>& action) {
    const int32_t before = g_flashes;
    // Posted before the action, because the wait happens inside it. The flush afterwards removes
    // the key if no flash consumed it.
    MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 99);
    action();
    MessageQueue::Flush(&queue_);
    return g_flashes - before;
  }
  bool ArmedFor(uint32_t period) const {
    for (const TimerEntry& e : timers_.entries)
      if (e.period == period) return true;
    return false;
  }
};

TEST_F(ExamActions, OnlyTheRightStoredPasswordEndsTheExam) {
  struct Case {
    const char16_t* stored;
    const char16_t* typed;
  };
  // An empty stored password does not let an empty entry through, and the comparison minds case:
  // "secreT" fails against "secret".
  for (const Case& c : {Case{u"", u""}, Case{u"", u"x"}, Case{u"secret", u"secreT"}, Case{u"secret", u""}}) {
    StartExam(c.stored);
    Cdialog* form = ExamExitDialog();
    ASSERT_NE(form, nullptr);
    form->SetTextField(0, c.typed);
    EXPECT_EQ(Flashes([] { FormOk(); }), 1);
    EXPECT_TRUE(ExamBlockInForce(core->examBlock));
    EXPECT_EQ(GetFocusedDialog(), form) << "the form stays open";
    // A refusal leaves the form open, so it is deleted before the next round opens another.
    delete form;
  }
  // The right one: the block cleared, the idle timer back for 30,000 ms, the algebraic home.
  StartExam(u"secret");
  Cdialog* form = ExamExitDialog();
  form->SetTextField(0, u"secret");
  EXPECT_EQ(Flashes([] { EXPECT_EQ(LeaveExamMode(), 1); }), 0);
  EXPECT_FALSE(ExamBlockInForce(core->examBlock));
  ASSERT_GT(core->idleTimer.load(), 0);
  EXPECT_EQ(ArmedTimers(), 1);
  EXPECT_TRUE(ArmedFor(30000));
  EXPECT_EQ(core->persistent.casFlag, 0);
  EXPECT_EQ(Doubles().viewSwitches, (std::vector<const void*>{nullptr}));
  // Goes by the focus and not by the earlier pointer, which the exit may have made stale; deleting
  // null does nothing.
  delete GetFocusedDialog();
  (void)form;
}

TEST_F(ExamActions, EnterActsAsOkAndNothingHappensWithoutAForm) {
  StartExam(u"pw");
  // With no form to read a password from, the call returns 0 and leaves the exam in force without
  // a flash.
  EXPECT_EQ(Flashes([] { EXPECT_EQ(LeaveExamMode(), 0); }), 0) << "no focused form";
  EXPECT_TRUE(ExamBlockInForce(core->examBlock));
  Cdialog* form = ExamExitDialog();
  form->SetTextField(0, u"pw");
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  // Key 30 is consumed and ends the exam as OK does; key 31 below returns 0, which leaves it to
  // other handlers.
  EXPECT_EQ(ExamPasswordFormEvent(form, FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&enter), 0), 1);
  EXPECT_FALSE(ExamBlockInForce(core->examBlock));
  WindowEvent other = enter;
  other.words[0] = 31;
  EXPECT_EQ(ExamPasswordFormEvent(form, FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&other), 0), 0);
  EXPECT_EQ(std::u16string(ExamOptionLabel(2, 0)), u"Random");
  EXPECT_EQ(ExamOptionLabel(2, 1), nullptr);
  EXPECT_EQ(ExamOptionLabel(1, 0), nullptr);
}

TEST_F(ExamActions, ConfigOpensTheTreeOfTheFormsConfigurationAndOkWritesItBack) {
  EXPECT_EQ(OpenFocusedExamConfig(ExamTreeSources{}), nullptr) << "no focused form";
  ExamConfig config;
  InitExamConfig(&config, u"Exam");
  // One known bit, whose survival shows that OK wrote the tree back without losing it.
  config.bitmap[0] = 1u << EXAM_FEATURE_CAS_GROUP;
  ASSERT_NE(AppendExamConfig(core.get(), config), nullptr);
  ExamConfigForm values;
  values.configuration = 0;
  Cdialog* form = ExamExitDialog();
  // The state word holds the address of a local object, so the form must be deleted before this
  // case returns.
  form->stateWord = reinterpret_cast<uintptr_t>(&values);
  InstallTreeLinks();  // the save closes the screen through the core's link
  CTreeControl* tree = OpenFocusedExamConfig(ExamTreeSources{});
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(ExamConfigTreeScreen(), tree);
  // "OK" writes the tree into the configuration and closes the screen.
  const SoftKey* ok = ExamTreeKeySet()->keys[5];
  // Called with the key and its index, as the action's signature needs; no key event is involved.
  ok->action(ok, 5);
  EXPECT_EQ(ExamConfigTreeScreen(), nullptr);
  EXPECT_EQ(GetExamConfig(core.get(), 0)->bitmap[0] & (1u << EXAM_FEATURE_CAS_GROUP), 1u << EXAM_FEATURE_CAS_GROUP);
  delete form;
  // The appended list is heap memory. Pointer and count are cleared with it, so that nothing walks
  // the freed entries.
  MemFree(core->examConfigs);
  core->examConfigs = nullptr;
  core->examConfigCount = 0;
}

TEST_F(ExamActions, ThePictureOfThePasswordForm) {
  StartExam(u"pw");
  Cdialog* form = ExamExitDialog();
  ASSERT_NE(form, nullptr);
  form->SetTextField(0, u"****");
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u12-exam.png"), "");
  delete form;
}

}  // namespace
