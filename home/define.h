// The "Define" form that makes user functions: a name, a function text and one check box per
// variable the function uses (checked: an input variable), with "Choose" over the user functions.
#pragma once

#include <cstdint>

class Cdialog;
struct CalcState;

namespace HomeScreen {

// How a name may be used for a new user function.
constexpr int32_t DEFINE_NAME_INVALID = 0;
constexpr int32_t DEFINE_NAME_FREE = 1;
constexpr int32_t DEFINE_NAME_EXISTS = -1;  // a built-in name
// Any other answer n: user variable entry n − 2 holds the name.
int32_t ClassifyFunctionName(CalcState* core, const char16_t* name);

constexpr uint32_t DEFINE_NAME_FIELD = 0;
constexpr uint32_t DEFINE_FUNCTION_FIELD = 1;
constexpr uint32_t TEXT_INVALID_INPUT_MESSAGE = 491;

// The form (key 68); 0 when it could not be opened.
int32_t OpenDefineForm();
// The form over the user function of that name (the memory manager); 0 when the name holds none.
int32_t OpenDefineFormFor(const char16_t* name);
// The open form's variable names and how many there are.
const char16_t* DefineVariableName(uint32_t index);
uint32_t DefineVariableCount();
// Stores what the form holds: 1 when the user function was stored; otherwise the message is queued.
int32_t DefineStore(Cdialog* form);
// "Choose": the chooser of the user functions, or the error flash without any.
void DefineChooseUserFunction();
// The number of user variables that hold a user function.
int32_t UserFunctionCount(const CalcState* core);

}  // namespace HomeScreen
