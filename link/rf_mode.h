// The wireless adapter driver's states in the order of its table, the parameters of its timer and
// its time-outs.
#pragma once

#include <cstdint>

enum class RfState : uint32_t {
  IDLE,
  ATTACHED,
  SCANNING,
  JOIN_WAIT,
  JOIN_BACK_OFF,
  JOIN_SENT,
  RECEIVING,
  RESYNC,
  SENDING,
  LEAVING,
  CONNECTED,
};
constexpr uint32_t RF_STATE_COUNT = 11;

// The state's name for traces and test reports.
const char* RfStateName(RfState state);
// True in the states where a network is joined (a channel exists).
bool RfStateJoined(RfState state);

// Timer parameters: messages of the network range that only the driver uses.
constexpr uint32_t RF_TIMER_SCAN = 0x2000;  // + channel × 65536
constexpr uint32_t RF_TIMER_JOIN = 0x2001;
constexpr uint32_t RF_TIMER_BACK_OFF = 0x2002;
constexpr uint32_t RF_TIMER_SEND = 0x2003;
constexpr uint32_t RF_TIMER_RECEIVE = 0x2004;
constexpr uint32_t RF_TIMER_LEAVE = 0x2005;
constexpr uint32_t RF_TIMER_IDLE_CHECK = 0x2006;
constexpr uint32_t RF_TIMER_RESYNC = 0x2009;
constexpr uint32_t RfScanTimerParam(uint32_t channel) { return RF_TIMER_SCAN + channel * 65536; }

constexpr uint32_t RF_SCAN_MS = 400;
constexpr uint32_t RF_JOIN_WAIT_MS = 1000;
constexpr uint32_t RF_JOIN_SENT_MS = 100;
constexpr uint32_t RF_BACK_OFF_SPAN_MS = 30;  // 1 to 31 ms
constexpr uint32_t RF_PACKET_MS = 40;
constexpr uint32_t RF_LEAVE_MS = 1000;
constexpr uint32_t RF_IDLE_CHECK_MS = 1000;
constexpr uint32_t RF_SILENCE_MS = 10000;
constexpr uint32_t RF_CHANNEL_STEP = 10;
constexpr uint32_t RF_CHANNEL_SPAN = 130;  // channels 0, 10, …, 120
constexpr uint32_t RF_SEND_CHUNK = 20000;
