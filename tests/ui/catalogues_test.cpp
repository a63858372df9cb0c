// The program and note catalogues as a user sees them: the entries, their order and kinds, the
// rows drawn on the synthetic box font, the "New" keys, the key labels, and the small list
// callbacks beside them, with the picture build/pictures/u11-programs.png.
#include <cstring>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/stringutil.h"
#include "language/cas/cascommandtable.h"
#include "language/cmds/commandtable.h"
#include "numbers/values.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/builtinfaces.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "window_fixture.h"

namespace {

std::vector<CasFunctionInfo> TwoCasFunctions() { return {{u"casf", 700}, {u"empty", 0}}; }

uint64_t g_stored = 0;
uint64_t StoredBytes() { return g_stored; }

// The box font's advance of a character (its definition in make_box_font.py).
int32_t BoxAdvance(const char16_t* text) {
  int32_t w = 0;
  for (; *text; ++text) w += 2 + *text % 4;
  return w;
}

class Catalogues : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    // The strike of size index 3 (14 pixels), the font-size setting of these tests.
    font_ = PicturePath("box14-catalogues.bdf");
    MakeBoxFont(font_, " 14");
  }
  void SetUp() override {
    WindowTest::SetUp();
    SetFontFilePath(FACE_REGULAR, font_.c_str());
    RestartFontEngine();
    UseCore();
    core->flashSilenced = 1;
    core->persistent.fontSize = 3;
    record = AppRecord{};
    record.nameTextId = 250;  // "Function"
    app.header.record = &record;
    WideCopyN(app.name, u"&Function", APP_INSTANCE_NAME_UNITS);
    app.program.cachedSize = 129;
    core->currentApp = &app;
    const char16_t* names[] = {u"ZED", u"abc"};
    const int32_t sizes[] = {300, 2000};
    for (int32_t i = 0; i < 2; ++i) {
      programs[i] = ProgramRecord{};
      WideCopyN(programs[i].name, names[i], PROGRAM_NAME_UNITS);
      programs[i].cachedSize = sizes[i];
      list[i] = &programs[i];
    }
    core->programs = list;
    core->programCount = 2;
    SetCasFunctionSource(TwoCasFunctions);
    AddUserMemorySource(StoredBytes);
    g_stored = 0;
  }
  void TearDown() override {
    CloseProgramCatalog();
    CloseNoteCatalog();
    CloseFocusedChoosers();
    RemoveUserMemorySource(StoredBytes);
    SetCasFunctionSource(CasFunctionsOfBridge);
    core->programs = nullptr;
    core->programCount = 0;
    core->notes = nullptr;
    core->noteCount = 0;
    core->currentApp = nullptr;
    SetFontFilePath(FACE_REGULAR, nullptr);
    RestartFontEngine();
    WindowTest::TearDown();
  }
  std::vector<std::u16string> ShownNames() {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < ProgramCatalogChooser()->Count(); ++i) out.push_back(ProgramCatalogEntryAt(i)->name);
    return out;
  }
  const char16_t* Label(const SoftKeySet* set, int32_t k) { return SoftKey::Label(set->keys[k]); }
  void LockFeature(uint32_t n) {
    core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
    core->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8));
  }
  // The leftmost and rightmost column of text colour in a row band of the chooser.
  static std::pair<int32_t, int32_t> TextSpan(CChoose2* c, int32_t top, int32_t bottom, int32_t from, int32_t to) {
    int32_t first = -1, last = -1;
    for (int32_t x = from; x < to; ++x)
      for (int32_t y = top; y < bottom; ++y)
        if (c->GetPixel(x, y) == DesktopThemeColour(305)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }

  static std::string font_;
  AppRecord record;
  CAppInstance app;
  ProgramRecord programs[2];
  ProgramRecord* list[2];
};
std::string Catalogues::font_;

TEST_F(Catalogues, ProgramListHoldsTheAppProgramUserProgramsAndListedCasFunctions) {
  OpenProgramCatalog();
  CChoose2* c = ProgramCatalogChooser();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"Function", u"ZED", u"abc", u"casf"}));
  const uint16_t kinds[] = {PROGRAM_ENTRY_APP, PROGRAM_ENTRY_USER, PROGRAM_ENTRY_USER, PROGRAM_ENTRY_CAS};
  const uint16_t sizes[] = {129, 300, 2000, 700};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ProgramCatalogEntryAt(i)->kind, kinds[i]) << i;
    EXPECT_EQ(ProgramCatalogEntryAt(i)->size, sizes[i]) << i;
  }
  EXPECT_EQ(c->Selection(), 1);
  // Sorting by name reorders the display and keeps every entry; chronological restores it.
  core->persistent.programSort = 1;
  RebuildProgramCatalog();
  EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"abc", u"casf", u"Function", u"ZED"}));
  core->persistent.programSort = 0;
  RebuildProgramCatalog();
  EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"Function", u"ZED", u"abc", u"casf"}));
}

TEST_F(Catalogues, RunDebugAndSendShowOnlyOnUserPrograms) {
  OpenProgramCatalog();
  CChoose2* c = ProgramCatalogChooser();
  const SoftKeySet* keys = ProgramCatalogKeySet();
  c->SetSelection(1);
  EXPECT_EQ(std::u16string(Label(keys, 5)), u"Run");
  EXPECT_EQ(std::u16string(Label(keys, 4)), u"Debug");
  EXPECT_EQ(Label(keys, 3), nullptr);  // no link attached
  for (int32_t i : {0, 3}) {
    c->SetSelection(i);
    EXPECT_EQ(Label(keys, 5), nullptr) << i;
    EXPECT_EQ(Label(keys, 4), nullptr) << i;
  }
  // Run on the app's program or a CAS function is refused: nothing opens.
  c->SetSelection(0);
  keys->keys[5]->action(keys->keys[5], 5);
  EXPECT_EQ(GetFocusedChooser(), c);
  // Deleting the app's program is refused without a question.
  WindowEvent del;
  del.type = EVENT_KEY;
  del.words[0] = 19;
  c->OnKey(&del);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
}

TEST_F(Catalogues, DeletingAUserProgramAsksAndRemovesItsEntry) {
  OpenProgramCatalog();
  CChoose2* c = ProgramCatalogChooser();
  c->SetSelection(3);  // the CAS function
  WindowEvent del;
  del.type = EVENT_KEY;
  del.words[0] = 70;
  c->OnKey(&del);
  auto* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;  // Enter: OK
  box->OnKey(&enter);
  EXPECT_EQ(ShownNames(), (std::vector<std::u16string>{u"Function", u"ZED", u"abc"}));
}

TEST_F(Catalogues, RowsDrawNamesKindsSizesAndSeparators) {
  OpenProgramCatalog();
  CChoose2* c = ProgramCatalogChooser();
  c->SetSelection(1);
  // The picture on the built-in faces, the pixel checks on the box font.
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u11-programs.png"), "");
  SetFontFilePath(FACE_REGULAR, font_.c_str());
  RestartFontEngine();
  c->flags |= WINDOW_REDRAW;
  desktop->PaintTree();
  const int32_t top = c->ContentTop();
  const int32_t w = c->width;
  auto rowTop = [&](int32_t i) { return top + c->RowTop(i); };
  auto rowBottom = [&](int32_t i) { return top + c->RowBottom(i); };
  // Row 0: "Function" from x = 2, then "(App)" 6 pixels after the name's end.
  const int32_t nameEnd = 2 + BoxAdvance(u"Function");
  auto name = TextSpan(c, rowTop(0) + 1, rowBottom(0), 0, nameEnd);
  EXPECT_EQ(name.first, 2);
  auto kind = TextSpan(c, rowTop(0) + 1, rowBottom(0), nameEnd, nameEnd + 40);
  EXPECT_EQ(kind.first, nameEnd + 6);
  EXPECT_EQ(kind.second, nameEnd + 6 + BoxAdvance(u"(App)") - 2);
  // A user program has nothing after its name.
  const int32_t zedEnd = 2 + BoxAdvance(u"ZED");
  EXPECT_EQ(TextSpan(c, rowTop(1) + 1, rowBottom(1), zedEnd, zedEnd + 60).first, -1);
  // The CAS function's "(CAS)".
  const int32_t casEnd = 2 + BoxAdvance(u"casf");
  EXPECT_EQ(TextSpan(c, rowTop(3) + 1, rowBottom(3), casEnd, casEnd + 40).first, casEnd + 6);
  // Sizes end at the row's right edge: "<1KB" for 129 bytes, "2KB" for 2000.
  EXPECT_EQ(TextSpan(c, rowTop(0) + 1, rowBottom(0), w - 50, w).second, w - 2);
  EXPECT_EQ(TextSpan(c, rowTop(0) + 1, rowBottom(0), w - 50, w).first, w - BoxAdvance(u"<1KB"));
  EXPECT_EQ(TextSpan(c, rowTop(2) + 1, rowBottom(2), w - 50, w).first, w - BoxAdvance(u"2KB"));
  // Separators on every row but the first; the selected row's background.
  EXPECT_EQ(c->GetPixel(w / 2, rowTop(1)), DesktopThemeColour(312));
  EXPECT_EQ(c->GetPixel(w / 2, rowTop(2)), DesktopThemeColour(312));
  EXPECT_NE(c->GetPixel(w / 2, rowTop(0)), DesktopThemeColour(312));
  EXPECT_EQ(c->GetPixel(w / 2, rowTop(1) + 2), DesktopThemeColour(309));
  EXPECT_EQ(c->GetPixel(w / 2, rowTop(2) + 2), DesktopThemeColour(307));
}

TEST_F(Catalogues, NoteRowsStartAtTheFontSizeAndAnEmptyCatalogueShowsOnlyNew) {
  NoteEntry notes[3] = {};
  const char16_t* names[] = {u"b", u"A", u"c"};
  for (int32_t i = 0; i < 3; ++i) {
    WideCopyN(notes[i].name, names[i], NOTE_NAME_UNITS);
    notes[i].size = 100u * uint32_t(i + 1);
  }
  core->notes = notes;
  core->noteCount = 3;
  OpenNoteCatalog();
  CChoose2* c = NoteCatalogChooser();
  ASSERT_NE(c, nullptr);
  c->SetSelection(2);
  desktop->PaintTree();
  const int32_t top = c->ContentTop();
  EXPECT_EQ(TextSpan(c, top + c->RowTop(0) + 1, top + c->RowBottom(0), 0, 20).first, 3);
  EXPECT_EQ(NoteMoreMenuCount(c, nullptr), 5);
  EXPECT_NE(Label(NoteCatalogKeySet(), 2), nullptr);
  // Orders: chronological, then by name.
  EXPECT_EQ(NoteOrder(), (std::vector<int32_t>{0, 1, 2}));
  core->persistent.noteSort = 1;
  RebuildNoteOrder();
  EXPECT_EQ(NoteOrder(), (std::vector<int32_t>{1, 0, 2}));
  // The note shown at position 2 ("c") becomes the most recent.
  MoveNoteToFront(2);
  EXPECT_EQ(std::u16string(notes[0].name), u"c");
  EXPECT_EQ(std::u16string(notes[1].name), u"b");
  EXPECT_EQ(std::u16string(notes[2].name), u"A");
  // No note left: background-only rows, "Sort" alone in "More" and only key 1.
  core->noteCount = 0;
  NotesChanged();
  EXPECT_EQ(NoteMoreMenuCount(c, nullptr), 1);
  EXPECT_EQ(NoteMoreMenuEntry(c, 3), &CATALOG_SORT_MENU);
  const SoftKeySet* keys = NoteCatalogKeySet();
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(keys->keys[k] != nullptr, k == 1) << k;
  c->flags |= WINDOW_REDRAW;
  c->Paint();
  EXPECT_EQ(TextSpan(c, top, top + 21, 0, c->width).first, -1);
}

TEST_F(Catalogues, NewIsRefusedUnderExamThenByMemoryBeforeTheFormOpens) {
  for (const SoftKey* key : {&NEW_PROGRAM_KEY, &NEW_NOTE_KEY}) {
    EXPECT_EQ(std::u16string(SoftKey::Label(key)), u"New");
    g_stored = USER_MEMORY_BYTES;
    key->action(key, 1);
    EXPECT_NE(FocusedAs<CMessageBox>(), nullptr) << "Error: Insufficient memory";
    delete FocusedAs<CMessageBox>();
    g_stored = 0;
    key->action(key, 1);
    Cdialog* form = GetFocusedDialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->stateWord, key == &NEW_PROGRAM_KEY ? PROGRAM_FORM_NEW : 0u);
    delete form;
  }
  LockFeature(EXAM_FEATURE_NEW_NOTES_PROGRAMS);
  g_stored = USER_MEMORY_BYTES;  // refused before the memory is looked at
  for (const SoftKey* key : {&NEW_PROGRAM_KEY, &NEW_NOTE_KEY}) {
    EXPECT_EQ(SoftKey::Label(key), nullptr);
    key->action(key, 1);
    EXPECT_EQ(GetFocusedDialog(), nullptr);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  }
}

TEST_F(Catalogues, ArgumentLabelsStopAtTheEndOfTheBlock) {
  // Header, then "f" (not an argument), "x", "yy".
  std::vector<uint8_t> bytes(8, 0);
  for (char16_t u : std::u16string(u"f\0x\0yy\0", 7)) {
    bytes.push_back(uint8_t(u));
    bytes.push_back(uint8_t(u >> 8));
  }
  struct Case {
    size_t size;
    int32_t field;
    const char16_t* label;
  };
  for (const Case& k : {Case{bytes.size(), 0, u"x"}, Case{bytes.size(), 1, u"yy"}, Case{bytes.size(), 2, nullptr},
                        Case{bytes.size() - 2, 1, nullptr}, Case{6, 0, nullptr}, Case{bytes.size(), -1, nullptr}}) {
    const char16_t* got = ArgumentNameAt(ArgumentNameBlock{bytes.data(), k.size}, k.field);
    if (k.label) {
      ASSERT_NE(got, nullptr) << k.size << " " << k.field;
      EXPECT_EQ(std::u16string(got), k.label);
    } else {
      EXPECT_EQ(got, nullptr) << k.size << " " << k.field;
    }
  }
}

TEST_F(Catalogues, CommandMenuOrderComparesKeysAlone) {
  const auto cas = CasCommandTable();
  ASSERT_FALSE(cas.empty());
  const uint16_t casCode = uint16_t(CAS_COMMAND_NUMBER_BASE);
  EXPECT_EQ(CommandMenuOrder(casCode, casCode), 0);
  EXPECT_EQ(CommandMenuOrder(5, 5), 0);
  // A built-in command whose menu position equals, exceeds and falls below the CAS key.
  const uint32_t key = cas[0].catalogueKey;
  for (uint32_t n = 0; n < 400; ++n) {
    const CommandEntry* e = BuiltinEntry(n);
    if (!e) break;
    const int32_t expected = e->menuPosition == key ? 0 : e->menuPosition > key ? 1 : -1;
    EXPECT_EQ(CommandMenuOrder(uint16_t(n), casCode), expected) << n;
    EXPECT_EQ(CommandMenuOrder(casCode, uint16_t(n)), -expected) << n;
  }
}

TEST_F(Catalogues, SendAndExamStartLabelsFollowTheCoreConditions) {
  const SoftKey start{ExamStartKeyLabel, 122, {}, nullptr, nullptr};
  EXPECT_EQ(std::u16string(SoftKey::Label(&start)), u"Start");
  core->pendingExamBlock[EXAM_BLOCK_IN_FORCE] = 1;
  EXPECT_EQ(std::u16string(SoftKey::Label(&start)), u"Send");
  core->pendingExamBlock[EXAM_BLOCK_IN_FORCE] = 0;
  const SoftKey send{SendKeyLabel, 119, {}, nullptr, nullptr};
  EXPECT_EQ(SoftKey::Label(&send), nullptr);  // no link adapter
  WideCopyN(core->textBuffer, u"shared", CORE_TEXT_BUFFER_UNITS);
  EXPECT_EQ(std::u16string(SharedTextEntryText(nullptr, 0, 0)), u"shared");
}

}  // namespace
