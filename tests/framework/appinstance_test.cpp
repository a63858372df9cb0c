// One app instance: its ".kvapp" file byte for byte, loading and reloading its state, stored
// files that no longer fit, resetting, its note and the mode words in force.
#include <cstring>

#include "core/persistentblock.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "tests/framework/applist_fixture.h"

namespace applisttest {
namespace {

using AppInstanceTest = AppListTest;

// Follows single instances through their whole cycle: the first use reads the state from the app's
// file, a write marks it changed, Flush or Unload stores it, and the next use reads it again. Many
// checks compare the files with images that AppFile builds from six header words and the state
// record, so they fix the byte layout as well as the values. The last two tests leave files aside
// and show how the header's mode words and Home's settings combine into those in force.
std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

TEST_F(AppInstanceTest, AFreshInstanceWritesItsHeaderAndDefaultStateAndReadsThemBack) {
  RebuildAppList();
  // Words 0 to 5 as the app table gives them: index, version, angle, format, digits, complex.
  struct Case {
    const char16_t* app;
    std::vector<uint32_t> words;
    size_t stateBytes;
  } cases[] = {{u"Triangle Solver", {10, 9, 2, 0, 4, 0}, 104},
               {u"Finance", {8, 11, 0, 2, 2, 0}, 328},
               {u"Rudi Zudivide", {13, 16, 1, 0, 4, 0}, 52},
               {u"Spreadsheet", {16, 3, 0, 0, 4, 0}, 144}};
  for (const auto& c : cases) {
    const std::string file = "&" + Narrow(c.app) + ".kvapp";
    const std::vector<uint8_t> expected = AppFile(c.words, {Zeros(c.stateBytes)});
    EXPECT_EQ(FileBytes(file), expected) << file;
    CAppInstance* app = BuiltIn(c.app);
    // Loaded from that file on first use; a change is written back on flush and read again.
    auto* state = static_cast<uint8_t*>(CAppInstance::StateForWrite(app));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(state, state + c.stateBytes), Zeros(c.stateBytes));
    state[3] = 0xC3;
    // Unload stores the changed state before it lets go of the block, so the file differs from the
    // default image in that one byte.
    CAppInstance::Unload(app);
    EXPECT_EQ(app->header.state, nullptr);
    std::vector<uint8_t> changed = expected;
    // Six header words take 24 bytes and the record's length word 4, so byte 3 of the state is
    // byte 31 of the file.
    changed[24 + 4 + 3] = 0xC3;
    EXPECT_EQ(FileBytes(file), changed) << file;
    state = static_cast<uint8_t*>(CAppInstance::State(app));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state[3], 0xC3);
    EXPECT_EQ(app->flags & APP_FLAG_STATE_CHANGED, 0u);
  }
}

TEST_F(AppInstanceTest, HeaderBlockEncodesLittleEndianAndDecodesBack) {
  AppHeader header{};
  // Four different bytes show the order: 0x01020304 is stored as 4, 3, 2, 1. The angle word below
  // has its top bit set, which must survive the way there and back.
  header.appIndex = 0x01020304;
  header.version = 5;
  header.angleMode = 0xA0B0C0D0;
  header.numberFormat = 3;
  header.digits = 11;
  header.complexMode = 2;
  uint8_t bytes[APP_FILE_HEADER_BYTES];
  EncodeAppFileHeader(&header, bytes);
  const uint8_t expected[APP_FILE_HEADER_BYTES] = {4, 3, 2, 1, 5, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0,
                                                   3, 0, 0, 0, 11, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
  AppHeader back{};
  DecodeAppFileHeader(bytes, &back);
  EXPECT_EQ(back.appIndex, header.appIndex);
  EXPECT_EQ(back.angleMode, header.angleMode);
  EXPECT_EQ(back.complexMode, 2u);
}

TEST_F(AppInstanceTest, AStoredFileThatNoLongerFitsGivesTheDefaults) {
  RebuildAppList();
  CAppInstance* app = BuiltIn(u"Dizazi Vodadoze");
  const std::string file = "&Dizazi Vodadoze.kvapp";
  const std::vector<uint8_t> defaults = AppFile({11, 14, 0, 0, 4, 0}, {Zeros(32)});
  // Ones, where the default state is zeros, so a stored byte that got through would show.
  std::vector<uint8_t> ones(32, 1);
  PutFile("&Dizazi Vodadoze.kvappnote", {'n', 0});
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    bool noteKept;
  } cases[] = {
      // An older layout version: the defaults replace it, the note with them.
      {"other version", AppFile({11, 13, 0, 0, 4, 0}, {ones}), false},
      // A state record of the wrong length, or none: the defaults, the note kept.
      {"short state", AppFile({11, 14, 0, 0, 4, 0}, {std::vector<uint8_t>(31, 1)}), true},
      {"no state", AppFile({11, 14, 0, 0, 4, 0}, {}), true},
      {"cut header", std::vector<uint8_t>(10, 1), true},
  };
  for (const auto& c : cases) {
    // Unloading comes before the files are put down: it drops the loaded state, so State below has
    // to read, and a pending change can no longer overwrite the planted file.
    CAppInstance::Unload(app);
    PutFile("&Dizazi Vodadoze.kvappnote", {'n', 0});
    PutFile(file, c.stored);
    auto* state = static_cast<uint8_t*>(CAppInstance::State(app));
    ASSERT_NE(state, nullptr) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(state, state + 32), Zeros(32)) << c.what;
    // The load itself has already written the defaults over the rejected file; no flush is needed.
    EXPECT_EQ(FileBytes(file), defaults) << c.what;
    EXPECT_EQ(app->header.version, 14u) << c.what;
    AppNote* note = CAppInstance::Note(app);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text[0], c.noteKept ? u'n' : u'\0') << c.what;
  }
  // A stored copy whose app index is no app's becomes the Function app with its defaults.
  PutFile("Odd.kvapp", AppFile({99, 1, 0, 0, 4, 0}, {ones}));
  CAppInstance* odd = AppendAppFromFile(core_.get(), u"Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->header.appIndex, 0u);
  EXPECT_EQ(odd->header.record, BuiltIn(u"Function")->header.record);
  EXPECT_EQ(FileBytes("Odd.kvapp"), FileBytes("&Function.kvapp"));
}

// Taking the flag also clears it, hence the 0 after each 1. StateForChange leaves it alone, while
// StateForWrite sets it.
TEST_F(AppInstanceTest, TheWrittenFlagIsSetByWritesAndReloadsOnly) {
  RebuildAppList();
  CAppInstance* app = BuiltIn(u"Polar");
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(app), 1);  // the header was loaded
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(app), 0);
  CAppInstance::StateForChange(app);
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(app), 0);
  CAppInstance::StateForWrite(app);
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(app), 1);
  EXPECT_EQ(CAppInstance::TakeWrittenFlag(app), 0);
  EXPECT_EQ(CAppInstance::DefaultState(app), BUILT_IN_APP_HEADERS[6]->state);
}

TEST_F(AppInstanceTest, ResettingABuiltInAppRestoresItsDefaultsAndACopyIsLeftAlone) {
  RebuildAppList();
  CAppInstance* app = BuiltIn(u"Ravuvirev Aravedid");
  static_cast<uint8_t*>(CAppInstance::StateForWrite(app))[0] = 7;
  AppNote* note = CAppInstance::Note(app);
  ASSERT_NE(note, nullptr);
  // The note is replaced by hand: the old text is freed first, the length counts bytes (four units
  // of two bytes give 8), and the changed flag tells the flush below to write it.
  MemFree(note->text);
  note->text = WideDup(u"kept");
  note->length = 8;
  app->flags |= APP_FLAG_NOTE_CHANGED;
  ASSERT_EQ(CompileProgram(&app->program, WideDup(u"EXPORT F()\nBEGIN\n RETURN 3;\nEND;"), 0, 1, 0), 1);
  app->header.angleMode = 2;
  // Stores state, note and program under the built-in name before the save, because the instance
  // that takes over that name is read from these files.
  CAppInstance::Flush(app);
  ASSERT_EQ(CAppInstance::SaveAsInList(app, u"Mine", 0), 1);
  // SaveAsInList renames the object it is given, so app is the copy from here on and the built-in
  // app must be looked up again.
  CAppInstance* copy = app;
  CAppInstance* builtIn = FindAppInstance(core_.get(), u"Ravuvirev Aravedid");
  ASSERT_NE(builtIn, nullptr);
  ASSERT_NE(builtIn, copy);
  // Reset answers 0 and changes nothing for a copy, and -1 for a built-in app it has reset.
  EXPECT_EQ(CAppInstance::Reset(copy), 0);
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(copy))[0], 7);
  EXPECT_EQ(FileBytes("Mine.kvappnote"), (std::vector<uint8_t>{'k', 0, 'e', 0, 'p', 0, 't', 0}));

  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(builtIn))[0], 7);
  EXPECT_NE(ProgramFindExport(&builtIn->program, u"F"), nullptr);
  EXPECT_EQ(CAppInstance::Reset(builtIn), -1);
  EXPECT_EQ(builtIn->header.angleMode, 0u);
  EXPECT_EQ(static_cast<uint8_t*>(CAppInstance::State(builtIn))[0], 0);
  EXPECT_EQ(CAppInstance::NoteLength(builtIn), 2u);  // the empty note file: one zero unit
  EXPECT_EQ(ProgramFindExport(&builtIn->program, u"F"), nullptr);
  EXPECT_EQ(FileBytes("&Ravuvirev Aravedid.kvapp"), AppFile({12, 11, 0, 0, 4, 0}, {Zeros(40)}));
  // The program file holds the empty program too: a fresh instance of the name finds no F.
  CAppInstance* again = NewAppInstanceFromFile(builtIn->name);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ProgramFindExport(&again->program, u"F"), nullptr);
  DestroyAppInstance(again);
  EXPECT_NE(ProgramFindExport(&copy->program, u"F"), nullptr);
}

TEST_F(AppInstanceTest, ModeWordsOverrideHomeOnlyWhenSet) {
  RebuildAppList();
  CAppInstance* app = BuiltIn(u"Function");
  core_->persistent.homeFormat = 1;
  core_->persistent.homeDigits = 6;
  core_->persistent.homeAngle = 3;
  core_->persistent.homeComplex = 1;
  // Angle, format and complex words are 0 for Home's setting and otherwise one more than the mode:
  // angle 2 gives 1, format 3 gives 2. The digits word is taken as it is, but only beside a format
  // word other than 0, so 4 with format 0 still gives Home's 6.
  struct Case {
    uint32_t angle, format, digits, complex;
    int32_t angleInForce, formatInForce, digitsInForce, complexInForce;
  } cases[] = {
      {0, 0, 9, 0, 3, 1, 6, 1},  // all Home's: the digits word counts only with a format word
      {1, 0, 4, 1, 0, 1, 6, 0},  // radians, Home's format and digits, real
      {2, 3, 9, 2, 1, 2, 9, 1},  // degrees, Scientific 9
      {0, 1, 0, 0, 3, 0, 0, 1},  // Standard: its digits word 0 counts
  };
  for (const auto& c : cases) {
    app->header.angleMode = c.angle;
    app->header.numberFormat = c.format;
    app->header.digits = c.digits;
    app->header.complexMode = c.complex;
    EXPECT_EQ(CAppInstance::AngleSetting(app), c.angleInForce) << c.angle;
    EXPECT_EQ(CAppInstance::ModeSetting(app), c.formatInForce) << c.format;
    EXPECT_EQ(CAppInstance::ModeSetting2(app), c.digitsInForce) << c.format;
    EXPECT_EQ(CAppInstance::ComplexSetting(app), c.complexInForce) << c.complex;
  }
}

TEST_F(AppInstanceTest, TheCurrentAppsModesAreTheSettingsInForce) {
  RebuildAppList();
  core_->persistent.homeAngle = ANGLE_RADIANS;
  core_->persistent.homeFormat = 0;
  // Triangle Solver's angle word 2 overrides Home's radians. Finance has angle word 0, so radians
  // come back, while its format word 2 gives mode 1 with 2 digits.
  CalcState::SetCurrentApp(core_.get(), BuiltIn(u"Triangle Solver"), 0);
  EXPECT_EQ(CurrentPrintSettings().angleMode, ANGLE_DEGREES);
  CalcState::SetCurrentApp(core_.get(), BuiltIn(u"Finance"), 0);
  EXPECT_EQ(CurrentPrintSettings().angleMode, ANGLE_RADIANS);
  EXPECT_EQ(CurrentPrintSettings().formatMode, 1u);
  EXPECT_EQ(CurrentPrintSettings().digits, 2u);
  CalcState::SetCurrentApp(core_.get(), BuiltIn(u"Function"), 0);
  EXPECT_EQ(CurrentPrintSettings().formatMode, 0u);
}

}  // namespace
}  // namespace applisttest
