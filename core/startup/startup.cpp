#include "core/startup/startup.h"
#include "core/startup/languagechooser.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/appres.h"
#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/matrixfiles.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/examclock/examclock.h"
#include "core/examclock/factoryrecord.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/keyboard/globalkeys.h"
#include "core/keyboard/inputpump.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistance.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "core/startup/bootparam.h"
#include "core/startup/startupservices.h"
#include "core/timers/timerlist.h"
#include "numbers/bcdcomplex.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"
#include "numbers/values.h"
#include "numbers/vars.h"
#include "platform/mirel/mirel.h"

uint8_t* gSharedWorkBuffer = nullptr;

namespace {

constexpr const char16_t* CAS_SETTINGS_FILE = u"cas.settings";
constexpr const char16_t* CALC_SETTINGS_FILE = u"calc.settings";
constexpr int32_t PLATFORM_OPTION_85 = 85, PLATFORM_OPTION_87 = 87;
constexpr uint8_t VALUE_TYPE_LIST = 6;
constexpr uint32_t EXAM_FEATURE_CAS = 7;

TimerList g_timerList;
MessageQueue g_messageQueue;

// Seconds since 1970 of the OS clock's local date and time.
int64_t ClockSeconds() {
  mirel::ClockRecord c;
  if (mirel::ClockRead(&c) != 0) return 0;
  int64_t y = c.year, m = c.month, d = c.day;
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  return days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

// The per-turn hook of a start after a memory warning: shown once, at the earliest turn.
void BootMessageHook(uintptr_t text) {
  if (gCalcState) gCalcState->perTurnHook = nullptr;
  if (Startup().showTextMessageBox) Startup().showTextMessageBox(reinterpret_cast<const char16_t*>(text));
}

void HoldValue(CalcValue** slot, CalcValue* value) {
  if (!value || ValueIsError(value)) return;
  ValueAddRef(value);
  *slot = value;
}

void ReleaseSlot(CalcValue** slot) {
  if (*slot) ValueRelease(*slot);
  *slot = nullptr;
}

CalcValue* ValueFromBlob(const Blob& blob) {
  if (!blob.bytes || blob.size == 0 || !Startup().valueFromImage) return nullptr;
  return Startup().valueFromImage(blob.bytes, blob.size);
}

// A history slot's value as it was stored: a result may be an error (1/0 gives one), which is the
// shared constant of its code unless it carries a loop level.
void HoldHistoryValue(CalcValue** slot, CalcValue* value) {
  if (value && ValueIsError(value) && reinterpret_cast<const ErrorObject*>(value)->level == 0) {
    const uint8_t code = ErrorCodeOf(value);
    ValueDestroyIfUnused(value);
    value = ErrorConstant(code);
  }
  ValueAddRef(value);
  *slot = value;
}

void LoadMatricesAndLists(CalcState* core, bool clean) {
  core->changedMatrices = core->changedLists = 0;  // each value is what its file holds
  for (uint32_t i = 0; i < HOME_MATRIX_COUNT; ++i) {
    ReleaseSlot(&core->matrices[i]);
    CalcValue* m = clean ? NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, false) : LoadMatrixFile(i);
    HoldValue(&core->matrices[i], m);
  }
  for (uint32_t i = 0; i < HOME_LIST_COUNT; ++i) {
    ReleaseSlot(&core->lists[i]);
    CalcValue* l = nullptr;
    if (!clean) {
      Blob image = ReadListFileImage(i);
      l = ValueFromBlob(image);
      BlobFree(&image);
      if (l && ValueTypeOf(l) != VALUE_TYPE_LIST) {
        ValueDestroyIfUnused(l);
        l = nullptr;
      }
    }
    if (!l) l = NewList(0);
    HoldValue(&core->lists[i], l);
  }
}

template <typename T>
T* Take(Blob* blob) {
  T* p = reinterpret_cast<T*>(blob->bytes);
  blob->bytes = nullptr;
  blob->size = 0;
  return p;
}

// What "calc.settings" carried, into the core object. The content keeps what is not taken.
void TakeCalcSettings(CalcState* core, CalcSettingsContent* content) {
  // Record 1: the app list, each stored name with its key; RebuildAppList completes it.
  RestoreAppList(core, content);
  // Record 4: the view to resume, (app index or −1, view code).
  MemFree(core->resumeView);
  core->resumeView = nullptr;
  if (content->hasResumeView) {
    if (auto* view = static_cast<int32_t*>(MemAlloc(2 * sizeof(int32_t)))) {
      view[0] = content->resumeApp;
      view[1] = content->resumeView;
      core->resumeView = view;
      core->scratchWord = int32_t(content->resumeLength);
    }
  }
  for (size_t i = 0; i < CORE_TEXT_SLOTS && i < sizeof content->texts / sizeof content->texts[0]; ++i) {
    MemFree(core->textSlots[i]);
    core->textSlots[i] = content->texts[i];
    content->texts[i] = nullptr;
  }
  MemFree(core->clipboard);
  core->clipboard = Take<void>(&content->clipboard);
  MemFree(core->programOrder);
  core->programOrder = Take<char16_t>(&content->programOrder);
  MemFree(core->noteOrder);
  core->noteOrder = Take<char16_t>(&content->noteOrder);
  MemFree(core->heldDocument);
  core->heldDocument = Take<void>(&content->heldDocument);

  // The histories: only the slots whose value could be read count.
  uint32_t home = 0, rpn = 0;
  for (uint32_t i = 0; i < content->homeCount && i < HOME_HISTORY_SLOTS; ++i) {
    CalcValue* v = ValueFromBlob(content->home[i]);
    if (!v) break;
    HoldHistoryValue(&core->valueTable[VALUE_SLOT_HOME_HISTORY + i], v);
    ++home;
  }
  for (uint32_t i = 0; i < content->rpnCount && i < RPN_HISTORY_SLOTS; ++i) {
    CalcValue* v = ValueFromBlob(content->rpn[i]);
    if (!v) break;
    HoldHistoryValue(&core->valueTable[VALUE_SLOT_RPN_HISTORY + i], v);
    ++rpn;
  }
  core->persistent.homeHistoryCount = int32_t(home);
  core->persistent.rpnHistoryCount = int32_t(rpn);

  // Records 15-17: a user variable is kept when its value can be read.
  for (uint32_t i = 0; i < content->userCount && content->userNames && content->userValues; ++i) {
    CalcValue* v = ValueFromBlob(content->userValues[i]);
    if (!v) continue;
    char16_t name[USER_VARIABLE_NAME_UNITS];
    std::memcpy(name, content->userNames[i], sizeof name);
    name[USER_VARIABLE_NAME_UNITS - 1] = 0;
    if (!StoreUserVariable(core, name, v)) ValueDestroyIfUnused(v);
  }

  ReleaseSlot(&core->ans);
  HoldValue(&core->ans, ValueFromBlob(content->ans));
  ReleaseSlot(&core->rpnAnsList);
  CalcValue* list = ValueFromBlob(content->rpnAns);
  if (list && ValueTypeOf(list) != VALUE_TYPE_LIST) {
    ValueDestroyIfUnused(list);
    list = nullptr;
  }
  HoldValue(&core->rpnAnsList, list);
}

// A to Z and θ, then Z0 to Z9, from the packed fields of the persistent block, one reference each.
void RebuildVariables(CalcState* core) {
  const PersistentBlock& b = core->persistent;
  for (size_t i = 0; i < REAL_VARIABLE_COUNT; ++i) {
    CalcValue** slot = &core->valueTable[VALUE_SLOT_REAL_FIRST + i];
    ReleaseSlot(slot);
    BcdReal x = LoadPackedReal(PackedReal{b.realVariables[i]});
    if (auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)))) {
      RealValueFromBcd(v, &x);
      HoldValue(slot, v);
    }
  }
  for (size_t i = 0; i < COMPLEX_VARIABLE_COUNT; ++i) {
    CalcValue** slot = &core->valueTable[VALUE_SLOT_COMPLEX_FIRST + i];
    ReleaseSlot(slot);
    BcdComplex z;
    z.re = LoadPackedReal(PackedReal{b.complexVariables[i][0]});
    z.im = LoadPackedReal(PackedReal{b.complexVariables[i][1]});
    HoldValue(slot, NewComplex(&z, 0));
  }
}

}  // namespace

// Step 5 of Start: the view kept in "calc.settings", when it can still be shown.
void ResumeKeptView(CalcState* core) {
  auto* view = static_cast<int32_t*>(core->resumeView);
  const StartupServices& s = Startup();
  const void* record = nullptr;
  if (view && core->scratchWord >= int32_t(2 * sizeof(int32_t))) {
    int32_t app = view[0], entry = view[1];
    if (app == -1 && entry >= 0 && entry < SPECIAL_VIEW_COUNT && s.specialViewRecord)
      record = s.specialViewRecord(entry);
    else if (app >= 0 && app < BUILT_IN_APP_COUNT && entry >= 0 && s.appViewRecord)
      record = s.appViewRecord(core, app, entry);
  }
  if (record && Links().switchViewAction) Links().switchViewAction(record);
  MemFree(core->resumeView);
  core->resumeView = nullptr;
}

void InstallBootMessage(CalcState* core, int32_t mode) {
  if (mode != BOOT_MODE_MEMORY_FULL && mode != BOOT_MODE_CLEARING) return;
  core->perTurnHook = BootMessageHook;
  core->hookArgument = reinterpret_cast<uintptr_t>(mode == BOOT_MODE_MEMORY_FULL ? BOOT_TEXT_MEMORY_FULL : BOOT_TEXT_CLEARING);
}

void MarkHeldKeys(uint32_t heldKeys) {
  for (uint32_t code : {heldKeys & 0xFFFFu, heldKeys >> 16}) {
    if (code == 0) continue;
    int32_t key = KeyFromOsCode(code);
    if (key >= 0) MarkKeyHeld(key);
  }
}

int32_t AppMainDispatch(uint32_t launchCode, uint32_t noKeys, uint32_t heldKeys) {
  if (launchCode != 0) return launchCode == LAUNCH_CODE_RESULT_5 ? APP_MAIN_DONE : APP_MAIN_REFUSED;
  if (!noKeys) MarkHeldKeys(heldKeys);
  CalculatorMain();
  return APP_MAIN_DONE;
}

void CalculatorMain() {
  const StartupServices& s = Startup();
  // 1. The runtime library and the OS.
  errno = 0;
  std::setlocale(LC_ALL, "C");
  mirel::PlatformOption(PLATFORM_OPTION_85, 2, 1);
  mirel::PlatformOption(PLATFORM_OPTION_87, 2, 1);
  mirel::OsStart(0, 0);
  // 2.
  std::srand(static_cast<unsigned>(ClockSeconds()));
  // The CAS runs on this thread, whichever thread first reaches it.
  if (s.claimCasThread) s.claimCasThread();
  // 3-4. The timer list exists before the timer thread runs.
  TimerList::Init(&g_timerList);
  gTimerList = &g_timerList;
  ThreadTimerInit();
  StartTimerThread();
  // 5.
  void* linkManager = s.linkManagerStart ? s.linkManagerStart() : nullptr;
  // 6. Desktop and frame buffer.
  if (s.initDisplay) s.initDisplay();
  if (s.desktopHasFlag && s.desktopSetFlags && !s.desktopHasFlag(DESKTOP_STARTED)) s.desktopSetFlags(DESKTOP_STARTED, 1);
  // 7. The core object lives for the rest of the program.
  void* memory = MemAlloc(sizeof(CalcState));
  if (memory) {
    gCalcState = new (memory) CalcState();
    CalcState::Start(gCalcState);
  }
  // 8. Reached when the OS ends the program.
  if (linkManager && s.linkManagerDestroy) s.linkManagerDestroy(linkManager);
}

void CalcState::Start(CalcState* core) {
  // 1. A start cut off once (a kill, a power cut) says nothing about the files: the next one loads
  // them again. Only a start that stopped in that second start too, while or after loading, starts
  // clean, and the files it does not read are set aside, not deleted. Erasing the data folder is the
  // reset the user asks for.
  int32_t mode = GetBootMode();
  bool clean = mode == BOOT_MODE_RELOADING || mode == BOOT_MODE_RELOADED;
  bool again = clean || mode == BOOT_MODE_LOADING || mode == BOOT_MODE_LOADED;
  // 2. The queue exists before the input pump starts.
  MessageQueue::Init(&g_messageQueue);
  gMessageQueue = &g_messageQueue;
  // 3.
  InstallBootMessage(core, mode);
  SetBootMode(again ? BOOT_MODE_RELOADING : BOOT_MODE_LOADING);
  // 4.
  LoadState(core, clean);
  SetBootMode(again ? BOOT_MODE_RELOADED : BOOT_MODE_LOADED);
  // 5.
  ResumeKeptView(core);
  // 6.
  core->idleTimer.store(TimerList::Arm(gTimerList, IDLE_POWER_OFF_MS, AutoPowerOffTick, 0));
  SetBootMode(BOOT_MODE_NORMAL);
  // 7. The worker that power-down suspends.
  StartInputPump();
  // 8.
  core->criticalBattery = 0;
  core->loopDepth = 0;
  RunEventLoop(core, nullptr);
}

void CalcState::LoadState(CalcState* core, int32_t clean) {
  const StartupServices& s = Startup();
  // 1.
  bool keyClean = IsKeyDown(KEY_CLEAN_START) != 0;
  bool fromDefaults = clean || keyClean;
  // 2.
  ResetCasContext(core);
  for (int i = VALUE_SLOT_HOME_HISTORY; i <= VALUE_SLOT_CLEARED_LAST; ++i) ReleaseSlot(&core->valueTable[i]);
  // 3.
  if (core->entryLine && s.entryLineSetFlags) s.entryLineSetFlags(core->entryLine, ENTRY_LINE_STARTED, 1);
  if (gMessageQueue) gMessageQueue->hook = GlobalKeyHandler;
  MemFree(gSharedWorkBuffer);
  gSharedWorkBuffer = static_cast<uint8_t*>(MemAlloc(SHARED_WORK_BUFFER_BYTES));
  // 4. The copy brings the theme bytes and bits of the defaults too.
  core->persistent = DefaultPersistentBlock();
  core->currentApp = nullptr;
  core->viewAction = nullptr;
  MemFree(core->resumeView);
  core->resumeView = nullptr;
  MemFree(core->appInstances);
  core->appInstances = nullptr;
  MemFree(core->appKeys);
  core->appKeys = nullptr;
  ReleaseProgramList(core);
  ReleaseNoteList(core);
  // 5. "calc.settings" only; what follows it runs once, below.
  if (clean) {
    // The recovery from starts that keep failing: what it does not read is kept aside, never
    // overwritten by the next save.
    FileSetAside(FILE_SYSTEM, CAS_SETTINGS_FILE);
    FileSetAside(FILE_SYSTEM, CALC_SETTINGS_FILE);
  } else if (keyClean) {
    FileDelete(FILE_SYSTEM, CAS_SETTINGS_FILE);  // the reset the user asked for
  } else {
    CalcSettingsContent content;
    CalcSettingsContentInit(&content);
    CalcSettingsLoad loaded = LoadCalcSettings(&core->persistent, &content);
    if (loaded == CalcSettingsLoad::Loaded) TakeCalcSettings(core, &content);
    CalcSettingsContentFree(&content);
    if (s.loadCasSettingsOnce) s.loadCasSettingsOnce(core);
    if (loaded == CalcSettingsLoad::Defaults && s.rebuildAppList) s.rebuildAppList();
    if (s.applyTheme) s.applyTheme(core);
  }
  // 6.
  if (IsDisabledByExamMode(EXAM_FEATURE_CAS)) core->persistent.casFlag = 0;
  if (!keyClean && s.rebuildAppList) s.rebuildAppList();
  // 7.
  if (core->persistent.version != DefaultPersistentBlock().version) core->persistent = DefaultPersistentBlock();
  // 8.
  if (!core->ans) HoldValue(&core->ans, NewString(0));
  if (!core->rpnAnsList) {
    CalcValue* list = NewList(1);
    CalcValue* text = NewString(0);
    if (list && !ValueIsError(list) && text && !ValueIsError(text)) {
      ListSetItem(list, 0, text);
      HoldValue(&core->rpnAnsList, list);
    } else {
      if (list && !ValueIsError(list)) ValueDestroyIfUnused(list);
      if (text && !ValueIsError(text)) ValueDestroyIfUnused(text);
    }
  }
  // 9.
  RebuildVariables(core);
  // 10. "settings" wins over the copies in "calc.settings".
  uint32_t chooserPosition = 0;
  if (!ReadSystemSettings(&core->persistent, &chooserPosition)) ArrangeLanguageChoice(core, chooserPosition);
  if (s.rebuildAppList) s.rebuildAppList();
  if (core->persistent.brightness > BRIGHTNESS_MAX) core->persistent.brightness = BRIGHTNESS_MAX;
  SetBrightness(core->persistent.brightness);
  // 11.
  LoadMatricesAndLists(core, fromDefaults);
  // 12. The order lists are consumed here.
  CalcState::OrderPrograms(core);
  CalcState::OrderNotes(core);
  PublishSettings(core);
  // 13. The exam in force survives a restart through the factory record.
  RtcAlarmInstall(nullptr);
  LoadExamBlock(core);
  ExamRuntimeRestart(core);
  // 14.
  if (core->entryLine && s.entryLineSetUp) s.entryLineSetUp(core->entryLine);
  if (Links().switchViewAction) Links().switchViewAction(nullptr);
}
