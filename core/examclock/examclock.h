// The exam clock and the exam indicator: ends exam mode at its end time, and shows on the three
// indicator lights that it is in force, steadily or in a pattern that every calculator running
// the same exam shows at the same ten-second slot of the same day.
#pragma once

#include <cstdint>

class CalcState;
struct IndicatorGenerator;

constexpr int INDICATOR_LIGHTS = 3;
constexpr uint32_t INDICATOR_SLOT_SECONDS = 10;
// A 32-bit timer period is compared as a signed distance: long exams are timed in parts.
constexpr uint32_t EXAM_END_STEP_MS = 1u << 30;

// (Re)starts the exam clock and the indicator for the active exam block: nothing unless it is in
// force; an end time already reached takes it out of force at once.
void ExamRuntimeRestart(CalcState* core);
// Software-timer callback of the exam-end timer: the next part of a long wait, or the end.
uint32_t ExamEndTick(int32_t handle, uintptr_t argument);
// The end of exam mode: out of force, lights off, the factory record saved; a calculator in the
// power-saving state comes back with a 30,000-ms idle timer; keys released, queue flushed.
// The same as CalcState::ResetPowerState.
void ResetPowerState(CalcState* core);

// Light 0 to 2 on or off (the device's bits 4, 2 and 1), the others as they are.
void SetIndicatorLight(int32_t light, int32_t on);
// Clears the RTC alarm hook and turns the three lights off.
void IndicatorsOff();
// Advances the pattern by one counted step and shows it.
void IndicatorStep(CalcState* core);
// The RTC alarm hook while the pattern runs (interrupt context).
void IndicatorTick();

// One step of a generator: the low bit of the old state; the state shifts right by one and takes
// the exclusive or of its four tap bits into bit 31.
uint32_t IndicatorGeneratorStep(IndicatorGenerator* g);
// A counted step: steps of all four generators, repeated while all three outputs are 0; the three
// outputs as bits 0 (light 0), 1 and 2.
uint32_t IndicatorCountedStep(IndicatorGenerator generators[4]);
// Seeds the generators from the block and the day, as the pattern stands at the start of that day.
void IndicatorSeed(const uint8_t* examBlock, uint64_t day, IndicatorGenerator generators[4]);
