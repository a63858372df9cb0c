/*
 * Erases calculator memory by category and puts an exam configuration into force. A start command
 * first has ExamModeActivate write the form's choice into the core's exam block. Without a network
 * it then turns the duration into an end time and runs StartExamMode, which saves, applies the
 * angle and erase options and restarts the exam runtime. With a network it sends the block out
 * instead and takes it out of force locally. Work that belongs to other subsystems goes through
 * the gServices table, where a null entry skips its step.
 */
#include "core/testmode.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/examclock/examclock.h"
#include "core/examclock/factoryrecord.h"
#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "core/testmodeconfiguration.h"
#include "numbers/containers.h"
#include "numbers/settingsvars.h"
#include "numbers/vars.h"

// The payload is the block image followed by six clock bytes; this stops the build if the two
// sizes drift apart.
static_assert(EXAM_START_PAYLOAD_BYTES == EXAM_BLOCK_IMAGE_BYTES + 6);

namespace {

ExamModeServices gServices;

constexpr int32_t ANGLE_RADIANS = 0;
constexpr int32_t ANGLE_DEGREES = 1;

// Deletes from the last index down. The loop ends only because each deletion is expected to lower
// userVariableCount.
void DeleteAllUserVariables(CalcState* core) {
  while (core->userVariableCount > 0) DeleteUserVariable(core, core->userVariableCount - 1);
}

void EmptyHomeLists(CalcState* core) {
  for (int32_t k = HOME_LIST_COUNT - 1; k >= 0; --k) {
    // When no new list can be made, the old one stays in place and the loop goes on.
    CalcValue* empty = NewList(0);
    if (empty) AssignValueRef(&core->lists[k], empty);
  }
}

// A through Z and θ take the integer 0 (stored as their real 0), Z0 to Z9 the complex zero.
void ZeroHomeVariables(CalcState* core) {
  for (int32_t i = 0; i < LETTER_VARIABLE_COUNT; ++i) {
    CalcValue* zero = NewInteger(0, 0, 0, INTEGER_BASE_HOME);
    if (!zero) continue;
    StoreLetterValue(core, i, zero);
    ValueDestroyIfUnused(zero);
  }
  for (int32_t i = 0; i < DIGIT_VARIABLE_COUNT; ++i) StoreComplexValue(core, i, EmptyValue());
}

}  // namespace

const ExamModeServices& ExamServices() { return gServices; }
ExamModeServices* MutableExamModeServices() { return &gServices; }
// Programs and notes go back to the core's own functions, the defaults of the struct; the other
// entries become null.
void ResetExamModeServices() { gServices = ExamModeServices{}; }

void EraseCategory(int32_t kind) {
  CalcState* core = gCalcState;
  if (!core) return;
  switch (kind) {
    case 0:
      if (gServices.eraseApps) gServices.eraseApps(core);
      break;
    case 1:
      if (gServices.deletePrograms) gServices.deletePrograms(core, 0, 1);
      break;
    case 2:
      if (gServices.deleteNotes) gServices.deleteNotes(core, 0, 1);
      break;
    case 3:
      for (int32_t k = HOME_MATRIX_COUNT - 1; k >= 0; --k) {
        ResetMatrixVariables(core, k);
        CalcState::MarkMatrixChanged(core, k);  // the old files must not come back at the next start
      }
      break;
    case 4:
      EmptyHomeLists(core);
      // Marks the whole set, including a list that EmptyHomeLists left as it was.
      for (int32_t k = 0; k < HOME_LIST_COUNT; ++k) CalcState::MarkListChanged(core, k);
      break;
    case 5:
      CalcState::ClearHistory(core, 0);
      break;
    case 6:
      if (gServices.resetCasHistory) gServices.resetCasHistory(core);
      break;
    case 7:
      DeleteAllUserVariables(core);
      break;
    case 8:
      if (gServices.casPurgeVariables) gServices.casPurgeVariables();
      break;
    default:
      break;
  }
}

void ClearAllMemory(int32_t accepted) {
  if (!accepted) return;
  for (int32_t kind = 0; kind < ERASE_CATEGORY_COUNT; ++kind) EraseCategory(kind);
}

int32_t ExamModeActivate(const ExamConfigForm* form) {
  CalcState* core = gCalcState;
  const ExamConfig* config = ExamConfigForm::Current(form);
  if (!core || !config || ExamBlockInForce(core->examBlock)) return 0;
  ExamBlock block;
  // Decoding the current block first means that a field not set below keeps its value when the
  // block is encoded again.
  DecodeExamBlock(core->examBlock, &block);
  block.inForce = 1;
  block.options = config->options;
  // This is still a length, not a moment: a duration of 90 gives 5400. ExamModeStartCommand adds
  // the current time on the local path. The cast makes the product 64 bits wide.
  block.endTime = static_cast<uint64_t>(config->duration) * 60;
  block.secondTime = 0;
  std::memcpy(block.password, config->password, sizeof block.password);
  std::memcpy(block.bitmap, config->bitmap, sizeof block.bitmap);
  EncodeExamBlock(block, core->examBlock);
  return 1;
}

// payload must have room for EXAM_START_PAYLOAD_BYTES. The block is copied as it stands, so it has
// to be in force before this is called if the receiver is to see it so.
void BuildExamStartPayload(const uint8_t* block, const mirel::ClockRecord& clock, uint8_t* payload) {
  std::memcpy(payload, block, EXAM_BLOCK_IMAGE_BYTES);
  uint8_t* date = payload + EXAM_BLOCK_IMAGE_BYTES;
  // 2024 is sent as 72. One byte covers the years 1952 to 2207.
  date[0] = static_cast<uint8_t>(clock.year - EXAM_START_YEAR_BASE);
  date[1] = static_cast<uint8_t>(clock.month);
  date[2] = static_cast<uint8_t>(clock.day);
  date[3] = static_cast<uint8_t>(clock.hour);
  date[4] = static_cast<uint8_t>(clock.minute);
  date[5] = static_cast<uint8_t>(clock.second);
}

int32_t SendExamStart(CalcState* core) {
  if (!core || !Links().sendPcLinkMessage) return 0;
  mirel::ClockRecord clock;
  OsGetClock(&clock);
  uint8_t payload[EXAM_START_PAYLOAD_BYTES];
  BuildExamStartPayload(core->examBlock, clock, payload);
  return SendPcLinkMessage(LINK_COMMAND_EXAM_START, payload, EXAM_START_PAYLOAD_BYTES);
}

void ExamModeStartCommand(ExamConfigForm* form) {
  CalcState* core = gCalcState;
  if (!core) return;
  if (NetworkAttachedFlag.load()) {
    // The exam begins only when the network sends the block back over the link.
    if (!gServices.checkLinkAdapter || !gServices.checkLinkAdapter()) return;
    core->linkRequestPending = 1;
    if (!ExamModeActivate(form)) return;
    SendExamStart(core);
    // Must follow the send, which copies the block with the flag still set. Clearing it also lets
    // ExamModeActivate accept a later start, since it refuses while a block is in force.
    core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
    return;
  }
  if (!ExamModeActivate(form)) return;
  // Has to come before StartExamMode, which compares the end with the clock: 5400 started at time
  // 1000000 ends at 1005400, while a bare 5400 would count as already over.
  SetExamBlockEndTime(core->examBlock, ExamBlockEndTime(core->examBlock) + GetCurrentTime());
  StartExamMode(core);
  if (gServices.returnHome) gServices.returnHome(core);
}

void StartExamMode(CalcState* core) {
  if (!core || !ExamBlockInForce(core->examBlock)) return;
  SaveExamBlock(core);
  // Runs before the angle and erase steps, so it sees the settings as they were before the exam
  // changed them.
  if (gServices.saveCalcSettings) gServices.saveCalcSettings(core);
  if (GetCurrentTime() >= ExamBlockEndTime(core->examBlock)) {
    core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;  // already over
    return;
  }
  const uint8_t options = core->examBlock[EXAM_BLOCK_OPTIONS];
  if (options & EXAM_OPTION_RADIANS) StoreHomeSetting(&core->persistent, HomeSetting::Angle, ANGLE_RADIANS);
  // Written second, so degrees win when both option bits are set.
  if (options & EXAM_OPTION_DEGREES) StoreHomeSetting(&core->persistent, HomeSetting::Angle, ANGLE_DEGREES);
  if (options & EXAM_OPTION_ERASE) {
    // Stops at the home history. The CAS history is handled below by emptyCasHistory, which
    // removes the entries, and not by category 6, which resets them.
    for (int32_t kind = 0; kind <= 5; ++kind) EraseCategory(kind);
    ZeroHomeVariables(core);
    DeleteAllUserVariables(core);
    if (gServices.emptyCasHistory) gServices.emptyCasHistory(core);
  }
  // Stands outside the erase option: built-in apps are reset whenever user apps are disabled, even
  // if memory is kept.
  if (IsDisabledByExamMode(EXAM_FEATURE_USER_APPS) && gServices.resetBuiltInApps) gServices.resetBuiltInApps(core);
  ExamRuntimeRestart(core);
}
