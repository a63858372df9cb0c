/*
 * Keeps one handler for all listeners in an atomic; null leaves packets unannounced.
 */
#include "link/data_streamer_listener.h"

#include <atomic>

namespace {
std::atomic<StreamerDataHandler> g_handler{nullptr};
}

void SetStreamerDataHandler(StreamerDataHandler handler) { g_handler.store(handler); }
StreamerDataHandler GetStreamerDataHandler() { return g_handler.load(); }

void CStreamerListener::OnDataReady() {
  // Loaded once, so the pointer tested is the one called.
  if (StreamerDataHandler handler = g_handler.load()) handler();
}
