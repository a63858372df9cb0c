// An exam that erases the memory takes the programs and notes with their files, through the stores'
// own entries of the exam services (nothing else installs them).
#include "core/memory.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "exammode_fixture.h"
#include "numbers/values.h"

namespace coretest {
namespace {

// Both tests fill the same two programs and two notes, start an exam through the same command and
// differ in whether the erase option is set, then compare the core's lists with the files in the
// flash folder.
class ProgramExamTest : public ExamModeTest {
 protected:
  // The lists and value slots hang off core_, so they are released before the base teardown runs.
  void TearDown() override {
    ReleaseProgramList(core_.get());
    ReleaseNoteList(core_.get());
    for (CalcValue*& v : core_->valueTable) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->matrices) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->lists) ValueSlotRelease(&v);
    ExamModeTest::TearDown();
  }
  void Fill() {
    // One name serves a program and a note, which gives four files. AddProgram puts the record on
    // the list, and ReleaseProgramList gives it back in TearDown.
    for (const char16_t* name : {u"Alpha", u"Beta"}) {
      auto* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
      ProgramInitFromFile(p, name, 0);
      CalcState::AddProgram(core_.get(), p);
      ASSERT_EQ(StoreReceivedNote(core_.get(), name, u"text"), 1);
    }
    // Checking that files exist here gives their absence after the exam a meaning.
    SaveChangedNotes(core_.get());
    ASSERT_TRUE(std::filesystem::exists(Data("Alpha.kvprgm")));
    ASSERT_TRUE(std::filesystem::exists(Data("Beta.kvnote")));
  }
  std::filesystem::path Data(const char* name) const { return flash_ / "C" / "DATA" / name; }
};

TEST_F(ProgramExamTest, EraseOptionDeletesProgramsAndNotes) {
  Fill();
  ExamConfigForm form;
  AppendExamConfig(core_.get(), MakeConfig(u"Final", u"", 60, EXAM_OPTION_ERASE, {1}));
  // The configuration just appended is the last one, so its index is the count minus one.
  form.configuration = core_->examConfigCount - 1;
  ExamModeStartCommand(&form);
  ASSERT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 1);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_EQ(core_->programs, nullptr);
  EXPECT_EQ(core_->noteCount, 0);
  EXPECT_EQ(core_->notes, nullptr);
  for (const char* f : {"Alpha.kvprgm", "Beta.kvprgm", "Alpha.kvnote", "Beta.kvnote"})
    EXPECT_FALSE(std::filesystem::exists(Data(f))) << f;
}

TEST_F(ProgramExamTest, WithoutEraseProgramsAndNotesStay) {
  Fill();
  ExamConfigForm form;
  AppendExamConfig(core_.get(), MakeConfig(u"Quiz", u"", 60, 0, {1}));
  form.configuration = core_->examConfigCount - 1;
  ExamModeStartCommand(&form);
  // A refused exam would also leave everything in place, so the test first requires that the exam
  // is in force.
  ASSERT_EQ(core_->examBlock[EXAM_BLOCK_IN_FORCE], 1);
  EXPECT_EQ(core_->programCount, 2);
  EXPECT_EQ(core_->noteCount, 2);
  EXPECT_TRUE(std::filesystem::exists(Data("Beta.kvprgm")));
}

}  // namespace
}  // namespace coretest
