// The wireless adapter's strings of the link manager, and what the status texts and the wireless
// form read of them.
#include <vector>

#include "eqw/views/wirelesstexts.h"
#include "link/connection.h"
#include "link/linkmanager.h"

namespace {

const CLinkManager* Manager(const void* link) { return static_cast<const CLinkManager*>(link); }
// The hooks pass the link around as const void*. It began as the CLinkManager* from
// GetCurrentLink, so casting const away only restores the type it had.
CLinkManager* MutableManager(const void* link) { return const_cast<CLinkManager*>(Manager(link)); }

const void* CurrentLink() { return GetCurrentLink(); }

// Replaces whatever out held, so no choice from an earlier call survives; the order is that of the
// map's iteration.
void CopyNetworkChoices(const void* link, std::vector<NetworkChoice>* out) {
  NetworkMap networks;
  Manager(link)->GetNetworkList(&networks);
  out->clear();
  for (const auto& [name, entry] : networks) out->push_back({entry.record->channel, name});
}

// A join carries a new record of the chosen network (with the kind the beacon gave, while it is
// still listed); a disconnect carries nothing.
void PostFromForm(const void* link, uint32_t id, const NetworkChoice* choice) {
  CLinkManager* manager = MutableManager(link);
  if (id == MSG_WIRELESS_DISCONNECT) {
    manager->RequestDisconnect();
    return;
  }
  // A join needs a choice but a disconnect may pass null, so this test must stay behind the
  // disconnect branch.
  if (id != MSG_WIRELESS_JOIN || !choice) return;
  NetworkMap networks;
  manager->GetNetworkList(&networks);
  auto it = networks.find(choice->name);
  const uint32_t kind = it != networks.end() ? it->second.record->kind : 0;
  // The channel is narrowed to eight bits here: 300 would be recorded as 44.
  RefHolder<NetworkRecord> record(new NetworkRecord(static_cast<uint8_t>(choice->channel), choice->name, kind));
  manager->RequestJoin(record.get());
}

}  // namespace

// Copies the text under networkLock_, which SetAdapterVersion takes too, so the caller gets the
// old or the new string and not a mixture.
void CLinkManager::GetAdapterVersion(LinkString* out) const {
  LockGuard guard;
  LockGuardEnter(&guard, &networkLock_);
  *out = adapterVersion_;
  LockLeave(&guard);
}

void CLinkManager::GetSelectedNetwork(LinkString* out) const {
  LockGuard guard;
  LockGuardEnter(&guard, &networkLock_);
  *out = selectedName_;
  LockLeave(&guard);
}

void CLinkManager::SetAdapterVersion(const LinkString& text) {
  LockGuard guard;
  LockGuardEnter(&guard, &networkLock_);
  adapterVersion_ = text;
  LockLeave(&guard);
}

// Pairs with GetSelectedNetwork through networkLock_; a new reader or writer of selectedName_ has
// to take the same lock.
void CLinkManager::SetSelectedNetwork(const LinkString& text) {
  LockGuard guard;
  LockGuardEnter(&guard, &networkLock_);
  selectedName_ = text;
  LockLeave(&guard);
}

// The callbacks use link without a null test, so a caller must first check what currentLink gave
// it.
void InstallLinkStatusHooks() {
  WirelessLinkHooks* hooks = MutableWirelessLinkHooks();
  hooks->currentLink = CurrentLink;
  hooks->adapterState = [](const void* link) { return Manager(link)->AdapterState(); };
  hooks->joinedFlag = [](const void* link) { return Manager(link)->JoinedFlag(); };
  hooks->adapterVersion = [](const void* link, std::u16string* out) { Manager(link)->GetAdapterVersion(out); };
  hooks->selectedNetwork = [](const void* link, std::u16string* out) { Manager(link)->GetSelectedNetwork(out); };

  // A local copy: fields not set below keep what GetWirelessLinkAccess returned, and the changes
  // count only once InstallWirelessLinkAccess receives them.
  WirelessLinkAccess access = GetWirelessLinkAccess();
  access.currentLink = CurrentLink;
  access.networkList = CopyNetworkChoices;
  access.selectedNetwork = [](const void* link, std::u16string* out) { Manager(link)->GetSelectedNetwork(out); };
  access.post = PostFromForm;
  access.setNetworkListener = [](const void* link, CNetworkListener* l) { MutableManager(link)->SetNetworkListener(l); };
  access.clearNetworkListener = [](const void* link) { MutableManager(link)->ClearNetworkListener(); };
  access.statusText = GetWirelessStatusText;
  access.versionText = GetAdapterVersionText;
  InstallWirelessLinkAccess(access);
}
