// The wireless adapter's strings of the link manager, and what the status texts read of them.
#include "eqw/views/wirelesstexts.h"
#include "link/linkmanager.h"

namespace {

const CLinkManager* Manager(const void* link) { return static_cast<const CLinkManager*>(link); }

}  // namespace

void CLinkManager::GetAdapterVersion(LinkString* out) const {
  LockGuard guard;
  LockGuardEnter(&guard, &lock_);
  *out = adapterVersion_;
  LockLeave(&guard);
}

void CLinkManager::GetSelectedNetwork(LinkString* out) const {
  LockGuard guard;
  LockGuardEnter(&guard, &lock_);
  *out = selectedNetwork_;
  LockLeave(&guard);
}

void CLinkManager::SetAdapterVersion(const LinkString& text) {
  LockGuard guard;
  LockGuardEnter(&guard, &lock_);
  adapterVersion_ = text;
  LockLeave(&guard);
}

void CLinkManager::SetSelectedNetwork(const LinkString& text) {
  LockGuard guard;
  LockGuardEnter(&guard, &lock_);
  selectedNetwork_ = text;
  LockLeave(&guard);
}

void InstallLinkStatusHooks() {
  WirelessLinkHooks* hooks = MutableWirelessLinkHooks();
  hooks->currentLink = [] { return static_cast<const void*>(CurrentLinkManager()); };
  hooks->adapterState = [](const void* link) { return Manager(link)->AdapterState(); };
  hooks->joinedFlag = [](const void* link) { return Manager(link)->JoinedFlag(); };
  hooks->adapterVersion = [](const void* link, std::u16string* out) { Manager(link)->GetAdapterVersion(out); };
  hooks->selectedNetwork = [](const void* link, std::u16string* out) { Manager(link)->GetSelectedNetwork(out); };
}
