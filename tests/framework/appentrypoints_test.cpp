// What apps call to reach other apps and the framework: opening an app by name on a view, handing
// a state record to an app, and the full-precision number writer (also as the statistics cells'
// writer).
#include <string>
#include <vector>

#include "apps/framework/appservices.h"
#include "apps/framework/equationtemplate.h"
#include "core/currentsettings.h"
#include "core/menus/appstartbyname.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "numbers/numbertext.h"
#include "numbers/packed.h"
#include "runner/langrunner.h"
#include "tests/framework/applist_fixture.h"
#include "ui/plotviews/statcells.h"

namespace applisttest {
namespace {

// Drives three calls that apps make, with hooks that write into one shared log so that a test can
// compare both the events and their order. The set-up replaces the records of Function and Polar
// by copies whose leave hook and three views log their calls, and the view switch link logs too.
// The number writer test needs none of that: it takes the text of BcdToText as the measure for
// both WriteRealFull and the statistics cells.
std::vector<std::string> g_entryLog;

void EntryLeaveHook(CAppInstance* instance) { g_entryLog.push_back("leave " + Narrow(instance->name)); }
int32_t EntryOpenView(const AppViewEntry* row) {
  g_entryLog.push_back("view " + std::to_string(row->viewIndex));
  return 1;
}

class AppEntryPoints : public AppListTest {
 protected:
  void SetUp() override {
    AppListTest::SetUp();
    g_entryLog.clear();
    CoreLinks links = Links();
    links.switchViewAction = [](const void* record) {
      auto* row = static_cast<const AppViewEntry*>(record);
      g_entryLog.push_back("switch " + std::to_string(row->viewIndex));
      // Stands in for the view switch, so it must call the open hook itself; that is why a
      // "switch" entry precedes its "view" entry.
      if (row->openHook) row->openHook(row);
      return int32_t(1);
    };
    InstallCoreLinks(links);
    RebuildAppList();
    for (int32_t v = 0; v < 3; ++v)
      views_[v] = AppViewEntry{EntryOpenView, nullptr, nullptr, 6, v, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
    for (const char16_t* name : {u"Function", u"Polar"}) {
      CAppInstance* app = BuiltIn(name);
      Record& r = records_.emplace_back();
      r.app = app;
      r.saved = app->header.record;
      r.record = *app->header.record;
      r.record.leaveHook = EntryLeaveHook;
      r.record.views = views_;
      r.record.viewCount = 3;
    }
    // A separate loop, because emplace_back can move the elements of records_: a pointer taken
    // while the vector still grows could dangle once the second app is added.
    for (Record& r : records_) r.app->header.record = &r.record;
    CalcState::SetCurrentApp(core_.get(), BuiltIn(u"Function"), 0);
    g_entryLog.clear();
  }
  void TearDown() override {
    // The instances must get their own records back before the base class destroys them with the
    // core, and before the copies in records_ go.
    for (Record& r : records_) r.app->header.record = r.saved;
    SetCurrentNumberFormatWord(0);
    InstallStatCellServices(StatCellServices{});
    AppListTest::TearDown();
  }
  struct Record {
    CAppInstance* app = nullptr;
    const AppRecord* saved = nullptr;
    AppRecord record{};
  };
  std::vector<Record> records_;
  AppViewEntry views_[3]{};
};

TEST_F(AppEntryPoints, OpenAppByNameLeavesTheAppStartsTheOtherAndOpensTheView) {
  CAppInstance* polar = BuiltIn(u"Polar");
  char16_t* source = WideDup(u"EXPORT START()\nBEGIN\n A:=A+1;\nEND;");
  ASSERT_EQ(CompileProgram(&polar->program, source, 0, 1, 0), 1);
  RunLanguageLine(u"A:=0");
  EXPECT_EQ(OpenAppByName(u"Polar", 2), 1);
  EXPECT_EQ(core_->currentApp, polar);
  EXPECT_EQ(Narrow(RunLanguageLine(u"A")), "1");
  // Function is left first, then Polar's start opens view 0, and the requested view 2 follows. A
  // went from 0 to 1, so START ran once.
  EXPECT_EQ(g_entryLog, (std::vector<std::string>{"leave &Function", "switch 0", "view 0", "switch 2", "view 2"}));
  EXPECT_EQ(g_refusals, 0);
}

TEST_F(AppEntryPoints, AnUnknownNameOrARefusedAppOpensNothing) {
  struct Case {
    const char* what;
    const char16_t* name;
    uint32_t lockedFeature;  // 0 none
  };
  const Case cases[] = {
      {"no app of that name", u"Nothing", 0},
      {"Polar disabled by exam mode", u"Polar", 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lock stays on for the rest of the test, so the case that needs it comes last.
    if (c.lockedFeature) LockFeature(c.lockedFeature);
    g_refusals = 0;
    g_entryLog.clear();
    EXPECT_EQ(OpenAppByName(c.name, 2), 0);
    EXPECT_EQ(g_refusals, 1);
    // An empty log also means that Function's leave hook did not run: the refusal comes before the
    // current app is touched.
    EXPECT_TRUE(g_entryLog.empty());
    EXPECT_EQ(core_->currentApp, BuiltIn(u"Function"));
  }
}

TEST_F(AppEntryPoints, SendAppMessageBindsRecordZeroAndHandsItToTheReader) {
  const AppRecord* polar = BuiltInAppRecord(6);
  ASSERT_NE(polar, nullptr);
  AppHeader header = *BuiltInAppHeader(6);
  header.state = nullptr;
  header.record = nullptr;
  // Polar's record 0 as its writer gives it from the default block.
  AppHeader writer = *BuiltInAppHeader(6);
  uint32_t length = 0;
  void* head = nullptr;
  ASSERT_EQ(WriteAppFileRecord(&length, &head, 0, &writer), APP_RECORD_WRITE_AND_FREE);
  EXPECT_EQ(SendAppMessage(length, head, 0, &header), 1);
  EXPECT_EQ(header.record, polar);
  ASSERT_NE(header.state, nullptr);  // the reader made the state block of it
  // Releases what the block points to while its pointers can still be read; the block itself is
  // freed after that.
  EquationReleaseBlock(EquationLayout(6), header.state);
  MemFree(header.state);
}

TEST_F(AppEntryPoints, TheFullPrecisionWriterIsTheNumberTextInTwelveDigits) {
  BcdReal third{}, one = IntToBcdValue(1), three = IntToBcdValue(3), tiny{}, big{};
  BcdDiv(&one, &three, &third);
  ASSERT_EQ(ParseBcdText("-2.5E-300", &tiny, nullptr, 1, '.', 0), 0);
  ASSERT_EQ(ParseBcdText("123456789012", &big, nullptr, 1, '.', 0), 0);
  // Static, because the cursor service below is a lambda without captures and hands out the
  // address of cursor.
  static StatDataColumn columns[STAT_COLUMN_COUNT];
  static PackedReal values[3];
  static StatEditorCursor cursor;
  const BcdReal* reals[] = {&third, &tiny, &big};
  for (int i = 0; i < 3; ++i) values[i] = PackedReal{BcdToPacked(reals[i])};
  columns[0] = StatDataColumn{3, values};
  cursor.columns = columns;
  StatCellServices cells;
  cells.cursor = [] { return &cursor; };
  cells.writeRealFull = WriteRealFullForCells;
  for (uint32_t comma : {0u, 1u}) {
    SetCurrentNumberFormatWord(comma);
    // The low half is the decimal separator and the high half the exponent mark: 0x1D07002E with a
    // point, 0x1D07002C with a comma.
    const uint32_t separators = (comma ? u',' : u'.') | 0x1D07u << 16;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(comma) + " " + std::to_string(i));
      char16_t expected[BCD_TEXT_UNITS], written[64], cell[STAT_CELL_TEXT_UNITS];
      ASSERT_NE(BcdToText(reals[i], expected, separators, 12 | 63 << 8, 0x78), nullptr);
      WriteRealFull(core_.get(), reals[i], written, 64);
      EXPECT_EQ(std::u16string(written), std::u16string(expected));
      InstallStatCellServices(cells);
      StatCellText(cell, 0, i, 100, 0, 1, 0);
      EXPECT_EQ(std::u16string(cell), std::u16string(expected));
      InstallStatCellServices(StatCellServices{});
    }
    char16_t text[64];
    WriteRealFull(core_.get(), &tiny, text, 64);
    EXPECT_NE(std::u16string(text).find(u'\u1D07'), std::u16string::npos);
    EXPECT_NE(std::u16string(text).find(comma ? u',' : u'.'), std::u16string::npos);
    // Too little room gives no text rather than a number cut short.
    WriteRealFull(core_.get(), &big, text, 5);
    // Twelve digits and the closing zero need 13 units and 5 are given. The buffer still held the
    // text of the previous call, so the writer must have put the closing zero at its start.
    EXPECT_EQ(std::u16string(text), u"");
  }
}

}  // namespace
}  // namespace applisttest
