/*
 * Keeps one link table, which an installation replaces whole, and holds a non-recursive mutex
 * through the sender's call, so the sender must not re-enter SendPcLinkMessage.
 */
#include "core/eventloop/corelinks.h"

#include <mutex>

namespace {
CoreLinks g_links;
std::mutex g_sendLock;
}  // namespace

const CoreLinks& Links() { return g_links; }

void InstallCoreLinks(const CoreLinks& links) { g_links = links; }

int32_t SendPcLinkMessage(uint8_t command, const uint8_t* payload, uint32_t length) {
  std::lock_guard<std::mutex> hold(g_sendLock);
  return g_links.sendPcLinkMessage ? g_links.sendPcLinkMessage(command, payload, length) : 0;
}
