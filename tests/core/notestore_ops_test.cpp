// The note list's own operations behind the catalogue's keys: a new note at the front, a copy, a
// new name, and what the next save writes for them.
#include <gtest/gtest.h>

#include "core/eventloop/corelinks.h"
#include "core/filestore.h"
#include "core/programs/notes.h"
#include "core/stringutil.h"
#include "numbers/containers.h"
#include "tests/core/programstore_fixture.h"

namespace coretest {
namespace {

using NoteListOps = ProgramStoreTest;

// Copies the names out in list order, so index 0 of the result is the front of the list and the
// whole order can be compared in one check.
std::vector<std::u16string> Names(const CalcState* core) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < core->noteCount; ++i) out.emplace_back(core->notes[i].name);
  return out;
}

TEST_F(NoteListOps, NewNotesGoToTheFrontWithTheOthersMovedDown) {
  std::vector<uint8_t> abc;
  PutText(abc, u"abc", false);
  PutFile("Old.kvnote", abc);
  CalcState::OrderNotes(core_.get());
  // The pointer is taken before the list grows, so the later check compares the address itself:
  // equal text in a fresh buffer would not pass.
  const char16_t* loaded = NoteText(core_.get(), 0);
  ASSERT_NE(loaded, nullptr);
  // The names run from "na" to "nt" ('a' + 19). Each goes in at index 0, so the last one made ends
  // in front and "Old" is pushed from index 0 to index 20.
  for (int i = 0; i < 20; ++i) ASSERT_NE(NewEmptyNote(core_.get(), (u"n" + std::u16string(1, char16_t(u'a' + i))).c_str()), nullptr);
  ASSERT_EQ(core_->noteCount, 21);
  EXPECT_EQ(std::u16string(core_->notes[0].name), u"nt");
  EXPECT_EQ(std::u16string(core_->notes[20].name), u"Old");
  EXPECT_EQ(core_->notes[20].text, loaded) << "the loaded text moves with its entry";
  // Names of 31 units stay whole; longer ones are cut there.
  const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz0123456789";
  // The full name has 36 units, so the first 31 end at the digit 4. This call passes a name
  // exactly at the limit, the next one passes all 36 and must store the same 31.
  ASSERT_NE(NewEmptyNote(core_.get(), longName.substr(0, 31).c_str()), nullptr);
  EXPECT_EQ(std::u16string(core_->notes[0].name), longName.substr(0, 31));
  // Unlike NewEmptyNote, this adds at the end of the list, which is why the name is looked for at
  // noteCount - 1.
  ASSERT_NE(AppendNote(core_.get(), longName.c_str(), 0, nullptr, 0), nullptr);
  EXPECT_EQ(std::u16string(core_->notes[core_->noteCount - 1].name), longName.substr(0, 31));
  // An empty new note is written at the save, so it is there after a restart.
  SaveChangedNotes(core_.get());
  EXPECT_TRUE(Exists("nt.kvnote"));
  EXPECT_EQ(FileBytes("nt.kvnote"), std::vector<uint8_t>{});
}

TEST_F(NoteListOps, ACopyIsANewNoteWithItsOwnTextAndANewNameMovesTheFile) {
  std::vector<uint8_t> abc;
  PutText(abc, u"abc", false);
  PutFile("Old.kvnote", abc);
  PutFile("Other.kvnote", {});
  CalcState::OrderNotes(core_.get());
  const int32_t old = CalcState::FindNote(core_.get(), u"Old");
  // The copy goes in at index 0 and moves the others down, so the index in old is stale after this
  // call. The note is looked up again before it is used or renamed.
  ASSERT_EQ(CopyNote(core_.get(), old, u"Copy"), 1);
  EXPECT_EQ(Names(core_.get())[0], u"Copy");
  const int32_t moved = CalcState::FindNote(core_.get(), u"Old");
  EXPECT_EQ(std::u16string(core_->notes[0].text), u"abc");
  // Each note must have its own buffer; with a shared one, a change to the copy would show in the
  // original.
  EXPECT_NE(core_->notes[0].text, core_->notes[moved].text);
  // The size counts bytes, not units, and leaves out the terminator: three units of two bytes make
  // 6.
  EXPECT_EQ(core_->notes[0].size, 6u);
  // The copy exists only in memory until a save, and this mark is what has SaveChangedNotes write
  // Copy.kvnote below.
  EXPECT_EQ(core_->notes[0].dirty, 1);
  EXPECT_EQ(CopyNote(core_.get(), 99, u"X"), 0);

  ASSERT_EQ(RenameNote(core_.get(), moved, u"New"), 1);
  // The old file must be gone as soon as the rename returns, before any save. The contents under
  // the new name are checked only after the save.
  EXPECT_FALSE(Exists("Old.kvnote"));
  SaveChangedNotes(core_.get());
  EXPECT_EQ(FileBytes("New.kvnote"), abc);
  EXPECT_EQ(FileBytes("Copy.kvnote"), abc);
  // A rename keeps the note's place: "New" stands where "Old" stood, between the copy and "Other".
  EXPECT_EQ(Names(core_.get()), (std::vector<std::u16string>{u"Copy", u"New", u"Other"}));
}

TEST_F(NoteListOps, DeletingByNameRefreshesTheChooserOnlyWhenItIsCurrent) {
  // The links are plain function pointers, so the lambdas below cannot capture and reach their
  // counters through statics. Statics outlive a run of the test, hence the reset that follows.
  static int refreshed = 0, shown = 0;
  static std::vector<const void*> switches;
  static int32_t current = 0;
  refreshed = shown = 0;
  switches.clear();
  const CoreLinks saved = Links();
  // Starts from the installed links, so those not replaced here keep working; the saved set goes
  // back in at the end of the test.
  CoreLinks links = Links();
  links.isCurrentViewAction = [](int32_t code) { return int32_t(code == current); };
  links.noteEditorShowsNote = [](const char16_t* name) { return ++shown, int32_t(std::u16string(name) == u"A"); };
  links.refreshNoteChooser = [] { ++refreshed; };
  links.switchViewAction = [](const void* record) { return switches.push_back(record), int32_t(1); };
  InstallCoreLinks(links);
  for (const char16_t* n : {u"A", u"B", u"C"}) NewEmptyNote(core_.get(), n);
  current = VIEW_CODE_NOTE_EDITOR;
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"B"), 1);
  EXPECT_TRUE(switches.empty()) << "the editor shows another note";
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"A"), 1);
  EXPECT_EQ(switches, (std::vector<const void*>{nullptr})) << "left for the home record";
  // With the chooser current, deleting "C" must refresh it. The count of exactly 1 also shows that
  // the two deletions made under the editor refreshed nothing.
  current = VIEW_CODE_NOTES_CHOOSER;
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"C"), 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"C"), 0);
  EXPECT_EQ(core_->noteCount, 0);
  InstallCoreLinks(saved);
}

TEST_F(NoteListOps, TheObjectRecordIsTheKindWordsAndTheTerminatedName) {
  uint32_t size = 0;
  // The record is two little-endian 32-bit words, -1 and 11, then the name in UTF-16 with its
  // terminator: 8 + 3 × 2 = 14 bytes. The caller owns it and releases it with MemFree.
  uint8_t* r = BuildNoteObjectRecord(u"Ab", &size);
  ASSERT_NE(r, nullptr);
  const std::vector<uint8_t> bytes(r, r + size);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 11, 0, 0, 0, 'A', 0, 'b', 0, 0, 0}));
  MemFree(r);
}

}  // namespace
}  // namespace coretest
