// Item texts and small record helpers of the core's choosers.
#pragma once

#include <cstdint>

class CalcState;

// The exam configuration list: item 0 is "Default Exam" (in the current language), item i the
// name of configuration i; null outside the list.
const char16_t* ExamConfigItemText(const CalcState* core, int32_t index);
// Address of the third word of element i of an array of 12-byte records.
uint32_t* RecordWord(void* records, int32_t i);
