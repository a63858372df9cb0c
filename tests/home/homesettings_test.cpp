// The Home Settings and Symbolic Setup forms: their descriptions as data, what each page fills,
// shows, changes, refuses and resets on the core's settings and the virtual clock, the "settings"
// file they rewrite, the view of row 1, and the pictures of both pages after a reset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistance.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "core/uishared/cascontextsettings.h"
#include "home/commandline.h"
#include "home/hometexts.h"
#include "home/settings/homesettings.h"
#include "home/systemviews.h"
#include "core/eventloop/corelinks.h"
#include "core/testmodeconfiguration.h"
#include "ui/forms/examformevents.h"
#include "ui/forms/wirelessform.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "language/cas/casbridge.h"
#include "numbers/conversions.h"
#include "platform/mirel/mirel_host.h"
#include "ui/choosers/chooser.h"
#include "ui/forms/formentries.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/builtinfaces.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/messagebox/messagebox.h"
#include "tests/support/oracle.h"
#include "home_fixture.h"

namespace {

using namespace HomeScreen;
namespace fs = std::filesystem;

// Turns a null text into an empty string, so the tests below can compare a possibly missing label
// or field text with "" without a check of their own.
std::string Narrow8(const char16_t* t) { return t ? Utf8(t) : std::string(); }

// Fixture for the settings forms: each test works on one open form, the core's persistent block, a
// frozen virtual clock and a flash folder of its own. The helpers drive the form through its
// public calls, then the tests read the result from the block, the clock, the form's state or the
// "settings" file.
class HomeSettings : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder, and remove_all clears what an earlier process with the same id may have
    // left.
    flash_ = fs::temp_directory_path() / ("devicefw-h8-" + std::to_string(::getpid()));
    fs::remove_all(flash_);
    // The flash folder has to be set before the file store is reset and the data folders are made,
    // because SettingsBytes later looks for "settings" under this very folder.
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    FileStoreReset();
    EnsureDataFolders();
    InstallCasBridge();
    CasClaimCurrentThread();
    // With the clock frozen, a test can compare hours and minutes exactly. The start value matters
    // too: the date test expects 2024-05-06 after a refused date, and the exam and reset test
    // expects hour 13.
    mirel::host::FreezeClock(true);
    mirel::host::SetClockLocal(2024, 5, 6, 13, 5, 30);
    // Defaults go into memory first and are then written out, so the file and the block agree at
    // the start and a test can tell a rewritten file from an untouched one.
    core->persistent = DefaultPersistentBlock();
    WriteSystemSettings(core->persistent);
  }
  void TearDown() override {
    // The pointer and the count are cleared together with the free, so that nothing run afterwards
    // walks a freed list.
    MemFree(core->examConfigs);  // the configurations opening the view read
    core->examConfigs = nullptr;
    core->examConfigCount = 0;
    CloseBoxes();
    // Tests that open their form another way leave this null, and deleting null does nothing.
    delete form;
    // The tests point this at a CAppInstance that is local to the test body, so it has to be
    // cleared and not left for the next test.
    core->currentApp = nullptr;
    FileStoreReset();
    fs::remove_all(flash_);
    // The current language and number format are the process's: back to the defaults.
    SetCurrentLanguage(uint32_t(DefaultPersistentBlock().language));
    // Page 1 tests switch the decimal mark, so the number format word is put back along with the
    // language.
    SetCurrentNumberFormatWord(DefaultPersistentBlock().numberFormatWord);
    mirel::host::SetClockLocal(2026, 1, 1, 0, 0, 0);
    CopySettingsToCas(core.get());
    HomeTest::TearDown();
  }
  // Closing one box can give the focus to another, so the loop goes on until the focus is on
  // something that is not a message box.
  void CloseBoxes() {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  }
  // Reads the raw bytes in binary mode so that two states of the file can be compared exactly. A
  // file that can't be opened gives an empty string, not a failure.
  std::string SettingsBytes() const {
    std::ifstream in(flash_ / "C" / "DATA" / "settings", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the form under test. Deleting the old one first lets a loop change the settings and
  // call this again, so that the new form is filled from the changed values.
  void Open(const FormPage* page) {
    delete form;
    form = CreateForm(page, 0);
    ASSERT_NE(form, nullptr);
  }
  // SetChoice takes no index and works on the current item, so the chooser has to be selected
  // first. The value is the entry's position counted from 0: Choose(P1_LANGUAGE, 3) picks
  // "Français", the fourth entry.
  void Choose(uint32_t index, uint32_t value) {
    form->SelectItem(FORM_ITEM_CHOICE, index);
    form->SetChoice(value);
  }
  // Same order as Choose: select the box, then set it, because SetCheckBox acts on the current
  // item.
  void Check(uint32_t index, int32_t on) {
    form->SelectItem(FORM_ITEM_CHECK_BOX, index);
    form->SetCheckBox(on);
  }
  // Stores text as if it had been entered in the field. It returns nothing, so a refusal has to be
  // looked for afterwards with Message or in the value that should have changed.
  void Type(uint32_t index, const char16_t* text) {
    form->SelectItem(FORM_ITEM_EDIT, index);
    form->StoreText(text);
  }
  // Clears pendingRejection before storing, so what the caller reads there afterwards comes from
  // this store and not from an earlier refused one. The result is 1 for an accepted number and 0
  // for a refused one.
  int32_t TypeReal(uint32_t index, double v) {
    BcdReal r{};
    DoubleToBcd(v, &r);
    form->pendingRejection = 0;
    form->SelectItem(FORM_ITEM_EDIT, index);
    return form->StoreReal(r);
  }
  // The state holds the entry's position, not its text, so the text is looked up in the page's
  // entry list. With value 1, chooser 3 of page 1 gives "Comma (,)".
  std::string Shown(uint32_t choice) const {
    return Narrow8(ChoiceEntryText(form->page->choices[choice].entries, form->state->choiceValues[choice]));
  }
  // Reads the focused message box without closing it and gives "" when there is none. Callers run
  // CloseBoxes before the next check, or the old message would be read again.
  std::string Message() const {
    auto* box = FocusedAs<CMessageBox>();
    return box ? Narrow8(box->Text()) : "";
  }
  static mirel::ClockRecord Now() {
    mirel::ClockRecord r;
    OsGetClock(&r);
    return r;
  }
  // Bit i of each mask stands for item i of that kind. The mask 0xFB, for example, has bit 2
  // clear, so chooser 2 is hidden while the seven others are shown.
  bool ShownChoice(uint32_t i) const { return (form->state->visibleChoices >> i) & 1; }
  bool ShownBox(uint32_t i) const { return (form->state->visibleCheckBoxes >> i) & 1; }
  bool ShownField(uint32_t i) const { return (form->state->visibleEditFields >> i) & 1; }
  bool ShownNote(uint32_t i) const { return (form->state->visibleLabels >> i) & 1; }

  fs::path flash_;
  // Owned by the fixture: Open deletes the previous form and TearDown the last one. A test that
  // puts another form here has to keep and delete the one it took out.
  Cdialog* form = nullptr;
};

// ---- The descriptions, transcribed from the settings' table ----

struct FieldRow {
  // Counted from 1, so the test reads pages[page - 1].
  int page;  // 1, 2, 3 Symbolic Setup
  char kind;  // c chooser, b check box, e edit field, s static text
  uint32_t index;
  // For check boxes just x and y are compared; the other three kinds compare the width as well.
  int32_t x, y, width;  // width −1: not given for the kind
  const char* label;
  const char* help;
  // An empty string still counts as an entry but its text is not compared. The six shades of
  // "Color Theme" use this, so their number is checked and their texts are not.
  std::vector<const char*> choices;
  // Compared for choosers and check boxes, and for edit fields when it is 0 or more. Static texts
  // have no default, so their −1 is never read.
  int32_t defaultValue;  // chooser entry, check state, number (−1 none)
};

// Built once, on the first call. The order of the rows doesn't matter, because each names its own
// page, kind and index; adding or removing one means changing the total and the per-page counts in
// the test below.
const std::vector<FieldRow>& Rows() {
  static const std::vector<FieldRow> rows = {
      {1, 'c', 0, 141, 24, 172, "Angle Measure", "Choose angle measure", {"Radians", "Degrees"}, 0},
      {1, 'c', 1, 141, 50, 131, "Number Format", "Choose format for numbers", {"Standard", "Fixed", "Scientific", "Engineering"}, 0},
      {1, 'c', 2, 276, 50, 37, "", "Choose decimal places to display", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 4},
      {1, 'c', 3, 141, 180, 172, "Decimal Mark", "Choose decimal mark character", {"Dot (.)", "Comma (,)"}, 0},
      {1, 'c', 4, 141, 154, 172, "Language", "Choose your language",
       {"Deutsch", "English", "Espa\u00F1ol", "Fran\u00E7ais", "Nederlands", "Portugu\u00EAs", "\u4E2D\u6587"}, 0},
      {1, 'c', 5, 141, 102, 94, "Integers", "Choose the default base for integers", {"Binary", "Octal", "Decimal", "Hex"}, 3},
      {1, 'c', 6, 141, 76, 172, "Entry", "Choose entry method", {"Textbook", "Algebraic", "RPN"}, 0},
      {1, 'c', 7, 141, 128, 94, "Complex", "Choose default complex display", {"a+b*\uE003", "(a,b)"}, 0},
      {1, 'b', 0, 241, 128, -1, "", "Allow complex output from real input", {}, 0},
      {1, 'b', 1, 298, 102, -1, "\u00B1", "Use signed integers by default", {}, 0},
      {1, 'e', 0, 241, 102, 37, "", "Enter the number of bits for integers(1-64)", {}, 32},
      {1, 's', 0, 0, 24, 313, "Angle Measure: See Symbolic Setup", "", {}, -1},
      {1, 's', 1, 0, 50, 313, "Number Format: See Symbolic Setup", "", {}, -1},
      {1, 's', 2, 0, 128, 313, "Complex mode: See Symbolic Setup", "", {}, -1},
      {2, 'c', 0, 141, 24, 172, "Font Size", "Choose the main font size", {"Small Font", "Medium Font", "Large Font"}, 1},
      {2, 'c', 1, 141, 180, 125, "Color Theme", "Choose system color theme", {"Light", "Dark"}, 1},
      {2, 'c', 2, 272, 180, 40, "", "Choose color shade", {"", "", "", "", "", ""}, 1},
      {2, 'c', 3, 247, 102, 40, "", "Choose time format", {"24", "AM", "PM"}, 1},
      {2, 'c', 4, 141, 154, 125, "", "Choose date display format", {"YYYY/MM/DD", "DD/MM/YYYY", "MM/DD/YYYY"}, 1},
      {2, 'b', 0, 141, 76, -1, "Textbook Display", "Use textbook function display", {}, 0},
      {2, 'b', 1, 294, 102, -1, "", "Display clock in header", {}, 0},
      {2, 'b', 2, 282, 76, -1, "Menu Display", "Use descriptive names in command menus", {}, 0},
      {2, 'e', 0, 141, 50, 172, "Calculator Name", "Enter a name for your calculator", {}, -1},
      {2, 'e', 1, 141, 102, 40, "Time", "Enter hour", {}, -1},
      {2, 'e', 2, 194, 102, 40, ":", "Enter minute", {}, -1},
      {2, 'e', 3, 141, 128, 65, "Date", "Enter year", {}, -1},
      {2, 'e', 4, 219, 128, 40, "/", "Enter month", {}, -1},
      {2, 'e', 5, 272, 128, 40, "/", "Enter day", {}, -1},
      {2, 'e', 6, 141, 128, 40, "Date", "Enter day", {}, -1},
      {2, 'e', 7, 194, 128, 40, "/", "Enter month", {}, -1},
      {2, 'e', 8, 247, 128, 65, "/", "Enter year", {}, -1},
      {2, 'e', 9, 141, 128, 40, "Date", "Enter month", {}, -1},
      {2, 'e', 10, 194, 128, 40, "/", "Enter day", {}, -1},
      {2, 'e', 11, 247, 128, 65, "/", "Enter year", {}, -1},
      {3, 'c', 0, 156, 24, 156, "Angle Measure", "Choose angle measure", {"System", "Radians", "Degrees"}, 0},
      {3, 'c', 1, 156, 50, 109, "Number Format", "Choose format for numbers", {"System", "Standard", "Fixed", "Scientific", "Engineering"}, 0},
      {3, 'c', 2, 266, 50, 47, "", "Choose decimal places to display", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 4},
      {3, 'c', 3, 156, 76, 156, "Complex", "Allow complex output from real input", {"System", "On", "Off"}, 0},
  };
  return rows;
}

// A text number wins over the literal; number 0 means that the literal is the text.
std::string TextOf(const FormText& t) {
  if (t.textId) return Narrow8(GetLangString(t.textId));
  return Narrow8(t.literal);
}
// The other way round from TextOf: here the literal wins and the number is used when there is
// none. With neither, the help is empty.
std::string HelpOf(const char16_t* literal, uint32_t id) { return literal ? Narrow8(literal) : id ? Narrow8(GetLangString(id)) : ""; }

// Checks in two directions. Each table row must match its field on the page, and the item counts
// of the pages must equal the table's, so a field added to a page without a row fails as well.
TEST_F(HomeSettings, TheThreePageDescriptionsHoldTheTabledFields) {
  const FormPage* pages[] = {HomeSettingsPage1(), HomeSettingsPage2(), SymbolicSetupPage()};
  int counted = 0;
  for (const FieldRow& r : Rows()) {
    const FormPage* p = pages[r.page - 1];
    // Names the field in a failure, such as "1c0" for page 1, chooser 0.
    const std::string where = std::to_string(r.page) + r.kind + std::to_string(r.index);
    ++counted;
    switch (r.kind) {
      case 'c': {
        // An ASSERT and not an EXPECT, because the next line indexes the array and a missing field
        // has to stop the test before that read.
        ASSERT_LT(r.index, p->choiceCount) << where;
        const FormChoice& c = p->choices[r.index];
        EXPECT_EQ((std::vector<int32_t>{c.x, c.y, c.width}), (std::vector<int32_t>{r.x, r.y, r.width})) << where;
        EXPECT_EQ(TextOf(c.label), r.label) << where;
        EXPECT_EQ(HelpOf(c.helpText, c.helpTextId), r.help) << where;
        // The count has to match before the entries are read one by one; otherwise the loop could
        // ask for an entry past the end of the list.
        ASSERT_EQ(ChoiceEntryCount(c.entries), int32_t(r.choices.size())) << where;
        for (size_t i = 0; i < r.choices.size(); ++i)
          if (*r.choices[i]) EXPECT_EQ(Narrow8(ChoiceEntryText(c.entries, uint32_t(i))), r.choices[i]) << where << " " << i;
        EXPECT_EQ(c.defaultEntry, r.defaultValue) << where;
        break;
      }
      case 'b': {
        ASSERT_LT(r.index, p->checkBoxCount) << where;
        const FormCheckBox& b = p->checkBoxes[r.index];
        EXPECT_EQ((std::vector<int32_t>{b.x, b.y}), (std::vector<int32_t>{r.x, r.y})) << where;
        EXPECT_EQ(TextOf(b.label), r.label) << where;
        EXPECT_EQ(HelpOf(b.helpText, b.helpTextId), r.help) << where;
        EXPECT_EQ(b.defaultState, r.defaultValue) << where;
        break;
      }
      case 'e': {
        ASSERT_LT(r.index, p->editFieldCount) << where;
        const FormEditField& f = p->editFields[r.index];
        EXPECT_EQ((std::vector<int32_t>{f.x, f.y, f.width}), (std::vector<int32_t>{r.x, r.y, r.width})) << where;
        EXPECT_EQ(TextOf(f.label), r.label) << where;
        EXPECT_EQ(HelpOf(f.helpText, f.helpTextId), r.help) << where;
        // The default is stored as a BCD number and converted for the comparison. In the table
        // this applies to one field, the number of bits with 32, which a double holds exactly.
        if (r.defaultValue >= 0) EXPECT_EQ(BcdToDouble(&f.defaultReal), r.defaultValue) << where;
        break;
      }
      default: {
        ASSERT_LT(r.index, p->labelCount) << where;
        const FormLabel& l = p->labels[r.index];
        EXPECT_EQ((std::vector<int32_t>{l.x, l.y, l.width}), (std::vector<int32_t>{r.x, r.y, r.width})) << where;
        EXPECT_EQ(TextOf(l.text), r.label) << where;
      }
    }
  }
  // 14 rows for page 1 (8 choosers, 2 boxes, 1 field, 3 texts), 20 for page 2 (5, 3 and 12) and 4
  // for the Symbolic Setup.
  EXPECT_EQ(counted, 38);
  // Nothing beyond the table; every page opens on chooser 0 and reports its help topic.
  const uint32_t counts[3][4] = {{3, 8, 2, 1}, {0, 5, 3, 12}, {0, 4, 0, 0}};
  const int32_t topics[] = {4, 4, 12};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((std::vector<uint32_t>{pages[i]->labelCount, pages[i]->choiceCount, pages[i]->checkBoxCount,
                                     pages[i]->editFieldCount}),
              (std::vector<uint32_t>{counts[i][0], counts[i][1], counts[i][2], counts[i][3]}));
    EXPECT_EQ(pages[i]->initialItemKind, FORM_ITEM_CHOICE);
    EXPECT_EQ(pages[i]->initialItemIndex, 0u);
    EXPECT_EQ(int32_t(pages[i]->helpTopic), topics[i]);
  }
  // Texts without a number are the home screen's own; the others come by number.
  std::set<const char16_t*> own;
  // The set holds addresses, not characters, so a literal with the same wording from elsewhere
  // would not be found in it. The loop runs up to and including SymbolicSetup, so an id placed
  // after that one would be left out.
  for (int32_t id = 0; id <= int32_t(HomeTextId::SymbolicSetup); ++id) own.insert(HomeText(HomeTextId(id)));
  // A label passes when it has a text number, has no text at all, or points at one of the home
  // screen's own texts.
  auto fromTables = [&](const FormText& t) { return t.textId != 0 || !t.literal || own.count(t.literal); };
  for (const FormPage* p : pages) {
    for (uint32_t i = 0; i < p->labelCount; ++i) EXPECT_TRUE(fromTables(p->labels[i].text));
    for (uint32_t i = 0; i < p->choiceCount; ++i) {
      EXPECT_TRUE(fromTables(p->choices[i].label)) << i;
      EXPECT_TRUE(!p->choices[i].helpText || own.count(p->choices[i].helpText)) << i;
    }
    for (uint32_t i = 0; i < p->checkBoxCount; ++i) {
      EXPECT_TRUE(fromTables(p->checkBoxes[i].label)) << i;
      EXPECT_TRUE(!p->checkBoxes[i].helpText || own.count(p->checkBoxes[i].helpText)) << i;
    }
    for (uint32_t i = 0; i < p->editFieldCount; ++i) {
      EXPECT_TRUE(fromTables(p->editFields[i].label)) << i;
      EXPECT_TRUE(!p->editFields[i].helpText || own.count(p->editFields[i].helpText)) << i;
    }
  }
  // A current app is in place before the forms open, since the Symbolic Setup page shows and edits
  // that app's header.
  CAppInstance app;
  core->currentApp = &app;
  Open(HomeSettingsPage1());
  EXPECT_EQ(form->GetHelpTopic(), 4);
  Open(SymbolicSetupPage());
  EXPECT_EQ(form->GetHelpTopic(), 12);
}

// ---- Page 1 ----

TEST_F(HomeSettings, PageOneShowsTheSettingsInForceAndHidesWhatAnAppOverrides) {
  struct Case {
    // 0 means that the app doesn't override the setting; any other word is the Home entry plus 1.
    // Angle 2 therefore shows entry 1, "Degrees", and format 3 shows entry 2, "Scientific".
    uint32_t angle, format, complex;  // the app's override words
    bool examLocksComplex;
    int32_t homeFormat;
    // An override hides the chooser and shows its note. Format 3 clears bits 1 and 2 of 0xFF, the
    // format and its digits, which gives 0xF9, and sets note bit 1. A complex override clears
    // chooser bit 7 and check box bit 0, leaving 0x7F and 0x2. An exam lock hides the same two
    // items without a note, even when the app overrides the setting as well.
    uint32_t choices, boxes, notes;  // the shown masks
    uint32_t focus;
  } cases[] = {
      {0, 0, 0, false, 1, 0xFF, 0x3, 0x0, 0},
      {0, 0, 0, false, 0, 0xFB, 0x3, 0x0, 0},       // Standard hides the digits
      {2, 0, 0, false, 1, 0xFE, 0x3, 0x1, 1},       // angle overridden: the focus moves to 1
      {0, 3, 0, false, 0, 0xF9, 0x3, 0x2, 0},
      {2, 3, 0, false, 0, 0xF8, 0x3, 0x3, 3},       // a focus on 1 moves on to 3
      {0, 0, 2, false, 1, 0x7F, 0x2, 0x4, 0},       // complex overridden
      {0, 0, 0, true, 1, 0x7F, 0x2, 0x0, 0},        // feature 6 locked: no note
      {0, 0, 2, true, 1, 0x7F, 0x2, 0x0, 0},
  };
  CAppInstance app;
  core->currentApp = &app;
  for (const Case& c : cases) {
    app.header.angleMode = c.angle, app.header.numberFormat = c.format, app.header.complexMode = c.complex;
    app.header.digits = 6;
    core->persistent.homeFormat = c.homeFormat;
    // Both bytes are needed for a lock: one says that an exam is in force, the other has the bit
    // of the locked feature. They are written in each round, so a locked case doesn't carry over
    // to the next.
    core->examBlock[EXAM_BLOCK_IN_FORCE] = c.examLocksComplex ? 1 : 0;
    core->examBlock[EXAM_BLOCK_BITMAP] = c.examLocksComplex ? uint8_t(1u << EXAM_FEATURE_COMPLEX) : 0;
    Open(HomeSettingsPage1());
    const std::string where = std::to_string(c.angle) + "/" + std::to_string(c.format) + "/" + std::to_string(c.complex);
    EXPECT_EQ(form->state->visibleChoices, c.choices) << where;
    EXPECT_EQ(form->state->visibleCheckBoxes, c.boxes) << where;
    EXPECT_EQ(form->state->visibleLabels, c.notes) << where;
    EXPECT_EQ(form->state->currentIndex, c.focus) << where;
    if (c.angle) EXPECT_EQ(Shown(0), "Degrees") << where;  // the app's angle in force
    if (c.format) EXPECT_EQ(Shown(1), "Scientific") << where;
  }
  // Ends the exam state again, so that it doesn't outlast the loop.
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  core->examBlock[EXAM_BLOCK_BITMAP] = 0;
}

TEST_F(HomeSettings, PageOneChangesReachTheirSettingsAndTheCas) {
  // Format 1 is Fixed, so the digits chooser is there from the start and the steps below can watch
  // it disappear under Standard.
  core->persistent.homeFormat = 1;
  Open(HomeSettingsPage1());
  // Taken after the form is open, so the comparison further down covers the changes made through
  // the form and nothing the opening may do.
  const std::string before = SettingsBytes();
  Choose(P1_ANGLE, 1);
  EXPECT_EQ(core->persistent.homeAngle, 1);
  // The CAS keeps the angle as a radians flag, the reverse of the Home word: Degrees is 1 in
  // homeAngle and gives 0 here.
  EXPECT_EQ(GetCasContextSettings().radians(), 0);  // the CAS's angle, read back through the bridge
  Choose(P1_FORMAT, 2);
  EXPECT_EQ(core->persistent.homeFormat, 2);
  EXPECT_TRUE(ShownChoice(P1_DIGITS));
  Choose(P1_FORMAT, 0);
  EXPECT_FALSE(ShownChoice(P1_DIGITS));
  // The digits chooser is hidden at this point because the format is Standard, yet a choice made
  // on it is still stored.
  Choose(P1_DIGITS, 7);
  EXPECT_EQ(core->persistent.homeDigits, 7);
  Choose(P1_DECIMAL_MARK, 1);
  EXPECT_EQ(core->persistent.numberFormatWord, 0xFFFFFFFFu);
  Choose(P1_BASE, 1);
  EXPECT_EQ(core->persistent.base, 1);
  Choose(P1_ENTRY, 2);
  // The entry mode sits in bits 7 and 8 of the flag word, so RPN, entry 2, is read back by
  // shifting 7 down and masking with 3.
  EXPECT_EQ((core->persistent.flags >> 7) & 3, 2u);
  Choose(P1_COMPLEX, 1);
  // homeComplex holds two settings: bit 1 is the display form from the chooser and bit 0 the check
  // box for complex output. Masking keeps each check independent of the other setting.
  EXPECT_EQ(core->persistent.homeComplex & 2, 2);
  Check(P1_COMPLEX_OUTPUT, 1);
  EXPECT_EQ(core->persistent.homeComplex & 1, 1);
  EXPECT_EQ(SettingsBytes(), before);  // none of these belong to "settings"
  Choose(P1_LANGUAGE, 3);  // Français
  EXPECT_EQ(core->persistent.language, 3);
  EXPECT_NE(SettingsBytes(), before);
  // The integer size: ± on a size of 64 gives signed 63; the field accepts 1 to 64 (63 signed).
  core->persistent.bits = 64;
  // A signed size is kept as a negative number. 64 bits become −63 because signed sizes end at 63.
  Check(P1_SIGNED, 1);
  EXPECT_EQ(core->persistent.bits, -63);
  Check(P1_SIGNED, 0);
  struct Typed {
    double value;
    int32_t isSigned;
    int32_t accepted;
    int32_t bits;
  } typed[] = {{0, 0, 0, 63}, {65, 0, 0, 63}, {2.5, 0, 0, 63}, {1, 0, 1, 1}, {64, 0, 1, 64}, {64, 1, 0, -64},
               {12, 1, 1, -12}};
  // The box is set before the number is stored, because the accepted range depends on it: 64
  // passes unsigned and is refused signed. 12 with the sign on is stored as −12.
  for (const Typed& t : typed) {
    form->ForceCheck(P1_SIGNED, t.isSigned);
    EXPECT_EQ(TypeReal(P1_BITS, t.value), t.accepted) << t.value;
    // A refused number returns 0 and leaves its rejection behind. The bits column is compared for
    // accepted rows alone.
    EXPECT_EQ(form->pendingRejection, t.accepted ? 0u : 65u) << t.value;
    if (t.accepted) EXPECT_EQ(core->persistent.bits, t.bits) << t.value;
  }
}

TEST_F(HomeSettings, PageOneResetGivesTheDefaultsWithoutRewritingTheSettingsFile) {
  // Each setting gets a value other than its default, so that a field the reset passes over shows
  // up in the comparison.
  core->persistent.homeAngle = 1, core->persistent.homeFormat = 2, core->persistent.homeDigits = 9;
  core->persistent.numberFormatWord = 0xFFFFFFFFu, core->persistent.base = 0, core->persistent.bits = -8;
  core->persistent.flags |= 2u << 7;
  core->persistent.homeComplex = 3;
  core->persistent.language = 3;
  // The file now holds language 3. The reset puts language 1 in memory, so the unchanged bytes at
  // the end show that the page reset did not write it out.
  WriteSystemSettings(core->persistent);
  const std::string before = SettingsBytes();
  Open(HomeSettingsPage1());
  form->ResetPage(FORM_EVENT_CLEARED);
  const PersistentBlock& b = core->persistent;
  // In order: angle, format, digits, decimal mark, base, bits, entry, complex, language. The
  // language goes back to 1, English, although the chooser's own default entry in the table is 0;
  // digits 4, base 3 and 32 bits do match the table.
  EXPECT_EQ((std::vector<int32_t>{b.homeAngle, b.homeFormat, b.homeDigits, int32_t(b.numberFormatWord), b.base, b.bits,
                                  int32_t((b.flags >> 7) & 3), b.homeComplex, b.language}),
            (std::vector<int32_t>{0, 0, 4, 0, 3, 32, 0, 0, 1}));
  EXPECT_EQ(Shown(P1_COMPLEX), "a+b*\uE003");
  EXPECT_EQ(Shown(P1_LANGUAGE), "English");
  // Standard format is back in force, and it hides the digits.
  EXPECT_FALSE(ShownChoice(P1_DIGITS));
  EXPECT_EQ(SettingsBytes(), before);
}

// ---- Page 2 ----

TEST_F(HomeSettings, PageTwoShowsTheClockInTheChosenFormat) {
  // In 12-hour display the hour is reduced and padded to two digits: 13 becomes "01" with PM, and
  // hour 0 becomes "12" with AM. The 24-hour row keeps "13".
  struct Case {
    int hour, minute;
    bool h24;
    const char* format;
    const char* hourText;
  } cases[] = {{13, 5, true, "24", "13"}, {13, 5, false, "PM", "01"}, {0, 30, false, "AM", "12"}, {9, 7, false, "AM", "09"}};
  for (const Case& c : cases) {
    mirel::host::SetClockLocal(2024, 5, 6, c.hour, c.minute, 0);
    // Bit 0 of homeSettingsBits selects the 24-hour display. It is set before Open, because the
    // page reads it while filling its fields.
    core->persistent.homeSettingsBits = uint8_t(c.h24 ? 1 : 0);
    Open(HomeSettingsPage2());
    EXPECT_EQ(Shown(P2_TIME_FORMAT), c.format);
    EXPECT_EQ(Narrow8(form->GetTextField(P2_HOUR)), c.hourText);
    EXPECT_EQ(Narrow8(form->GetTextField(P2_MINUTE)), c.minute < 10 ? "0" + std::to_string(c.minute) : std::to_string(c.minute));
  }
}

TEST_F(HomeSettings, PageTwoSetsTheClockAndRefusesWhatIsNotATime) {
  // The hour before typing; the minute is set to 20 throughout. In 12-hour display 12 is the start
  // of the half day, so 12 AM is hour 0 and 12 PM is hour 12, while 0 and 13 are refused.
  struct Case {
    int startHour;
    uint32_t format;  // 0 24, 1 AM, 2 PM
    const char16_t* typed;
    int hour;  // −1: refused, the clock as it was
  } cases[] = {{10, 0, u"23", 23}, {10, 0, u"24", -1}, {10, 1, u"12", 0}, {15, 2, u"12", 12}, {15, 2, u"1", 13},
               {10, 1, u"13", -1}, {10, 1, u"0", -1}, {10, 0, u"x", -1}};
  for (const Case& c : cases) {
    mirel::host::SetClockLocal(2024, 5, 6, c.startHour, 20, 40);
    core->persistent.homeSettingsBits = uint8_t(c.format == 0 ? 1 : 0);
    Open(HomeSettingsPage2());
    // Written straight into the state and not through Choose, because choosing AM or PM moves the
    // clock itself and would disturb the start hour.
    form->state->choiceValues[P2_TIME_FORMAT] = c.format;
    Type(P2_HOUR, c.typed);
    const mirel::ClockRecord now = Now();
    EXPECT_EQ(now.hour, c.hour < 0 ? c.startHour : c.hour) << Narrow8(c.typed);
    // Setting the hour, or refusing it, must leave the minute alone.
    EXPECT_EQ(now.minute, 20);
    EXPECT_EQ(Message(), c.hour < 0 ? "Error: Invalid input" : "") << Narrow8(c.typed);
    CloseBoxes();
  }
  mirel::host::SetClockLocal(2024, 5, 6, 10, 20, 40);
  Open(HomeSettingsPage2());
  Type(P2_MINUTE, u"59");
  EXPECT_EQ((std::vector<int>{Now().hour, Now().minute}), (std::vector<int>{10, 59}));
  Type(P2_MINUTE, u"60");
  EXPECT_EQ(Message(), "Error: Invalid input");
  CloseBoxes();
  // The refused 60 leaves the 59 stored just before.
  EXPECT_EQ(Now().minute, 59);
  // AM and PM move the clock into their half of the day.
  core->persistent.homeSettingsBits = 0;
  // 15:00 lies in the afternoon, so AM takes 12 hours off and gives 3; in the next step 9:00 with
  // PM gains 12 and gives 21.
  mirel::host::SetClockLocal(2024, 5, 6, 15, 0, 0);
  Choose(P2_TIME_FORMAT, 1);
  EXPECT_EQ(Now().hour, 3);
  mirel::host::SetClockLocal(2024, 5, 6, 9, 0, 0);
  Choose(P2_TIME_FORMAT, 2);
  EXPECT_EQ(Now().hour, 21);
  Choose(P2_TIME_FORMAT, 0);
  EXPECT_EQ(core->persistent.homeSettingsBits & 1, 1);
}

TEST_F(HomeSettings, PageTwoSetsValidDatesInTheShownLayout) {
  core->persistent.homeSettingsBits = 0;  // YYYY/MM/DD
  Open(HomeSettingsPage2());
  // The mask 0xFF8 picks out bits 3 to 11, the nine date fields. 0x038 is fields 3, 4 and 5, the
  // year, month and day in that order.
  EXPECT_EQ(form->state->visibleEditFields & 0xFF8u, 0x038u);
  // SetTextField just fills in the year and the month. The date is checked as a whole when the day
  // is stored by Type, so 30 February is refused and the clock keeps its old year and month too.
  form->SetTextField(3, u"2023");
  form->SetTextField(4, u"2");
  Type(5, u"30");
  EXPECT_EQ(Message(), "Error: Invalid input");
  CloseBoxes();
  EXPECT_EQ((std::vector<int>{Now().year, Now().month, Now().day}), (std::vector<int>{2024, 5, 6}));
  // 2024 is a leap year, so 29 February is a valid date and reaches the clock.
  form->SetTextField(3, u"2024");
  form->SetTextField(4, u"2");
  Type(5, u"29");
  EXPECT_EQ((std::vector<int>{Now().year, Now().month, Now().day}), (std::vector<int>{2024, 2, 29}));
  // Another date format shows its three fields with the same date.
  Choose(P2_DATE_FORMAT, 2);
  // 0xE00 is fields 9, 10 and 11, the month, day and year; the three fields of the earlier layout
  // are hidden.
  EXPECT_EQ(form->state->visibleEditFields & 0xFF8u, 0xE00u);
  EXPECT_EQ((std::vector<std::string>{Narrow8(form->GetTextField(9)), Narrow8(form->GetTextField(10)),
                                      Narrow8(form->GetTextField(11))}),
            (std::vector<std::string>{"2", "29", "2024"}));
  // Bits 1 and 2 of homeSettingsBits hold the date layout, next to the 24-hour bit.
  EXPECT_EQ((core->persistent.homeSettingsBits >> 1) & 3, 2);
}

TEST_F(HomeSettings, PageTwoNameFontThemeAndDisplayOptions) {
  Open(HomeSettingsPage2());
  // 40 units are more than the name holds; the store keeps the first 31 and cuts the rest without
  // refusing the text.
  const std::u16string forty(40, u'n');
  Type(P2_NAME, forty.c_str());
  EXPECT_EQ(std::u16string(core->persistent.name), std::u16string(31, u'n'));
  // Starts from a default block, so the long name can have come from the file alone. This shows
  // that storing the name rewrites "settings" at once.
  PersistentBlock read = DefaultPersistentBlock();
  ReadSystemSettings(&read, nullptr);
  EXPECT_EQ(std::u16string(read.name), std::u16string(31, u'n'));
  for (uint32_t font = 0; font < 3; ++font) {
    Choose(P2_FONT, font);
    // The stored font size is the entry plus 2, so Small, Medium and Large are 2, 3 and 4.
    EXPECT_EQ(core->persistent.fontSize, int32_t(2 + font));
    int32_t top = 0, tall = 0;
    EntryLineGeometry(line->Flags(), desktop->Height(), &top, &tall);
    // A font change has to resize the entry line right away; its height must be the one worked out
    // for its flags and the desktop's height.
    EXPECT_EQ(line->Height(), tall);
  }
  Choose(P2_THEME, 1);
  Choose(P2_SHADE, 2);
  const uint16_t* dark = ThemeColourTable(1);
  for (uint32_t i = 0; i < 8; ++i) {
    // Colours 3, 4 and 5 come from the chosen shade, with parts 2, 0 and 1 of AccentShade in that
    // order. The other five are the dark theme's own.
    const uint16_t want = i == 4 ? AccentShade(1, 0, 2) : i == 5 ? AccentShade(1, 1, 2) : i == 3 ? AccentShade(1, 2, 2) : dark[i];
    EXPECT_EQ(core->persistent.colours[i], want) << "colour " << 305 + i;
  }
  ReadSystemSettings(&read, nullptr);
  EXPECT_EQ(BlockTheme(read), 1u);
  EXPECT_EQ(BlockAccent(read), 2u);
  // The flag bit of each check box in box order: textbook display 0x4, clock 0x10, menu display
  // 0x8. The order of the bits differs from that of the boxes.
  const uint32_t bits[] = {0x4, 0x10, 0x8};
  for (uint32_t box = 0; box < 3; ++box) {
    Check(box, 1);
    EXPECT_EQ(core->persistent.flags & bits[box], bits[box]);
    Check(box, 0);
    EXPECT_EQ(core->persistent.flags & bits[box], 0u);
    // Resetting one box takes the default word's bit.
    form->SelectItem(FORM_ITEM_CHECK_BOX, box);
    form->ResetCurrentItem();
    EXPECT_EQ(core->persistent.flags & bits[box], DefaultPersistentBlock().flags & bits[box]) << box;
    // The box on the form has to follow the reset bit, not just the stored word.
    EXPECT_EQ(form->IsChecked(box), (DefaultPersistentBlock().flags & bits[box]) ? 1 : 0) << box;
  }
}

TEST_F(HomeSettings, PageTwoDuringAnExamAndAfterAReset) {
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  Open(HomeSettingsPage2());
  // During an exam the name, field 0, is the one edit field left; the time and date fields are
  // hidden.
  EXPECT_EQ(form->state->visibleEditFields, 0x1u);
  EXPECT_FALSE(ShownBox(P2_CLOCK));
  EXPECT_FALSE(ShownChoice(P2_TIME_FORMAT));
  EXPECT_FALSE(ShownChoice(P2_DATE_FORMAT));
  EXPECT_EQ(Narrow8(form->GetTextField(P2_HOUR)), "");  // no clock fill
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  // The reset: clock bit off, the textbook bit from the default word, medium font, the name
  // and theme from "settings" again, swatch 4.
  WideCopyN(core->persistent.name, u"Saved", CALCULATOR_NAME_UNITS);
  WriteSystemSettings(core->persistent);
  // The block and the file now hold different names, so finding "Saved" after the reset shows that
  // it was read from the file.
  WideCopyN(core->persistent.name, u"Unsaved", CALCULATOR_NAME_UNITS);
  // Sets the clock bit and clears the textbook bit, the opposite of what the reset should give, so
  // that both have to change.
  core->persistent.flags = (core->persistent.flags | 0x10) & ~0x4u;
  core->persistent.fontSize = 4;
  Open(HomeSettingsPage2());
  form->ResetPage(FORM_EVENT_CLEARED);
  // 0x1C covers the three check box bits. 0x0C is textbook display 0x4 and menu display 0x8 on,
  // with the clock bit 0x10 off.
  EXPECT_EQ(core->persistent.flags & 0x1C, 0x0Cu);
  EXPECT_EQ(form->IsChecked(0), 1);
  EXPECT_EQ(form->IsChecked(1), 0);
  EXPECT_EQ(form->IsChecked(2), 1);
  EXPECT_EQ(core->persistent.fontSize, 3);
  EXPECT_EQ(Narrow8(form->GetTextField(P2_NAME)), "Saved");
  // The reset selects shade 4, not the default entry 1 of the chooser's description, and the
  // block's accent has to agree with it.
  EXPECT_EQ(form->state->choiceValues[P2_SHADE], 4u);
  EXPECT_EQ(BlockAccent(core->persistent), 4u);
  EXPECT_EQ(Narrow8(form->GetTextField(P2_HOUR)), "13");  // the clock fill ran, 24-hour display
}

// ---- Symbolic Setup ----

TEST_F(HomeSettings, SymbolicSetupEditsTheAppsOverrides) {
  CAppInstance app;
  WideCopyN(app.name, u"MyFunc", APP_INSTANCE_NAME_UNITS);  // a copy under a user name shows it
  core->currentApp = &app;
  app.header.angleMode = 2, app.header.numberFormat = 1, app.header.digits = 3, app.header.complexMode = 1;
  Open(SymbolicSetupPage());
  FormTitleRequest request{FORM_TITLE_UNITS, nullptr};
  EXPECT_EQ(Narrow8(form->page->title(form, 0, &request)), "MyFunc Symbolic Setup");
  // " Symbolic Setup" takes 15 units with its leading space, so a limit of 18 leaves 3 for the
  // name: "MyF".
  request.maxLength = 18;  // a narrow title bar cuts the name
  EXPECT_EQ(Narrow8(form->page->title(form, 0, &request)), "MyF Symbolic Setup");
  EXPECT_EQ(form->state->choiceValues[0], 2u);
  EXPECT_EQ(form->state->choiceValues[1], 1u);
  EXPECT_EQ(form->state->choiceValues[2], 3u);
  EXPECT_EQ(Shown(3), "Off");  // word 1: Home complex mode 0
  // Word 1 is Standard, which has no digits to choose.
  EXPECT_FALSE(ShownChoice(2));
  struct Case {
    uint32_t chooser, value;
    uint32_t word;
  } cases[] = {{3, 1, 2}, {3, 2, 1}, {3, 0, 0}, {1, 3, 3}, {2, 6, 6}, {0, 1, 1}};
  for (const Case& c : cases) {
    // Cleared before each choice, so the flag checked below was set by this choice and not by an
    // earlier one.
    app.flags = 0;
    Choose(c.chooser, c.value);
    // Listed in chooser order so that the chooser's number picks the word. For complex the entry
    // and the word differ: On is entry 1 but word 2, and Off is entry 2 but word 1.
    const uint32_t words[] = {app.header.angleMode, app.header.numberFormat, app.header.digits, app.header.complexMode};
    EXPECT_EQ(words[c.chooser], c.word) << c.chooser << " " << c.value;
    EXPECT_EQ(app.flags & APP_FLAG_STATE_CHANGED, APP_FLAG_STATE_CHANGED);
  }
  // The cases left the format on entry 3, Scientific, so the digits are back.
  EXPECT_TRUE(ShownChoice(2));
  EXPECT_EQ(GetCasContextSettings().radians(), 1);  // the app's radians reached the CAS
  // "Degrees" shows the note on Home Settings page 1; "System" shows the chooser again.
  Choose(0, 2);
  // Keeps the setup form alive while a Home Settings form takes its place in the fixture's
  // pointer. That second form is deleted before the first is put back, so neither is lost.
  Cdialog* symbolic = form;
  form = CreateForm(HomeSettingsPage1(), 0);
  EXPECT_TRUE(ShownNote(P1_ANGLE_NOTE));
  EXPECT_FALSE(ShownChoice(P1_ANGLE));
  delete form;
  form = symbolic;
  form->ResetPage(FORM_EVENT_CLEARED);
  // 0 in each word means System, so after the reset the app overrides nothing.
  EXPECT_EQ((std::vector<uint32_t>{app.header.angleMode, app.header.numberFormat, app.header.digits, app.header.complexMode}),
            (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_FALSE(ShownChoice(2));
  // The second swap ends the other way: the setup form is deleted here, and the Home Settings form
  // stays for TearDown.
  symbolic = form;
  form = CreateForm(HomeSettingsPage1(), 0);
  EXPECT_FALSE(ShownNote(P1_ANGLE_NOTE));
  EXPECT_TRUE(ShownChoice(P1_ANGLE));
  delete symbolic;
}

// The routine the app views' shared open hook calls: the page over the current app, focused on
// chooser 0 with help topic 12; nothing without a current app.
TEST_F(HomeSettings, OpenSymbolicSetupOpensThePageOverTheCurrentApp) {
  core->currentApp = nullptr;
  EXPECT_EQ(OpenSymbolicSetup(), nullptr);
  CAppInstance app;
  WideCopyN(app.name, u"MyFunc", APP_INSTANCE_NAME_UNITS);
  app.header.numberFormat = 3;
  core->currentApp = &app;
  Cdialog* opened = OpenSymbolicSetup();
  // This form is not the fixture's, so the test has to delete it itself at the end.
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetFocusedDialog(), opened);
  EXPECT_EQ(opened->page, SymbolicSetupPage());
  EXPECT_EQ(opened->page->helpTopic, SYMBOLIC_SETUP_HELP_TOPIC);
  EXPECT_EQ(opened->state->currentKind, FORM_ITEM_CHOICE);
  EXPECT_EQ(opened->state->currentIndex, 0u);
  // The chooser takes its entry from the app's header: format word 3 shows as entry 3.
  EXPECT_EQ(opened->state->choiceValues[1], 3u);
  delete opened;
}

TEST_F(HomeSettings, ASymbolicSetupChangeReachesTheAppFilesHeader) {
  CAppInstance app;
  WideCopyN(app.name, u"MyFunc", APP_INSTANCE_NAME_UNITS);
  alignas(16) uint8_t block[64] = {};
  app.header.appIndex = 0;
  app.header.version = 3;
  // The app's state points at storage of this function. The pointer is taken out again at the end,
  // before the app goes out of scope.
  app.header.state = block;
  core->currentApp = &app;
  Open(SymbolicSetupPage());
  const fs::path file = flash_ / "C" / "DATA" / "MyFunc.kvapp";
  CAppInstance::Flush(&app);
  // Flush writes nothing until a choice has marked the app as changed, so there must be no file
  // yet.
  EXPECT_FALSE(fs::exists(file));  // nothing changed: nothing written
  Choose(0, 2);
  Choose(1, 3);
  Choose(2, 6);
  Choose(3, 1);
  CAppInstance::Flush(&app);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The loop below reads 24 bytes, so a shorter file has to stop the test here.
  ASSERT_GE(bytes.size(), 24u);
  const std::string words = testsupport::TempCaseFile("h8-app-header");
  // The words are the app index, version, angle, format, digits and complex mode; On in the last
  // chooser is word 2. The temporary stream closes at the end of the statement, so the file is
  // complete before the oracle reads it.
  std::ofstream(words) << "0 3 2 3 6 2\n";
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/home/oracles/app_file_header.py", words);
  std::remove(words.c_str());
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // High half first, so a byte 0x3a gives "3a". The cast to an unsigned type keeps bytes from 0x80
  // up from becoming negative indexes.
  for (size_t i = 0; i < 24; ++i) hex += {digits[uint8_t(bytes[i]) >> 4], digits[uint8_t(bytes[i]) & 15]};
  EXPECT_EQ(hex + "\n", oracle.output);
  app.header.state = nullptr;
}

// ---- The view and the pictures ----

struct FakeLink {
  // Takes the place of the real link and records the listener, so the test can see it being set on
  // opening and cleared on leaving.
  CNetworkListener* listener = nullptr;
} g_link;

TEST_F(HomeSettings, TheViewOpensLinksTheWirelessPageAndComesBackFromItsState) {
  const WirelessLinkAccess savedAccess = GetWirelessLinkAccess();
  WirelessLinkAccess fake = savedAccess;
  fake.currentLink = []() -> const void* { return &g_link; };
  fake.setNetworkListener = [](const void*, CNetworkListener* l) { g_link.listener = l; };
  fake.clearNetworkListener = [](const void*) { g_link.listener = nullptr; };
  // Has to be in place before the view opens, because the open hook is what registers the
  // listener.
  InstallWirelessLinkAccess(fake);
  // Without exam pages the form has three pages; the exam test below installs them and gets four.
  SetHomeSettingsExamPages(nullptr, nullptr, nullptr, nullptr);
  const AppViewEntry* row = static_cast<const AppViewEntry*>(SpecialViewRecord(HOME_SETTINGS_VIEW));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->openHook(row), 1);
  EXPECT_NE(g_link.listener, nullptr);
  Cdialog* open = HomeSettingsForm();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->PageCount(), 3);  // pages 1 and 2, then the wireless page (no exam pages given)
  EXPECT_TRUE(open->HasFlag(WINDOW_OWNS_BUFFER));
  EXPECT_EQ(Narrow8(open->page->title(open, 0, nullptr)), "Home Settings");
  open->GoToPage(open->page->nextPage, open->state->next);
  open->SelectItem(FORM_ITEM_CHOICE, P2_THEME);
  uint32_t length = 0;
  const void* saved = nullptr;
  // The hook hands over a block that the caller owns. It is used after the form is gone and freed
  // once the restore hook has read it.
  row->saveHook(row, &length, &saved);
  ASSERT_NE(saved, nullptr);
  // Puts a box over the form, so that the leave hook has to close both.
  CMessageBox::ShowText(u"note", nullptr, nullptr, 0);
  row->leaveHook(nullptr);
  EXPECT_EQ(HomeSettingsForm(), nullptr);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  EXPECT_EQ(g_link.listener, nullptr);
  ASSERT_EQ(row->openHook(row), 1);
  // The state is restored onto a newly opened form, which must turn to page 2 and focus the theme
  // chooser as when it was saved.
  row->restoreHook(row, saved, length);
  MemFree(const_cast<void*>(saved));
  open = HomeSettingsForm();
  EXPECT_EQ(open->PageNumber(), 2);
  EXPECT_EQ(open->state->currentKind, FORM_ITEM_CHOICE);
  EXPECT_EQ(open->state->currentIndex, uint32_t(P2_THEME));
  row->leaveHook(nullptr);
  InstallWirelessLinkAccess(savedAccess);
  // ON with key 4 or 18 asks for the same view.
  InstallSystemViews();
  // Drops switches recorded earlier, so the list compared at the end holds just the one asked for
  // here.
  Doubles().viewSwitches.clear();
  ASSERT_NE(Links().switchToSpecialView, nullptr);
  Links().switchToSpecialView();
  EXPECT_EQ(Doubles().viewSwitches, (std::vector<const void*>{row}));
}

// Gives "" both when there is no menu bar and when the position has no key, so a test can check
// that a key is gone.
std::string SoftKeyLabel(int32_t index) {
  Cmenu* bar = MenuBar();
  const SoftKey* key = bar ? bar->KeySet().keys[index] : nullptr;
  return key ? Narrow8(SoftKey::Label(key)) : std::string();
}
// Needs a menu bar to be present. An empty position fails the test and the key is not run.
void RunSoftKey(int32_t index) {
  const SoftKey* key = MenuBar()->KeySet().keys[index];
  ASSERT_NE(key, nullptr) << index;
  SoftKey::Run(key, index);
}

// The exam page after page 2 is the variant of the exam state; its keys start an exam with the
// settings chosen there, and during the exam page 2 and the exam page offer the way out.
TEST_F(HomeSettings, TheExamPageFollowsPageTwoAsTheExamStateChoosesIt) {
  InstallHomeSettings();
  const AppViewEntry* row = static_cast<const AppViewEntry*>(SpecialViewRecord(HOME_SETTINGS_VIEW));
  ASSERT_EQ(row->openHook(row), 1);
  Cdialog* open = HomeSettingsForm();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->PageCount(), 4);
  EXPECT_EQ(open->stateWord, reinterpret_cast<uintptr_t>(ExamFormModel()));  // for "Config"
  // Two steps down lead from page 1 over page 2 to the exam page.
  FormPageDown();
  FormPageDown();
  ASSERT_EQ(open->PageNumber(), 3);
  EXPECT_EQ(Narrow8(open->page->title(open, 0, nullptr)), "Home Settings");
  ASSERT_EQ(open->page->choiceCount, 3u);
  EXPECT_EQ(Narrow8(ChoiceEntryText(open->page->choices[0].entries, 0)), "Default Exam");  // made by the open
  EXPECT_EQ(SoftKeyLabel(4), "Config");
  EXPECT_EQ(SoftKeyLabel(5), "Start");
  FormPageDown();  // the wireless page shows the form's keys again
  EXPECT_EQ(SoftKeyLabel(4), "");
  FormPageUp();
  EXPECT_EQ(SoftKeyLabel(5), "Start");
  // A name keeps the edited settings as a configuration of its own and selects it.
  open->SelectItem(FORM_ITEM_CHOICE, 1);
  // The timeout and the password are edited first and the name last, because storing the name is
  // what saves the edited settings as a new configuration.
  open->SetChoice(uint32_t(ExamTimeoutChoiceFor(60)));
  open->SelectItem(FORM_ITEM_EDIT, 1);
  open->StoreText(u"pw");
  open->SelectItem(FORM_ITEM_EDIT, 0);
  open->StoreText(u"Chem");
  // The default configuration and "Chem"; the checks below read index 1, so the test stops if it
  // wasn't added.
  ASSERT_EQ(core->examConfigCount, 2);
  EXPECT_EQ(std::u16string(GetExamConfig(core.get(), 1)->name), u"Chem");
  EXPECT_EQ(open->state->choiceValues[0], 1u);
  // The name field is emptied for the next name, while the password stays as typed.
  EXPECT_EQ(std::u16string(open->GetTextField(0)), u"");
  EXPECT_EQ(std::u16string(open->GetTextField(1)), u"pw");
  open->SelectItem(FORM_ITEM_EDIT, 0);
  open->StoreText(u"2x");  // not a name: refused, nothing added
  EXPECT_EQ(core->examConfigCount, 2);
  // "Start" puts Chem in force.
  RunSoftKey(5);
  // The rest of the test needs a running exam, so it stops here if none was started.
  ASSERT_TRUE(ExamBlockInForce(core->examBlock));
  row->leaveHook(nullptr);
  // During the exam the active variant follows page 2, and both offer "OK" to leave.
  ASSERT_EQ(row->openHook(row), 1);
  // The earlier form went with the leave hook, so the pointer has to be fetched again.
  open = HomeSettingsForm();
  EXPECT_EQ(open->PageCount(), 4);
  FormPageDown();
  EXPECT_EQ(SoftKeyLabel(5), "OK");
  RunSoftKey(5);  // from page 2: the password form
  Cdialog* password = GetFocusedDialog();
  // "OK" on page 2 opens a separate form on top. It is deleted here so that the next page key
  // reaches the settings form again.
  ASSERT_NE(password, open);
  delete password;
  FormPageDown();
  // One edit field and no choosers tell the active variant apart from the one used before the
  // exam, which has three choosers.
  ASSERT_EQ(open->page->editFieldCount, 1u);
  ASSERT_EQ(open->page->choiceCount, 0u);
  EXPECT_EQ(SoftKeyLabel(5), "OK");
  open->SelectItem(FORM_ITEM_EDIT, 0);
  open->StoreText(u"wrong");
  core->flashSilenced = 1;  // the refusal flashes on a frozen clock
  RunSoftKey(5);
  core->flashSilenced = 0;
  // A wrong password leaves the exam running; the right one, stored in the same field, ends it.
  EXPECT_TRUE(ExamBlockInForce(core->examBlock));
  open->StoreText(u"pw");
  RunSoftKey(5);
  EXPECT_FALSE(ExamBlockInForce(core->examBlock));
  // Leaves the view only if its form is still there after the exam has ended.
  if (HomeSettingsForm()) row->leaveHook(nullptr);
  std::memset(core->examBlock, 0, sizeof core->examBlock);
  // "Chem" was selected as number 1. TearDown frees the configurations, so the selection goes back
  // to 0 first.
  ExamSelectConfig(0);
}

// On the synthetic box font, so that the frames are the same on every machine: one hash of the
// form's rows per page.
TEST_F(HomeSettings, PicturesOfBothPagesAfterAReset) {
  const std::string font = PicturePath("box14-h8.bdf");
  MakeBoxFont(font, " 14");
  SetFontFilePath(FACE_REGULAR, font.c_str());
  RestartFontEngine();
  list->SetFlags(WINDOW_HIDDEN, 1);
  // Opens a page, resets it, paints it and returns a hash of its pixels. The reset makes the
  // picture independent of the settings before it, and the frozen clock from SetUp keeps the time
  // and date on page 2 the same in each run.
  auto picture = [&](const FormPage* page, const char* name) {
    Open(page);
    form->ResetPage(FORM_EVENT_CLEARED);
    // The windows are marked and the unchanged flag is cleared before painting, so that the hash
    // is taken from a fresh picture of this page.
    MarkWindowTreeForRedraw(desktop);
    desktop->SetFlags(DESKTOP_UNCHANGED, 0);
    desktop->PaintTree();
    EXPECT_EQ(DumpPng(desktop, name), "");
    // The form's own rows (the soft-key bar below shows what earlier tests left pushed), less the
    // check-box squares and the rest of their rows, whose size and place follow the check mark's
    // width in the font cache of the program's earlier tests.
    auto inBox = [&](int32_t x, int32_t y) {
      for (uint32_t i = 0; i < page->checkBoxCount; ++i) {
        const FormCheckBox& b = page->checkBoxes[i];
        // For the box at 298, 102 on page 1 this leaves out x from 282 on in rows 82 to 131.
        if (x >= b.x - 16 && y >= b.y - 20 && y < b.y + 30) return true;  // the square and what follows it
      }
      return false;
    };
    // The start value and the factor are those of the 32-bit FNV-1a hash, applied here to whole
    // pixels and not to bytes. The result depends on the order, so the pixels have to be taken row
    // by row as below.
    uint32_t hash = 2166136261u;
    for (int32_t y = 0; y < FORM_HEIGHT; ++y)
      for (int32_t x = 0; x < FORM_WIDTH; ++x)
        if (!inBox(x, y)) hash = (hash ^ ReadPixel(desktop, x, y)) * 16777619u;
    return hash;
  };
  const uint32_t page1 = picture(HomeSettingsPage1(), "h8-page1.png");
  const uint32_t page2 = picture(HomeSettingsPage2(), "h8-page2.png");
  // The font is put back before the hashes are compared, so the tests that follow don't run on the
  // box font.
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  // A deliberate change to the layout, the texts or the colours of a page changes its hash; look
  // at the picture before replacing the number.
  EXPECT_EQ(page1, 1883732193u) << "see build/pictures/h8-page1.png";
  EXPECT_EQ(page2, 3546036002u) << "see build/pictures/h8-page2.png";
}

}  // namespace
