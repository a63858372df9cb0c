// The wireless network form: a choice of the visible networks (entry 0 stands for none), an edit
// field for the access code, the adapter's status and version lines, and requests to join or leave
// a network posted to the link manager. The link layer installs the link manager's side; until it
// does, the form finds no link and posts nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/forms/dialog.h"

struct SoftKey;

constexpr uint32_t MSG_WIRELESS_JOIN = 0x2002;        // with a copy of the network's record
constexpr uint32_t MSG_WIRELESS_DISCONNECT = 0x2003;  // no data
constexpr uint32_t TEXT_NO_NETWORK_AVAILABLE = 2533;
constexpr uint32_t TEXT_NO_NETWORK_SELECTED = 2534;
constexpr int32_t WIRELESS_CODE_DIGITS = 4;
constexpr int32_t WIRELESS_DISCONNECT_DELAY = 1000;

struct NetworkChoice {
  uint32_t channel = 0;
  std::u16string name;
};

// Told when the link manager's list of networks changed.
class CNetworkListener {
 public:
  virtual ~CNetworkListener() = default;
  virtual void OnNetworksChanged() = 0;
};

// The link manager as the form reaches it; link is the manager, null when none exists.
struct WirelessLinkAccess {
  const void* (*currentLink)() = nullptr;
  void (*networkList)(const void* link, std::vector<NetworkChoice>* out) = nullptr;  // under its lock
  void (*selectedNetwork)(const void* link, std::u16string* out) = nullptr;         // under its lock
  // {id, record}: a join carries a copy of the record, a disconnect none.
  void (*post)(const void* link, uint32_t id, const NetworkChoice* record) = nullptr;
  void (*setNetworkListener)(const void* link, CNetworkListener* listener) = nullptr;
  void (*clearNetworkListener)(const void* link) = nullptr;
  // The two status lines (the wireless status texts of the equation writer's side).
  const char16_t* (*statusText)() = nullptr;
  const char16_t* (*versionText)() = nullptr;
};
const WirelessLinkAccess& GetWirelessLinkAccess();
void InstallWirelessLinkAccess(const WirelessLinkAccess& access);

// The soft keys the form puts in place of keys 1, 2, 5 and 6 (key 2's action is GenerateCodeKey),
// and the two records of key 6 during an exam (by whether the exam configuration has a name).
struct WirelessFormKeys {
  const SoftKey* key1 = nullptr;
  const SoftKey* key2 = nullptr;
  const SoftKey* key5 = nullptr;
  const SoftKey* key6 = nullptr;
  const SoftKey* examKey6Named = nullptr;
  const SoftKey* examKey6Unnamed = nullptr;
};
void SetWirelessFormKeys(const WirelessFormKeys& keys);
// The code key's record: GenerateCodeKey as its action.
const SoftKey* WirelessCodeKey();

int32_t WirelessFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
void RefreshNetworkChoice();
// Entries of the network choice: the networks of the form's list + 1, at least 2 while the link
// manager has a selected network.
int32_t NetworkChoiceCount();
// Entry 0 "No network available" (empty list) or "No network selected"; entry n the n-th
// network's name; past the list's end the selected network's name.
const char16_t* NetworkItemText(int32_t index);
inline const char16_t* NetworkChoiceText(int32_t index) { return NetworkItemText(index); }
void WirelessChoiceChanged();
void WirelessSoftKeys();
void GenerateCodeKey();
// The entry source of the form's network choice.
const TChooseItem* NetworkChoiceEntries();
// The form's network list and the delay before it reconnects (tests).
const std::vector<NetworkChoice>& WirelessFormNetworks();
int32_t WirelessReconnectDelay();

// The wireless page of the settings screens: its choice, code field and the two status lines;
// while it is shown it is the link manager's network listener.
const FormPage* WirelessSettingsPage();
void ShowWirelessSettingsPage(Cdialog* form);
void HideWirelessSettingsPage();
