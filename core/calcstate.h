// The core object: one instance, published behind gCalcState before CalcState::Start runs, never
// copied and never destroyed. Fields appear in their declaration order. Bytes the input pump
// thread writes are atomic. The windows of the subsystems above the core (menu bar, entry line,
// terminal) are held by pointer: those subsystems build them over the desktop when the core is
// constructed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/eventloop/messagequeue.h"
#include "core/homehistory.h"
#include "core/keptviews.h"
#include "core/persistentblock.h"
#include "core/uishared/chooseitem.h"
#include "numbers/plotranges.h"

struct AppViewEntry;

struct BcdReal;
struct CalcValue;
struct NameRecord;
struct NoteEntry;
struct ProgramRecord;
struct UserVariable;
struct ExamConfig;
struct CAppInstance;
class Cmenu;
class CCommandLine;
class CTerminal;
class Cwindow;
struct WindowEvent;
namespace Grapher {
class CPlotModel;
}

// Value table: A to Z and θ, Z0 to Z9, the home history, then the RPN history.
constexpr int VALUE_SLOT_REAL_FIRST = 0;
constexpr int VALUE_SLOT_COMPLEX_FIRST = 27;
constexpr int VALUE_SLOT_HOME_HISTORY = 37;
constexpr int HOME_HISTORY_SLOTS = 128;
constexpr int VALUE_SLOT_RPN_HISTORY = 165;
constexpr int RPN_HISTORY_SLOTS = 128;
constexpr int VALUE_TABLE_SLOTS = VALUE_SLOT_RPN_HISTORY + RPN_HISTORY_SLOTS;
constexpr int VALUE_SLOT_CLEARED_LAST = 165;  // slots 37 to 165 are cleared at each state load

constexpr int VIEW_WINDOW_COUNT = 16;
constexpr int CORE_TEXT_SLOTS = 5;            // the edit text in use, then the four most recent entries
constexpr int HOME_MATRIX_COUNT = 10;        // M0 to M9
constexpr int HOME_LIST_COUNT = 10;          // L0 to L9
constexpr size_t CORE_TEXT_BUFFER_UNITS = 34;  // writers cut at 33 units and a zero
constexpr size_t EXAM_BLOCK_BYTES = 176;
constexpr int INDICATOR_GENERATOR_COUNT = 4;
constexpr int CHAT_MESSAGE_COUNT = 32;

// View codes of the system's own views (the view index of their rows, whose app index is −1).
constexpr int32_t VIEW_CODE_APP_LIBRARY = 3;
constexpr int32_t VIEW_CODE_PROGRAM_CATALOG = 4;
constexpr int32_t VIEW_CODE_MATRIX_CATALOG = 5;
constexpr int32_t VIEW_CODE_LIST_CATALOG = 7;
constexpr int32_t VIEW_CODE_PROGRAM_EDITOR = 10;
constexpr int32_t VIEW_CODE_NOTES_CHOOSER = 11;
constexpr int32_t VIEW_CODE_NOTE_EDITOR = 12;
constexpr uint32_t ENTRY_MODE_RPN = 2;

// A 32-bit shift register of the exam indicator with its four tap bit positions.
struct IndicatorGenerator {
  uint32_t state = 0;
  uint8_t taps[4] = {};
};

// Power state bytes, numbered 1 to 6 (index n − 1).
constexpr int POWER_EXTERNAL = 2;
constexpr int POWER_LOW_BATTERY = 5;
constexpr int POWER_CRITICALLY_LOW = 6;
// CalcState::softKeyMenuState while the soft keys are a message box's.
constexpr uint32_t SOFT_KEY_STATE_MESSAGE_BOX = 31;

class CalcState;

// The current view's six data words: the note editor's pending note (its length, text and loaded
// byte, the list entry, a zero word and the list position) or the Inference numeric view's table.
struct CurrentViewData {
  uint32_t length = 0;
  char16_t* text = nullptr;  // not owned: the note entry's, or the view's table
  uint8_t loaded = 0;
  void* entry = nullptr;     // null: nothing pending
  uintptr_t zero = 0;
  int32_t index = 0;
};

// One queued deferred action, run by the outermost loop: callback(entry) when there is one, else a
// switch to the view action record.
struct DeferredEntry {
  const void* viewRecord = nullptr;
  void (*callback)(DeferredEntry* entry) = nullptr;
  void* argument = nullptr;
};

// The action that CalcState::RunInView runs: three arguments, the middle one a text.
using ViewAction = int32_t (*)(uintptr_t first, const char16_t* text, uintptr_t third);

// Runs once per loop turn while set; one-shot users clear it.
using PerTurnHook = void (*)(uintptr_t argument);

class CalcState {
 public:
  int32_t loopDepth = 0;
  void* casContext = nullptr;  // the CAS library's context, made afresh at each state load
  uint8_t shift = 0;      // latched
  uint8_t alpha = 0;      // latched for one key
  uint8_t alphaLock = 0;
  uint8_t lowerCase = 0;
  uint8_t refusalIconOff = 0;
  uint8_t powerState[6] = {};  // bytes 1 to 6
  uint8_t criticalBattery = 0;
  std::atomic<uint8_t> powerDownRequest{0};
  std::atomic<uint8_t> saveRequest{0};  // the host asks for the power-down's save alone
  uint8_t linkRequestPending = 0;  // the send-report flag: the next send shows its outcome
  uint8_t idleWaitMarker = 0;
  std::atomic<uint8_t> redrawRequest{0};  // also set by the link threads
  std::atomic<uint8_t> statusRefreshRequest{0};  // the battery changed: the status areas repaint
  uint8_t byte19 = 0;  // the busy byte: non-zero while the home view works on an entry
  uint8_t flashSilenced = 0;  // the silence flag: notice icons are not flashed while it is set
  // Wider than a byte, so the array can grow past 254 entries.
  uint32_t deferredCapacity = 0;
  uint32_t deferredCount = 0;
  DeferredEntry* deferred = nullptr;
  const AppViewEntry* viewAction = nullptr;  // the current view row
  // The option word: bit 1 gives the Geometry Plot view's prompt its "Hit" form.
  uint32_t optionWord = 0;
  KeptViewRecords keptViews;                  // the records of the rows left, until they open again
  void* resumeView = nullptr;        // view record read from "calc.settings", consumed by Start
  void* settingsBindings = nullptr;  // the table of settings-form bindings; null when there is none
  std::atomic<int32_t> idleTimer{0};  // software timer handle; −1 none; −2 handed to the OS power-saving state
  std::atomic<uint32_t> wakeGuard{0};  // tick until which input is held back
  uint8_t userAbort = 0;
  CAppInstance* currentApp = nullptr;
  CAppInstance** appInstances = nullptr;
  uint32_t* appKeys = nullptr;  // sort keys, parallel to the app instances
  DispatchFilter dispatchFilter = nullptr;  // called after a target left a message unhandled
  CalcValue* ans = nullptr;         // Ans of the algebraic and CAS entry
  CalcValue* rpnAnsList = nullptr;  // the list Ans returns in RPN entry
  Cmenu* menuBar = nullptr;
  CCommandLine* entryLine = nullptr;
  Cwindow* viewWindows[VIEW_WINDOW_COUNT] = {};
  // The open view's windows: its form, equation list or other window, and its numeric table.
  Cwindow* viewWindow = nullptr;
  Cwindow* numWindow = nullptr;
  // Set by the open plot view; answers 1 while it is idle.
  int32_t (*viewIdleHook)() = nullptr;
  Grapher::CPlotModel* plotModel = nullptr;
  // The plot words of the implicit plot's menu: the traced relation (−1 none), the intersection
  // option word and the current plot sketch.
  int32_t tracedRelation = -1;
  uint32_t intersectionOption = 0;
  void* plotSketch = nullptr;
  // The relation trace: its mode word (the class in bits 9 and up) and the four search words.
  uint32_t traceMode = 0;
  uint32_t traceSearch[4] = {};
  // The plot view's height above the soft-key bar, which the square zoom makes square.
  int32_t plotHeight = 219;
  // The trace record of the plot views: the traced curve (−1 none; every test of it is unsigned),
  // the app the record belongs to and the last traced x (undefined: none). The trace word is
  // traceWord below.
  int32_t tracedCurve = -1;
  CAppInstance* traceApp = nullptr;
  BcdReal lastTracedX{};
  // The Solve app's last one-equation solve: the x reached, the residual (the second point of the
  // finder), the finder's code and the Numeric view's row of the variable.
  struct SolveRecord {
    BcdReal x{};
    BcdReal residual{};
    int32_t code = 0;
    int32_t row = 0;
  } solveRecord;
  // The window before the last zoom; empty while its Xmin is undefined.
  PlotRangePair previousWindow{};
  // Offered each input event of the plot view first while the view is open; null otherwise.
  int32_t (*plotInputHook)(Cwindow* window, WindowEvent* event) = nullptr;
  // Which soft-key menu is up: SOFT_KEY_STATE_MESSAGE_BOX while a message box's keys are.
  uint32_t softKeyMenuState = 0;
  PersistentBlock persistent{};
  CalcValue* valueTable[VALUE_TABLE_SLOTS] = {};
  uint32_t randomState[2] = {};  // the random generator's two words
  void* clipboard = nullptr;     // 12-byte head, then its bytes
  char16_t* textSlots[CORE_TEXT_SLOTS] = {};
  uint32_t threeWords[3] = {};
  int32_t noteCount = 0;
  NoteEntry* notes = nullptr;
  int32_t programCount = 0;
  ProgramRecord** programs = nullptr;
  CalcValue* matrices[HOME_MATRIX_COUNT] = {};
  CalcValue* lists[HOME_LIST_COUNT] = {};
  // Bit n set while Mn or Ln holds a value that its file does not: written at the next save.
  uint16_t changedMatrices = 0;
  uint16_t changedLists = 0;
  int32_t userVariableCount = 0;
  UserVariable* userVariables = nullptr;
  int32_t examConfigCount = 0;
  ExamConfig* examConfigs = nullptr;
  CTerminal* terminal = nullptr;
  int32_t scratchWord = 0;
  char16_t textBuffer[CORE_TEXT_BUFFER_UNITS] = {};
  TChooseItem menuItem;  // the shared record that dynamic entry callbacks reset, fill and return
  MenuItemAction menuItemAction = nullptr;
  PerTurnHook perTurnHook = nullptr;
  uintptr_t hookArgument = 0;
  char16_t* programOrder = nullptr;  // names read from "calc.settings", consumed at load
  char16_t* noteOrder = nullptr;
  uint8_t examBlock[EXAM_BLOCK_BYTES] = {};         // the active exam block
  uint8_t pendingExamBlock[EXAM_BLOCK_BYTES] = {};  // received from the computer link, not started
  IndicatorGenerator indicators[INDICATOR_GENERATOR_COUNT];
  int32_t examTimer = 0;
  // The plot views' trace word: bit 0 tracing, bit 1 autoscale requested, bit 2 the split flag of
  // the window that saved the cursor, bits 3-11 its column and 12-19 its row (255: none saved).
  uint32_t traceWord = 0xFF000;
  void* heldDocument = nullptr;  // kept for the computer link; its word at offset 72 is its length
  uint32_t furtherWords[4] = {};
  // The entry counters of the algebraic history and the RPN stack: −1 until first used, never saved.
  int32_t historyCounters[2] = {-1, -1};
  uint32_t remotePick = 0;  // the computer's pick: key code 209 starts the app of this key
  uint8_t valueFlag = 0;    // the toolbox's picks type values (and constants their units) while set
  // The classroom chat's log, owned: message 0 the newest; bit i of the senders word is set when
  // message i was written here.
  char16_t* chatMessages[CHAT_MESSAGE_COUNT] = {};
  int32_t chatCount = 0;
  uint32_t chatSenders = 0;
  // The class poll installed last (owned; the empty record is 4 zero bytes) and the chat's
  // pending message text (owned).
  void* currentPoll = nullptr;
  char16_t* pendingMessage = nullptr;
  // The program the program editor opens on: its catalogue entry kind (0 a CAS function, 1 the
  // current app's program, 2 a user program; −1 none) and its name.
  int32_t editorProgramKind = -1;
  char16_t editorProgramName[32] = {};
  uint32_t remoteResetBlock[5] = {};  // cleared by the computer's reset of the home settings
  // The record the matrix editor opens on (the list editor's record + 1); kept across views.
  int32_t editorTarget = 0;
  // The colour programs draw in where a command is given none (15-bit screen form).
  uint16_t drawingColour = 0x0000;
  Cwindow* popupWindow = nullptr;  // the view's current pop-up window (an equation list)
  CurrentViewData viewData;
  int32_t currentNote = -1;  // the note the name forms act on (store order)
  // The rows last selected in the matrix and the list catalogues, each wide enough for its list.
  int32_t matrixCatalogRow = 0;
  int32_t listCatalogRow = 0;
  uint8_t casListFlag = 0;  // set while the CAS view's list exists
  // The one-variable statistics view's records while it is open: the computed analyses (104 bytes
  // each, owned, MemFree), their count, the analysis a failure was blamed on (-1 none) and the
  // view's numeric parameter record (owned by the view's opener).
  void* statResults = nullptr;
  int32_t statResultCount = 0;
  int32_t statFailingAnalysis = -1;
  void* statNumSetup = nullptr;

  // Every field zero except: the dispatch filter, the persistent block (the built-in defaults), the
  // indicator taps, the traced relation and the current note (none), and the windows the installed
  // start-up services build over the desktop.
  CalcState();
  // Frees only what no other owner releases: the records the views left behind.
  ~CalcState();
  CalcState(const CalcState&) = delete;
  CalcState& operator=(const CalcState&) = delete;

  uint32_t FlagWord() const { return persistent.flags; }

  // Posts {type 1, code} to the focused window and dispatches at once with the dispatch filter.
  static int32_t PostAndDispatch(CalcState* core, uint8_t keyCode);
  // Runs action(first, text, third), switching to record first when the current view action is
  // codeA or codeB (or either is −2); a refused switch defers the whole call and answers 0.
  static int32_t RunInView(CalcState* core, ViewAction action, uintptr_t first, const char16_t* text, uintptr_t third,
                           int32_t codeA, int32_t codeB, const void* record);
  // The record (owned from then on) becomes the current poll; the old one is freed → 1.
  static int32_t SetCurrentPoll(CalcState* core, void* record);
  // Appends a deferred entry; 0 when the array cannot grow (nothing is queued then).
  static int32_t AppendDeferred(CalcState* core, const DeferredEntry& entry);
  // Saves the state and powers the device down; returns after wake-up. The flag is not used.
  static void PowerDown(CalcState* core, int32_t unused);

  // Start-up after construction: queue, stored state, resumed view, idle timer, input pump, then
  // the main event loop, which does not return.
  static void Start(CalcState* core);
  // Loads the stored state; clean (or key 19 held) starts from the defaults and empty containers.
  static void LoadState(CalcState* core, int32_t clean);
  // Writes "calc.settings" from the core object (A to Z, θ and Z0 to Z9 packed into its block
  // first). 0 when written; −1 when it could not be, the previous file kept.
  static int32_t SaveCalcSettings(CalcState* core);
  // The CAS context made afresh (by the CAS bridge, when it is installed).
  static void ResetCasContext(CalcState* core);
  // Publishes the language and number format of the persistent block to the text services.
  static void PublishSettings(CalcState* core);
  // 1 when the entry mode is RPN (flag-word bits 7-8 = 2), the busy byte is 0 and the current view
  // is neither the program editor (code 10) nor the note editor (code 12).
  static int32_t IsRpnEntryActive(const CalcState* core);
  // 1 when the current view row belongs to no app (app index −1) and has that view code.
  static int32_t IsCurrentViewAction(const CalcState* core, int32_t code);

  // Entry evaluation (core/entry/). The oldest recent entry freed, the others moved down one slot,
  // a copy of the entry line's text made the newest (slot 1).
  static void PushRecentText(CalcState* core);
  // The entry line's text parsed and evaluated: a syntax error puts the cursor at it, an error
  // value shows its message; a good result with push goes to the recent entries. The caller owns
  // the result (a temporary, or the parse error).
  static CalcValue* EvaluateEditLine(CalcState* core, int32_t push);
  // The entry line's text parsed as a name (by the CAS): 1 with its kind recorded, the text pushed
  // and the line emptied; else the cursor at the error, "Error: Syntax Error" shown, 0.
  static int32_t ParseEditLineName(CalcState* core, NameRecord* record);
  // x in the Home number format and digits, at most capacity − 1 units and a terminator; → out.
  static char16_t* FormatReal(CalcState* core, const BcdReal* x, char16_t* out, int32_t capacity);

  // Closes every pop-up (help, terminal, message boxes, choosers, pop-up forms) before a view switch;
  // 0 inside a nested event loop or when a form keeps itself open, else 1. The flag byte is set when
  // the terminal was hidden. Built by the window system (ui/forms/popups.cpp).
  static int32_t CloseAllPopups(CalcState* core, uint8_t* flag);
  // Makes record (null: the home record) the current view action: pop-ups closed, the old leave
  // hook, the entry line hidden, the new enter hook. 0 when refused (a nested event loop), else 1.
  // Built by the window system (ui/services/viewswitch.cpp).
  static int32_t SwitchViewAction(CalcState* core, const AppViewEntry* record);
  // Releases the home history values (rpn 0: slots from 37) or the RPN history values (slots from
  // 165), as many as the block's count says, from the last down; the count becomes 0.
  static void ClearHistory(CalcState* core, int32_t rpn);
  // List 0 (the algebraic history) or 1 (the RPN stack).
  static HistoryList History(CalcState* core, int32_t list);
  // Stores value (one reference added) and id (scroll offset cleared) as the newest entry; a full
  // list releases its oldest value. Answers 1.
  static int32_t AddHistoryEntry(CalcState* core, CalcValue* value, HistoryId id, int32_t list);
  // Entry i released and the older ones moved up: 1; 0 when i is not below the count.
  static int32_t DeleteHistoryEntry(CalcState* core, int32_t list, int32_t index);
  // The number of a new entry: the counter (taken once from the list's largest number) plus one.
  static uint32_t NextHistoryNumber(CalcState* core, int32_t list);

  // The program and note lists (core/programs/). Ordering lists the files, then moves the names of
  // the kept order list to the front in that order, and frees the order list.
  static void AddProgram(CalcState* core, ProgramRecord* program);  // appended, one slot at a time
  // all, or an index at or beyond the end: every program; a negative index: nothing.
  static void DeletePrograms(CalcState* core, int32_t index, int32_t all);
  static int32_t FindProgramIndex(const CalcState* core, const char16_t* text);  // earliest match, or −1
  static ProgramRecord* FindProgram(const CalcState* core, const char16_t* name);  // that match, or null
  static void OrderPrograms(CalcState* core);
  static void OrderNotes(CalcState* core);
  static int32_t FindNote(const CalcState* core, const char16_t* name);  // over 32 units, or −1
  static void DeleteNotes(CalcState* core, int32_t index, int32_t all);
  // Mn or Ln (n 0 to 9) marked as changed, so that the next save writes its file.
  static void MarkMatrixChanged(CalcState* core, int32_t n);
  static void MarkListChanged(CalcState* core, int32_t n);
  // The index of the user variable whose record holds that very value, or −1.
  static int32_t FindUserVariableByValue(const CalcState* core, const CalcValue* value);

  // The app list (core/programs/appinstance_list.cpp). The current app left (its leave hook), the
  // instance made current and the settings copied to the CAS; with start, its start hook, view 0
  // and its program's "START".
  static void SetCurrentApp(CalcState* core, CAppInstance* instance, int32_t start);
  // The instance at that list position moved to the front with its key; null outside the list.
  static CAppInstance* MoveAppToFront(CalcState* core, int32_t index);
  // The instance at that list position moved to the front and started.
  static void StartAppAt(CalcState* core, int32_t index);
  // SetCurrentApp with the instance of that name; without one, the first instance of the list.
  static void SetCurrentAppByName(CalcState* core, const char16_t* name, int32_t start);
  // A built-in app reset (its result); any other removed with its files and destroyed (1).
  static int32_t DeleteApp(CalcState* core, CAppInstance* instance);
  // View index of the current app opened, or the program's function of that name run → 1; 0 with
  // the refusal signal when exam mode, the view table or the program refuses it.
  static int32_t RunAppAction(CalcState* core, int32_t view, const char16_t* functionName);
  // Ends exam mode: the block cleared and saved, the lights off; a calculator in the power-saving
  // state (idle handle −2) gets a 30,000-ms idle timer again (core/examclock/).
  static void ResetPowerState(CalcState* core);
};

extern CalcState* gCalcState;

// Bit 0 of the persistent block's statistics word (0 without a core object).
int32_t StatsSettingsFlag();
// v modulo 8 into bits 1 to 3 of the statistics word; its other bits stay.
void SetStatsSettingsField(int32_t v);

// A real in that number format (0-3) and digits, cut to capacity units with the terminator; → out.
char16_t* FormatRealInFormat(const BcdReal* x, char16_t* out, int32_t capacity, uint32_t format, uint32_t digits);
