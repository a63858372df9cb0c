// The two status lines of the classroom wireless adapter on the settings screens: the connection
// state and the adapter's version. The link layer fills the hooks with its link manager.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t WIRELESS_ADAPTER_ANSWERING = 2;  // the adapter state of an attached adapter

inline constexpr uint32_t WIRELESS_TEXT_UNKNOWN = 2531;       // "Unknown"
inline constexpr uint32_t WIRELESS_TEXT_NO_ADAPTER = 2532;    // "No adapter found"
inline constexpr uint32_t WIRELESS_TEXT_CONNECTED = 2535;     // "Connected"
inline constexpr uint32_t WIRELESS_TEXT_CONNECTING = 2536;    // "Connecting..."
inline constexpr uint32_t WIRELESS_TEXT_DISCONNECTED = 2537;  // "Disconnected"

struct WirelessLinkHooks {
  const void* (*currentLink)() = nullptr;  // the link manager, null when none exists
  uint32_t (*adapterState)(const void* link) = nullptr;  // 2: an adapter attached and answering
  uint32_t (*joinedFlag)(const void* link) = nullptr;    // non-zero while a network is joined
  // Copies taken under the link manager's lock.
  void (*adapterVersion)(const void* link, std::u16string* out) = nullptr;
  void (*selectedNetwork)(const void* link, std::u16string* out) = nullptr;
};
const WirelessLinkHooks& GetWirelessLinkHooks();
WirelessLinkHooks* MutableWirelessLinkHooks();

// "No adapter found" without an answering adapter, "Connected" while a network is joined, else
// "Connecting..." with a selected network and "Disconnected" without one.
const char16_t* GetWirelessStatusText();
// "No adapter found" without an answering adapter; else the adapter's version text (in the shared
// text buffer), or "Unknown" while the adapter has not reported one.
const char16_t* GetAdapterVersionText();
