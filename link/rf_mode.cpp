/*
 * Names the driver's states by table index and tells which count as joined; both follow the enum
 * and must change with it.
 */
#include "link/rf_mode.h"

const char* RfStateName(RfState state) {
  static const char* const names[RF_STATE_COUNT] = {"idle",      "attached",  "scanning", "join wait",
                                                    "join back-off", "join sent", "receiving", "resync",
                                                    "sending",   "leaving",   "connected"};
  const uint32_t i = static_cast<uint32_t>(state);
  // A value outside the enum, such as a cast 11, gives "?" instead of an index past the table.
  return i < RF_STATE_COUNT ? names[i] : "?";
}

bool RfStateJoined(RfState state) {
  switch (state) {
    case RfState::RECEIVING:
    case RfState::RESYNC:
    case RfState::SENDING:
    case RfState::LEAVING:
    case RfState::CONNECTED: return true;
    default: return false;
  }
}
