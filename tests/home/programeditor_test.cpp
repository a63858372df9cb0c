// The program editor over the home test screen: Check puts the caret on the first error, leaving
// stores the text in the program's file, the naming form makes and refuses names, a rename rewrites
// the program's own uses of its name; the command catalogue and the toolbox's value toggle key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/programrename.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "home/commandcatalogue.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/programeditor.h"
#include "home/systemviews.h"
#include "home/toolboxkeys.h"
#include "home_fixture.h"
#include "language/cmds/commandtable.h"
#include "language/parser/parser.h"
#include "language/program/program.h"
#include "platform/mirel/mirel_host.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/programlist.h"
#include "ui/catalogues/programnameform.h"
#include "ui/catalogues/programrun.h"
#include "numbers/dcboperationsc.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/menus/colourmenus.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/keymenus.h"
#include "ui/menus/menutables.h"
#include "ui/menus/unitsmenu.h"
#include "ui/menus/toolboxpopup.h"
#include "core/langtext.h"
#include "ui/services/textservices.h"
#include "ui/messagebox/messagebox.h"

namespace {

namespace fs = std::filesystem;

// The constants variant of the key menus (core/keyboard/menukeys.h, which clashes with the bar's
// header over MENU_KEY_COUNT).
constexpr int32_t CONSTANTS_KEY_MENU = 11;

class ProgramEditor : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    flash_ = fs::temp_directory_path() / ("devicefw-h9-" + std::to_string(::getpid()));
    fs::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    FileStoreReset();
    EnsureDataFolders();
    core->flashSilenced = 1;
  }
  void TearDown() override {
    if (ProgramEditorWindow* w = OpenProgramEditor()) {
      (void)w;
      ProgramEditorViewLeave(nullptr);
    }
    CloseFocusedChoosers();
    ReleaseProgramList(core.get());
    HomeTest::TearDown();
    fs::remove_all(flash_);
  }
  // A user program of that name with that source, opened in the editor.
  ProgramEditorWindow* Edit(const char16_t* name, const char16_t* source) {
    auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
    ProgramInitFromFile(program, name, 0);
    CalcState::AddProgram(core.get(), program);
    CompileProgram(program, WideDup(source), 0, 1, 0);
    core->editorProgramKind = PROGRAM_EDITOR_KIND_USER;
    WideCopyN(core->editorProgramName, name, 32);
    EXPECT_EQ(ProgramEditorViewOpen(nullptr), 1);
    return OpenProgramEditor();
  }
  static std::u16string MessageText() {
    CMessageBox* box = FocusedAs<CMessageBox>();
    return box ? std::u16string(box->Text()) : std::u16string();
  }
  static void CloseMessage() {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 1);
  }
  static std::u16string Repeat(const std::u16string& s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
  fs::path flash_;
};

// The caret after Check is at the offset the check reports, on the line of the fault, for a fault
// on the first line, a middle line, the last line and beyond line 2000.
TEST_F(ProgramEditor, CheckPutsTheCaretOnTheFirstError) {
  struct Case {
    std::u16string text;
    int line;  // 1-based line of the fault, counted when the text was made
  };
  const std::u16string body = u"EXPORT A()\nBEGIN\n";
  const std::vector<Case> cases = {
      {u"EXPORT A() BEGIN RETURN 1+; END;", 1},
      {body + u"RETURN X^;\nEND;", 3},
      {body + u"RETURN 1;\nEND;)", 4},
      {body + Repeat(u"X:=1;\n", 2100) + u"RETURN X^;\nEND;", 2103},
  };
  for (const Case& c : cases) {
    ProgramEditorWindow* w = Edit(u"PRG", c.text.c_str());
    ASSERT_NE(w, nullptr);
    CFormula* f = w->editor->Formula();
    const ProgramCheckResult expected = CheckProgramText(c.text.c_str(), false);
    ASSERT_EQ(expected.outcome, ProgramCheck::SyntaxError);
    MemFree(expected.statement);
    CheckProgramEditor(w);
    EXPECT_EQ(MessageText(), u"Error: Syntax Error");
    CloseMessage();
    const int32_t caret = f->CursorTextOffset();
    EXPECT_EQ(uint32_t(caret), expected.errorOffset) << "line " << c.line;
    EXPECT_EQ(1 + std::count(c.text.begin(), c.text.begin() + caret, u'\n'), c.line);
    ProgramEditorViewLeave(nullptr);
    ReleaseProgramList(core.get());
  }
}

TEST_F(ProgramEditor, CheckReportsNoErrorsOrTheStatementThatCannotStore) {
  ProgramEditorWindow* w = Edit(u"PRG", u"EXPORT F(X)\nBEGIN\nRETURN X^2;\nEND;");
  CheckProgramEditor(w);
  EXPECT_EQ(MessageText(), u"No errors in the program");
  CloseMessage();
  w->editor->Formula()->SetText(u"EXPORT G()\nBEGIN\n3:=X;\nEND;");
  CheckProgramEditor(w);
  EXPECT_EQ(MessageText().rfind(u"Error: Invalid input 3", 0), 0u) << Narrow(MessageText());
}

// Leaving the view stores the edited text: the program compiles it (its function is there) and a
// fresh record read from the file holds the same source.
TEST_F(ProgramEditor, LeavingStoresAndCompilesTheTextIntoTheProgramFile) {
  ProgramEditorWindow* w = Edit(u"PRG", u"");
  const std::u16string text = u"EXPORT SQ(X)\nBEGIN\nRETURN X^2;\nEND;";
  w->editor->Formula()->SetText(text.c_str());
  ProgramEditorViewLeave(nullptr);
  EXPECT_EQ(OpenProgramEditor(), nullptr);
  ProgramRecord* program = CalcState::FindProgram(core.get(), u"PRG");
  ASSERT_NE(program, nullptr);
  EXPECT_NE(ProgramFindExport(program, u"SQ"), nullptr);
  ProgramRecord fresh{};
  ProgramInitFromFile(&fresh, u"PRG", 1);
  const char16_t* source = ProgramGetSource(&fresh);
  EXPECT_EQ(std::u16string(source ? source : u""), text);
  ProgramDestroy(&fresh);
}

TEST_F(ProgramEditor, TheEditorShowsTheProgramWithItsKeysAndEscapeLeavesIt) {
  ProgramEditorWindow* w = Edit(u"PRG", u"EXPORT F(X)\nBEGIN\nRETURN X^2;\nEND;");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FocusedProgramEditor(), w);
  EXPECT_EQ(std::u16string(w->editor->Title()), u"PRG");
  EXPECT_EQ(w->editor->help, uintptr_t(PROGRAM_EDITOR_HELP_TOPIC) * 2 + 1);
  const SoftKeySet& keys = bar->KeySet();
  EXPECT_EQ(std::u16string(SoftKey::Label(keys.keys[0])), u"Cmds");
  EXPECT_EQ(std::u16string(SoftKey::Label(keys.keys[1])), u"Tmplt");
  EXPECT_EQ(std::u16string(SoftKey::Label(keys.keys[PROGRAM_EDITOR_CHECK_KEY])), u"Check");
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "h9-editor-unit.png"), "");
}

// Under the exam's feature 10 the program view goes back home and makes no editor.
TEST_F(ProgramEditor, UnderTheExamTheViewGoesHomeAndMakesNoEditor) {
  auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  ProgramInitFromFile(program, u"PRG", 0);
  CalcState::AddProgram(core.get(), program);
  CompileProgram(program, WideDup(u"EXPORT F(X)\nBEGIN\nRETURN X;\nEND;"), 0, 1, 0);
  core->editorProgramKind = PROGRAM_EDITOR_KIND_USER;
  WideCopyN(core->editorProgramName, u"PRG", 32);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_NEW_NOTES_PROGRAMS / 8] |=
      uint8_t(1u << (EXAM_FEATURE_NEW_NOTES_PROGRAMS % 8));
  const AppViewEntry other{nullptr, nullptr, nullptr, -1, 10, nullptr, 0, 0, nullptr, 0};
  core->viewAction = &other;
  EXPECT_EQ(ProgramEditorViewOpen(nullptr), 0);
  EXPECT_EQ(OpenProgramEditor(), nullptr);
  EXPECT_NE(core->viewAction, &other) << "back to the home record";
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
}

// The program view's query reports the editor's text as a program's.
TEST_F(ProgramEditor, TheViewsQueryReportsTheProgram) {
  ASSERT_NE(Edit(u"PRG", u"EXPORT F(X)\nBEGIN\nRETURN X;\nEND;"), nullptr);
  uint32_t size = 0;
  const void* buffer = nullptr;
  SystemViewTable()[10].saveHook(&SystemViewTable()[10], &size, &buffer);
  const auto* record = static_cast<const EditQueryRecord*>(buffer);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->objectKind, 10);
  EXPECT_EQ(record->titleLength, 3);  // "PRG"
  MemFree(const_cast<void*>(buffer));
}

// The toolbox pop-up over the editor ends with its own entry, "Create user key", which asks for the
// key to define.
TEST_F(ProgramEditor, ToolboxOfTheEditorOffersCreateUserKey) {
  ProgramEditorWindow* w = Edit(u"PRG", u"");
  CChoose2* popup = OpenToolboxPopup(w->editor, 5, 5);
  ASSERT_NE(popup, nullptr);
  const int32_t fixed = FileMenuFixedCount();
  ASSERT_EQ(popup->Count(), fixed + 1);
  popup->SetSelection(fixed);
  EXPECT_EQ(std::u16string(popup->CurrentItemText()), u"Create user key");
  popup->Notify(CHOOSE_PICK, 0);
  EXPECT_EQ(MessageText(), std::u16string(GetLangString(1023)));
  CloseMessage();
}

// The naming form: a name that is no variable name or that a program has is refused with the form
// left open; a new name makes an empty program at the front and names it for the editor.
TEST_F(ProgramEditor, NamingFormRefusesBadAndTakenNamesAndMakesNewPrograms) {
  Edit(u"OLD", u"");
  ProgramEditorViewLeave(nullptr);
  struct Case {
    const char16_t* name;
    int32_t answer;
    const char16_t* message;
  };
  const Case cases[] = {
      {u"1X", 0, u"Error: Invalid input"},
      {u"OLD", 0, u"A program with same name already exists"},
      {u"NEWP", 1, u""},
  };
  for (const Case& c : cases) {
    Cdialog* form = CreateForm(&NEW_PROGRAM_FORM, PROGRAM_FORM_CREATE);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(std::u16string(ProgramFormTitle(form, 0, nullptr)), u"New Program");
    form->SetTextField(0, c.name);
    EXPECT_EQ(ProgramFormClose(form, 1), c.answer) << Narrow(c.name);
    EXPECT_EQ(MessageText(), c.message) << Narrow(c.name);
    CloseMessage();
    delete form;
  }
  ASSERT_EQ(core->programCount, 2);
  EXPECT_EQ(std::u16string(core->programs[0]->name), u"NEWP");
  for (auto [mode, title] : {std::pair{PROGRAM_FORM_SAVE_AS, u"Save Program As"}, {PROGRAM_FORM_RENAME, u"Rename Program As"}}) {
    Cdialog* form = CreateForm(&NEW_PROGRAM_FORM, mode);
    EXPECT_EQ(std::u16string(ProgramFormTitle(form, 0, nullptr)), title);
    delete form;
  }
  Cdialog* untitled = CreateForm(&NEW_PROGRAM_FORM, 3);  // the one mode without a title
  EXPECT_EQ(ProgramFormTitle(untitled, 0, nullptr), nullptr);
  delete untitled;
  EXPECT_EQ(core->editorProgramKind, PROGRAM_EDITOR_KIND_USER);
  EXPECT_EQ(std::u16string(core->editorProgramName), u"NEWP");
}

// Run of a function with arguments: the form shows one field per argument, labelled with its
// name; accepting it runs the function with the values and shows the result.
TEST_F(ProgramEditor, RunAsksForTheArgumentsAndShowsTheResult) {
  Edit(u"PRG", u"EXPORT G(A,B)\nBEGIN\nRETURN A*10+B;\nEND;");
  ProgramEditorViewLeave(nullptr);
  ProgramRecord* program = CalcState::FindProgram(core.get(), u"PRG");
  ASSERT_NE(program, nullptr);
  RunProgramFunction(program, u"G", 0);
  Cdialog* form = FocusedAs<Cdialog>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->editFieldCount, 2u);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_EQ(std::u16string(form->page->editFields[i].label.callback(form, i)), i ? u"B" : u"A");
  BcdReal value;
  IntToBcd(4, &value);
  form->SetRealField(0, value);
  IntToBcd(2, &value);
  form->SetRealField(1, value);
  EXPECT_EQ(form->page->close(form, 1), 0);  // it has closed itself
  EXPECT_EQ(FocusedAs<Cdialog>(), nullptr);
  EXPECT_EQ(MessageText(), u"42");
  CloseMessage();
  // A function without arguments runs at once; a missing one is refused.
  CompileProgram(program, WideDup(u"EXPORT H()\nBEGIN\nRETURN 7;\nEND;"), 0, 1, 0);
  RunProgramFunction(program, u"H", 0);
  EXPECT_EQ(MessageText(), u"7");
  CloseMessage();
  RunProgramFunction(program, u"NONE", 0);
  EXPECT_EQ(MessageText(), u"");
}

TEST(ProgramRename, WholeWordUsesOutsideStringsAndCommentsTakeTheNewName) {
  struct Case {
    const char16_t* source;
    const char16_t* renamed;
  };
  const Case cases[] = {
      {u"EXPORT A() BEGIN RETURN A1+A_x; END;", u"EXPORT B() BEGIN RETURN B1+B_x; END;"},
      {u"AB+A+BA", u"AB+B+BA"},
      {u"PRINT(\"A\"); // A here\nA", u"PRINT(\"A\"); // A here\nB"},
      {u"\u00E9A A\u00E9 A", u"\u00E9A A\u00E9 B"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RenamedProgramSource(c.source, u"A", u"B"), std::u16string(c.renamed)) << Narrow(c.source);
}

// The catalogue lists the codes in the order given, a menu label where the table has one, and a
// pick types the command into the entry line that had the focus.
TEST_F(ProgramEditor, CatalogueListsTheCodesWithLabelsAndTypesThePick) {
  const std::vector<uint32_t> firmware = CommandCatalogueCodes();
  EXPECT_EQ(firmware, BuildCatalogueList(0, true));
  CChoose2* shown = OpenCommandCatalogue(0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Count(), int32_t(firmware.size()));
  for (size_t i : {size_t(0), firmware.size() / 2, firmware.size() - 1}) {
    const CommandEntry* e = firmware[i] & CAS_COMMAND_NUMBER_BASE ? nullptr : BuiltinEntry(firmware[i]);
    if (e) EXPECT_EQ(std::u16string(CommandCatalogueText(firmware[i], FirmwareCommandTables())), e->name);
  }
  CloseFocusedChoosers();

  static const CommandEntry rows[] = {
      {u"OP"}, {u"ZED", nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 575, 0, 0},
      {u"ABC"}, {u""}};
  CommandMenuTables tables;
  tables.builtin = rows;
  tables.lastOperatorWord = 0;
  const std::vector<uint32_t> codes = {1, 2};
  desktop->SetFocus(line);
  CChoose2* c = OpenCommandCatalogue(0, 1, &codes, &tables);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Selection(), 1);
  EXPECT_EQ(std::u16string(c->CurrentItemText()), u"ABC");
  c->SetSelection(0);
  EXPECT_EQ(std::u16string(c->CurrentItemText()), u"Name");  // ZED's label
  c->SetSelection(1);
  c->Notify(CHOOSE_PICK, 0);
  EXPECT_EQ(CommandCatalogueChooser(), nullptr);
  EXPECT_EQ(LineText(), u"ABC");
}

// The constants menu shows the toolbox's value toggle on key 4 (working through menus); a constant
// picked types its value, with its unit while the flag is set.
TEST_F(ProgramEditor, ValueToggleOfTheToolboxDecidesWhetherAConstantBringsItsUnit) {
  InstallCommandCatalogue();
  desktop->SetFocus(line);
  ASSERT_EQ(OpenKeyMenu(CONSTANTS_KEY_MENU, 0), 1);
  const SoftKeySet& keys = bar->KeySet();
  EXPECT_EQ(keys.keys[VALUE_TOGGLE_KEY_INDEX], &VALUE_TOGGLE_KEY);
  EXPECT_NE(keys.stateMask & (1u << 11), 0u);
  EXPECT_EQ(ToolboxKeySet()->keys[4], &VALUE_TOGGLE_KEY);
  const ConstantRecord& constant = CONSTANTS[0];
  struct Case {
    uint8_t flag;
    std::u16string typed;
  };
  const Case cases[] = {{1, std::u16string(constant.value) + u"_" + constant.unit}, {0, constant.value}};
  for (const Case& c : cases) {
    if (core->valueFlag != c.flag) SoftKey::Run(keys.keys[4], 4);
    EXPECT_EQ(core->valueFlag, c.flag);
    CloseFocusedChoosers();
    ToolboxConstantPick(core.get(), &constant);
    EXPECT_EQ(std::u16string(core->textBuffer), c.typed);
    ASSERT_EQ(OpenKeyMenu(CONSTANTS_KEY_MENU, 0), 1);
  }
  CloseFocusedChoosers();
  InstallKeyMenuLinks({});
}

}  // namespace
