// The saved-formula string: a formula's layout context, its whole tree and its caret in one
// printable zero-terminated UTF-16 string. The entry line keeps its content in it, and the
// full-screen editor stores one after the plain text of what it edits.
#pragma once

#include <cstdint>

class CFormula;

// A new string (MemFree it); null when the formula has no tree or the heap is full.
char16_t* SaveFormulaString(const CFormula* formula);
// A new formula, or null for a null, empty or malformed string (never a partial formula).
CFormula* LoadFormula(const char16_t* text);
