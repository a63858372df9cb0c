// The computer-link command processor: the main event loop runs one command per call while one
// waits whole, and the answers go back through the same link. Every byte comes from a peer that
// nothing authenticates: lengths, dates, names and check words are checked before anything acts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/persistentblock.h"

class CalcState;

constexpr uint8_t PC_LINK_LAST_KEY = 0xDC;
constexpr uint8_t PC_LINK_PING_ANSWER = 'Y';
constexpr uint32_t EXAM_LINK_PAYLOAD_BYTES = 176 + 6;  // the block, then the date and the time
constexpr uint32_t PC_LINK_DATE_BYTES = 6;             // year − 2000, month, day, hour, minute, second
constexpr int32_t VIEW_CODE_POLL = 14;
constexpr size_t POLL_FLAGS_BYTE = 69;
constexpr uint8_t POLL_FLAG_REFRESH = 0x01;

// What the commands call in the core and in the classroom services; tests lend recording doubles.
// The classroom entries (chat log and poll record) are absent until the classroom subsystem
// installs them: 0xF2 and 0xF3 then answer false.
struct PcLinkCommandServices {
  void (*setSystemDate)(uint16_t year, uint16_t month, uint16_t day);
  void (*setClockTime)(uint16_t hour, uint16_t minute, uint16_t second);
  uint64_t (*currentTime)();
  void (*archiveDeviceRequest)(uint32_t code);
  void (*deleteAllFiles)(int archiveFlag, const PersistentBlock& block);
  void (*saveExamBlock)(CalcState* core);
  void (*startExamMode)(CalcState* core);
  void (*resetPowerState)(CalcState* core);
  int (*writeSystemSettings)(const PersistentBlock& block);
  int32_t (*saveCalcSettings)(CalcState* core);
  // Takes the text (a heap block, the log's from then on); sent is 0 for a received message.
  void (*addChatMessage)(CalcState* core, char16_t* text, int32_t sent);
  // A new poll record built from the received data (n bytes), or null.
  void* (*parsePollRecord)(const uint8_t* data, uint32_t n);
  // Installs the record as the current poll (the record is the core's then) → 1.
  int32_t (*setCurrentPoll)(CalcState* core, void* record);
};
const PcLinkCommandServices& CurrentPcLinkCommandServices();
// Null puts the core's own entries back (and no classroom entries).
void SetPcLinkCommandServices(const PcLinkCommandServices* services);
// The classroom entries alone, for the subsystem that builds them.
void InstallClassroomLinkEntries(void (*addChatMessage)(CalcState*, char16_t*, int32_t),
                                 void* (*parsePollRecord)(const uint8_t*, uint32_t),
                                 int32_t (*setCurrentPoll)(CalcState*, void*));

// Reads and executes one command. 1 when one was executed and succeeded; 0 when none waits whole,
// or it was refused or failed.
int32_t ProcessPcLinkCommand(CalcState* core);

// The link's entries in the core's tables: the event loop's link window, the one sender of whole
// messages, the object services' send entries and the exam services' adapter check.
void InstallPcLink();
