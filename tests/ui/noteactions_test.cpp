// The note catalogue's keys as a user meets them: new notes and their name checks, copies and new
// names, opening in the note editor, the questions of "Delete" and "Clear", the refusals under
// exam mode and the object record of "Send"; with the picture build/pictures/u12-notes.png.
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "numbers/values.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/noteactions.h"
#include "view_position_oracle.h"
#include "window_fixture.h"

namespace {

uint64_t g_stored = 0;
// Registered as a source of used memory, so a test can make the memory look nearly full by setting
// a number instead of allocating.
uint64_t StoredBytes() { return g_stored; }
int32_t g_flashes = 0;
std::vector<int32_t> g_opened;  // view codes whose open hook ran

int32_t Opened(const AppViewEntry* row) {
  g_opened.push_back(row->viewIndex);
  return 1;
}
AppViewEntry g_rows[15];
// Stands in for the table of special views; an index outside 0 to 14 gives null.
const void* Row(int32_t index) { return index >= 0 && index < 15 ? &g_rows[index] : nullptr; }

class NoteActions : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    core->flashSilenced = 0;
    // Every row carries its own index and the same open hook, so g_opened tells which view was
    // opened without a real view being built.
    for (int32_t i = 0; i < 15; ++i) g_rows[i] = AppViewEntry{Opened, nullptr, nullptr, -1, i, nullptr, 0, 0, nullptr, 0};
    previous_ = *MutableStartupServices();
    MutableStartupServices()->specialViewRecord = Row;
    AddUserMemorySource(StoredBytes);
    g_stored = 0;
    g_flashes = 0;
    g_opened.clear();
    gFlashIconShownHook = [](Cbitmap*) { ++g_flashes; };
    // The stored order differs from the alphabetical one, so a mix-up of list position and stored
    // index shows. Each note gets its own allocated text, which the note list releases later.
    for (const char16_t* name : {u"Second", u"alpha", u"Third"}) AppendNote(core.get(), name, 0, WideDup(u"text"), 0);
    // A fixed small size makes the memory check depend on the numbers a test sets, not on the
    // length of the texts.
    for (int32_t i = 0; i < core->noteCount; ++i) core->notes[i].size = 8;
  }
  // Windows go from the top down: boxes lie over forms and forms over the catalogue, and a lookup
  // finds just the focused one. The notes are released last, when no window can still show them.
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) delete box;
    while (Cdialog* form = GetFocusedDialog()) delete form;
    CloseNoteCatalog();
    CloseFocusedChoosers();
    ReleaseNoteList(core.get());
    RemoveUserMemorySource(StoredBytes);
    *MutableStartupServices() = previous_;
    gFlashIconShownHook = nullptr;
    MessageQueue::Flush(&queue_);
    WindowTest::TearDown();
  }
  // The icon's wait ends at once on a queued key; the hook counts the flashes.
  void KeyQueued() {
    MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 99);
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < core->noteCount; ++i) out.emplace_back(core->notes[i].name);
    return out;
  }
  // Feature n is one bit of the bitmap: for 10 it is byte 1, bit 2, the mask 4. The in-force byte
  // is set along with it, and bits of other features are kept.
  void LockFeature(uint32_t n) {
    core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
    core->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8));
  }
  // Hands the key straight to the window, past the message queue and the focus, so the result
  // depends on this window alone.
  static void Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    w->OnKey(&e);
  }
  // The form's name field set and OK pressed.
  static void Accept(Cdialog* form, const char16_t* name) {
    form->SetTextField(0, name);
    FormOk();
  }
  // Gives an empty string when no box has the focus, which is how the tests express "no message".
  static std::u16string BoxText() {
    CMessageBox* box = FocusedAs<CMessageBox>();
    return box ? std::u16string(box->Text()) : u"";
  }
  static const TBitmap* BoxImage() {
    CMessageBox* box = FocusedAs<CMessageBox>();
    return box ? box->Image() : nullptr;
  }
  // Does nothing without a focused box, so a test has to check the question or its effect
  // separately.
  static void CloseBox(int32_t answer) {
    if (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, answer);
  }

  StartupServices previous_;
};

TEST_F(NoteActions, NewNoteNamesAreCheckedThenTheNoteOpensAtTheFront) {
  // Loaded before the insertion so that its address can be compared afterwards, when the entry has
  // moved from index 1 to 2.
  NoteLoadText(core.get(), 1);
  const char16_t* loaded = core->notes[1].text;
  OpenNoteCatalog();
  struct Case {
    const char16_t* name;
    std::u16string message;  // empty: no box
    const TBitmap* image;
    bool formStays;
  };
  const Case cases[] = {
      {u"Second", u"File with same name exists", &IMAGE_ERROR_ICON, true},
      {u"a/b", u"Error: Invalid input", &IMAGE_CROSS_ICON, true},
      {u" lead", u"", nullptr, true},
  };
  for (const Case& c : cases) {
    NewNoteAction(nullptr, 1);
    Cdialog* form = GetFocusedDialog();
    ASSERT_NE(form, nullptr);
    Accept(form, c.name);
    EXPECT_EQ(BoxText(), c.message) << std::string(c.name, c.name + WideLength(c.name));
    EXPECT_EQ(BoxImage(), c.image);
    while (CMessageBox* box = FocusedAs<CMessageBox>()) delete box;
    // A refused name leaves the form open and the list unchanged, so the user can correct the
    // name.
    EXPECT_EQ(GetFocusedDialog(), form);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Second", u"alpha", u"Third"}));
    delete form;
  }
  // A good name, cut to 31 characters.
  NewNoteAction(nullptr, 1);
  // 36 characters go in; the first 31 are the 26 letters and "01234".
  Accept(GetFocusedDialog(), u"abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"abcdefghijklmnopqrstuvwxyz01234", u"Second", u"alpha", u"Third"}));
  EXPECT_EQ(std::u16string(core->notes[0].text), u"");
  EXPECT_EQ(core->notes[2].text, loaded) << "a loaded text moves with its entry";
  EXPECT_EQ(g_opened, (std::vector<int32_t>{VIEW_CODE_NOTE_EDITOR}));
  // The view receives a pointer into the note array, so it must be set after the new entry has
  // been put at index 0.
  EXPECT_EQ(core->viewData.entry, &core->notes[0]);
  EXPECT_EQ(core->viewData.index, 0);
}

TEST_F(NoteActions, CopiesAndNewNamesActOnTheNoteAtTheSelectedPosition) {
  // Sorting changes the display only. The stored order stays "Second", "alpha", "Third", so
  // display row 0 stands for stored index 1.
  core->persistent.noteSort = 1;  // alphabetical: "alpha", "Second", "Third"
  OpenNoteCatalog();
  CChoose2* c = NoteCatalogChooser();
  ASSERT_NE(c, nullptr);
  c->SetSelection(0);
  ASSERT_EQ(std::u16string(core->notes[NoteAtDisplayIndex(0)].name), u"alpha");
  // "Save": a copy of "alpha".
  SaveNoteAction();
  Cdialog* form = GetFocusedDialog();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"alpha");
  Accept(form, u"beta");
  // The copy goes to the front of the stored list, which moves "alpha" from index 1 to 2.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"beta", u"Second", u"alpha", u"Third"}));
  EXPECT_EQ(std::u16string(core->notes[0].text), u"text");
  // The copy must own a separate text; with a shared one, releasing either note would leave the
  // other with a freed pointer.
  EXPECT_NE(core->notes[0].text, core->notes[2].text);
  EXPECT_EQ(core->notes[0].dirty, 1);
  // "Rename": the note at the selected position gets the new name.
  c->SetSelection(2);  // "Second" (after "alpha", "beta")
  RenameNoteAction();
  form = GetFocusedDialog();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(std::u16string(form->GetTextField(0)), u"Second");
  Accept(form, u"Zweite");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"beta", u"Zweite", u"alpha", u"Third"}));
  // "Send": the object record of the note shown there, against a struct builder.
  c->SetSelection(0);
  desktop->SetFocus(c);
  uint32_t size = 0;
  uint8_t* record = nullptr;
  ASSERT_EQ(NoteObjectRecord(nullptr, &size, &record, nullptr), 1);
  EXPECT_EQ(HexOf(record, size), RecordOracle("note alpha"));
  EXPECT_EQ(size, 8u + 2u * 6u);
  // The record is allocated for the caller, who has to free it.
  MemFree(record);
  // "Edit" opens that note where it stands.
  EditNoteAction();
  // In alphabetical order the note keeps its stored index 2; the chronological order of the next
  // test moves it to the front instead.
  EXPECT_EQ(core->viewData.index, 2);
  EXPECT_EQ(Names()[2], u"alpha");
}

TEST_F(NoteActions, ChronologicalEditMovesTheNoteToTheFront) {
  OpenNoteCatalog();
  NoteCatalogChooser()->SetSelection(2);
  EditNoteAction();
  // "Third" is taken out of position 2 and put at 0, and the other two move back by one without
  // changing their order.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Third", u"Second", u"alpha"}));
  EXPECT_EQ(core->viewData.index, 0);
  EXPECT_EQ(std::u16string(core->viewData.text), u"text");
  EXPECT_EQ(g_opened, (std::vector<int32_t>{VIEW_CODE_NOTE_EDITOR}));
}

TEST_F(NoteActions, CopyIsRefusedByTheSelectedNotesSizeAndByTheExam) {
  // Larger than the 4,000 bytes left free below, while the other notes keep their 8 bytes and can
  // still be copied.
  core->notes[2].size = 5000;
  OpenNoteCatalog();
  g_stored = USER_MEMORY_BYTES - 4000;  // 4,000 bytes free
  // Note 0 is small enough to be copied, so a check that looked at the current note instead of the
  // selected one would let this copy through.
  core->currentNote = 0;                // a short note was current before
  NoteCatalogChooser()->SetSelection(2);
  SaveNoteAction();
  EXPECT_EQ(BoxText(), u"Error: Insufficient memory");
  EXPECT_EQ(BoxImage(), &IMAGE_ERROR_ICON);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  delete FocusedAs<CMessageBox>();
  NoteCatalogChooser()->SetSelection(1);
  SaveNoteAction();
  ASSERT_NE(GetFocusedDialog(), nullptr);
  delete GetFocusedDialog();
  // Exam feature 10: both keys flash and open nothing.
  LockFeature(EXAM_FEATURE_NEW_NOTES_PROGRAMS);
  for (void (*action)() : {SaveNoteAction, RenameNoteAction}) {
    // A key is queued before each action to end the icon's wait, and the flush afterwards keeps it
    // from reaching the next round.
    KeyQueued();
    action();
    MessageQueue::Flush(&queue_);
    EXPECT_EQ(GetFocusedDialog(), nullptr);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  }
  EXPECT_EQ(g_flashes, 2);
}

TEST_F(NoteActions, DeleteAndClearAskFirstAndTheirKeysDoTheSame) {
  OpenNoteCatalog();
  CChoose2* c = NoteCatalogChooser();
  c->SetSelection(1);
  struct Case {
    uint8_t key;
    std::u16string question;
  };
  // Keys 19 and 70 ask about the selected note and 55 about all of them. Each question is
  // cancelled, so the count of 3 after the loop shows that asking alone deletes nothing.
  for (const Case& k : {Case{19, u"Are you sure you want to delete this note?"},
                        Case{70, u"Are you sure you want to delete this note?"},
                        Case{55, u"Are you sure you want to delete all notes?"}}) {
    Key(c, k.key);
    EXPECT_EQ(BoxText(), k.question) << int(k.key);
    EXPECT_EQ(BoxImage(), &IMAGE_QUESTION_ICON);
    CloseBox(MESSAGE_CANCEL);
  }
  EXPECT_EQ(core->noteCount, 3);
  AskDeleteNote();
  CloseBox(MESSAGE_OK);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Second", u"Third"}));
  AskClearNotes();
  CloseBox(MESSAGE_OK);
  EXPECT_EQ(core->noteCount, 0);
  const SoftKeySet* after = NoteCatalogKeySet();
  // With no notes left, the key at position 1 is the single one that remains.
  for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k) EXPECT_EQ(after->keys[k] != nullptr, k == 1) << k;
  // Nothing to clear: no question.
  AskClearNotes();
  Key(c, 55);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
}

TEST_F(NoteActions, TheKeySetEmptiesEditAndSendWithoutNotes) {
  EXPECT_EQ(std::u16string(SoftKey::Label(NotesKeySet()->keys[0])), u"Edit");
  EXPECT_EQ(std::u16string(SoftKey::Label(NotesKeySet()->keys[2])), u"More");
  // TearDown releases the list a second time, so the release has to cope with a list that is
  // already empty.
  ReleaseNoteList(core.get());
  const SoftKeySet* none = NotesKeySet();
  // This set marks an unavailable key with EMPTY_SOFT_KEY, while the catalogue's own set uses
  // null; code reading the keys has to know which of the two it holds.
  EXPECT_EQ(none->keys[0], &EMPTY_SOFT_KEY);
  EXPECT_EQ(none->keys[3], &EMPTY_SOFT_KEY);
  EXPECT_EQ(none->keys[1], &NEW_NOTE_KEY);
}

TEST_F(NoteActions, CloseTakesTheScreenBehindTheFormAndSendFallsBackWithoutTheCatalogue) {
  OpenNoteCatalog();
  SaveNoteAction();
  Cdialog* form = GetFocusedDialog();
  ASSERT_NE(form, nullptr);
  CloseNoteScreen();  // the catalogue behind the form goes, then the form is what is left
  EXPECT_EQ(NoteCatalogChooser(), nullptr);
  delete form;
  static int fallbacks = 0;
  // A static lets the lambda count without a capture, but it keeps its value if the test runs
  // again in the same process, hence the reset.
  fallbacks = 0;
  uint32_t size = 0;
  uint8_t* record = nullptr;
  // With the catalogue closed there is no selected note, so the call goes to the fallback and
  // passes on its result, 7.
  EXPECT_EQ(NoteObjectRecord(nullptr, &size, &record,
                             [](const uint32_t*, uint32_t*, uint8_t**) { return ++fallbacks, int32_t(7); }),
            7);
  EXPECT_EQ(fallbacks, 1);
  OpenNoteCatalog();
  desktop->SetFocus(NoteCatalogChooser());
  // Here no form lies on top, so the same call closes the focused catalogue itself.
  CloseNoteScreen();
  EXPECT_EQ(NoteCatalogChooser(), nullptr);
}

TEST_F(NoteActions, ThePictureOfTheCatalogueWithTheNewNoteForm) {
  // Set before the catalogue opens, so that its rows are laid out in this size from the start.
  core->persistent.fontSize = 3;
  OpenNoteCatalog();
  NewNoteAction(nullptr, 1);
  Cdialog* form = GetFocusedDialog();
  ASSERT_NE(form, nullptr);
  form->SetTextField(0, u"Physics");
  // The whole tree is painted first, because the picture is taken from the desktop's pixels; an
  // empty string from DumpPng means that no error occurred.
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u12-notes.png"), "");
  delete form;
}

}  // namespace
