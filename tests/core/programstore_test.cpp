// The program and note stores: file images byte for byte, the lists and what a save writes.
#include <gtest/gtest.h>

#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "tests/core/programstore_fixture.h"

namespace coretest {
namespace {

using ProgramFileTest = ProgramStoreTest;
using NoteStoreTest = ProgramStoreTest;

std::vector<uint8_t> StreamOf(CalcValue* v) {
  std::vector<uint8_t> out(ValueStorageSize(v));
  WriteValueToStream(v, out.data());
  return out;
}

TEST_F(ProgramFileTest, FileReadAndWrittenBackIsByteIdentical) {
  // Value records as a save writes them: values read from a stream, held once by the program.
  auto held = [](CalcValue* v) {
    std::vector<uint8_t> first = StreamOf(v);
    ValueDestroyIfUnused(v);
    CalcValue* again = ValueFromImage(first.data(), uint32_t(first.size()));
    ValueAddRef(again);
    std::vector<uint8_t> bytes = StreamOf(again);
    ValueRelease(again);
    return bytes;
  };
  std::vector<uint8_t> image = Records(
      {VariableTable({u"X", u"Yy"}), held(NewStringFromTextN(u"hello", 5, false)), held(NewList(2)), {0, 0}});
  PutFile("P1.kvprgm", image);

  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"P1", 1);
  CalcState::AddProgram(core_.get(), p);
  EXPECT_EQ(p->nameTableSize, VariableTable({u"X", u"Yy"}).size());
  EXPECT_EQ(p->flags & PROGRAM_FLAG_LOADED, 0u) << "only the name table is read at first";
  EXPECT_EQ(ProgramStorageSize(p), image.size());
  ProgramLoad(p);
  ASSERT_NE(p->variableValues, nullptr);
  EXPECT_EQ(ValueTypeOf(p->variableValues[0]), VALUE_STRING);
  EXPECT_EQ(ValueTypeOf(p->variableValues[1]), VALUE_LIST);
  EXPECT_EQ(ProgramFindExportEntry(p, u"Yy"), 1);
  EXPECT_EQ(ProgramFindExportEntry(p, u"Y"), -1);

  std::filesystem::remove(HostFile("P1.kvprgm"));
  p->flags |= PROGRAM_FLAG_CHANGED;
  p->cachedSize = -1;
  EXPECT_EQ(ProgramStorageSize(p), image.size()) << "a loaded program counts what its file holds";
  SaveChangedPrograms(core_.get());
  std::vector<uint8_t> written = FileBytes("P1.kvprgm");
  ASSERT_EQ(written.size(), image.size());
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(written[i], image[i]) << "byte " << i;
}

TEST_F(ProgramFileTest, UnreadableValueRecordBecomesEmptyString) {
  PutFile("Q.kvprgm", Records({VariableTable({u"A"}), {0xEE, 0xEE, 0xEE}, {0, 0}}));
  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"Q", 1);
  CalcState::AddProgram(core_.get(), p);
  ProgramLoad(p);
  ASSERT_NE(p->variableValues, nullptr);
  ASSERT_EQ(ValueTypeOf(p->variableValues[0]), VALUE_STRING);
  EXPECT_EQ(reinterpret_cast<StringValue*>(p->variableValues[0])->length, 0);
}

TEST_F(ProgramFileTest, HeaderReplacesOnlyMissingOrEmptyFiles) {
  const std::vector<uint8_t> emptyProgram = Records({VariableTable({}), {0, 0}});
  // An existing file whose name table is empty keeps its source.
  std::vector<uint8_t> src;
  PutText(src, u"BEGIN END;");
  const std::vector<uint8_t> withSource = Records({VariableTable({}), src});
  PutFile("Keep.kvprgm", withSource);
  // A file of 12 bytes or fewer is no program.
  PutFile("Short.kvprgm", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});

  for (const char16_t* name : {u"Keep", u"Short", u"Missing"}) {
    ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
    ProgramInitFromFile(p, name, 1);
    CalcState::AddProgram(core_.get(), p);
  }
  EXPECT_EQ(FileBytes("Keep.kvprgm"), withSource);
  EXPECT_EQ(core_->programs[0]->flags, 0u);
  EXPECT_EQ(FileBytes("Short.kvprgm"), emptyProgram);
  EXPECT_EQ(FileBytes("Missing.kvprgm"), emptyProgram);
  EXPECT_EQ(core_->programs[2]->flags, PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED);
  EXPECT_EQ(core_->programs[2]->nameTableCapacity, NAME_TABLE_EMPTY_BLOCK_BYTES);
}

TEST_F(ProgramFileTest, ForgedNameTableIsNotTrusted) {
  // Claims a billion variables in a 12-byte table.
  std::vector<uint8_t> table = {0x00, 0xCA, 0x9A, 0x3B, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> image = Records({table, {0, 0}, {0, 0}});
  PutFile("F.kvprgm", image);
  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"F", 1);
  CalcState::AddProgram(core_.get(), p);
  ProgramLoad(p);
  EXPECT_EQ(p->variableValues, nullptr);
  EXPECT_EQ(FileBytes("F.kvprgm"), image) << "the file is left as it was";
}

TEST_F(ProgramFileTest, DeletingTwoOfFiveKeepsTheOthersInOrder) {
  const char16_t* names[] = {u"P0", u"P1", u"P2", u"P3", u"P4"};
  for (const char16_t* n : names) NewProgram(n);
  CalcState::DeletePrograms(core_.get(), 2, 0);
  CalcState::DeletePrograms(core_.get(), 0, 0);
  ASSERT_EQ(core_->programCount, 3);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"P1");
  EXPECT_EQ(std::u16string(core_->programs[1]->name), u"P3");
  EXPECT_EQ(std::u16string(core_->programs[2]->name), u"P4");
  EXPECT_FALSE(Exists("P0.kvprgm"));
  EXPECT_FALSE(Exists("P2.kvprgm"));
  EXPECT_TRUE(Exists("P3.kvprgm"));
  EXPECT_EQ(CalcState::FindProgramIndex(core_.get(), u"P4"), 2);
  CalcState::DeletePrograms(core_.get(), -1, 0);
  EXPECT_EQ(core_->programCount, 3) << "a negative index deletes nothing";
  CalcState::DeletePrograms(core_.get(), 7, 0);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_EQ(core_->programs, nullptr);
  EXPECT_FALSE(Exists("P4.kvprgm"));
}

TEST_F(ProgramFileTest, DeletedFileIsNotWrittenBack) {
  ProgramRecord* p = NewProgram(u"Gone");
  ASSERT_TRUE(Exists("Gone.kvprgm"));
  ProgramDeleteFile(p);
  SaveChangedPrograms(core_.get());
  ProgramUnload(p);
  EXPECT_FALSE(Exists("Gone.kvprgm"));
}

TEST_F(ProgramFileTest, OrderListPlacesNamedProgramsFirst) {
  for (const char* n : {"A1", "B2", "C3"}) PutFile(std::string(n) + ".kvprgm", Records({VariableTable({}), {0, 0}}));
  std::vector<uint8_t> order;
  PutText(order, u"C3");
  PutText(order, u"Nope");
  PutText(order, u"A1");
  PutText(order, u"");
  core_->programOrder = static_cast<char16_t*>(MemAlloc(order.size()));
  std::memcpy(core_->programOrder, order.data(), order.size());
  CalcState::OrderPrograms(core_.get());
  EXPECT_EQ(core_->programOrder, nullptr);
  ASSERT_EQ(core_->programCount, 3);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"C3");
  EXPECT_EQ(std::u16string(core_->programs[1]->name), u"A1");
  EXPECT_EQ(std::u16string(core_->programs[2]->name), u"B2");
}

TEST_F(NoteStoreTest, DeletingTheLastFreesTheListAndAddingGrowsItAgain) {
  ASSERT_NE(AppendNote(core_.get(), u"one", 0, nullptr, 0), nullptr);
  CalcState::DeleteNotes(core_.get(), 0, 0);
  EXPECT_EQ(core_->notes, nullptr);
  // After a shrink to an exact count the next adds must still fit (checked by ASan).
  for (int i = 0; i < 5; ++i) AppendNote(core_.get(), u"n", 0, nullptr, 0);
  CalcState::DeleteNotes(core_.get(), 1, 0);
  for (int i = 0; i < 20; ++i) ASSERT_NE(AppendNote(core_.get(), u"m", 0, nullptr, 0), nullptr);
  EXPECT_EQ(core_->noteCount, 24);
  CalcState::DeleteNotes(core_.get(), 0, 1);
  EXPECT_EQ(core_->noteCount, 0);
  EXPECT_EQ(core_->notes, nullptr);
}

TEST_F(NoteStoreTest, TextsAreTerminatedSavedWhenDirtyAndOrdered) {
  std::vector<uint8_t> abc;
  PutText(abc, u"abc", false);
  abc.push_back('x');  // an odd byte at the end
  PutFile("First.kvnote", abc);
  PutFile("Second.kvnote", {});
  std::vector<uint8_t> order;
  PutText(order, u"Second");
  PutText(order, u"");
  core_->noteOrder = static_cast<char16_t*>(MemAlloc(order.size()));
  std::memcpy(core_->noteOrder, order.data(), order.size());
  CalcState::OrderNotes(core_.get());
  ASSERT_EQ(core_->noteCount, 2);
  EXPECT_EQ(std::u16string(core_->notes[0].name), u"Second");
  EXPECT_EQ(core_->notes[1].size, 7u);
  EXPECT_EQ(std::u16string(NoteLoadText(core_.get(), 1)), u"abc");
  EXPECT_EQ(std::u16string(NoteLoadText(core_.get(), 0)), u"");
  EXPECT_EQ(NoteLoadText(core_.get(), 2), nullptr);

  ASSERT_EQ(StoreReceivedNote(core_.get(), u"First", u"new text"), 1);
  SaveChangedNotes(core_.get());
  std::vector<uint8_t> expected;
  PutText(expected, u"new text", false);
  EXPECT_EQ(FileBytes("First.kvnote"), expected);
  EXPECT_EQ(core_->notes[1].dirty, 0);
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"First"), 1);
  EXPECT_FALSE(Exists("First.kvnote"));
  EXPECT_EQ(CalcState::FindNote(core_.get(), u"Second"), 0);
}

TEST_F(ProgramFileTest, AppFlushWritesWhatChangedAndReleaseGivesEverythingBack) {
  static int written, released;
  written = released = 0;
  CAppInstance app{};
  app.tag = APP_INSTANCE_TAG;
  std::memcpy(app.name, u"Mine", sizeof u"Mine");
  app.cachedStorageSize = APP_STORAGE_SIZE_UNKNOWN;
  ProgramInitForApp(&app.program, &app);  // a new app program: written at once
  ASSERT_TRUE(Exists("Mine.kvappprgm"));
  PutFile("Mine.kvappnote", {'h', 0, 'i', 0});
  AppNoteLoad(&app);
  ASSERT_NE(app.note, nullptr);
  app.note->text[0] = u'H';
  app.flags = APP_FLAG_STATE_CHANGED | APP_FLAG_NOTE_CHANGED;
  // No app framework: the note is written, the state stays marked for a later flush.
  CAppInstance::Flush(&app);
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{'H', 0, 'i', 0}));
  EXPECT_EQ(app.flags, APP_FLAG_STATE_CHANGED);
  StartupServices* s = MutableStartupServices();
  s->writeAppStateFile = [](CAppInstance*) { ++written; };
  s->releaseAppState = [](CAppInstance*) { ++released; };
  CAppInstance::Flush(&app);
  CAppInstance::Flush(&app);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(app.flags, 0u);
  CAppInstance::Destroy(&app);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(app.note, nullptr);
  EXPECT_EQ(app.program.nameTable, nullptr);
  EXPECT_EQ(app.program.flags & PROGRAM_FLAG_LOADED, 0u);
  ResetStartupServices();
}

TEST(AppNameTest, SpaceMatchesUnderscoreAndLeadingAmpersandIsIgnored) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int32_t equal;
  } cases[] = {{u"my app", u"my_app", 1}, {u"&Stats", u"Stats", 1}, {u"Stats", u"&Stats", 1},
               {u"my app", u"my  app", 0}, {u"abc", u"abcd", 0}, {u"Abc", u"abc", 0}};
  for (const auto& c : cases) EXPECT_EQ(AppNameEquals(c.a, c.b), c.equal) << std::string(c.a, c.a + 3);
  CAppInstance user{};
  user.tag = APP_INSTANCE_TAG;
  std::memcpy(user.name, u"my app", sizeof u"my app");
  EXPECT_EQ(CAppInstance::MatchesName(&user, u"my_app"), 1);
  EXPECT_EQ(CAppInstance::HasBuiltInName(&user), 0);
}

}  // namespace
}  // namespace coretest
