#include "apps/stats/dederizuzovo/probesession.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "apps/stats/dederizuzovo/streamdata.h"
#include "core/eventloop/corelinks.h"
#include "core/timers/timerlist.h"
#include "link/connection.h"
#include "link/data_streamer_listener.h"
#include "link/usb_subsystem.h"

namespace {

constexpr uint32_t ATTACH_POLL_MS = 100;
constexpr int ATTACH_POLLS = 50;  // the interface's type is known well within 5 s of the plug

// The handler runs on the link manager's thread: the model is released only under this lock.
std::mutex g_handlerLock;
std::unique_ptr<CStreamData> g_model;
void (*g_previousNotice)(uint32_t, uint32_t) = nullptr;
std::atomic<int> g_polls{0};

bool InterfaceAttached() {
  CLinkManager* link = GetCurrentLink();
  return link && link->AttachedType() == LINK_TYPE_STREAMER;
}

void OnStreamerData() {
  std::lock_guard<std::mutex> guard(g_handlerLock);
  if (g_model) g_model->link.OnDataAvailable();
}

uint32_t ServiceTimer(int32_t, uintptr_t) {
  CStreamData* m = g_model.get();
  if (!m) return 0;
  const uint32_t period = m->ServiceTick();
  // Ready to start (what the start key would do once the views are there): the interface told its
  // probes and nothing is running or stored.
  {
    std::lock_guard<std::recursive_mutex> guard(m->link.Lock());
    if (m->link.state == 7 && m->linkAlive && m->anySensor && m->stopped && !m->collecting && m->StoredCount() == 0)
      m->RequestStart();
  }
  return period;
}

uint32_t AttachPoll(int32_t, uintptr_t) {
  if (InterfaceAttached()) {
    BeginProbeSession();
    return 0;
  }
  return g_polls.fetch_add(1) < ATTACH_POLLS ? 1 : 0;
}

uint32_t EndOnMainThread(int32_t, uintptr_t) {
  EndProbeSession();
  return 0;
}

void OnNotice(uint32_t id, uint32_t code) {
  if (g_previousNotice) g_previousNotice(id, code);
  // The input pump's thread: the work runs on the main thread's timer list.
  if (!gTimerList) return;
  if (code == USB_EVENT_HOST_ATTACH) {
    g_polls.store(0);
    TimerList::Arm(gTimerList, ATTACH_POLL_MS, AttachPoll, 0);
  } else if (code == USB_EVENT_ENDED) {
    TimerList::Arm(gTimerList, 1, EndOnMainThread, 0);
  }
}

}  // namespace

void InstallProbeSession() {
  CoreLinks links = Links();
  if (links.noticeListener == OnNotice) return;
  g_previousNotice = links.noticeListener;
  links.noticeListener = OnNotice;
  InstallCoreLinks(links);
}

CStreamData* ProbeSessionModel() { return g_model.get(); }

void BeginProbeSession() {
  if (g_model || !gTimerList) return;
  auto model = std::make_unique<CStreamData>();
  CStreamData* m = model.get();
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_model = std::move(model);
  }
  SetStreamerDataHandler(OnStreamerData);
  // As a view opening does: connect, check readiness, then run.
  m->tickPhase = TICK_CONNECT;
  m->ServiceTick();
  m->tickPhase = TICK_READINESS;
  m->ServiceTick();
  m->tickPhase = TICK_RUNNING;
  m->timerId = TimerList::Arm(gTimerList, m->tickPeriodMs, ServiceTimer, 0);
}

void EndProbeSession() {
  if (!g_model) return;
  SetStreamerDataHandler(nullptr);
  std::unique_ptr<CStreamData> model;
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    model = std::move(g_model);
  }
  if (model->timerId) TimerList::Kill(gTimerList, model->timerId);
  model->timerId = 0;
  model->link.StopStreaming(true);
}
