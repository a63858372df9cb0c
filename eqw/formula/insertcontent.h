// Inserting content at a formula's caret. None of these lays the formula out: the caller does.
#pragma once

#include <cstdint>

class CFormula;

// Characters into the caret's text node (count -1: the whole text), the caret after them, then
// moved by adjust.
void InsertText(CFormula* formula, const char16_t* text, int32_t count, int32_t adjust);
