// The data-collection app's "Experiment" view: the length of a timed run and its sample count.
#pragma once

#include <cstdint>

struct AppViewEntry;
class Cdialog;
struct BcdReal;

int32_t OpenExperimentForm(const AppViewEntry* row);
void LeaveExperimentForm(const AppViewEntry* next);
Cdialog* ExperimentForm();
// The fields' rules: a length above 0 seconds, a whole sample count from 10 to 999.
bool ExperimentValueValid(uint32_t field, const BcdReal& value);
