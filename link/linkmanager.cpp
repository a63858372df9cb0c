#include "link/linkmanager.h"

#include <thread>

#include "core/startup/startupservices.h"
#include "link/linknotify.h"

namespace {

CLinkManager* g_linkManager = nullptr;

// The computer-link listener (types 1 and 4) wakes the main loop, which runs the link's commands;
// the data-streamer listener (type 3) gets its data path with the streaming app.
class ComputerLinkListener : public CLinkDataListener {
 public:
  void OnDataReady() override { NotifyLinkData(0); }
};
class StreamerListener : public CLinkDataListener {
 public:
  void OnDataReady() override {}
};

ComputerLinkListener g_computerListener;
StreamerListener g_streamerListener;


void* StartLinkManager() {
  auto* manager = new CLinkManager();
  manager->RegisterListener(LINK_TYPE_COMPUTER, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_CALCULATOR, &g_computerListener);
  manager->RegisterListener(LINK_TYPE_STREAMER, &g_streamerListener);
  manager->Start();
  manager->Post(MSG_LINK_START, 0);
  g_linkManager = manager;
  return manager;
}

void DestroyLinkManager(void* manager) {
  if (manager == g_linkManager) g_linkManager = nullptr;
  delete static_cast<CLinkManager*>(manager);
}

}  // namespace

void CLinkManager::ActorMain(void* actor) {
  auto* manager = static_cast<CLinkManager*>(actor);
  manager->Run();
  manager->actorActive_.store(false, std::memory_order_release);
}

CLinkManager::CLinkManager() {
  LockInit(&lock_);
  event_ = mirel::EventCreate(0, 0);
}

CLinkManager::~CLinkManager() {
  LockEnter(&lock_);
  stopping_ = true;
  LockLeave(&lock_);
  mirel::EventSignal(event_);
  // The woken actor leaves its loop at once; nothing of ours may go before its thread is done with
  // it. Not an OS wait: those end at once while the OS ends the program, which is when this runs.
  while (actorActive_.load(std::memory_order_acquire)) std::this_thread::yield();
  mirel::EventClose(event_);
  LockDestroy(&lock_);
}

void CLinkManager::Post(uint32_t id, uint32_t param) {
  LockEnter(&lock_);
  queue_.push_back({id, param});
  LockLeave(&lock_);
  mirel::EventSignal(event_);
}

bool CLinkManager::TryGet(uint32_t* id, uint32_t* param) {
  LockEnter(&lock_);
  bool got = !queue_.empty();
  if (got) {
    *id = queue_.front().id;
    *param = queue_.front().param;
    queue_.erase(queue_.begin());
  }
  LockLeave(&lock_);
  return got;
}

void CLinkManager::Run() {
  for (;;) {
    uint32_t id = 0, param = 0;
    LockEnter(&lock_);
    bool stop = stopping_;
    LockLeave(&lock_);
    if (stop) break;
    if (TryGet(&id, &param)) {
      HandleMessage(id, param);
      LockEnter(&lock_);
      ++handled_;
      LockLeave(&lock_);
      continue;
    }
    mirel::EventWait(event_, mirel::WAIT_MAX_MS);
  }
}

void CLinkManager::HandleMessage(uint32_t, uint32_t) {}

void CLinkManager::RegisterListener(uint32_t type, CLinkDataListener* listener) {
  LockEnter(&lock_);
  listeners_[type] = listener;
  LockLeave(&lock_);
}

CLinkDataListener* CLinkManager::ListenerOf(uint32_t type) const {
  LockEnter(&lock_);
  auto it = listeners_.find(type);
  CLinkDataListener* l = it == listeners_.end() ? nullptr : it->second;
  LockLeave(&lock_);
  return l;
}

mirel::Handle CLinkManager::Start() {
  actorActive_.store(true);
  thread_ = mirel::ThreadCreate(ActorMain, this);
  if (thread_ <= 0) actorActive_.store(false);
  return thread_;
}

uint32_t CLinkManager::HandledCount() const {
  LockEnter(&lock_);
  uint32_t n = handled_;
  LockLeave(&lock_);
  return n;
}

CLinkManager* CurrentLinkManager() { return g_linkManager; }

void InstallLinkStartup() {
  StartupServices* s = MutableStartupServices();
  s->linkManagerStart = StartLinkManager;
  s->linkManagerDestroy = DestroyLinkManager;
}
