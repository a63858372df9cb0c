/*
 * Ties the probe collection model to the calculator's app: views, soft keys, settings and the
 * interface's plug. Opening a view creates the model if needed and a plot window, connects to an
 * attached interface and arms the service timer, whose callback runs the model's tick. Leaving the
 * view stops the run and stores the window; leaving the app destroys the model. Key labels follow
 * the model's state, and several actions refuse when their label is null. Readings arrive on
 * another thread, so the model pointer changes only under a lock.
 */
#include "apps/stats/dederizuzovo/streamerapp.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "apps/framework/appinstance_records.h"
#include "apps/framework/apphooks.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/dederizuzovo/experimentform.h"
#include "apps/stats/dederizuzovo/streamerexport.h"
#include "apps/stats/dederizuzovo/streamerforms.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerplot.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "core/calcstate.h"
#include "core/menus/appstartbyname.h"
#include "core/programs/appinstance.h"
#include "numbers/dcboperationsc.h"
#include "core/eventloop/corelinks.h"
#include "core/langtext.h"
#include "core/timers/timerlist.h"
#include "link/connection.h"
#include "link/data_streamer_listener.h"
#include "link/usb_subsystem.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t APP = 14;
constexpr uint32_t HELP_STREAMER = 345;
constexpr uint32_t HELP_SYMBOLIC_SETUP = 12;
constexpr uint32_t TEXT_NOT_DETECTED = 1660;
constexpr uint32_t ATTACH_POLL_MS = 100;
constexpr int ATTACH_POLLS = 50;  // the interface's type is known well within 5 s of the plug
constexpr uint32_t METER_PERIODS[3] = {1000, 1500, 500};

// The receive handler runs on the link manager's thread: the model is released only under this lock.
std::mutex g_handlerLock;
std::unique_ptr<CStreamData> g_model;
// Owned here: OpenView creates it, ClosePlot deletes it, and it is null while no view is open.
CStreamerPlot* g_plot = nullptr;
void (*g_previousNotice)(uint32_t, uint32_t) = nullptr;
std::atomic<int> g_polls{0};

using Guard = std::lock_guard<std::recursive_mutex>;

// Holding the lock for the whole call keeps DestroyModel from taking the model away while the link
// is still delivering readings to it.
void OnStreamerData() {
  std::lock_guard<std::mutex> guard(g_handlerLock);
  if (g_model) g_model->link.OnDataAvailable();
}

void Redraw(CStreamData*) {
  if (g_plot) g_plot->flags |= WINDOW_REDRAW;
}

// ---- The interface's plug ----

bool InterfaceAttached() {
  CLinkManager* link = GetCurrentLink();
  return link && link->AttachedType() == LINK_TYPE_STREAMER;
}

void OpeningTicks(CStreamData* m);

uint32_t ServiceTimer(int32_t, uintptr_t) {
  CStreamData* m = g_model.get();
  // Without a model or a window the timer ends itself. The id is cleared with it, or ArmTimer
  // would take the timer for a running one.
  if (!m || !g_plot) {
    if (m) m->timerId = 0;
    return 0;
  }
  // Nothing goes out before the interface's type is known: a write then would wait for the bus.
  if (!InterfaceAttached()) {
    Redraw(m);
    return 1;
  }
  // The interface came after the view opened: the opening's connection first.
  if (m->tickPhase == TICK_CONNECT) {
    OpeningTicks(m);
    return 1;
  }
  return m->ServiceTick();
}

// A nonzero timerId means the timer is already running, so repeated calls leave a single one. The
// callback finds the model through g_model, not through an argument.
void ArmTimer(CStreamData* m) {
  if (!gTimerList || m->timerId) return;
  m->timerId = TimerList::Arm(gTimerList, m->tickPeriodMs, ServiceTimer, 0);
}

void KillTimer(CStreamData* m) {
  if (m && m->timerId && gTimerList) TimerList::KillAndClear(gTimerList, &m->timerId);
}

// Connect, check readiness, then run, as each view opening does.
void OpeningTicks(CStreamData* m) {
  // ServiceTick acts on the phase it finds, so each phase is set just before its tick. Connecting
  // comes first because it is the one phase ServiceTick runs without channels. The running phase
  // stays set for the timer's later ticks.
  m->tickPhase = TICK_CONNECT;
  m->ServiceTick();
  m->tickPhase = TICK_READINESS;
  m->ServiceTick();
  m->tickPhase = TICK_RUNNING;
  m->ServiceTick();
}

// The model is complete, with its redraw hook, before it is published under the lock, and the data
// handler is set last. The handler therefore meets no half-built model.
CStreamData* EnsureModel() {
  if (g_model) return g_model.get();
  auto model = std::make_unique<CStreamData>();
  model->redraw = Redraw;
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_model = std::move(model);
  }
  SetStreamerDataHandler(OnStreamerData);
  return g_model.get();
}

// The timer and the handler go first, so nothing new reaches the model. Taking the lock then waits
// for a handler call in progress. The model itself is destroyed at the end of the function, after
// the lock is released.
void DestroyModel() {
  if (!g_model) return;
  KillTimer(g_model.get());
  SetStreamerDataHandler(nullptr);
  std::unique_ptr<CStreamData> model;
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    model = std::move(g_model);
  }
}

void ClosePlot() {
  if (!g_plot) return;
  // The calculator state must not keep a pointer to the window deleted next.
  if (gCalcState && gCalcState->viewWindow == g_plot) gCalcState->viewWindow = nullptr;
  delete g_plot;
  g_plot = nullptr;
}

bool ExportAllowed(CStreamData& m) {
  return m.StoredCount() > 0 && m.stopped && m.viewMode == VIEW_GRAPH;
}

// ---- Soft keys ----

void RefreshKeys() {
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  if (g_plot) g_plot->flags |= WINDOW_REDRAW;
}

const char16_t* StartLabelOf(CStreamData* m) {
  return m && !m->stopped ? u"Stop" : u"Start";
}
const char16_t* StartLabel(const SoftKey*) { return StartLabelOf(g_model.get()); }

void StartAction(const SoftKey*, int32_t) {
  StreamerStartCheck();
  RefreshKeys();
}

// Both tests are needed: a probe plugged in after the channels were assigned has no channel, and a
// port that keeps its channel may have lost its probe.
bool PortCollects(const CStreamData& m, uint32_t port) { return m.link.PortHasSensor(port) && m.ChannelOfPort(port) != 255; }

uint32_t PortsWithChannel(const CStreamData& m) {
  uint32_t n = 0;
  for (uint32_t p = 0; p < 4; ++p) n += PortCollects(m, p);
  return n;
}

// With one channel there is nothing to choose. The null answer also serves ChanAction as its test,
// so the key's label and its action agree.
const char16_t* ChanLabelOf(CStreamData* m) {
  return m && PortsWithChannel(*m) > 1 && m->channelCount > 1 ? u"Chan" : nullptr;
}
const char16_t* ChanLabel(const SoftKey*) { return ChanLabelOf(g_model.get()); }

const SoftKeySet* ChannelMenu();

void ChanAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (!m || !ChanLabel(nullptr)) {
    FlashErrorIcon();
    return;
  }
  // The channel menu over the menu it came from (the Plot or the marking menu); "OK" goes back.
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(ChannelMenu(), 1);
  RefreshKeys();
}

// The channel menu: keys 1-4 "CH 1" … "CH 4" for the ports with a channel (the selected one
// dotted), "OK" on key 6.
template <uint32_t PORT>
const char16_t* ChannelLabel(const SoftKey*) {
  return StreamerChannelKeyLabel(g_model.get(), PORT);
}

void ChannelAction(const SoftKey*, int32_t index) {
  CStreamData* m = g_model.get();
  if (!m || index < 0 || index > 3 || !PortCollects(*m, uint32_t(index))) {
    FlashErrorIcon();
    return;
  }
  m->SetSelectedPort(uint32_t(index));
  // The running tick copies selectedPort to activePort as well; setting it here makes the change
  // count before the next tick.
  m->activePort = uint8_t(index);
  RefreshKeys();
}

void ChannelOkAction(const SoftKey*, int32_t) {
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(0);
  RefreshKeys();
}

// Key 2 holds zoom (0) or pan (1).
uint8_t g_zoomPanKey = 0;

const char16_t* ZoomPanLabelOf(CStreamData* m) {
  const bool on = m && m->plot.cursorMode == g_zoomPanKey;
  if (g_zoomPanKey == 0) return on ? u"Zoom\u2022" : u"Zoom";
  return on ? u"Pan\u2022" : u"Pan";
}
const char16_t* ZoomPanLabel(const SoftKey*) { return ZoomPanLabelOf(g_model.get()); }

// The first press turns on the mode the key shows; a press while that mode is on switches to the
// other. From trace mode with the key on zoom, the cursor mode goes to 0, then 1, then 0 again.
void ZoomPanAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (!m) return;
  if (m->plot.cursorMode == g_zoomPanKey) g_zoomPanKey ^= 1;
  m->plot.cursorMode = g_zoomPanKey;
  RefreshKeys();
}

bool ScopeRun(const CStreamData& m) { return !m.stopped && m.link.scopeMode; }

// One key with two uses: trace cursor (mode 2) for a stopped graph with samples, trigger cursor
// (mode 3) during a scope run. In other states it has no label.
const char16_t* TraceLabelOf(CStreamData* m) {
  if (!m) return nullptr;
  if (ExportAllowed(*m)) return m->plot.cursorMode == 2 ? u"Trace\u2022" : u"Trace";
  if (ScopeRun(*m)) return m->plot.cursorMode == 3 ? u"Trgr\u2022" : u"Trgr";
  return nullptr;
}
const char16_t* TraceLabel(const SoftKey*) { return TraceLabelOf(g_model.get()); }

void TraceAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (!m || !TraceLabel(nullptr)) {
    FlashErrorIcon();
    return;
  }
  m->plot.cursorMode = ExportAllowed(*m) ? 2 : 3;
  RefreshKeys();
}

const char16_t* ExportLabelOf(CStreamData* m) {
  if (!m) return nullptr;
  if (ExportAllowed(*m)) return u"Export";
  if (!m->stopped) return m->link.scopeMode ? u"Scope\u2022" : u"Scope";
  return nullptr;
}
const char16_t* ExportLabel(const SoftKey*) { return ExportLabelOf(g_model.get()); }

// During a run the key toggles scope mode and forgets a trigger already found. When stopped, the
// label test has already made sure there are samples in the graph view, so marking can begin.
void ExportAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (!m || !ExportLabel(nullptr)) {
    FlashErrorIcon();
    return;
  }
  if (!m->stopped) {
    m->link.scopeMode = m->link.scopeMode ? 0 : 1;
    m->link.triggerFound = 0;
  } else {
    StreamerBeginMarking(m);
    SetSoftKeys(StreamerMenu(4));
  }
  RefreshKeys();
}

const char16_t* NextLabel(const SoftKey*) { return u"\u25B6"; }

// Leads to the trigger page during a scope run and to the marking tools for a stopped graph with
// samples. An ordinary run has no further page and flashes the error icon.
void NextAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (m && ScopeRun(*m)) {
    SetSoftKeys(StreamerMenu(2));
  } else if (m && ExportAllowed(*m)) {
    SetSoftKeys(StreamerMenu(1));
  } else {
    FlashErrorIcon();
  }
  RefreshKeys();
}

void BackAction(const SoftKey*, int32_t) {
  SetSoftKeys(StreamerMenu(0));
  RefreshKeys();
}

const char16_t* BackLabel(const SoftKey*) { return u"\u25C0"; }

// Trigger page: mode 0 off, 1 rising, 2 falling.
const char16_t* TriggerLabel(const SoftKey* key);
void StoreTriggerMode(uint8_t mode);
void TriggerAction(const SoftKey*, int32_t index) {
  if (CStreamData* m = g_model.get()) {
    m->triggerMode = uint8_t(index);
    m->link.triggerFound = 0;
  }
  StoreTriggerMode(uint8_t(index));
  RefreshKeys();
}

// Numeric menu: the refresh period cycles 1000, 1500, 500 ms, shown in seconds to fit the key.
const char16_t* PeriodLabel(const SoftKey*) {
  const CStreamData* m = g_model.get();
  const uint32_t ms = m ? m->numTickPeriodMs : 1000;
  return ms == 1500 ? u"1.5 s" : ms == 500 ? u"0.5 s" : u"1 s";
}

void PeriodAction(const SoftKey*, int32_t) {
  CStreamData* m = g_model.get();
  if (!m) return;
  // A period missing from the table leaves i at 3, and (3 + 1) % 3 picks entry 1, 1500 ms. The
  // tick itself changes pace only in the meter view.
  uint32_t i = 0;
  while (i < 3 && METER_PERIODS[i] != m->numTickPeriodMs) ++i;
  m->numTickPeriodMs = METER_PERIODS[(i + 1) % 3];
  if (m->viewMode == VIEW_METER) m->tickPeriodMs = m->numTickPeriodMs;
  RefreshKeys();
}

// ---- Marking, the export page and the second page ----

// "[" and "]": which end of the marked range the cursor moves (the dot on the one it moves).
const char16_t* MarkEndLabel(CStreamData* m, uint8_t end) {
  const bool on = m && m->plot.markingMode && m->plot.markingKeys == end;
  if (end == 0) return on ? u"[\u2022" : u"[";
  return on ? u"]\u2022" : u"]";
}
const char16_t* LeftMarkLabel(const SoftKey*) { return MarkEndLabel(g_model.get(), 0); }
const char16_t* RightMarkLabel(const SoftKey*) { return MarkEndLabel(g_model.get(), 1); }

void MoveMarkAction(const SoftKey*, int32_t index) {
  // Index 3 is the place of the "[" key in MARKING_MENU. If the two mark keys move within that
  // set, this test has to move with them.
  if (CStreamData* m = g_model.get()) StreamerSelectMark(m, index == 3 ? 0 : 1);
  RefreshKeys();
}

void ToExportPage(const SoftKey*, int32_t) {
  SetSoftKeys(StreamerMenu(5));
  RefreshKeys();
}
void ToMarkingMenu(const SoftKey*, int32_t) {
  SetSoftKeys(StreamerMenu(4));
  RefreshKeys();
}
void CloseMenuAction(const SoftKey*, int32_t) {
  SetSoftKeys(StreamerMenu(0));
  RefreshKeys();
}
void SamplingAction(const SoftKey*, int32_t) { OpenStreamerSamplingForm(); }
void ExportFormAction(const SoftKey*, int32_t) { OpenStreamerExportForm(); }
uint32_t CountDownStep(const SoftKey*, int32_t) { return uint32_t(StreamerCountDown()); }
uint32_t CountUpStep(const SoftKey*, int32_t) { return uint32_t(StreamerCountStep(1)); }

void MarkAction(const SoftKey*, int32_t) {
  if (CStreamData* m = g_model.get()) StreamerToggleMarking(m);
  RefreshKeys();
}
void SwapAction(const SoftKey*, int32_t) {
  // The XOR turns end 0 into 1 and back. Outside marking there is no range whose ends could be
  // swapped.
  if (CStreamData* m = g_model.get(); m && m->plot.markingMode) StreamerSelectMark(m, m->plot.markingKeys ^ 1);
  else FlashErrorIcon();
  RefreshKeys();
}
void GoToAction(const SoftKey*, int32_t) { OpenStreamerJumpForm(); }
void AddAtCursorAction(const SoftKey*, int32_t) { StreamerCaptureAtCursor(); }
void SetupAction(const SoftKey*, int32_t) { OpenStreamerCaptureForm(); }

// Numeric keys: "Add" only during a run; "Stats" opens the target app on its data.
const char16_t* AddLabel(const SoftKey*) {
  const CStreamData* m = g_model.get();
  return m && !m->stopped ? u"Add" : nullptr;
}
void AddAction(const SoftKey*, int32_t) {
  const CStreamData* m = g_model.get();
  if (!m || m->stopped) {
    FlashErrorIcon();
    return;
  }
  StreamerCaptureNow();
}
void StatsAction(const SoftKey*, int32_t) {
  StreamerTargetApp();  // a target no longer installed falls back to the default
  const std::u16string target = StreamerTargetName();
  OpenAppByName(target.c_str(), APP_VIEW_NUMERIC);
}

const SoftKey KEY_CHAN{ChanLabel, 0, {}, ChanAction};
const SoftKey KEY_ZOOM_PAN{ZoomPanLabel, 0, {}, ZoomPanAction};
const SoftKey KEY_TRACE{TraceLabel, 0, {}, TraceAction};
const SoftKey KEY_EXPORT{ExportLabel, 0, {}, ExportAction};
const SoftKey KEY_START{StartLabel, 0, {}, StartAction};
const SoftKey KEY_NEXT{NextLabel, 0, {}, NextAction};
const SoftKey KEY_BACK{BackLabel, 0, {}, BackAction};
const SoftKey KEY_PERIOD{PeriodLabel, 0, {}, PeriodAction};
const SoftKey KEY_TRIGGERS[3] = {{TriggerLabel, 0, {}, TriggerAction},
                                 {TriggerLabel, 0, {}, TriggerAction},
                                 {TriggerLabel, 0, {}, TriggerAction}};

// The mode is the key's position in KEY_TRIGGERS, found by pointer difference, so this label
// function may be used only for keys inside that array. Position 1, for example, is "Rise".
const char16_t* TriggerLabel(const SoftKey* key) {
  static const char16_t* const NAMES[3][2] = {{u"Off", u"Off\u2022"}, {u"Rise", u"Rise\u2022"}, {u"Fall", u"Fall\u2022"}};
  const int i = int(key - KEY_TRIGGERS);
  const CStreamData* m = g_model.get();
  return NAMES[i][m && m->triggerMode == i ? 1 : 0];
}

const SoftKey KEY_LEFT_MARK{LeftMarkLabel, 0, {}, MoveMarkAction};
const SoftKey KEY_RIGHT_MARK{RightMarkLabel, 0, {}, MoveMarkAction};
const SoftKey KEY_TO_EXPORT{NextLabel, 0, {}, ToExportPage};
const SoftKey KEY_SAMPLING{nullptr, 0, {u"Edit"}, SamplingAction};
// Held, they step again every 250 ms.
const SoftKey KEY_COUNT_DOWN{nullptr, 0, {u"-"}, nullptr, nullptr, CountDownStep};
const SoftKey KEY_COUNT_UP{nullptr, 0, {u"+"}, nullptr, nullptr, CountUpStep};
const SoftKey KEY_CANCEL{nullptr, 0, {u"Cancel"}, CloseMenuAction};
const SoftKey KEY_EXPORT_OK{nullptr, 0, {u"OK"}, ExportFormAction};
const SoftKey KEY_TO_MARKING{BackLabel, 0, {}, ToMarkingMenu};
const SoftKey KEY_MARK{nullptr, 0, {u"Mark"}, MarkAction};
const SoftKey KEY_SWAP{nullptr, 0, {u"Swap"}, SwapAction};
const SoftKey KEY_GO_TO{nullptr, 0, {u"Go To"}, GoToAction};
const SoftKey KEY_ADD_AT_CURSOR{nullptr, 0, {u"Add"}, AddAtCursorAction};
const SoftKey KEY_SETUP{nullptr, 0, {u"Setup"}, SetupAction};
const SoftKey KEY_ADD{AddLabel, 0, {}, AddAction};
const SoftKey KEY_STATS{nullptr, 0, {u"Stats"}, StatsAction};

const SoftKey KEY_CHANNELS[4] = {{ChannelLabel<0>, 0, {}, ChannelAction},
                                  {ChannelLabel<1>, 0, {}, ChannelAction},
                                  {ChannelLabel<2>, 0, {}, ChannelAction},
                                  {ChannelLabel<3>, 0, {}, ChannelAction}};
const SoftKey KEY_CHANNEL_OK{nullptr, 0, {u"OK"}, ChannelOkAction};
const SoftKeySet CHANNEL_MENU{{&KEY_CHANNELS[0], &KEY_CHANNELS[1], &KEY_CHANNELS[2], &KEY_CHANNELS[3], nullptr, &KEY_CHANNEL_OK}};
const SoftKeySet* ChannelMenu() { return &CHANNEL_MENU; }

// The order of the slots matters: StreamerPlotKeyLabel numbers these six keys 0 to 5 in the same
// order.
const SoftKeySet PLOT_MENU{{&KEY_CHAN, &KEY_ZOOM_PAN, &KEY_TRACE, &KEY_EXPORT, &KEY_START, &KEY_NEXT}};
const SoftKeySet SECOND_PAGE{{&KEY_MARK, &KEY_SWAP, &KEY_GO_TO, &KEY_ADD_AT_CURSOR, &KEY_SETUP, &KEY_BACK}};
const SoftKeySet TRIGGER_PAGE{{&KEY_TRIGGERS[0], &KEY_TRIGGERS[1], &KEY_TRIGGERS[2], nullptr, nullptr, &KEY_BACK}};
const SoftKeySet NUMERIC_MENU{{&KEY_ADD, &KEY_SETUP, nullptr, &KEY_PERIOD, &KEY_START, &KEY_STATS}};
const SoftKeySet MARKING_MENU{{&KEY_CHAN, &KEY_ZOOM_PAN, &KEY_TRACE, &KEY_LEFT_MARK, &KEY_RIGHT_MARK, &KEY_TO_EXPORT}};
const SoftKeySet EXPORT_PAGE{{&KEY_SAMPLING, &KEY_COUNT_DOWN, &KEY_COUNT_UP, &KEY_CANCEL, &KEY_EXPORT_OK, &KEY_TO_MARKING}};

void ModeChanged(CStreamerPlot* plot) {
  SetSoftKeys(plot->MeterMode() ? &NUMERIC_MENU : &PLOT_MENU);
  RefreshKeys();
}

// ---- Views ----

CAppInstance* StreamerApp() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == APP ? app : nullptr;
}
const uint8_t* AppState() {
  CAppInstance* app = StreamerApp();
  return app ? static_cast<const uint8_t*>(CAppInstance::State(app)) : nullptr;
}

// The trigger page's choice kept in byte 113, bits 1-2.
void StoreTriggerMode(uint8_t mode) {
  CAppInstance* app = StreamerApp();
  auto* state = app ? static_cast<uint8_t*>(CAppInstance::StateForWrite(app)) : nullptr;
  // Bits 1 and 2 are replaced and the others kept: 0x01 with mode 2 becomes 0x05. ApplySettings
  // reads it back as mode 2 with the fixed length still on.
  if (state) state[STATE_HISTORY] = uint8_t((state[STATE_HISTORY] & ~0x06) | (mode & 3) << 1);
}

// Stored times are decimal seconds, so 2.5 becomes 2500. The conversion to an integer saturates
// for times that are too large.
int32_t Milliseconds(const BcdReal& seconds) {
  const BcdReal thousand = IntToBcdValue(1000);
  BcdReal ms;
  BcdMulRound(&seconds, &thousand, &ms);
  return BcdToIntSaturating(&ms);
}

// The stored plot settings onto the model.
void ApplySettings(CStreamData* m) {
  const uint8_t* state = AppState();
  if (!state) return;
  Guard guard(m->link.Lock());
  const int32_t from = std::max(0, Milliseconds(StateReal(state, STATE_WINDOW_START)));
  const int32_t to = Milliseconds(StateReal(state, STATE_WINDOW_END));
  // An empty or reversed window is ignored, and without a period in use MsToSamples could only
  // answer 0.
  if (to > from && m->periodNumInUse) {
    m->plot.windowMs = uint32_t(to - from);
    // The upper bound is raised to TRACE_COLUMNS when the capacity is smaller, because std::clamp
    // requires its lower bound not to exceed the upper one.
    const uint32_t length = std::clamp<uint32_t>(m->MsToSamples(uint32_t(to - from)), TRACE_COLUMNS,
                                                 std::max<uint32_t>(TRACE_COLUMNS, m->capacity));
    m->plot.windowLength = length;
    m->plot.bufferColumns = BufferColumns(length, m->capacity);
  }
  // Bit 2 of flags hides the band, bits 3-4 hold the reduction and bits 5-7 the filter. A byte of
  // 0x2C gives band off, reduction 1 (the first reading of a group) and filter 1.
  const uint8_t flags = state[STATE_FLAGS], history = state[STATE_HISTORY];
  m->bandDisplay = flags & 4 ? 0 : 1;
  m->reductionMode = uint8_t(flags >> 3 & 3);
  m->exportFilter = uint8_t(flags >> 5 & 7);
  m->fixedLength = history & 1;
  m->triggerMode = uint8_t(history >> 1 & 3);
  // SetDefaultLength may have armed a timed run while connecting; with the option off it is
  // disarmed here.
  if (!m->timedRunOption) m->timedRunSamples = 0;
}

// The window's edges back into the block, in seconds.
void StoreSettings(CStreamData* m) {
  CAppInstance* app = StreamerApp();
  auto* state = app ? static_cast<uint8_t*>(CAppInstance::StateForWrite(app)) : nullptr;
  if (!state) return;
  const BcdReal thousand = IntToBcdValue(1000);
  // Goes from samples to milliseconds to seconds, the reverse of ApplySettings. At 128/567 ms per
  // sample without averaging, 443 samples are stored as 0.1.
  BcdReal ms = IntToBcdValue(int32_t(m->SamplesToMs(m->plot.windowStart))), s;
  BcdDivRound(&ms, &thousand, &s);
  SetStateReal(state, STATE_WINDOW_START, s);
  ms = IntToBcdValue(int32_t(m->SamplesToMs(m->plot.windowStart + m->plot.windowLength)));
  BcdDivRound(&ms, &thousand, &s);
  SetStateReal(state, STATE_WINDOW_END, s);
}

int32_t OpenView(bool meters) {
  if (!gDesktop) return 0;
  CStreamData* m = EnsureModel();
  ClosePlot();
  g_plot = new CStreamerPlot(m);
  g_plot->onModeChange = ModeChanged;
  if (gCalcState) gCalcState->viewWindow = g_plot;
  g_plot->Raise();
  gDesktop->SetFocus(g_plot);
  g_plot->SetMeterMode(meters);
  SetSoftKeys(meters ? &NUMERIC_MENU : &PLOT_MENU);
  if (InterfaceAttached()) OpeningTicks(m);
  // Comes after the connection, because a fresh link start resets display settings and the window
  // length can be worked out only once a period is in use.
  ApplySettings(m);
  g_plot->SetMeterMode(meters);
  StreamerRunToggle(g_plot, true);
  return 1;
}

int32_t OpenPlotView(const AppViewEntry*) { return OpenView(false); }
int32_t OpenNumericView(const AppViewEntry*) { return OpenView(true); }

// The run stops and the timer goes before the window is deleted, since the toggle still writes the
// window's flags. The model stays alive with its samples, so the next view shows the same data;
// StreamerLeave is what destroys it.
void LeaveView(const AppViewEntry*) {
  if (CStreamData* m = g_model.get()) {
    if (m->collecting || !m->stopped) m->RequestStop();
    StreamerRunToggle(g_plot, false);
    if (m->StoredCount() > 0) StoreSettings(m);
  }
  ClosePlot();
}

int32_t StreamerStart(CAppInstance*) {
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_PLOT, nullptr);
  return 0;
}

void StreamerLeave(CAppInstance*) {
  if (CStreamData* m = g_model.get()) {
    // The interface stops streaming before the model goes.
    m->RequestStop();
    m->ServiceTick();
  }
  ClosePlot();
  DestroyModel();
}

// Waits for the interface's type to become known. fetch_add answers the count before this poll, so
// polls 1 to 50 ask for another and the 51st gives up. A model past the connect phase is left
// alone.
uint32_t AttachPoll(int32_t, uintptr_t) {
  if (InterfaceAttached()) {
    // A view is open: it connects to the new interface at once.
    CStreamData* m = g_model.get();
    if (m && m->tickPhase == TICK_CONNECT) OpeningTicks(m);
    return 0;
  }
  return g_polls.fetch_add(1) < ATTACH_POLLS ? 1 : 0;
}

// Stops the run before marking probe and link as gone, all under the link's lock. The connect
// phase makes ServiceTimer or AttachPoll run the opening ticks when an interface returns.
uint32_t EndedOnMainThread(int32_t, uintptr_t) {
  if (CStreamData* m = g_model.get()) {
    Guard guard(m->link.Lock());
    m->RequestStop();
    m->anySensor = 0;
    m->linkAlive = 0;
    m->tickPhase = TICK_CONNECT;  // a new interface is connected afresh
  }
  Redraw(nullptr);
  return 0;
}

void OnNotice(uint32_t id, uint32_t code) {
  // The listener installed before this one is called first, so it gets its notices even when there
  // is no timer list yet.
  if (g_previousNotice) g_previousNotice(id, code);
  // The input pump's thread: the work runs on the main thread's timer list.
  if (!gTimerList) return;
  if (code == USB_EVENT_HOST_ATTACH) {
    // Reset before the timer is armed, or the new plug would start with the polls an earlier one
    // used up.
    g_polls.store(0);
    TimerList::Arm(gTimerList, ATTACH_POLL_MS, AttachPoll, 0);
  } else if (code == USB_EVENT_ENDED) {
    TimerList::Arm(gTimerList, 1, EndedOnMainThread, 0);
  }
}

constexpr AppViewEntry Row(int32_t view, uint32_t caption, AppViewOpenHook open = nullptr,
                           AppViewLeaveHook leave = nullptr, uint32_t help = 0) {
  return {open, leave, DefaultViewSaveHook, int32_t(APP), view, nullptr, caption, help, nullptr, 0};
}

// The app's record points into this table, so it has to outlive the installation. The rows without
// an open hook are the views this app does not draw itself.
const AppViewEntry VIEWS[] = {
    Row(0, 1340),
    Row(1, 1341, OpenPlotView, LeaveView, HELP_STREAMER),
    Row(2, 1342, OpenNumericView, LeaveView, HELP_STREAMER),
    SymbolicSetupRow(int32_t(APP), 1343, HELP_SYMBOLIC_SETUP),
    Row(4, 1344),
    Row(5, 1345),
    Row(6, 926, OpenExperimentForm, LeaveExperimentForm, HELP_STREAMER),
};

}  // namespace

// The window may be null: the timer is still armed or killed. Switching on without a model sets
// only the window's flag, and no timer starts.
int32_t StreamerRunToggle(Cwindow* window, bool on) {
  CStreamData* m = g_model.get();
  if (on) {
    if (window) window->flags |= STREAMER_WINDOW_RUNNING;
    if (m) ArmTimer(m);
  } else {
    if (window) window->flags &= ~STREAMER_WINDOW_RUNNING;
    KillTimer(m);
  }
  return 1;
}

// The sum is taken in 64 bits, so stepping below zero cannot wrap: 10 with a step of -1 gives 9,
// which is held at 10. The answer is the wait before a held key steps again, 250 ms for single
// steps and 500 for larger ones.
int32_t StreamerCountStep(int32_t s) {
  if (CStreamData* m = g_model.get())
    m->plot.exportCount = uint32_t(std::clamp<int64_t>(int64_t(m->plot.exportCount) + s, 10, 320));
  RefreshKeys();
  return s == 1 || s == -1 ? 250 : 500;
}

int32_t StreamerCountDown() { return StreamerCountStep(-1); }

void StreamerBeginMarking(CStreamData* m) {
  Guard guard(m->link.Lock());
  const uint32_t stored = m->StoredCount();
  // A count of 0 means none was chosen yet. It then comes from the app's state, or is 100 without
  // one, within 10 to 999.
  if (m->plot.exportCount == 0) {
    const uint8_t* state = AppState();
    const BcdReal samples = state ? StateReal(state, STATE_SAMPLES) : IntToBcdValue(100);
    m->plot.exportCount = uint32_t(std::clamp(BcdToIntSaturating(&samples), 10, 999));
  }
  // With no range yet the window's samples are the range.
  if (stored && (m->plot.markFrom == NO_MARK || m->plot.markTo == NO_MARK)) {
    // The start is held to the last sample and the end to the stored count. With 200 stored, a
    // window from 50 over 300 samples marks 50 to 200.
    m->plot.markFrom = std::min<uint32_t>(m->plot.windowStart, stored - 1);
    m->plot.markTo = std::min<uint32_t>(m->plot.windowStart + m->plot.windowLength, stored);
  }
  m->plot.markingMode = 1;
  m->plot.cursorMode = 2;
}

void StreamerSelectMark(CStreamData* m, uint8_t end) {
  Guard guard(m->link.Lock());
  if (m->plot.markFrom == NO_MARK || m->plot.markTo == NO_MARK) m->plot.markFrom = m->plot.markTo = m->plot.cursor;
  m->plot.markingMode = 1;
  m->plot.markingKeys = end;
  m->plot.cursorMode = 2;
  const uint32_t stored = m->StoredCount();
  const uint32_t at = end == 0 ? m->plot.markFrom : m->plot.markTo;
  // An end mark may equal the stored count, one past the last sample, so the cursor is held one
  // lower: mark 200 of 200 puts it at 199.
  m->plot.cursor = stored ? std::min(at, stored - 1) : 0;
}

// Switching on starts an empty range at the cursor with the right end selected, so moving right
// widens it. Switching off drops the range.
void StreamerToggleMarking(CStreamData* m) {
  Guard guard(m->link.Lock());
  if (m->plot.markingMode) {
    m->plot.markingMode = 0;
    m->plot.markFrom = m->plot.markTo = NO_MARK;
    return;
  }
  m->plot.markFrom = m->plot.markTo = m->plot.cursor;
  m->plot.markingMode = 1;
  m->plot.markingKeys = 1;
  m->plot.cursorMode = 2;
}

// Null until something has created the model; StreamerEnsureModel creates it on demand.
CStreamData* StreamerModel() { return g_model.get(); }
CStreamData* StreamerEnsureModel() { return EnsureModel(); }
CStreamerPlot* StreamerPlot() { return g_plot; }

// Does more than check: it starts a stopped model and stops a running one. Both need the device
// present and the link alive. False means a message was shown and the run state was not switched.
bool StreamerStartCheck() {
  CStreamData* m = g_model.get();
  if (!m || !m->link.transport->DevicePresent() || !m->linkAlive) {
    const char16_t* text = GetLangString(TEXT_NOT_DETECTED);
    CMessageBox::ShowText(text ? text : u"", &IMAGE_ERROR_ICON, nullptr, 0);
    return false;
  }
  if (m->stopped) {
    if (!m->RequestStart()) {
      CMessageBox::ShowText(u"A sensor was not detected. Connect a sensor and try again.", &IMAGE_ERROR_ICON, nullptr, 0);
      return false;
    }
  } else {
    m->RequestUserStop();
  }
  return true;
}

const char16_t* StreamerChannelKeyLabel(CStreamData* m, uint32_t port) {
  static const char16_t* const NAMES[4][2] = {
      {u"CH 1", u"CH 1\u2022"}, {u"CH 2", u"CH 2\u2022"}, {u"CH 3", u"CH 3\u2022"}, {u"CH 4", u"CH 4\u2022"}};
  if (!m || port > 3 || !PortCollects(*m, port)) return nullptr;
  return NAMES[port][m->selectedPort == port ? 1 : 0];
}

// Takes the model as an argument instead of using g_model, and gives null for keys past 5.
const char16_t* StreamerPlotKeyLabel(CStreamData* m, int32_t key) {
  switch (key) {
    case 0: return ChanLabelOf(m);
    case 1: return ZoomPanLabelOf(m);
    case 2: return TraceLabelOf(m);
    case 3: return ExportLabelOf(m);
    case 4: return StartLabelOf(m);
    default: return key == 5 ? NextLabel(nullptr) : nullptr;
  }
}

// The numbers are fixed by their users: the key actions ask for 0, 1, 2, 4 and 5 as plain
// literals, so new menus belong at the end. Unknown numbers give null.
const SoftKeySet* StreamerMenu(int32_t which) {
  static const SoftKeySet* const MENUS[7] = {&PLOT_MENU,    &SECOND_PAGE, &TRIGGER_PAGE, &NUMERIC_MENU,
                                             &MARKING_MENU, &EXPORT_PAGE, &CHANNEL_MENU};
  return which >= 0 && which < 7 ? MENUS[which] : nullptr;
}

void InstallStreamerApp() {
  AppHooks hooks;
  hooks.startHook = StreamerStart;
  hooks.leaveHook = StreamerLeave;
  hooks.defaultState = StreamerDefaultBlock();
  if (!InstallAppHooks(APP, hooks)) return;
  // The built-in record is declared const but takes the hooks and views here, hence the cast. If
  // the app hooks were refused, the record is left untouched.
  auto* record = const_cast<AppRecord*>(BUILT_IN_APP_HEADERS[APP]->record);
  if (record) {
    record->readRecordHook = StreamerReadRecord;
    record->writeRecordHook = StreamerWriteRecord;
    record->views = VIEWS;
    record->viewCount = sizeof VIEWS / sizeof VIEWS[0];
  }
}

void InstallStreamerPlugWatch() {
  CoreLinks links = Links();
  // A second installation must stop here: it would save OnNotice as its own predecessor, and each
  // notice would then call itself without end.
  if (links.noticeListener == OnNotice) return;
  g_previousNotice = links.noticeListener;
  links.noticeListener = OnNotice;
  InstallCoreLinks(links);
}
