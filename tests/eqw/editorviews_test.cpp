// The editors as views: a note of the core's list and an app's note opened and left, the program
// view under exam mode, the query records, the size guard, the list-level key, and the link's
// request to show a note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/stringutil.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/views/editorviews.h"
#include "tests/eqw/support/eqw5_fixture.h"
#include "ui/messagebox/messagebox.h"

namespace eqwtest {
namespace {

// Opens notes in editor views, types into them and checks what is stored on leaving. A test names
// the note in the core's view data, the open call puts an editor in focus, and the leave call
// writes changes back and clears the pending entry, so each opening needs a new Pend. Two notes
// with the text "hello" are ready for every test. App notes take the same path through the core's
// current app, while other tests create editors directly.
class EditorViews : public Eqw5Test {
 protected:
  void SetUp() override {
    Eqw5Test::SetUp();
    // The size is in bytes: five characters of two bytes make 10. Each note gets its own heap copy
    // of the text, which the note list releases later.
    for (const char16_t* name : {u"First", u"Second"}) AppendNote(core_, name, 10, WideDup(u"hello"), 0);
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) delete box;
    // The notes were added after the base set-up, so they are released before the base tear-down.
    ReleaseNoteList(core_);
    Eqw5Test::TearDown();
  }
  // The view data gets the entry's own text pointer, not a copy, along with the index that the
  // editor later reports as its second word.
  void Pend(int32_t index) {
    NoteEntry* e = &core_->notes[index];
    core_->viewData = CurrentViewData{e->size, e->text, e->dirty, e, 0, index};
  }
  // One bit per feature, eight to a byte: feature 10 is bit 2 of byte 1, mask 4. The byte that
  // puts the block in force is set as well.
  void LockFeature(uint32_t n) {
    core_->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
    core_->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8));
  }
  static void Type(CEqw5* editor, const char16_t* text) {
    WindowEvent e = MakeTextEvent(text);
    editor->OnText(&e);
  }
};

TEST_F(EditorViews, ANoteIsWrittenBackOnlyWhenItsTextChanged) {
  EXPECT_EQ(OpenNoteView(nullptr), 0) << "no note pending";
  Pend(1);
  ASSERT_EQ(OpenNoteView(nullptr), 1);
  CEqw5* editor = EditorOfFocus();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(std::u16string(editor->Title()), u"Second");
  EXPECT_EQ(editor->WordB(), 1);
  const char16_t* before = core_->notes[1].text;
  LeaveNoteView(nullptr);
  EXPECT_EQ(EditorOfFocus(), nullptr);
  // Pointers are compared, not texts: an unchanged note must keep its very buffer, so a rewrite
  // with equal text would fail here.
  EXPECT_EQ(core_->notes[1].text, before);
  EXPECT_EQ(core_->notes[1].dirty, 0);
  EXPECT_EQ(core_->notes[1].size, 10u);
  // Changed: the entry takes the editor's record.
  Pend(1);
  ASSERT_EQ(OpenNoteView(nullptr), 1);
  Type(EditorOfFocus(), u" world");
  LeaveNoteView(nullptr);
  // The plain text ends at its terminator, so it reads as a normal string although more data is
  // stored behind it. Its 11 characters take 22 bytes, hence the bound below.
  EXPECT_EQ(std::u16string(core_->notes[1].text), u"hello world");
  EXPECT_EQ(core_->notes[1].dirty, 1);
  EXPECT_GT(core_->notes[1].size, 22u) << "the saved formula follows the plain text";
  EXPECT_EQ(core_->viewData.entry, nullptr);
}

// An editor deleted before its view is left (all pop-ups closed first) saved into the view's copy
// of the note: leaving the view gives the copy to the note when it changed and frees it otherwise
// (it once stayed unfreed, and the typed text was lost).
TEST_F(EditorViews, AnEditorClosedBeforeItsViewLeavesNoCopyBehind) {
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "unchanged");
    Pend(0);
    ASSERT_EQ(OpenNoteView(nullptr), 1);
    if (typed) Type(EditorOfFocus(), u" there");
    // From here no editor is left to ask for its text, so leaving must work from the view data
    // alone.
    delete EditorOfFocus();
    LeaveNoteView(nullptr);
    EXPECT_EQ(std::u16string(core_->notes[0].text), typed ? u"hello there" : u"hello");
    EXPECT_EQ(core_->notes[0].dirty, typed ? 1 : 0);
    EXPECT_EQ(core_->viewData.entry, nullptr);
  }
}

TEST_F(EditorViews, AnAppNoteThatChangedMarksItsInstance) {
  AppRecord record{};
  CAppInstance app;
  app.header.record = &record;
  WideCopyN(app.name, u"Mine", APP_INSTANCE_NAME_UNITS);
  AppNote note{4, WideDup(u"ab"), 0};
  app.header.note = &note;
  core_->currentApp = &app;
  ASSERT_EQ(OpenAppNoteView(nullptr), 1);
  EXPECT_EQ(std::u16string(EditorOfFocus()->Title()), u"Mine");
  // An app's note has no place in the core's list, so the index is -1.
  EXPECT_EQ(EditorOfFocus()->WordB(), -1);
  LeaveAppNoteView(nullptr);
  EXPECT_EQ(app.flags & APP_FLAG_NOTE_CHANGED, 0u);
  ASSERT_EQ(OpenAppNoteView(nullptr), 1);
  Type(EditorOfFocus(), u"c");
  LeaveAppNoteView(nullptr);
  EXPECT_EQ(app.flags & APP_FLAG_NOTE_CHANGED, APP_FLAG_NOTE_CHANGED);
  // The typed change may have replaced the text, so it is freed through the note and not through
  // the pointer first given to it.
  MemFree(note.text);
  // Both objects are locals and the core outlives them, so the links are cut before they go out of
  // scope.
  app.header.note = nullptr;
  core_->currentApp = nullptr;
}

TEST_F(EditorViews, QueriesReportTheWholeTextKindAndTheViewsObjectKind) {
  struct Case {
    void (*query)(const AppViewEntry*, uint32_t*, const void**);
    int16_t objectKind;
  };
  Pend(0);
  ASSERT_EQ(OpenNoteView(nullptr), 1);
  // All three queries read the same open editor and differ only in the object kind.
  for (const Case& c : {Case{QueryAppNoteView, 4}, Case{QueryNoteView, 12}, Case{QueryProgramView, 10}}) {
    uint32_t size = 0;
    const void* buffer = nullptr;
    c.query(nullptr, &size, &buffer);
    const auto* record = static_cast<const EditQueryRecord*>(buffer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, -1);
    EXPECT_EQ(record->objectKind, c.objectKind);
    // The record is 16 bytes plus two for each title character: 26 for "First". The caller owns
    // the buffer.
    EXPECT_EQ(size, uint32_t(record->titleLength) * 2 + 16);
    EXPECT_EQ(record->titleLength, 5);  // "First"
    MemFree(const_cast<void*>(buffer));
  }
  LeaveNoteView(nullptr);
  // Without an editor: the 8-byte record of the row's app and view index.
  const AppViewEntry row{nullptr, nullptr, nullptr, -1, 12, nullptr, 0, 0, nullptr, 0};
  uint32_t size = 0;
  const void* buffer = nullptr;
  QueryNoteView(&row, &size, &buffer);
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(static_cast<const int32_t*>(buffer)[0], -1);
  EXPECT_EQ(static_cast<const int32_t*>(buffer)[1], 12);
  MemFree(const_cast<void*>(buffer));
}

TEST_F(EditorViews, TheSizeGuardRefusesFromTenThousandCharacters) {
  std::u16string text(NOTE_SIZE_LIMIT - 1, u'a');
  CEqw5* editor = CEqw5::CreateWithText(nullptr, gDesktop, 0, 0, 320, 200, 0, text.c_str());
  EXPECT_EQ(NoteSizeGuard(editor), 0);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  Type(editor, u"b");
  // The limit itself already counts as full: one character fewer passed the guard above, and this
  // one brings the box.
  EXPECT_EQ(editor->Formula()->FormulaTextLength(), NOTE_SIZE_LIMIT);
  EXPECT_EQ(NoteSizeGuard(editor), 1);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), u"Note has reached the maximum size limit");
  delete box;
}

TEST_F(EditorViews, AFullNoteTakesNoMoreText) {
  AppendNote(core_, u"Big", 0, WideDup(std::u16string(NOTE_SIZE_LIMIT, u'z').c_str()), 0);
  // The two notes from the set-up make this one index 2. Its size was appended as 0 and is set
  // here in bytes, two for each character.
  core_->notes[2].size = NOTE_SIZE_LIMIT * 2;
  Pend(2);
  ASSERT_EQ(OpenNoteView(nullptr), 1);
  CEqw5* editor = EditorOfFocus();
  WindowEvent e = MakeTextEvent(u"more");
  editor->OnText(&e);
  // The text is refused whole, so the length stays exactly at the limit.
  EXPECT_EQ(editor->Formula()->FormulaTextLength(), NOTE_SIZE_LIMIT);
  while (CMessageBox* box = FocusedAs<CMessageBox>()) delete box;
  LeaveNoteView(nullptr);
}

TEST_F(EditorViews, TheListLevelKeyGoesRoundAndItsLabelShowsTheNextBullet) {
  CEqw5* editor = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, 200, NoteFormatState(), u"item", nullptr, 3);
  extra_.push_back(editor);
  gDesktop->SetFocus(editor);
  // The level rises by one and wraps from 3 to 0. Asking for the next level or the label changes
  // nothing; only the cycle call does, which is why both are read before it.
  for (int32_t expected : {1, 2, 3, 0, 1}) {
    ASSERT_EQ(NextListLevel(), expected);
    EXPECT_EQ(std::u16string(ListLevelKeyLabel(nullptr)), std::u16string(LIST_BULLETS[expected]));
    CycleListLevel();
    FormatState state{};
    editor->Formula()->GetFormatState(&state);
    EXPECT_EQ(state.paragraph.listLevel, expected);
  }
  // A plain formula carries no list level: the key sets 0.
  CEqw5* plain = CEqw5::CreateWithText(nullptr, gDesktop, 0, 0, 320, 200, 0, u"1+2");
  gDesktop->SetFocus(plain);
  EXPECT_EQ(NextListLevel(), 0);
  gDesktop->SetFocus(nullptr);
  EXPECT_EQ(ListLevelKeyLabel(nullptr), nullptr);
}

TEST_F(EditorViews, TheLinksNoteOpensReadOnlyUnderTheExamOrTheCatalogue) {
  // Beside the title's characters the record takes 16 bytes, so 64 leave room for 24 units.
  auto* query = static_cast<EditQueryRecord*>(MemAlloc(64));
  query->kind = 0;
  query->objectKind = 12;
  query->wordA = 7;
  // The note's index is 1, so a second word of 9 can only have come from the request.
  query->wordB = 9;
  WideCopyN(query->title, u"Second", 8);
  query->titleLength = 6;
  // The feature is locked before the note is opened, because the read-only state and the empty
  // keys are checked on the editor this opening creates.
  LockFeature(EXAM_FEATURE_NEW_NOTES_PROGRAMS);
  CEqw5* editor = OpenNoteByName(query);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->WordA(), 7);
  EXPECT_EQ(editor->WordB(), 9) << "the request's words come last";
  EXPECT_EQ(editor->Formula()->context.editing, 0) << "read-only under feature 10";
  const SoftKeySet& keys = MenuBar()->KeySet();
  for (int32_t k : {0, 1, 4, 5}) EXPECT_EQ(keys.keys[k], nullptr) << k;
  LeaveNoteView(nullptr);
  WideCopyN(query->title, u"None", 8);
  query->titleLength = 4;
  // An unknown name gives no editor, and the request remains the caller's to free in both cases.
  EXPECT_EQ(OpenNoteByName(query), nullptr);
  MemFree(query);
}

}  // namespace
}  // namespace eqwtest
