// Inserting content at a formula's caret: characters, node trees, parsed text, printed values,
// exact numbers, operands with parentheses, pictures of curves, and whole values. Everything acts
// at the caret and leaves it after what was inserted; none of these lays the formula out: the
// caller does.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

class CFormula;
class CEqw5Node;

// The printer's two words and flags as every value insertion hands them to ObjectToText; -1 in any
// of them takes the setting in force. Word 2 bits 16-23 are also the precision of exact fractions.
struct PrinterWords {
  int32_t word1 = -1;
  int32_t word2 = -1;
  int32_t flags = -1;
};

// Printer flags of the values written into a formula.
inline constexpr int32_t PRINT_FLAG_KEEP_FRACTION_WHOLE = 0x1;  // with 0x800: no whole part split off
inline constexpr int32_t PRINT_FLAG_EXACT = 0x800;              // reals and complex numbers as fractions
inline constexpr int32_t PRINT_FLAG_FORMULA = 0x4000;           // always added before use
inline constexpr int32_t PRINT_FLAG_SETTINGS = 0x100;           // added to the mode setting for flags -1

// The second and third words of SetFromObject: flags, the layout word handed down unchanged, and
// whether the value is the whole content of a line.
struct ValuePlacement {
  int32_t flags = -1;
  const void* layout = nullptr;
  bool wholeLine = false;
};

// The current app instance's number-format setting (Home's without one) with 0x100 added.
int32_t ModeSettingFlags();
// flags -1 becomes ModeSettingFlags(); 0x4000 is added.
int32_t FormulaPrinterFlags(int32_t flags);
// The largest denominator of exact fractions: bits 16-23 of word 2 (the setting's word for -1).
int32_t FractionPrecision(int32_t word2);

// Characters into the caret's text (count -1: the whole zero-terminated text), the caret after
// them, then moved by adjust (negative moves back).
void InsertText(CFormula* formula, const char16_t* text, int32_t count, int32_t adjust);
void InsertChar(CFormula* formula, char16_t c);
// The formula takes node: it is linked in or destroyed. Without a caret node nothing happens and
// the node stays the caller's.
void InsertNodeAtCaret(CFormula* formula, CEqw5Node* node);
// A tree built from text (outside the plain-text entry kinds), else the text as characters.
void InsertParsed(CFormula* formula, const char16_t* text);
// The value printed (a CAS expression by the CAS library) and inserted as characters, or through
// InsertParsed when parsed is set.
void InsertObjectText(CFormula* formula, const CalcValue* value, const PrinterWords& words, bool parsed);
// The real printed; with markApproximate a text of digits only gets the decimal mark after it.
void InsertNumberText(CFormula* formula, const BcdReal* real, const PrinterWords& words, bool markApproximate);
// An integer, a fraction node, or a whole part with a sign and a fraction node (in brackets when
// parenthesise is set).
void InsertRealExact(CFormula* formula, const BcdReal* real, const PrinterWords& words, bool parenthesise,
                     bool markApproximate);
// A complex number from exact real parts: a, a sign, then the imaginary unit alone for 1 or the
// imaginary part with "*" and the unit.
void InsertComplexExact(CFormula* formula, const CalcValue* complex, const PrinterWords& words);
// The value, in brackets when it binds more loosely than threshold.
void InsertOperand(CFormula* formula, const CalcValue* value, const PrinterWords& words, const void* layout,
                   int32_t threshold);
// A geometry point's curve drawn as a 66 x 66 picture: 1 when inserted, 0 when the value is no
// drawable curve (nothing inserted).
int InsertPointPicture(CFormula* formula, const CalcValue* value, const PrinterWords& words);
// Replaces the content by the value.
void SetFromObject(CFormula* formula, const CalcValue* value, int32_t word1, int32_t word2,
                   const ValuePlacement& placement);
// With the settings in force, or with fixedFormat the fixed words (the exponent mark and the
// decimal mark, 0xC1010, flags 0x100).
void SetFromObjectDefault(CFormula* formula, const CalcValue* value, bool fixedFormat);
// Replaces the content by a CAS expression (a type-14 value) printed or converted in casContext
// (null: the core's), with the decimal point in force meanwhile.
void SetFromCasValue(CFormula* formula, const CalcValue* casValue, void* casContext);
