// Loading the stored state into the core object: clean and normal loads, the matrices and lists,
// Ans, the variables, the block's version and brightness, and the view kept for resuming.
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/globalkeys.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/persistance.h"
#include "core/startup/languagechooser.h"
#include "core/startup/startup.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/values.h"
#include "startup_fixture.h"

namespace coretest {
namespace {

void Drop(CalcValue** slot) {
  ValueSlotRelease(slot);
  *slot = nullptr;
}

constexpr const char* DATA = "C:\\DATA\\";

class LoadState : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    before_ = GetValuePoolCounts();
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    ClearKeyMask();
  }
  void TearDown() override {
    // Every value the load made is held once by the core; releasing them brings the pools back.
    for (CalcValue*& v : core_->matrices) Drop(&v);
    for (CalcValue*& v : core_->lists) Drop(&v);
    for (CalcValue*& v : core_->valueTable) Drop(&v);
    Drop(&core_->ans);
    Drop(&core_->rpnAnsList);
    ValuePoolCounts after = GetValuePoolCounts();
    EXPECT_EQ(after.pool16InUse, before_.pool16InUse);
    EXPECT_EQ(after.pool64InUse, before_.pool64InUse);
    EXPECT_EQ(after.heapValues, before_.heapValues);
    for (char16_t*& t : core_->textSlots) MemFree(t);
    MemFree(core_->clipboard);
    MemFree(core_->heldDocument);
    gCalcState = nullptr;
    core_.reset();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    ClearKeyMask();
    InstallCoreLinks(CoreLinks{});
    StartupTest::TearDown();
  }

  // A "calc.settings" of just the header: the block image, no records.
  void PutCalcSettings(const PersistentBlock& block) {
    std::vector<uint8_t> bytes(PERSISTENT_BLOCK_BYTES);
    EncodePersistentBlock(block, bytes.data());
    Put(std::string(DATA) + "calc.settings", bytes);
  }
  // A matrix file image: value header, shape, rows, columns, then the packed elements.
  static std::vector<uint8_t> MatrixImage(uint32_t rows, uint32_t columns, uint64_t element, uint32_t extra = 0) {
    std::vector<uint8_t> b = {0, 0, 4, 0};
    Put32(&b, MATRIX_SHAPE_MATRIX);
    Put32(&b, rows);
    Put32(&b, columns);
    for (uint32_t i = 0; i < rows * columns; ++i) {
      Put32(&b, uint32_t(element));
      Put32(&b, uint32_t(element >> 32));
    }
    b.resize(b.size() + extra, 0);
    return b;
  }
  static bool IsEmptyMatrix(const CalcValue* m) {
    if (!m || ValueTypeOf(m) != 4) return false;
    const MatrixValue* mv = AsMatrix(m);
    uint64_t word;
    std::memcpy(&word, &mv->elements[0], 8);
    return mv->rows == 1 && mv->columns == 1 && word == 0;
  }
  static bool IsEmptyList(const CalcValue* l) { return l && ValueTypeOf(l) == 6 && AsList(l)->itemCount == 0; }

  MessageQueue queue_;
  std::unique_ptr<CalcState> core_;
  ValuePoolCounts before_{};
};

TEST_F(LoadState, CleanLoadDeletesCasSettingsAndSkipsTheFiles) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "key 19 held" : "clean flag");
    PersistentBlock stored = DefaultPersistentBlock();
    stored.homeDigits = 7;
    PutCalcSettings(stored);
    Put(std::string(DATA) + "cas.settings", {1, 2, 3, 4});
    Put(std::string(DATA) + "M3.kvmat", MatrixImage(2, 1, 0x1234));
    Put(std::string(DATA) + "L0.kvlist", {9, 9, 9, 9});
    if (byKey) MarkKeyHeld(KEY_CLEAN_START);

    CalcState::LoadState(core_.get(), byKey ? 0 : 1);

    // The key is the reset the user asks for; the recovery from failing starts sets both aside.
    EXPECT_FALSE(Exists(std::string(DATA) + "cas.settings"));
    EXPECT_EQ(Exists(std::string(DATA) + "cas.settings.bad"), !byKey);
    EXPECT_EQ(Exists(std::string(DATA) + "calc.settings"), byKey);  // skipped, not deleted
    EXPECT_EQ(Exists(std::string(DATA) + "calc.settings.bad"), !byKey);
    std::filesystem::remove(Host(std::string(DATA) + "cas.settings.bad"));
    std::filesystem::remove(Host(std::string(DATA) + "calc.settings.bad"));
    EXPECT_EQ(core_->persistent.homeDigits, DefaultPersistentBlock().homeDigits);
    for (int i = 0; i < HOME_MATRIX_COUNT; ++i) EXPECT_TRUE(IsEmptyMatrix(core_->matrices[i])) << "M" << i;
    for (int i = 0; i < HOME_LIST_COUNT; ++i) EXPECT_TRUE(IsEmptyList(core_->lists[i])) << "L" << i;
    for (CalcValue*& v : core_->matrices) Drop(&v);
    for (CalcValue*& v : core_->lists) Drop(&v);
    ClearKeyMask();
  }
}

TEST_F(LoadState, NormalLoadReadsTheBlockAndTheMatrixFiles) {
  PersistentBlock stored = DefaultPersistentBlock();
  stored.homeDigits = 7;
  stored.brightness = 9;  // taken as 3
  PutCalcSettings(stored);
  Put(std::string(DATA) + "cas.settings", {1, 2, 3, 4});
  Put(std::string(DATA) + "M3.kvmat", MatrixImage(2, 1, 0x1234));
  Put(std::string(DATA) + "M4.kvmat", MatrixImage(2, 1, 0x1234, 8));  // head and size disagree
  Put(std::string(DATA) + "M5.kvmat", {});                            // nothing read: empty
  Put(std::string(DATA) + "L1.kvlist", {});

  CalcState::LoadState(core_.get(), 0);

  EXPECT_TRUE(Exists(std::string(DATA) + "cas.settings"));
  EXPECT_EQ(core_->persistent.homeDigits, 7);
  EXPECT_EQ(core_->persistent.brightness, 3u);
  ASSERT_NE(core_->matrices[3], nullptr);
  EXPECT_EQ(AsMatrix(core_->matrices[3])->rows, 2u);
  EXPECT_EQ(AsMatrix(core_->matrices[3])->columns, 1u);
  EXPECT_EQ(AsMatrix(core_->matrices[3])->elements[1].word, 0x1234u);
  for (int i : {0, 4, 5, 9}) EXPECT_TRUE(IsEmptyMatrix(core_->matrices[i])) << "M" << i;
  // Without the value stream reader installed no list image can be read: every list is empty.
  for (int i = 0; i < HOME_LIST_COUNT; ++i) EXPECT_TRUE(IsEmptyList(core_->lists[i])) << "L" << i;
  for (CalcValue* v : core_->matrices) EXPECT_EQ(v->refCount, 1);
}

TEST_F(LoadState, ABlockOfAnotherLayoutVersionGivesTheDefaults) {
  PersistentBlock stored = DefaultPersistentBlock();
  stored.version = 105;
  stored.homeDigits = 7;
  PutCalcSettings(stored);
  CalcState::LoadState(core_.get(), 0);
  EXPECT_EQ(core_->persistent.version, PERSISTENT_BLOCK_VERSION);
  EXPECT_EQ(core_->persistent.homeDigits, DefaultPersistentBlock().homeDigits);
}

TEST_F(LoadState, AnExamThatLocksTheCasClearsTheCasFlag) {
  PersistentBlock stored = DefaultPersistentBlock();
  stored.casFlag = 1;
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    PutCalcSettings(stored);
    core_->examBlock[0] = locked ? 1 : 0;  // in force
    core_->examBlock[88] = 1 << 7;         // feature 7, the CAS
    CalcState::LoadState(core_.get(), 0);
    EXPECT_EQ(core_->persistent.casFlag, locked ? 0 : 1);
  }
  core_->examBlock[0] = 0;
}

TEST_F(LoadState, AnsVariablesHookAndWorkBuffer) {
  CalcState::LoadState(core_.get(), 1);
  // Ans: an empty text; the RPN Ans list: one empty text.
  ASSERT_NE(core_->ans, nullptr);
  EXPECT_EQ(ValueTypeOf(core_->ans), 2);
  EXPECT_EQ(AsString(core_->ans)->length, 0);
  ASSERT_NE(core_->rpnAnsList, nullptr);
  ASSERT_EQ(ValueTypeOf(core_->rpnAnsList), 6);
  ASSERT_EQ(AsList(core_->rpnAnsList)->itemCount, 1);
  EXPECT_EQ(ValueTypeOf(AsList(core_->rpnAnsList)->items[0]), 2);
  // A to Z and θ are reals, Z0 to Z9 complex values, each held once.
  for (int i = 0; i < 27; ++i) {
    ASSERT_NE(core_->valueTable[i], nullptr) << i;
    EXPECT_EQ(ValueTypeOf(core_->valueTable[i]), 0) << i;
    EXPECT_EQ(core_->valueTable[i]->refCount, 1) << i;
  }
  for (int i = 27; i < 37; ++i) {
    ASSERT_NE(core_->valueTable[i], nullptr) << i;
    EXPECT_EQ(ValueTypeOf(core_->valueTable[i]), 3) << i;
  }
  for (int i = VALUE_SLOT_HOME_HISTORY; i < VALUE_TABLE_SLOTS; ++i) EXPECT_EQ(core_->valueTable[i], nullptr) << i;
  EXPECT_EQ(queue_.hook, GlobalKeyHandler);
  EXPECT_NE(gSharedWorkBuffer, nullptr);
  // "settings" was missing: written afresh from the core's values.
  EXPECT_TRUE(Exists(std::string(DATA) + "settings"));
}

// The records of "calc.settings" reach the core: texts, clipboard, orders, the kept view, and the
// values through the value stream reader (here a stand-in that makes a text of the image's length).
TEST_F(LoadState, TheRecordsOfCalcSettingsReachTheCore) {
  CalcSettingsContent content;
  CalcSettingsContentInit(&content);
  auto text = [](const char16_t* t) {
    size_t n = std::char_traits<char16_t>::length(t) + 1;
    auto* p = static_cast<char16_t*>(MemAlloc(2 * n));
    std::memcpy(p, t, 2 * n);
    return p;
  };
  content.texts[0] = text(u"1+2");
  content.texts[3] = text(u"SIN(X)");
  const uint8_t clip[14] = {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'};
  ASSERT_TRUE(BlobFromBytes(&content.clipboard, clip, sizeof clip));
  const char16_t order[] = u"P1\0P2\0";
  ASSERT_TRUE(BlobFromBytes(&content.programOrder, order, sizeof order));
  content.hasResumeView = 1;
  content.resumeApp = -1;
  content.resumeView = 3;
  uint8_t image[5] = {1, 2, 3, 4, 5};
  content.homeCount = 2;
  ASSERT_TRUE(BlobFromBytes(&content.home[0], image, 3));
  ASSERT_TRUE(BlobFromBytes(&content.home[1], image, 4));
  ASSERT_TRUE(BlobFromBytes(&content.ans, image, 5));
  ASSERT_TRUE(BlobFromBytes(&content.rpnAns, image, 2));  // not a list: replaced
  PersistentBlock block = DefaultPersistentBlock();
  block.homeDigits = 9;
  ASSERT_EQ(WriteCalcSettingsFile(block, content), 0);
  CalcSettingsContentFree(&content);

  MutableStartupServices()->valueFromImage = [](const void*, uint32_t bytes) -> CalcValue* { return NewString(bytes); };
  static int32_t resumed[2];
  MutableStartupServices()->specialViewRecord = [](int32_t i) -> const void* {
    resumed[0] = i;
    return resumed;
  };
  CoreLinks links;
  links.switchViewAction = [](const void*) { return int32_t(1); };
  InstallCoreLinks(links);

  CalcState::LoadState(core_.get(), 0);

  EXPECT_EQ(core_->persistent.homeDigits, 9);
  ASSERT_NE(core_->textSlots[0], nullptr);
  EXPECT_EQ(std::u16string(core_->textSlots[0]), u"1+2");
  EXPECT_EQ(core_->textSlots[1], nullptr);
  EXPECT_EQ(std::u16string(core_->textSlots[3]), u"SIN(X)");
  ASSERT_NE(core_->clipboard, nullptr);
  EXPECT_EQ(std::memcmp(core_->clipboard, clip, sizeof clip), 0);
  EXPECT_EQ(core_->programOrder, nullptr);  // consumed at load
  // Two history values, each held once; Ans from its record.
  EXPECT_EQ(core_->persistent.homeHistoryCount, 2);
  ASSERT_NE(core_->valueTable[VALUE_SLOT_HOME_HISTORY + 1], nullptr);
  EXPECT_EQ(AsString(core_->valueTable[VALUE_SLOT_HOME_HISTORY + 1])->length, 4);
  EXPECT_EQ(core_->valueTable[VALUE_SLOT_HOME_HISTORY + 2], nullptr);
  ASSERT_NE(core_->ans, nullptr);
  EXPECT_EQ(AsString(core_->ans)->length, 5);
  // The RPN Ans record held no list: a list holding one empty text.
  ASSERT_EQ(ValueTypeOf(core_->rpnAnsList), 6);
  EXPECT_EQ(AsList(core_->rpnAnsList)->itemCount, 1);
  // The kept view waits for Start: system view 3.
  ASSERT_NE(core_->resumeView, nullptr);
  ResumeKeptView(core_.get());
  EXPECT_EQ(resumed[0], 3);
}

// The start-up services a subsystem installs are called in their places.
std::vector<std::string> g_calls;

TEST_F(LoadState, EntryLineAppListAndHomeThroughTheirServices) {
  g_calls.clear();
  StartupServices* s = MutableStartupServices();
  s->entryLineSetFlags = [](CCommandLine*, uint32_t mask, int32_t on) {
    g_calls.push_back("flags " + std::to_string(mask) + " " + std::to_string(on));
  };
  s->entryLineSetUp = [](CCommandLine*) { g_calls.push_back("setup"); };
  s->rebuildAppList = [] { g_calls.push_back("apps"); };
  s->resetCasContext = [](CalcState*) { g_calls.push_back("cas"); };
  CoreLinks links;
  links.switchViewAction = [](const void* record) {
    g_calls.push_back(record ? "view" : "home");
    return int32_t(1);
  };
  InstallCoreLinks(links);
  core_->entryLine = reinterpret_cast<CCommandLine*>(core_.get());  // any non-null window

  CalcState::LoadState(core_.get(), 0);  // no "calc.settings": the defaults stay
  std::vector<std::string> expected = {"cas", "flags 131072 1", "apps", "apps", "setup", "home"};
  EXPECT_EQ(g_calls, expected);

  // Key 19 held: the app list is rebuilt only after "settings".
  g_calls.clear();
  MarkKeyHeld(KEY_CLEAN_START);
  CalcState::LoadState(core_.get(), 0);
  expected = {"cas", "flags 131072 1", "apps", "setup", "home"};
  EXPECT_EQ(g_calls, expected);
  core_->entryLine = nullptr;
}

TEST_F(LoadState, TheKeptViewIsResumedWhenItStillExists) {
  struct Case {
    int32_t app, view, length;
    const char* switched;  // null: no switch
  } cases[] = {
      {-1, 0, 8, "special 0"}, {-1, 14, 8, "special 14"}, {-1, 15, 8, nullptr},  {-1, -1, 8, nullptr},
      {0, 2, 8, "app 0 view 2"}, {17, 0, 8, "app 17 view 0"}, {18, 0, 8, nullptr}, {3, 99, 8, nullptr},
      {-2, 0, 8, nullptr},     {0, 1, 4, nullptr},  // a record too short for two words
  };
  StartupServices* s = MutableStartupServices();
  static std::string names[64];
  s->specialViewRecord = [](int32_t i) -> const void* {
    names[i] = "special " + std::to_string(i);
    return &names[i];
  };
  s->appViewRecord = [](CalcState*, int32_t app, int32_t view) -> const void* {
    if (view > 5) return nullptr;  // the app has no such view
    names[32 + app] = "app " + std::to_string(app) + " view " + std::to_string(view);
    return &names[32 + app];
  };
  CoreLinks links;
  static std::string switched;
  links.switchViewAction = [](const void* record) {
    switched = *static_cast<const std::string*>(record);
    return int32_t(1);
  };
  InstallCoreLinks(links);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.app) + " " + std::to_string(c.view));
    switched.clear();
    auto* record = static_cast<int32_t*>(MemAlloc(8));
    record[0] = c.app;
    record[1] = c.view;
    core_->resumeView = record;
    core_->scratchWord = c.length;
    ResumeKeptView(core_.get());
    EXPECT_EQ(switched, c.switched ? c.switched : "");
    EXPECT_EQ(core_->resumeView, nullptr);  // consumed and freed
  }
  ResumeKeptView(core_.get());  // nothing kept: nothing happens
  EXPECT_EQ(core_->resumeView, nullptr);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

uint32_t g_openedAt = 99;
void RecordOpen(uint32_t position) { g_openedAt = position; }

// No "settings": the load writes one and arms the language choice at the current language; the
// hook sets the language under the highlight and opens the chooser; moves re-arm it bounded to
// the list; a choice is written to "settings"; backing out gives English.
TEST_F(LoadState, AMissingSettingsFileOffersTheLanguageChoice) {
  CoreLinks links;
  links.openLanguageChooser = RecordOpen;
  InstallCoreLinks(links);
  CalcState::LoadState(core_.get(), 0);
  EXPECT_TRUE(Exists(std::string(DATA) + "settings"));
  ASSERT_EQ(core_->perTurnHook, &LanguageChooser);
  EXPECT_EQ(core_->hookArgument, 1u);  // English is second in the list

  LanguageChooserMoved(1, -1);
  EXPECT_EQ(core_->hookArgument, 0u);
  core_->perTurnHook(core_->hookArgument);
  EXPECT_EQ(core_->perTurnHook, nullptr);
  EXPECT_EQ(g_openedAt, 0u);
  EXPECT_EQ(core_->persistent.language, 4);  // German, rebuilt in the language under the highlight

  LanguageChooserMoved(0, -1);
  EXPECT_EQ(core_->hookArgument, 0u);
  LanguageChooserMoved(6, +1);
  EXPECT_EQ(core_->hookArgument, 6u);

  LanguageChooserChosen(3);  // French
  EXPECT_EQ(core_->persistent.language, 3);
  PersistentBlock reread = DefaultPersistentBlock();
  ASSERT_EQ(ReadSystemSettings(&reread, nullptr), 1);
  EXPECT_EQ(reread.language, 3);

  LanguageChooserClosed();
  EXPECT_EQ(core_->persistent.language, 1);
}

int g_earlierRuns = 0;
void EarlierHook(uintptr_t argument) {
  gCalcState->perTurnHook = nullptr;
  g_earlierRuns += int(argument);
}

// A hook already waiting (the boot message of a memory warning) is not lost: it runs at the next
// turn and the language choice at the turn after.
TEST_F(LoadState, AWaitingHookRunsBeforeTheLanguageChoice) {
  g_earlierRuns = 0;
  core_->perTurnHook = EarlierHook;
  core_->hookArgument = 7;
  CalcState::LoadState(core_.get(), 0);
  ASSERT_NE(core_->perTurnHook, nullptr);
  core_->perTurnHook(core_->hookArgument);
  EXPECT_EQ(g_earlierRuns, 7);
  ASSERT_EQ(core_->perTurnHook, &LanguageChooser);
  EXPECT_EQ(core_->hookArgument, 1u);
}

}  // namespace
}  // namespace coretest
