// The core's side of the link commands: deletions and stores by command, the held document, the
// outcome of a link request, the catalog views the store actions run in, and the lists and
// matrices a save writes because they changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/eventloop/corelinks.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/linkcommands.h"
#include "core/linkobjects/receiveobject.h"
#include "core/matrixfiles.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrixvalues.h"
#include "tests/core/programstore_fixture.h"

namespace coretest {
namespace {

// What the stand-in views saw, and what they answer.
struct Views {
  int32_t current = -1;        // the system view code that is current
  int32_t allowSwitch = 1;     // SwitchViewAction's answer
  std::vector<const void*> switches;
  std::u16string editorNote;   // the note the editor shows
  int refreshes = 0;
  int linkIcons = 0;
  std::vector<std::u16string> boxes;
};
Views gViews;
int32_t gRecords[16];  // one stand-in view record per system view code

CalcValue* ListOf(std::initializer_list<int32_t> items) {
  CalcValue* l = NewList(int32_t(items.size()));
  int32_t i = 0;
  for (int32_t n : items) ListSetItem(l, i++, Real(n));
  return l;
}

std::vector<uint8_t> Serialise(const CalcValue* v) {
  uint32_t size = 0;
  uint8_t* bytes = nullptr;
  EXPECT_EQ(ValueSerialize(v, &size, &bytes), 2);
  std::vector<uint8_t> out(bytes, bytes + size);
  MemFree(bytes);
  return out;
}
// The stream of a value made for the occasion, which goes afterwards.
std::vector<uint8_t> SerialiseNew(CalcValue* v) {
  std::vector<uint8_t> out = Serialise(v);
  ValueDestroyIfUnused(v);
  return out;
}

// A sealed file message, as the link hands it over.
std::vector<uint8_t> FileMessage(uint8_t type, const char16_t* name, const std::vector<uint8_t>& payload) {
  size_t size = 0;
  uint8_t* m = BuildFileMessage(name, type, uint32_t(payload.size()), &size);
  std::copy(payload.begin(), payload.end(), m + size - payload.size());
  StoreCheckWord(m);
  std::vector<uint8_t> out(m, m + size);
  MemFree(m);
  return out;
}

class LinkCommandTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    gViews = Views{};
    for (auto*& v : core_->lists) ValueSlotSet(&v, NewList(0));
  }
  void TearDown() override {
    InstallCoreLinks(CoreLinks{});
    ResetStartupServices();
    for (uint32_t i = 0; i < core_->deferredCount; ++i) core_->deferred[i].callback(&core_->deferred[i]);
    MemFree(core_->deferred);
    MemFree(core_->heldDocument);
    for (auto*& v : core_->valueTable) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->lists) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->matrices) ValueSlotRelease(&v), v = nullptr;
    ProgramStoreTest::TearDown();
  }
  void InstallViews() {
    CoreLinks links;
    links.isCurrentViewAction = [](int32_t code) -> int32_t { return code == gViews.current; };
    links.switchViewAction = [](const void* record) -> int32_t {
      gViews.switches.push_back(record);
      if (!gViews.allowSwitch) return 0;
      gViews.current = record ? int32_t(static_cast<const int32_t*>(record) - gRecords) : 1;
      return 1;
    };
    links.noteEditorShowsNote = [](const char16_t* name) -> int32_t { return gViews.editorNote == name; };
    links.refreshNoteChooser = [] { ++gViews.refreshes; };
    links.flashLinkIcon = [] { ++gViews.linkIcons; };
    InstallCoreLinks(links);
    StartupServices* s = MutableStartupServices();
    s->specialViewRecord = [](int32_t code) -> const void* { return &gRecords[code]; };
    s->showTextMessageBox = [](const char16_t* text) { gViews.boxes.emplace_back(text); };
  }
  const char16_t* NoteText(int32_t i) { return core_->notes[i].text; }
};

TEST_F(LinkCommandTest, DeletionsByCommand) {
  for (const char16_t* n : {u"P0", u"P1", u"P2"}) NewProgram(n);
  EXPECT_EQ(LinkDeleteProgram(core_.get(), 3), 1);  // past the end: nothing, not every program
  EXPECT_EQ(LinkDeleteProgram(core_.get(), -1), 1);
  ASSERT_EQ(core_->programCount, 3);
  EXPECT_EQ(LinkDeleteProgram(core_.get(), 1), 1);
  EXPECT_EQ(LinkDeleteProgramNamed(core_.get(), u"P2"), 1);
  EXPECT_EQ(LinkDeleteProgramNamed(core_.get(), u"none"), 1);
  ASSERT_EQ(core_->programCount, 1);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"P0");
  EXPECT_FALSE(Exists("P1.kvprgm"));
  EXPECT_FALSE(Exists("P2.kvprgm"));

  for (int i = 0; i < HOME_LIST_COUNT; ++i) {
    ValueSlotRelease(&core_->lists[i]);
    core_->lists[i] = nullptr;
    ValueSlotSet(&core_->lists[i], ListOf({i, i}));
  }
  EXPECT_EQ(LinkDeleteList(core_.get(), 4), 1);
  EXPECT_EQ(AsList(core_->lists[4])->itemCount, 0);
  EXPECT_EQ(AsList(core_->lists[5])->itemCount, 2);
  EXPECT_EQ(core_->changedLists, 1u << 4);
  EXPECT_EQ(LinkDeleteList(core_.get(), 10), 1);  // no such list
  EXPECT_EQ(LinkDeleteList(core_.get(), -1), 1);
  for (CalcValue* l : core_->lists) {
    EXPECT_EQ(AsList(l)->itemCount, 0);
    EXPECT_EQ(l->refCount, 1);
  }
  EXPECT_EQ(core_->changedLists, 0x3FFu);

  AppendNote(core_.get(), u"Memo", 0, nullptr, 0);
  EXPECT_EQ(LinkDeleteNote(core_.get(), u"Memo"), 1);
  EXPECT_EQ(core_->noteCount, 0);
}

TEST_F(LinkCommandTest, StoredValueMustHaveTheSlotsType) {
  ValueSlotSet(&core_->valueTable[0], Real(1));
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->valueTable[0], ListOf({1})), 1);  // dropped
  EXPECT_EQ(ValueTypeOf(core_->valueTable[0]), VALUE_REAL);
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->valueTable[0], Real(9)), 1);
  EXPECT_EQ(core_->valueTable[0]->refCount, 1);
  // A value the link could not rebuild is answered as a failure and changes nothing.
  CalcValue* kept = core_->valueTable[0];
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->valueTable[0], nullptr), 0);
  EXPECT_EQ(core_->valueTable[0], kept);
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->lists[2], ListOf({7, 8})), 1);
  EXPECT_EQ(AsList(core_->lists[2])->itemCount, 2);
  EXPECT_EQ(core_->lists[2]->refCount, 1);
  EXPECT_EQ(core_->changedLists, 1u << 2);
  // An empty slot takes the type of its family.
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->matrices[1], ListOf({1})), 1);
  EXPECT_EQ(core_->matrices[1], nullptr);
  EXPECT_EQ(LinkStoreValue(core_.get(), &core_->matrices[1], NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 2, 1, false)), 1);
  ASSERT_NE(core_->matrices[1], nullptr);
  EXPECT_EQ(core_->changedMatrices, 1u << 1);

  auto note = FileMessage(FILE_NOTE, u"Sent", Utf16(u"hello"));
  EXPECT_EQ(LinkStoreObject(core_.get(), note.data(), note.size()), 1);
  ASSERT_EQ(core_->noteCount, 1);
  EXPECT_EQ(std::u16string(NoteText(0)), u"hello");
}

TEST_F(LinkCommandTest, HeldDocumentIsReplacedOrFreed) {
  auto document = [](uint32_t leading, uint32_t length, uint32_t size) {
    auto* d = static_cast<uint8_t*>(MemAlloc(size));
    std::memset(d, 0, size);
    std::memcpy(d, &leading, 4);
    std::memcpy(d + HELD_DOCUMENT_LENGTH_OFFSET, &length, 4);
    return d;
  };
  uint8_t* first = document(1, 80, 80);
  LinkHeldDocumentReceived(core_.get(), first, 80);
  EXPECT_EQ(core_->heldDocument, first);
  uint8_t* second = document(2, 76, 90);
  LinkHeldDocumentReceived(core_.get(), second, 90);
  EXPECT_EQ(core_->heldDocument, second);  // the first is freed (ASan would see it otherwise)
  // A leading word 0, a length word past what arrived, or too short to hold one: none is kept.
  LinkHeldDocumentReceived(core_.get(), document(0, 80, 80), 80);
  EXPECT_EQ(core_->heldDocument, nullptr);
  LinkHeldDocumentReceived(core_.get(), document(3, 4096, 80), 80);
  EXPECT_EQ(core_->heldDocument, nullptr);
  LinkHeldDocumentReceived(core_.get(), MemAlloc(8), 8);
  EXPECT_EQ(core_->heldDocument, nullptr);
}

TEST_F(LinkCommandTest, OutcomeOfAPendingLinkRequest) {
  InstallViews();
  LinkCommandOutcome(core_.get(), 1);  // nothing pending
  EXPECT_EQ(gViews.linkIcons, 0);
  core_->linkRequestPending = 1;
  LinkCommandOutcome(core_.get(), 1);
  EXPECT_EQ(gViews.linkIcons, 1);
  EXPECT_TRUE(gViews.boxes.empty());
  EXPECT_EQ(core_->linkRequestPending, 0);
  core_->linkRequestPending = 1;
  LinkCommandOutcome(core_.get(), 0);
  EXPECT_EQ(gViews.linkIcons, 1);
  EXPECT_EQ(gViews.boxes, std::vector<std::u16string>{u"USB error. Please disconnect and replug cable."});
  EXPECT_EQ(core_->linkRequestPending, 0);
}

TEST_F(LinkCommandTest, StoresRunInTheirCatalogView) {
  InstallViews();
  // The note editor is current: the notes chooser is entered before the note is stored.
  gViews.current = VIEW_CODE_NOTE_EDITOR;
  auto note = FileMessage(FILE_NOTE, u"Memo", Utf16(u"one"));
  EXPECT_EQ(ReceiveObject(core_.get(), note.data(), note.size()), 1);
  EXPECT_EQ(gViews.switches, std::vector<const void*>{&gRecords[VIEW_CODE_NOTES_CHOOSER]});
  ASSERT_EQ(core_->noteCount, 1);
  // Home is current: no switch for a list.
  gViews.current = 1;
  gViews.switches.clear();
  auto list = FileMessage(FILE_LIST, u"L6", Serialise(core_->lists[0]));
  EXPECT_EQ(ReceiveObject(core_.get(), list.data(), list.size()), 1);
  EXPECT_TRUE(gViews.switches.empty());
  EXPECT_EQ(core_->changedLists, 1u << 6);
  // The program editor is current and will not be left yet: the store waits for the loop.
  gViews.current = VIEW_CODE_PROGRAM_EDITOR;
  gViews.allowSwitch = 0;
  auto program = FileMessage(FILE_PROGRAM, u"Prg", Utf16(u"EXPORT f()\nBEGIN\nEND;"));
  EXPECT_EQ(ReceiveObject(core_.get(), program.data(), program.size()), 1);
  EXPECT_EQ(core_->programCount, 0);
  ASSERT_EQ(core_->deferredCount, 1u);
  gViews.allowSwitch = 1;
  core_->deferred[0].callback(&core_->deferred[0]);
  core_->deferredCount = 0;
  ASSERT_EQ(core_->programCount, 1);
  EXPECT_EQ(gViews.current, VIEW_CODE_PROGRAM_CATALOG);
  // Deleting by name runs in the catalog view too.
  gViews.current = VIEW_CODE_PROGRAM_EDITOR;
  EXPECT_EQ(DeleteObjectByName(core_.get(), u"Prg", FILE_PROGRAM), 1);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_EQ(gViews.current, VIEW_CODE_PROGRAM_CATALOG);
}

TEST_F(LinkCommandTest, DeletedNoteLeavesTheEditorThatShowsIt) {
  InstallViews();
  AppendNote(core_.get(), u"Keep", 0, nullptr, 0);
  AppendNote(core_.get(), u"Gone", 0, nullptr, 0);
  gViews.current = VIEW_CODE_NOTE_EDITOR;
  gViews.editorNote = u"Keep";
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"Gone"), 1);  // the editor shows another note: stays
  EXPECT_EQ(gViews.current, VIEW_CODE_NOTE_EDITOR);
  AppendNote(core_.get(), u"Gone", 0, nullptr, 0);
  gViews.editorNote = u"Gone";
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"Gone"), 1);
  EXPECT_EQ(gViews.switches, std::vector<const void*>{nullptr});  // home
  EXPECT_EQ(gViews.refreshes, 0);
  gViews.current = VIEW_CODE_NOTES_CHOOSER;
  EXPECT_EQ(DeleteNoteByName(core_.get(), u"Keep"), 1);
  EXPECT_EQ(gViews.refreshes, 1);
  EXPECT_EQ(core_->noteCount, 0);
}

TEST_F(LinkCommandTest, SaveWritesTheListsAndMatricesThatChanged) {
  auto list = FileMessage(FILE_LIST, u"L3", SerialiseNew(ListOf({4, 5, 6})));
  ASSERT_EQ(ReceiveObject(core_.get(), list.data(), list.size()), 1);
  ValueSlotSet(&core_->matrices[7], NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, false));
  auto matrix = FileMessage(FILE_MATRIX, u"M7", SerialiseNew(NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 3, 1, false)));
  ASSERT_EQ(ReceiveObject(core_.get(), matrix.data(), matrix.size()), 1);
  ASSERT_EQ(CalcState::SaveCalcSettings(core_.get()), 0);
  EXPECT_EQ(FileBytes("L3.kvlist"), Serialise(core_->lists[3]));
  Blob image = MatrixFileImage(core_->matrices[7]);
  EXPECT_EQ(FileBytes("M7.kvmat"), std::vector<uint8_t>(image.bytes, image.bytes + image.size));
  BlobFree(&image);
  Blob back = ReadMatrixFileImage(7);
  EXPECT_EQ(back.size, 16u + 6 * 8);
  BlobFree(&back);
  // Only what changed, and once.
  EXPECT_FALSE(Exists("L4.kvlist"));
  EXPECT_FALSE(Exists("M0.kvmat"));
  EXPECT_EQ(core_->changedLists, 0);
  EXPECT_EQ(core_->changedMatrices, 0);
}

}  // namespace
}  // namespace coretest
