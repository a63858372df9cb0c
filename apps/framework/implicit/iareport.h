// The interval arithmetic self-test report: a full-screen window of five pages that shows the
// constant block and a few directed-rounding results bit by bit next to their exact values.
#pragma once

#include <cstdint>

#include "ui/plotviews/bitcompare.h"
#include "ui/windows/window.h"

// An expected value: sign text, binary exponent and the 53 significant bits (infinities have the
// exponent −2^31 and the significand 2^63).
struct IaExpectedValue {
  const char16_t* sign;
  int32_t exponent;
  uint64_t significand;
};
constexpr int32_t IA_EXPECTED_INFINITE_EXPONENT = INT32_MIN;
constexpr uint64_t IA_EXPECTED_INFINITE_SIGNIFICAND = uint64_t(1) << 63;

constexpr int32_t IA_REPORT_PAGES = 5;
constexpr int32_t IA_REPORT_ENTRIES = 8;  // per page

// One line of a page: its name, the value computed now and the value expected.
struct IaReportEntry {
  const char16_t* name;
  double value;
  IaExpectedValue expected;
  bool marked;  // the infinities are drawn without a marker
};

// The entries of a page (0-4), computed with the rounding mode saved and restored around them.
void IAReportPageEntries(int32_t page, IaReportEntry entries[IA_REPORT_ENTRIES]);
// The expected record as the report line draws it.
DecomposedDouble ExpectedAsDecomposed(const IaExpectedValue& expected);

// The two characters with which a relation's text opens the report from a plot window.
inline constexpr char16_t IA_REPORT_CODE[3] = u"\u2212\u2212";
bool OpensIAReport(const char16_t* definitionText);

class CIAReport : public Cwindow {
 public:
  CIAReport();
  ~CIAReport() override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;

  int32_t page = 0;
  BitReportLines lines;  // the marker flag and the current line y
  int32_t column = 0;    // the current text column
};

// Makes the report, puts it on top of the desktop and gives it the focus.
CIAReport* OpenIAReport();
