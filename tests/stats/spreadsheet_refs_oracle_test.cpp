// The reference reader against an independent transcription of its steps (Python), over one
// table of texts: the list, matrix and complex variables, case, the sheet's limits, names before
// letters, the mode-0 preference, absolute parts, ranges and what a failed part consumes.
#include <fstream>
#include <sstream>

#include "apps/stats/spreadsheet/cellrefs.h"
#include "spreadsheet_fixture.h"
#include "tests/support/oracle.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// Runs ParseCellRange and a Python script over the same names and texts and compares their answers
// line by line. The names go both into the sheet's records and into a case file, ahead of the
// texts. The script must print one line per text in table order, in exactly the format built here
// from the parser's result.
struct NamedRecord {
  const char16_t* name;
  int32_t row, column;
};

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(static_cast<char>(c));  // the table is ASCII
  return out;
}

TEST_F(SheetTest, ReferencesReadAsTheIndependentTranscriptionReadsThem) {
  // A zero column names a whole row and a zero row a whole column. "pr" is also the start of
  // "price", so texts such as "price4" and "prx" test which name is taken.
  const NamedRecord names[] = {{u"total", 7, 0}, {u"price", 0, 2}, {u"pr", 3, 4}, {u"tax", 9, 9}};
  const char16_t* texts[] = {
      u"L1", u"M3", u"Z2", u"$L1", u"l1", u"m3", u"z2", u"LA1", u"MZ9", u"ZZ1", u"AAA1", u"A10000", u"A10001",
      u"A99999", u"A100000", u"A0", u"A01", u"$A$1", u"A$1", u"$A1", u"$1", u"$A", u"$", u"A1:B5", u"A:C",
      u"3:7", u"A1:B", u"A", u"AB", u"AB7", u"Atotal", u"total", u"$total", u"price", u"price4", u"price$4",
      u"pricetotal", u"pr", u"prx", u"tax", u"$tax", u"tax:A1", u"A1:tax", u"B2:price", u"A1:=5", u"A1+B2",
      u"x7", u"xy12", u"XA1", u"G1", u"g1", u"A1:C", u"1:B2", u"10000:10000", u"10001:1", u"C9:B2", u"ZZ10000",
      u"$ZZ$10000", u"A1:$B$2", u"q", u"12", u"0:1", u"Atotal:Btotal", u"A:$C",
  };
  CSpreadsheetCells* cells = Cells();
  const std::string caseFile = testsupport::TempCaseFile("t4-refs");
  {
    // The inner block closes the stream, so the file is complete before the script reads it.
    std::ofstream out(caseFile);
    for (const NamedRecord& n : names) {
      uint32_t k = 0;
      while (n.name[k]) ++k;
      GetRecord(cells, n.row, n.column, true)->SetName(n.name, k);
      out << "name|" << Utf8(n.name) << "|" << n.row << "|" << n.column << "\n";
    }
    for (const char16_t* t : texts) out << "case|" << Utf8(t) << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/cell_refs.py", caseFile);
  // Removed before the assertion, which would leave the test early and the file behind.
  std::remove(caseFile.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  for (const char16_t* t : texts) {
    std::string want;
    // If the script prints too few lines, want stays empty and the comparison fails.
    std::getline(expected, want);
    CellRange range{};
    uint32_t units = ParseCellRange(cells, t, &range);
    std::ostringstream got;
    got << Utf8(t) << " " << units;
    // Zero units means nothing was read, so no range is printed. "A1:B5" gives a line starting
    // "A1:B5 5 1 1 5 2".
    if (units)
      got << " " << range.firstRow << " " << range.firstColumn << " " << range.lastRow << " " << range.lastColumn << " "
          << range.firstRowRelative << range.firstColumnRelative << range.lastRowRelative << range.lastColumnRelative;
    EXPECT_EQ(got.str(), want);
  }
}

}  // namespace
}  // namespace sheettest
