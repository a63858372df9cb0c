/*
 * Connects the application with the link manager behind the current USB port. The free functions
 * look up that manager on every call and go on only if its link type fits; the flush alone takes
 * any type. Reads drain a queue of received buffers under receivedLock_, while writes, joins and
 * disconnects are posted as messages, so their callers return before the work is done. A tracked
 * write hands back a record on which WaitSent can wait for the outcome.
 */
#include "link/connection.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "link/usb_subsystem.h"
#include "ui/display/desktop.h"
#include "ui/windows/windowflags.h"

namespace {

// The desktop's link indicator for the life of a read or a write.
class LinkActivity {
 public:
  LinkActivity() {
    if (gDesktop) gDesktop->SetIndicators(INDICATOR_LINK);
  }
  ~LinkActivity() {
    if (gDesktop) gDesktop->ClearIndicators(INDICATOR_LINK);
  }
  // A copy's destructor would clear the indicator while the first object still needs it.
  LinkActivity(const LinkActivity&) = delete;
  LinkActivity& operator=(const LinkActivity&) = delete;
};

}  // namespace

CLinkManager* GetCurrentLink() {
  CUsbPort* port = CurrentUsbPort();
  return port ? dynamic_cast<CLinkManager*>(port->Owner()) : nullptr;
}

uint32_t CLinkManager::GetLinkType() const {
  if (joined_.load()) return LINK_TYPE_COMPUTER;
  const uint32_t type = attachedType_.load();
  // An attached calculator is reported as a computer, as a joined network is, so the computer-link
  // functions serve all three.
  return type == LINK_TYPE_CALCULATOR ? LINK_TYPE_COMPUTER : type;
}

int32_t CLinkManager::ReceivedBytes() const {
  LockEnter(&receivedLock_);
  const int32_t bytes = receivedBytes_;
  LockLeave(&receivedLock_);
  return bytes;
}

int32_t CLinkManager::Receive(void* buffer, int32_t n) {
  if (!buffer || n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t taken = 0;
  LockEnter(&receivedLock_);
  // A read may span buffers: with 5 and 10 bytes queued, n = 8 takes the first whole, releases it
  // and leaves 7 in the second.
  while (n > 0 && !received_.empty()) {
    CSerialBuffer* front = received_.front();
    const int32_t take = static_cast<int32_t>(std::min<size_t>(size_t(n), front->cursor.Size()));
    front->cursor.Read(out + taken, size_t(take));
    taken += take;
    n -= take;
    if (front->cursor.Size() == 0) {
      received_.pop_front();
      front->Release();
    }
  }
  // Changed under the same lock as the queue, so ReceivedBytes agrees with what is still unread.
  receivedBytes_ -= taken;
  LockLeave(&receivedLock_);
  return taken;
}

int32_t CLinkManager::Peek(void* buffer, int32_t n) const {
  if (!buffer || n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t taken = 0;
  LockEnter(&receivedLock_);
  for (auto it = received_.begin(); it != received_.end() && taken < n; ++it) {
    const SerialCursor& cursor = (*it)->cursor;
    const size_t take = std::min<size_t>(size_t(n - taken), cursor.Size());
    // Copied by hand because reading through the cursor would consume the bytes.
    std::memcpy(out + taken, cursor.Data() + cursor.Position(), take);
    taken += int32_t(take);
  }
  LockLeave(&receivedLock_);
  return taken;
}

CSendRecord* CLinkManager::SendTracked(const void* data, int32_t n, const ByteOrder*) {
  if (!data || n <= 0) return nullptr;
  CSerialBuffer* buffer = NewSerialBuffer(size_t(n));
  auto* record = new (std::nothrow) CSendRecord;
  if (!buffer || !record) {
    // Either one may be null here, which delete accepts.
    delete buffer;
    delete record;
    return nullptr;
  }
  // Taken before the post, since the port's side may finish with the buffer and its record before
  // this method returns. The caller gives it back through Release or WaitSent.
  record->AddRef();  // the caller's
  buffer->sendRecord = record;
  buffer->cursor.Write(data, size_t(n));
  buffer->AddRef();
  PostToPort(MSG_LINK_SEND, reinterpret_cast<uintptr_t>(buffer));
  return record;
}

void CLinkManager::Send(const void* data, int32_t n, const ByteOrder* order) {
  // Nobody will wait for this outcome, so the caller's reference is dropped at once.
  if (CSendRecord* record = SendTracked(data, n, order)) record->Release();
}

int32_t CLinkManager::WaitSent(CSendRecord* record, uint32_t timeoutMs) {
  if (!record) return SEND_UNSENT;
  uint32_t packets = record->packets.load();
  uint32_t since = mirel::TickMs();
  while (record->outcome.load() == SEND_PENDING) {
    mirel::Sleep(1);
    const uint32_t now = record->packets.load();
    if (now != packets) {
      packets = now;
      // The timeout measures silence, not the whole send: with 1000 ms, a transfer of five seconds
      // goes on as long as the packet count keeps changing within each second.
      since = mirel::TickMs();
    } else if (mirel::TickMs() - since >= timeoutMs) {
      break;
    }
  }
  // Read again, as the outcome may have come just as the time ran out; otherwise SEND_PENDING is
  // returned. The release ends the caller's hold, so the record must not be used afterwards.
  const int32_t outcome = record->outcome.load();
  record->Release();
  return outcome;
}

void CLinkManager::GetNetworkList(NetworkMap* out) const {
  LockEnter(&networkLock_);
  *out = networks_;
  LockLeave(&networkLock_);
}

void CLinkManager::SetNetworkListener(CNetworkListener* listener) {
  LockEnter(&networkLock_);
  networkListener_ = listener;
  LockLeave(&networkLock_);
}

void CLinkManager::ClearNetworkListener() { SetNetworkListener(nullptr); }

void CLinkManager::RequestJoin(NetworkRecord* record) {
  if (!record) return;
  // The message carries a bare pointer, so this reference keeps the record alive on its way.
  record->AddRef();
  Post(MSG_NET_JOIN, reinterpret_cast<uintptr_t>(record));
}

void CLinkManager::RequestDisconnect() { Post(MSG_NET_DISCONNECT, 0); }

namespace {

// The manager while a device of that type is the link, else null.
CLinkManager* LinkOfType(uint32_t type) {
  // Type 0 is refused first, or it would match a manager whose own type is 0.
  CLinkManager* link = type ? GetCurrentLink() : nullptr;
  return link && link->GetLinkType() == type ? link : nullptr;
}

}  // namespace

int32_t LinkBytesAvailable(uint32_t type) {
  CLinkManager* link = LinkOfType(type);
  return link ? link->ReceivedBytes() : 0;
}

int32_t PcLinkBytesAvailable() { return LinkBytesAvailable(LINK_TYPE_COMPUTER); }

int32_t ReadLink(void* buffer, int32_t n, uint32_t type) {
  CLinkManager* link = LinkOfType(type);
  if (!link) return 0;
  LinkActivity activity;
  return link->Receive(buffer, n);
}

int32_t ReadPcLink(void* buffer, int32_t n) { return ReadLink(buffer, n, LINK_TYPE_COMPUTER); }

int32_t PeekPcLink(void* buffer, int32_t n) {
  CLinkManager* link = LinkOfType(LINK_TYPE_COMPUTER);
  return link ? link->Peek(buffer, n) : 0;
}

int32_t WriteLink(const void* data, int32_t n, uint32_t type, const ByteOrder* order) {
  CLinkManager* link = LinkOfType(type);
  if (!link) return 0;
  LinkActivity activity;
  link->Send(data, n, order);
  // This n means the bytes were handed over, not written; WriteLinkTracked is the way to learn the
  // outcome.
  return n;
}

CSendRecord* WriteLinkTracked(const void* data, int32_t n, uint32_t type) {
  CLinkManager* link = LinkOfType(type);
  if (!link) return nullptr;
  LinkActivity activity;
  return link->SendTracked(data, n, nullptr);
}

void FlushLink() {
  if (CLinkManager* link = GetCurrentLink()) link->PostToPort(MSG_LINK_FLUSH, 0);
}
