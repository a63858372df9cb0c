// The program and note stores: file images byte for byte, the lists and what a save writes.
#include <gtest/gtest.h>

#include "core/filestore.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "tests/core/programstore_fixture.h"

namespace coretest {
namespace {

using ProgramFileTest = ProgramStoreTest;
using NoteStoreTest = ProgramStoreTest;

// The buffer is sized by ValueStorageSize before writing, so the size function and the writer must
// agree: a writer that produced more bytes would run past the end of the vector.
std::vector<uint8_t> StreamOf(CalcValue* v) {
  std::vector<uint8_t> out(ValueStorageSize(v));
  WriteValueToStream(v, out.data());
  return out;
}

TEST_F(ProgramFileTest, FileReadAndWrittenBackIsByteIdentical) {
  // Value records as a save writes them: values read from a stream, held once by the program.
  auto held = [](CalcValue* v) {
    // The fresh value is streamed once and dropped, then rebuilt from those bytes and given one
    // reference. The second stream therefore comes from a value in the same state as one that a
    // loaded program holds.
    std::vector<uint8_t> first = StreamOf(v);
    ValueDestroyIfUnused(v);
    CalcValue* again = ValueFromImage(first.data(), uint32_t(first.size()));
    ValueAddRef(again);
    std::vector<uint8_t> bytes = StreamOf(again);
    ValueRelease(again);
    return bytes;
  };
  // The records are the name table, one value per variable in table order, and the source, here a
  // bare terminator. The table takes 30 bytes: 12 of counts, 6 + 2 for "1X" and its empty text, 8
  // + 2 for "1Yy" and its own.
  std::vector<uint8_t> image = Records(
      {VariableTable({u"X", u"Yy"}), held(NewStringFromTextN(u"hello", 5, false)), held(NewList(2)), {0, 0}});
  PutFile("P1.kvprgm", image);

  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"P1", 1);
  CalcState::AddProgram(core_.get(), p);
  EXPECT_EQ(p->nameTableSize, VariableTable({u"X", u"Yy"}).size());
  EXPECT_EQ(p->flags & PROGRAM_FLAG_LOADED, 0u) << "only the name table is read at first";
  // The size already equals the whole file although the values and the source have not been read
  // yet.
  EXPECT_EQ(ProgramStorageSize(p), image.size());
  ProgramLoad(p);
  ASSERT_NE(p->variableValues, nullptr);
  EXPECT_EQ(ValueTypeOf(p->variableValues[0]), VALUE_STRING);
  EXPECT_EQ(ValueTypeOf(p->variableValues[1]), VALUE_LIST);
  // The result is the position in the name table, so X is 0 and Yy is 1. "Y" is a mere prefix of
  // "Yy" and must not match.
  EXPECT_EQ(ProgramFindExportEntry(p, u"Yy"), 1);
  EXPECT_EQ(ProgramFindExportEntry(p, u"Y"), -1);

  // With the old file gone, the bytes compared below can only come from the save.
  std::filesystem::remove(HostFile("P1.kvprgm"));
  // The changed flag makes SaveChangedPrograms pick this program up, and resetting cachedSize
  // makes the size be counted again from the loaded contents instead of reusing the earlier
  // number.
  p->flags |= PROGRAM_FLAG_CHANGED;
  p->cachedSize = -1;
  EXPECT_EQ(ProgramStorageSize(p), image.size()) << "a loaded program counts what its file holds";
  SaveChangedPrograms(core_.get());
  std::vector<uint8_t> written = FileBytes("P1.kvprgm");
  ASSERT_EQ(written.size(), image.size());
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(written[i], image[i]) << "byte " << i;
}

TEST_F(ProgramFileTest, UnreadableValueRecordBecomesEmptyString) {
  // The middle record stands where the value of A belongs but holds no readable value. The load
  // must still fill the slot, so that variableValues[0] can be used like any other value.
  PutFile("Q.kvprgm", Records({VariableTable({u"A"}), {0xEE, 0xEE, 0xEE}, {0, 0}}));
  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"Q", 1);
  CalcState::AddProgram(core_.get(), p);
  ProgramLoad(p);
  ASSERT_NE(p->variableValues, nullptr);
  ASSERT_EQ(ValueTypeOf(p->variableValues[0]), VALUE_STRING);
  EXPECT_EQ(reinterpret_cast<StringValue*>(p->variableValues[0])->length, 0);
}

// Start-up writes a program file only where there was none: a file that holds 12 bytes or fewer,
// or none at all, is damaged and stays as it is, unread, until the user changes the program.
TEST_F(ProgramFileTest, HeaderWritesOnlyMissingFilesAndLeavesDamagedOnes) {
  // This is the smallest image the store writes: 4 + 12 bytes for the table of three zero counts
  // and 4 + 2 for the source, 22 in total.
  const std::vector<uint8_t> emptyProgram = Records({VariableTable({}), {0, 0}});
  // An existing file whose name table is empty keeps its source.
  std::vector<uint8_t> src;
  PutText(src, u"BEGIN END;");
  const std::vector<uint8_t> withSource = Records({VariableTable({}), src});
  PutFile("Keep.kvprgm", withSource);
  const std::vector<uint8_t> shortFile = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  PutFile("Short.kvprgm", shortFile);
  PutFile("Empty.kvprgm", {});

  // The order of the names fixes the indexes used below: 0 Keep, 1 Short, 2 Empty, 3 Missing.
  for (const char16_t* name : {u"Keep", u"Short", u"Empty", u"Missing"}) {
    ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
    ProgramInitFromFile(p, name, 1);
    CalcState::AddProgram(core_.get(), p);
  }
  EXPECT_EQ(FileBytes("Keep.kvprgm"), withSource);
  // No flag is set: the file was sound, its source is still to be loaded, and nothing waits to be
  // written.
  EXPECT_EQ(core_->programs[0]->flags, 0u);
  EXPECT_EQ(FileBytes("Short.kvprgm"), shortFile);
  EXPECT_EQ(FileBytes("Empty.kvprgm"), std::vector<uint8_t>{});
  // A damaged file leaves an empty 12-byte name table in memory and the loaded flag without the
  // changed flag. Loaded keeps ProgramLoad from reading the file, and the lack of changed keeps
  // ProgramSave from replacing it.
  for (int i : {1, 2}) {
    EXPECT_EQ(core_->programs[i]->flags, PROGRAM_FLAG_LOADED) << i;
    EXPECT_EQ(core_->programs[i]->nameTableSize, 12u) << i;
    ProgramLoad(core_->programs[i]);
    ProgramSave(core_->programs[i]);
  }
  EXPECT_EQ(FileBytes("Short.kvprgm"), shortFile) << "nor does a later save touch it";
  EXPECT_EQ(FileBytes("Missing.kvprgm"), emptyProgram);
  // The program without a file stays marked as changed even though its empty image has been
  // written already.
  EXPECT_EQ(core_->programs[3]->flags, PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED);
  EXPECT_EQ(core_->programs[3]->nameTableCapacity, NAME_TABLE_EMPTY_BLOCK_BYTES);
}

TEST_F(ProgramFileTest, ForgedNameTableIsNotTrusted) {
  // Claims a billion variables in a 12-byte table.
  std::vector<uint8_t> table = {0x00, 0xCA, 0x9A, 0x3B, 0, 0, 0, 0, 0, 0, 0, 0};
  // The record lengths are right and a value record and a source follow the table, so the variable
  // count is the one thing that does not fit.
  std::vector<uint8_t> image = Records({table, {0, 0}, {0, 0}});
  PutFile("F.kvprgm", image);
  ProgramRecord* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(p, u"F", 1);
  CalcState::AddProgram(core_.get(), p);
  ProgramLoad(p);
  // The load gives up on the values and leaves the pointer null, so code that reads variableValues
  // has to check it first.
  EXPECT_EQ(p->variableValues, nullptr);
  EXPECT_EQ(FileBytes("F.kvprgm"), image) << "the file is left as it was";
}

TEST_F(ProgramFileTest, DeletingTwoOfFiveKeepsTheOthersInOrder) {
  const char16_t* names[] = {u"P0", u"P1", u"P2", u"P3", u"P4"};
  for (const char16_t* n : names) NewProgram(n);
  // The higher index goes first. Deleting P0 first would shift the rest down, and index 2 would
  // then mean P3 instead of P2.
  CalcState::DeletePrograms(core_.get(), 2, 0);
  CalcState::DeletePrograms(core_.get(), 0, 0);
  ASSERT_EQ(core_->programCount, 3);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"P1");
  EXPECT_EQ(std::u16string(core_->programs[1]->name), u"P3");
  EXPECT_EQ(std::u16string(core_->programs[2]->name), u"P4");
  EXPECT_FALSE(Exists("P0.kvprgm"));
  EXPECT_FALSE(Exists("P2.kvprgm"));
  EXPECT_TRUE(Exists("P3.kvprgm"));
  // P4 moved from index 4 to 2, and a search by name must give the index after the move.
  EXPECT_EQ(CalcState::FindProgramIndex(core_.get(), u"P4"), 2);
  EXPECT_EQ(CalcState::FindProgram(core_.get(), u"P4"), core_->programs[2]);
  EXPECT_EQ(CalcState::FindProgram(core_.get(), u"P2"), nullptr);  // deleted
  CalcState::DeletePrograms(core_.get(), -1, 0);
  EXPECT_EQ(core_->programCount, 3) << "a negative index deletes nothing";
  // Three programs are left, so 7 lies past the end. Such an index deletes the whole list with its
  // files and frees the array, unlike the negative index above.
  CalcState::DeletePrograms(core_.get(), 7, 0);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_EQ(core_->programs, nullptr);
  EXPECT_FALSE(Exists("P4.kvprgm"));
}

TEST_F(ProgramFileTest, DeletedFileIsNotWrittenBack) {
  ProgramRecord* p = NewProgram(u"Gone");
  ASSERT_TRUE(Exists("Gone.kvprgm"));
  // The record stays on the list after its file is gone. Neither the save of changed programs nor
  // the unload may create the file again.
  ProgramDeleteFile(p);
  SaveChangedPrograms(core_.get());
  ProgramUnload(p);
  EXPECT_FALSE(Exists("Gone.kvprgm"));
}

TEST_F(ProgramFileTest, OrderListPlacesNamedProgramsFirst) {
  // Files are put in the folder without adding records, so the list that OrderPrograms leaves must
  // come from the folder itself.
  for (const char* n : {"A1", "B2", "C3"}) PutFile(std::string(n) + ".kvprgm", Records({VariableTable({}), {0, 0}}));
  // The order block is a run of terminated names closed by an empty one. "Nope" has no file and
  // must be skipped without leaving a gap, and B2, which is not named, goes after the named ones.
  std::vector<uint8_t> order;
  PutText(order, u"C3");
  PutText(order, u"Nope");
  PutText(order, u"A1");
  PutText(order, u"");
  // The block comes from MemAlloc because OrderPrograms takes it over: the pointer is null
  // afterwards.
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
  // Five notes less one leave 4, and the 20 added next make 24. Notes of equal name are accepted
  // by AppendNote, so the count grows with each call.
  CalcState::DeleteNotes(core_.get(), 1, 0);
  for (int i = 0; i < 20; ++i) ASSERT_NE(AppendNote(core_.get(), u"m", 0, nullptr, 0), nullptr);
  EXPECT_EQ(core_->noteCount, 24);
  // A last argument of 1 deletes the whole list whatever the index says. With 0, as above, index 0
  // removed a single note.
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
  // Second is named in the order and comes first, which leaves First at index 1.
  ASSERT_EQ(core_->noteCount, 2);
  EXPECT_EQ(std::u16string(core_->notes[0].name), u"Second");
  // The size is that of the file, three units of two bytes plus the odd one. The loaded text drops
  // the half unit and ends after "abc".
  EXPECT_EQ(core_->notes[1].size, 7u);
  EXPECT_EQ(std::u16string(NoteLoadText(core_.get(), 1)), u"abc");
  EXPECT_EQ(std::u16string(NoteLoadText(core_.get(), 0)), u"");
  // Valid indexes are 0 and 1, so an index equal to the count gives null, whereas the empty note
  // above gives an empty text.
  EXPECT_EQ(NoteLoadText(core_.get(), 2), nullptr);

  // The name exists already, so the text of that note is replaced and marked dirty. The save
  // writes it without a terminator and clears the mark.
  ASSERT_EQ(StoreReceivedNote(core_.get(), u"First", u"new text"), 1);
  SaveChangedNotes(core_.get());
  std::vector<uint8_t> expected;
  PutText(expected, u"new text", false);
  EXPECT_EQ(FileBytes("First.kvnote"), expected);
  EXPECT_EQ(core_->notes[1].dirty, 0);
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"First"), 1);
  EXPECT_FALSE(Exists("First.kvnote"));
  // Second keeps index 0 because the deleted note stood after it.
  EXPECT_EQ(CalcState::FindNote(core_.get(), u"Second"), 0);
}

// A stand-in for the app framework's table: every app index is one app whose state is record 0,
// the five bytes "state", and whose release hook counts.
int g_released = 0;
// Accepts record 0 of exactly five bytes. When it refuses a record it frees the block itself, so a
// caller must not use the data after a result of 0.
int32_t ReadFiveBytes(int32_t n, void* data, uint32_t length, AppHeader*) {
  if (n != 0 || length != 5) {
    MemFree(data);
    return 0;
  }
  return 1;
}
// Hands out the header's own state pointer, not a copy, so the caller must not free it. Record 1,
// or a header without state, ends the sequence.
int32_t WriteFiveBytes(uint32_t* length, void** data, int32_t n, AppHeader* header) {
  if (n != 0 || !header->state) return APP_RECORD_END;
  *length = 5;
  *data = header->state;
  return APP_RECORD_WRITE;
}
void CountRelease(CAppInstance*) { ++g_released; }
char g_defaultState[5] = {'s', 't', 'a', 't', 'e'};
constexpr uint32_t kTextAscending = 475;
const AppRecord kTestRecord{.appIndex = 0, .examFeature = 11, .nameTextId = kTextAscending, .helpTopic = 0,
                            .startHook = nullptr, .leaveHook = nullptr, .readRecordHook = ReadFiveBytes,
                            .writeRecordHook = WriteFiveBytes, .viewCount = 0, .views = nullptr,
                            .varGroupCount = 0, .varGroups = nullptr, .commandGroupCount = 0,
                            .commandGroup = nullptr, .releaseHook = CountRelease, .defaultStorageSize = 0,
                            .nameHook = nullptr, .catalogueHook = nullptr};
// The first six fields reappear as the leading words of the app file: version 3 is word 1 and
// digits 4 is word 4. Changing them here means changing TestAppFile too.
const AppHeader kTestHeader{.appIndex = 0, .version = 3, .angleMode = 0, .numberFormat = 0, .digits = 4,
                            .complexMode = 0, .state = g_defaultState, .note = nullptr, .record = &kTestRecord};
const AppHeader* const kTestHeaders[BUILT_IN_APP_COUNT] = {
    &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader,
    &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader,
    &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader, &kTestHeader};

// The ".kvapp" image of the stand-in app: words 0 to 5, then record 0.
std::vector<uint8_t> TestAppFile() {
  // Six 4-byte words take 24 bytes and the record length 4 more, so the state begins at byte 28,
  // the offset the flush test patches.
  std::vector<uint8_t> out = {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
                              5, 0, 0, 0, 's', 't', 'a', 't', 'e'};
  return out;
}

TEST_F(ProgramFileTest, AppFlushWritesWhatChangedAndReleaseGivesEverythingBack) {
  MutableStartupServices()->appHeaders = kTestHeaders;
  g_released = 0;
  CAppInstance* app = NewAppInstanceFromFile(u"Mine");  // no file yet: the defaults written at once
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(Exists("Mine.kvappprgm"));
  EXPECT_EQ(FileBytes("Mine.kvapp"), TestAppFile());
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{0, 0}));
  // The note file is replaced before the note is first asked for, so Note has to read "hi" from
  // the file at that moment.
  PutFile("Mine.kvappnote", {'h', 0, 'i', 0});
  AppNote* note = CAppInstance::Note(app);
  ASSERT_NE(note, nullptr);
  note->text[0] = u'H';
  // StateForChange hands out state that may be written and marks it as changed itself. The note is
  // edited through a plain pointer, so its flag must be set by hand below.
  auto* state = static_cast<char*>(CAppInstance::StateForChange(app));
  ASSERT_NE(state, nullptr);
  state[0] = 'S';
  app->flags |= APP_FLAG_NOTE_CHANGED;
  CAppInstance::Flush(app);
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{'H', 0, 'i', 0}));
  std::vector<uint8_t> file = TestAppFile();
  file[28] = 'S';
  EXPECT_EQ(FileBytes("Mine.kvapp"), file);
  EXPECT_EQ(app->flags & (APP_FLAG_STATE_CHANGED | APP_FLAG_NOTE_CHANGED), 0u);
  // A power-down save flushes every app instance.
  CAppInstance* instances[1] = {app};
  state[0] = 'Z';
  // The earlier flush cleared the flag and this write goes through the old pointer, so the change
  // has to be marked again.
  app->flags |= APP_FLAG_STATE_CHANGED;
  core_->appInstances = instances;
  core_->persistent.appEntryCount = 1;
  CalcState::SaveCalcSettings(core_.get());
  // The array lives on this function's stack, so the core must let go of it before the test ends.
  core_->appInstances = nullptr;
  core_->persistent.appEntryCount = 0;
  file[28] = 'Z';
  EXPECT_EQ(FileBytes("Mine.kvapp"), file);
  EXPECT_EQ(app->flags & APP_FLAG_STATE_CHANGED, 0u);
  // Destroy gives back what the instance holds and runs the release hook, but leaves the instance
  // itself, which is why its fields can still be checked and MemFree follows.
  CAppInstance::Destroy(app);
  EXPECT_EQ(g_released, 1);
  EXPECT_EQ(app->header.note, nullptr);
  EXPECT_EQ(app->header.state, nullptr);
  EXPECT_EQ(app->program.nameTable, nullptr);
  EXPECT_EQ(app->program.flags & PROGRAM_FLAG_LOADED, 0u);
  MemFree(app);
  ResetStartupServices();
}

// A note the note editor stored (its dirty byte set): the plain text, its terminator and the saved
// formula after it reach the note file, and come back as one record of the same bytes.
TEST_F(ProgramFileTest, EditedNoteIsWrittenWithItsSavedPartAndReadBackWhole) {
  MutableStartupServices()->appHeaders = kTestHeaders;
  CAppInstance* app = NewAppInstanceFromFile(u"Mine");
  ASSERT_NE(app, nullptr);
  AppNote* note = CAppInstance::Note(app);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->dirty, 0);
  // "ab", 0, "CS" and the terminator: (2 + 2) x 2 + 4 bytes.
  static const char16_t kStored[] = {u'a', u'b', 0, u'C', u'S', 0};
  auto* block = static_cast<char16_t*>(MemAlloc(sizeof kStored));
  std::memcpy(block, kStored, sizeof kStored);
  // The note owns its text, so the old block is freed and the new one must come from MemAlloc.
  MemFree(note->text);
  note->text = block;
  note->length = sizeof kStored;
  // The dirty byte alone must be enough for the flush: the instance's note flag is left unset
  // here.
  note->dirty = 1;
  CAppInstance::Flush(app);
  EXPECT_EQ(note->dirty, 0);
  // Ten of the twelve stored bytes are written. The zero between the parts stays, and the closing
  // one is dropped.
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0, 'C', 0, 'S', 0}));
  // Unloading drops the note from memory, so the next Note call has to read the file.
  CAppInstance::Unload(app);
  note = CAppInstance::Note(app);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->length, 10u);
  // The second part starts after 'a', 'b' and the zero. It reads as a terminated string although
  // the file has no closing zero, so loading must add one.
  EXPECT_EQ(std::u16string(note->text + 3), u"CS");
  // Without a second part the note is written up to its terminator, whatever the length says.
  note->length = 100;
  // A zero straight after the first terminator means that there is no second part, so two units,
  // or 4 bytes, are written despite the length of 100.
  note->text[3] = 0;
  app->flags |= APP_FLAG_NOTE_CHANGED;
  CAppInstance::Flush(app);
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{'a', 0, 'b', 0}));
  CAppInstance::Destroy(app);
  MemFree(app);
  ResetStartupServices();
}

TEST(AppNameTest, SpaceMatchesUnderscoreAndLeadingAmpersandIsIgnored) {
  // A space equals an underscore one for one: two spaces do not match a single one. The ampersand
  // is skipped on either side, while letter case and length still count.
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int32_t equal;
  } cases[] = {{u"my app", u"my_app", 1}, {u"&Stats", u"Stats", 1}, {u"Stats", u"&Stats", 1},
               {u"my app", u"my  app", 0}, {u"abc", u"abcd", 0}, {u"Abc", u"abc", 0}};
  for (const auto& c : cases) EXPECT_EQ(AppNameEquals(c.a, c.b), c.equal) << std::string(c.a, c.a + 3);
  CAppInstance user{};
  std::memcpy(user.name, u"my app", sizeof u"my app");
  EXPECT_EQ(CAppInstance::MatchesName(&user, u"my_app"), 1);
  EXPECT_EQ(CAppInstance::HasBuiltInName(&user), 0);
}

TEST_F(ProgramFileTest, BuiltInNameIsTheMarkAndTheEnglishNameAndNamesTheFiles) {
  // The cases below rest on this English text, so a change in the language table shows up here
  // first.
  ASSERT_EQ(std::u16string(GetLangString(LangTextId(LANG_ENGLISH, kTextAscending))), u"Ascending");
  struct Case {
    // The mark and the exact name are both needed: the name without its mark, another case,
    // another name and a lone mark are refused.
    const char16_t* name;
    int32_t builtIn;
  } cases[] = {{u"&Ascending", 1}, {u"Ascending", 0}, {u"&ascending", 0}, {u"&Other", 0}, {u"&", 0}};
  for (const auto& c : cases) {
    CAppInstance app{};
    app.header.record = &kTestRecord;
    WideCopyN(app.name, c.name, APP_INSTANCE_NAME_UNITS);
    EXPECT_EQ(CAppInstance::HasBuiltInName(&app), c.builtIn) << std::string(c.name, c.name + WideLength(c.name));
  }
  // The built-in instance answers to its app's name; its files keep the mark.
  CAppInstance app{};
  app.header.record = &kTestRecord;
  WideCopyN(app.name, u"&Ascending", APP_INSTANCE_NAME_UNITS);
  EXPECT_EQ(CAppInstance::MatchesName(&app, u"Ascending"), 1);
  EXPECT_EQ(CAppInstance::MatchesName(&app, u"Other"), 0);
  // The program file is named from the instance's full name, mark included, and is created at once
  // when it does not exist.
  ProgramInitForApp(&app.program, &app);
  EXPECT_TRUE(Exists("&Ascending.kvappprgm"));
  EXPECT_FALSE(Exists("Ascending.kvappprgm"));
  // The instance is on the stack, so its contents are released and there is no MemFree.
  CAppInstance::Destroy(&app);
}

// An app list of instances built here from the stand-in app table.
class AppCopyTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    MutableStartupServices()->appHeaders = kTestHeaders;
  }
  void TearDown() override {
    // The instances go first, while the app table with their release hook is still installed and
    // the core still exists.
    for (int32_t i = 0; i < core_->persistent.appEntryCount; ++i) DestroyAppInstance(core_->appInstances[i]);
    MemFree(core_->appInstances);
    MemFree(core_->appKeys);
    core_->appInstances = nullptr;
    core_->appKeys = nullptr;
    core_->persistent.appEntryCount = 0;
    ResetStartupServices();
    ProgramStoreTest::TearDown();
  }
  static CAppInstance* NewInstance(const char16_t* name) { return NewAppInstanceFromFile(name); }
  // Instances of these names with these sort keys, each with a program and a note.
  void List(const std::vector<std::pair<std::u16string, uint32_t>>& apps) {
    for (const auto& [name, key] : apps) {
      CAppInstance* app = NewInstance(name.c_str());
      CompileProgram(&app->program, WideDup(u"EXPORT F(X)\nBEGIN\n RETURN 2*X;\nEND;"), 0, 1, 0);
      // The note goes straight to its file, to be read when it is first needed. The names are
      // narrowed unit by unit, so they must be plain ASCII.
      PutFile(std::string(name.begin(), name.end()) + ".kvappnote", Utf16(u"note of " + name));
      // Called for its effect of marking the state as changed, so that the flush writes the app
      // file.
      CAppInstance::StateForChange(app);
      CAppInstance::Flush(app);
      ASSERT_EQ(AppendAppInstance(core_.get(), app, key), 1);
    }
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < core_->persistent.appEntryCount; ++i) out.push_back(core_->appInstances[i]->name);
    return out;
  }
  // The keys run parallel to the instances, one for each entry, so appEntryCount bounds both
  // arrays.
  std::vector<uint32_t> Keys() const { return {core_->appKeys, core_->appKeys + core_->persistent.appEntryCount}; }
};

TEST_F(AppCopyTest, RefusedNamesChangeNothing) {
  List({{u"Mine", 4}, {u"my app", 9}});
  CAppInstance* app = core_->appInstances[0];
  const std::u16string tooLong(40, u'A');
  // Among the refused names are the instance's own, two that equal a listed name once underscore
  // or ampersand is ignored, an empty one, one starting with a digit and one of 40 units.
  for (const char16_t* name : {u"Mine", u"my_app", u"&Mine", u"", u"1st", u"a:b", u"with space ", tooLong.c_str()})
    EXPECT_EQ(CAppInstance::SaveAs(app, name, 0, 0), 0) << std::string(name, name + WideLength(name));
  EXPECT_EQ(CAppInstance::SaveAs(app, u"Fresh", 2, 0), 0);   // no entry at that index
  EXPECT_EQ(CAppInstance::SaveAs(app, u"Fresh", -1, 0), 0);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mine", u"my app"}));
  EXPECT_EQ(Keys(), (std::vector<uint32_t>{4, 9}));
  for (const char* file : {"Fresh.kvapp", "Fresh.kvappnote", "Fresh.kvappprgm"}) EXPECT_FALSE(Exists(file)) << file;
}

TEST_F(AppCopyTest, CopyKeepsTheOldNameAndThisInstanceTakesTheNewOne) {
  List({{u"Other", 4}, {u"Mine", 9}, {u"Last", 1}});
  CAppInstance* app = core_->appInstances[1];
  // The program bytes are taken before the copy, so both files can be compared with the state
  // before it.
  std::vector<uint8_t> program = FileBytes("Mine.kvappprgm");
  ASSERT_EQ(CAppInstance::SaveAs(app, u"Copy", 1, 0), 1);
  EXPECT_EQ(core_->appInstances[1], app);
  // The instance stays at index 1 under its new name, and a new instance with the old name is
  // appended as entry 3.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Other", u"Copy", u"Last", u"Mine"}));
  // The copy takes the key of the entry at the index, which gets the new last index.
  EXPECT_EQ(Keys(), (std::vector<uint32_t>{4, 3, 1, 9}));
  EXPECT_EQ(FileBytes("Copy.kvapp"), FileBytes("Mine.kvapp"));
  EXPECT_EQ(FileBytes("Copy.kvappnote"), Utf16(u"note of Mine"));
  EXPECT_EQ(FileBytes("Copy.kvappprgm"), program);
  EXPECT_EQ(FileBytes("Mine.kvappprgm"), program);
  EXPECT_EQ(app->flags & (APP_FLAG_STATE_CHANGED | APP_FLAG_NOTE_CHANGED), 0u);
  EXPECT_NE(ProgramFindExport(&app->program, u"F"), nullptr);
  EXPECT_NE(ProgramFindExport(&core_->appInstances[3]->program, u"F"), nullptr);
  // The old name is taken now by the instance read back.
  EXPECT_EQ(FindAppInstance(core_.get(), u"Mine"), core_->appInstances[3]);
  // Saving back under the old name is refused, although this instance bore it a moment ago.
  EXPECT_EQ(CAppInstance::SaveAs(app, u"Mine", 1, 0), 0);
}

TEST_F(AppCopyTest, OptionsDropTheNoteAndEmptyTheProgram) {
  List({{u"Mine", 0}});
  CAppInstance* app = core_->appInstances[0];
  // The options act on the instance that takes the new name. The one left under the old name keeps
  // its note, as the check of its file below shows.
  ASSERT_EQ(CAppInstance::SaveAs(app, u"Bare", 0, APP_SAVE_AS_NO_NOTE | APP_SAVE_AS_NO_PROGRAM), 1);
  EXPECT_EQ(app->header.note, nullptr);
  EXPECT_FALSE(Exists("Bare.kvappnote"));
  EXPECT_EQ(CAppInstance::NoteLength(app), 0u);
  // The emptied program is not marked changed: the copy gets no program file.
  EXPECT_FALSE(Exists("Bare.kvappprgm"));
  EXPECT_EQ(FileBytes("Bare.kvapp"), TestAppFile());
  EXPECT_EQ(ProgramFindExport(&app->program, u"F"), nullptr);
  EXPECT_EQ(FileBytes("Mine.kvappnote"), Utf16(u"note of Mine"));
  // The single entry had key 0. It gets 1, the new last index, and the appended entry takes over
  // the 0.
  EXPECT_EQ(Keys(), (std::vector<uint32_t>{1, 0}));
}

TEST_F(AppCopyTest, LinkFindsTheLastMatchingInstanceInTheCoreList) {
  List({{u"my app", 0}, {u"Mine", 1}, {u"my_app", 2}});
  // Entries 0 and 2 both match, because a space equals an underscore, and the later one wins.
  EXPECT_EQ(FindAppInstance(core_.get(), u"my app"), core_->appInstances[2]);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Mine"), core_->appInstances[1]);
  EXPECT_EQ(FindAppInstance(core_.get(), u"Nope"), nullptr);
  // Appending an instance read from a stored app: the new last index as its key.
  CAppInstance* added = AppendAppFromFile(core_.get(), u"Mine");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(core_->appInstances[3], added);
  EXPECT_EQ(Keys(), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_NE(ProgramFindExport(&added->program, u"F"), nullptr);
}

}  // namespace
}  // namespace coretest
