// The CAS context's settings as the "CAS Settings" screen reads and writes them: one getter and
// one setter per setting. The CAS bridge installs the entries over the CAS library; a screen that
// runs without the bridge finds them empty and shows the defaults.
#pragma once

#include <cstdint>

// The seven switches, in the order of the screen's check boxes.
enum CasSwitch : int32_t {
  CAS_SWITCH_APPARENT_INTEGERS = 0,  // approximate integers become exact ones
  CAS_SWITCH_APPROXIMATE = 1,        // approximate results (the screen's "Exact" is its opposite)
  CAS_SWITCH_COMPLEX_VARIABLES = 2,  // variables may hold complex results
  CAS_SWITCH_FACTOR_SQRT = 3,        // factoring may use square roots
  CAS_SWITCH_FACTOR_COMPLEX = 4,     // factoring may use the imaginary unit
  CAS_SWITCH_ALL_SOLUTIONS = 5,      // all solutions (the screen's "Principal" is its opposite)
  CAS_SWITCH_INCREASING_POWERS = 6,  // polynomials printed in increasing powers
  CAS_SWITCH_COUNT = 7,
};

// The recursion limits and the numeric limits of the screen's second page, in its order.
enum CasLimit : int32_t {
  CAS_LIMIT_EVALUATION = 0,   // recursion depth of evaluation
  CAS_LIMIT_REPLACEMENT = 1,  // recursion depth of replacement inside programs
  CAS_LIMIT_FUNCTION = 2,     // recursion depth of function calls
  CAS_LIMIT_EPSILON = 3,
  CAS_LIMIT_PROBABILITY = 4,
  CAS_LIMIT_NEWTON = 5,       // iterations of Newton's method
  CAS_LIMIT_COUNT = 6,
};

// Number formats and integer bases as the screen numbers its entries.
constexpr int32_t CAS_NUMBER_STANDARD = 0, CAS_NUMBER_SCIENTIFIC = 1, CAS_NUMBER_ENGINEERING = 2;
constexpr int32_t CAS_BASE_DECIMAL = 0, CAS_BASE_HEX = 1, CAS_BASE_OCTAL = 2;

struct CasContextSettings {
  int32_t (*radians)() = nullptr;  // the angle flag: 1 while angles are radians
  void (*setRadians)(int32_t on) = nullptr;
  int32_t (*numberFormat)() = nullptr;  // CAS_NUMBER_*
  void (*setNumberFormat)(int32_t format) = nullptr;
  int32_t (*digits)() = nullptr;  // significant digits shown
  void (*setDigits)(int32_t digits) = nullptr;
  int32_t (*integerBase)() = nullptr;  // CAS_BASE_*
  void (*setIntegerBase)(int32_t base) = nullptr;
  int32_t (*simplification)() = nullptr;  // 0 none, 1 minimum, 2 maximum
  void (*setSimplification)(int32_t level) = nullptr;
  int32_t (*switchOn)(CasSwitch which) = nullptr;
  void (*setSwitch)(CasSwitch which, int32_t on) = nullptr;
  double (*limit)(CasLimit which) = nullptr;
  void (*setLimit)(CasLimit which, double value) = nullptr;
};

const CasContextSettings& GetCasContextSettings();
void InstallCasContextSettings(const CasContextSettings& settings);

// The simplification level lives in bits 9 and 10 of the core's flag word, where the CAS view reads it.
constexpr uint32_t CAS_SIMPLIFY_FLAGS_SHIFT = 9;
constexpr uint32_t CAS_SIMPLIFY_FLAGS_MASK = 3u << CAS_SIMPLIFY_FLAGS_SHIFT;
