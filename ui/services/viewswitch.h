// Changing the current view action and the home views, and the name an app instance shows.
#pragma once

#include <cstdint>

class CalcState;
struct CAppInstance;

// The algebraic (or RPN) home: the CAS flag cleared, the home record made current.
void ShowHome(CalcState* core);
// The CAS home: 0 with the error icon when the exam forbids the CAS (the flag left alone); else the
// flag set, the home record made current and 1.
int32_t ShowCasHome(CalcState* core);

// A built-in instance (its name still begins with "&") shows the language text of its app's name;
// any other instance its own name.
const char16_t* AppInstanceDisplayName(const CAppInstance* instance);
// A plain text is its own display name.
const char16_t* AppInstanceDisplayName(const char16_t* text);

// CalcState::SwitchViewAction becomes the core's view switch.
void InstallViewSwitch();
