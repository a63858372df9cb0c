/*
 * Picks the wireless status and version texts from what the link hooks report. Both getters first
 * go through AnsweringLink, and a null from it gives the "no adapter" text.
 */
#include "eqw/views/wirelesstexts.h"

#include "core/langtext.h"
#include "eqw/views/sharedtext.h"

namespace {

WirelessLinkHooks g_linkHooks;

// The link manager when it has an answering adapter, else null.
const void* AnsweringLink() {
  const WirelessLinkHooks& h = g_linkHooks;
  // All five hooks are required together, so the getters can call theirs without testing them
  // again.
  if (!h.currentLink || !h.adapterState || !h.joinedFlag || !h.adapterVersion || !h.selectedNetwork) return nullptr;
  const void* link = h.currentLink();
  return link && h.adapterState(link) == WIRELESS_ADAPTER_ANSWERING ? link : nullptr;
}

}  // namespace

const WirelessLinkHooks& GetWirelessLinkHooks() { return g_linkHooks; }
WirelessLinkHooks* MutableWirelessLinkHooks() { return &g_linkHooks; }

const char16_t* GetWirelessStatusText() {
  const void* link = AnsweringLink();
  if (!link) return GetLangString(WIRELESS_TEXT_NO_ADAPTER);
  // The joined flag decides first; the selected network only tells connecting from disconnected.
  if (g_linkHooks.joinedFlag(link)) return GetLangString(WIRELESS_TEXT_CONNECTED);
  std::u16string network;
  g_linkHooks.selectedNetwork(link, &network);
  return GetLangString(network.empty() ? WIRELESS_TEXT_DISCONNECTED : WIRELESS_TEXT_CONNECTING);
}

const char16_t* GetAdapterVersionText() {
  const void* link = AnsweringLink();
  if (!link) return GetLangString(WIRELESS_TEXT_NO_ADAPTER);
  std::u16string version;
  g_linkHooks.adapterVersion(link, &version);
  if (version.empty()) return GetLangString(WIRELESS_TEXT_UNKNOWN);
  // The version is a local string, so it is copied to the shared buffer to outlive this call.
  return SetSharedText(version);
}
