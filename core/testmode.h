// Starting an exam: activating a configuration into the active exam block, the start proper with
// its memory erase, the erase categories of the memory screens, and the exam-start message that
// goes to the classroom network.
#pragma once

#include <cstdint>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "platform/mirel/mirel.h"

class CalcState;
struct ExamConfigForm;

// What exam start reaches in the subsystems built over the core. Each owner fills its own entries
// (the program's static initialisers do it); a null entry is a service not present: its step is
// skipped.
struct ExamModeServices {
  // ---- App list ----
  // From the last instance down: an instance that keeps its built-in name is reset, any other is
  // deleted with its files (CalcState::DeleteApp).
  void (*eraseApps)(CalcState* core) = nullptr;
  // Every instance that still has its built-in name is reset (AppInstance::Reset).
  void (*resetBuiltInApps)(CalcState* core) = nullptr;
  // ---- Programs and notes ----
  // The core's own stores: present from the start, and again after a reset.
  void (*deletePrograms)(CalcState* core, int32_t index, int32_t all) = CalcState::DeletePrograms;
  void (*deleteNotes)(CalcState* core, int32_t index, int32_t all) = CalcState::DeleteNotes;
  // ---- CAS bridge ----
  // Each entry of the CAS history reset to the CAS integer 0, then its count set to 0.
  void (*resetCasHistory)(CalcState* core) = nullptr;
  // Each entry of the CAS history removed, then the table cleared.
  void (*emptyCasHistory)(CalcState* core) = nullptr;
  void (*casPurgeVariables)() = nullptr;  // CasPurgeVariables
  // ---- Settings files ----
  void (*saveCalcSettings)(CalcState* core) = nullptr;  // CalcState::SaveCalcSettings
  // ---- Home screen ----
  void (*returnHome)(CalcState* core) = nullptr;  // back to the home view
  // ---- Link ----
  int32_t (*checkLinkAdapter)() = nullptr;  // CheckLinkAdapter: 1 when the adapter answers
};

const ExamModeServices& ExamServices();
ExamModeServices* MutableExamModeServices();
void ResetExamModeServices();  // every entry back to null (tests)

constexpr uint8_t LINK_COMMAND_EXAM_START = 0xEA;
constexpr uint32_t EXAM_START_PAYLOAD_BYTES = 176 + 6;
constexpr uint16_t EXAM_START_YEAR_BASE = 1952;  // the year byte is year − 2000 + 48

// Erase categories: 0 apps, 1 programs, 2 notes, 3 matrices, 4 lists, 5 home history, 6 CAS
// history, 7 user variables, 8 CAS variables; 9 or more does nothing.
constexpr int32_t ERASE_CATEGORY_COUNT = 9;
void EraseCategory(int32_t kind);
// Every category, 0 to 8 in order, when the user accepted the question.
void ClearAllMemory(int32_t accepted);

// Copies the form's selected configuration into the active block: in force, options, end time =
// duration × 60, second time 0, password, bitmap. 1, or 0 when an exam is already in force (or no
// configuration is selected).
int32_t ExamModeActivate(const ExamConfigForm* form);
// The block, then year − 1952, month, day, hour, minute and second of the clock.
void BuildExamStartPayload(const uint8_t* block, const mirel::ClockRecord& clock, uint8_t* payload);
// Sends the active block to the classroom network as an exam-start message.
int32_t SendExamStart(CalcState* core);
// The "Start" command of the configuration form.
void ExamModeStartCommand(ExamConfigForm* form);
// The start proper (CalcState::StartExamMode): nothing unless the active block is in force.
void StartExamMode(CalcState* core);
