// The result tables that the Spreadsheet's commands write around the cell whose formula calls
// them: the options string, the data columns of a range argument and the block writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/stats/spreadsheet/cellstore.h"
#include "numbers/packed.h"

struct CEvalContext;

namespace spreadsheet {

constexpr int32_t MAX_RESULTS = 16;

// A command's results: its token list ("H h" and then one token per result, blank-separated)
// and the label of each result.
struct ResultTable {
  const char16_t* tokens;
  const char16_t* const* labels;
  int32_t count;
};

struct OutputOptions {
  bool header = false;
  bool labels = false;
  int32_t selected[MAX_RESULTS] = {};  // result indices in the order written
  int32_t count = 0;
};

// A non-empty string as the last argument is the options (*count loses it); otherwise every
// token of the table. Null, or error 24 for an unknown or repeated token.
CalcValue* ParseOutputOptions(CalcValue** args, int32_t* count, const ResultTable& table, OutputOptions* out);

// The calling cell: the Spreadsheet must be the current app with one of its cells under
// evaluation. Null, or error 24.
CalcValue* FindOrigin(CalcValue** args, int32_t count, CAppInstance** app, int32_t* row, int32_t* column);

// One column of data: its numbers, the empty items left out.
using DataColumn = std::vector<PackedReal>;
struct GatheredData {
  std::vector<DataColumn> columns;
  std::vector<std::u16string> headers;  // per column
  bool rowOriented = false;
};
// The columns of a data argument (a list; a list of lists gives one column per inner list, a list
// of one-item lists one column); headers from the unevaluated argument when it is a reference
// (the column's or row's name, else its letters or number). Null, or error 24.
CalcValue* GatherColumns(CalcValue** args, int32_t count, int32_t index, GatheredData* out);

// Cells written by a command: the first one given is the command's result and is not written.
class OutputBlock {
 public:
  OutputBlock(CAppInstance* app, int32_t row, int32_t column) : app_(app), row_(row), column_(column) {}
  ~OutputBlock();
  OutputBlock(const OutputBlock&) = delete;
  OutputBlock& operator=(const OutputBlock&) = delete;

  // The display of labels: 1 shows a string as bare text, 0 prints it with its quotes.
  void PutText(int32_t row, int32_t column, const char16_t* text, int32_t display);
  void PutValue(int32_t row, int32_t column, CalcValue* value);
  void PutReal(int32_t row, int32_t column, const BcdReal& x);
  void PutError(int32_t row, int32_t column, int code);
  // Whether nothing was given yet (for the caller's "first item").
  bool Empty() const { return items_.empty(); }
  // Writes the items after the first: error 63 when one of their cells is being evaluated (then
  // nothing is written), 38 when memory ran out; else the first item (the empty value if none).
  CalcValue* Finish();

  // STAT1's, REGRS's, the tests' and the intervals' layout: origin, labels down the first column,
  // a header per set across the first row, the sets' results down one column each; a set either
  // gives its results (by result index) or an error code.
  struct Set {
    std::u16string header;
    int error = 0;
    BcdReal results[MAX_RESULTS];
  };
  void Layout(const char16_t* name, const ResultTable& table, const OutputOptions& options,
              const std::vector<Set>& sets);

 private:
  struct Item {
    int32_t row, column;
    CalcValue* value;  // referenced
    int32_t display;   // −1 = leave the cell's display
  };
  void Put(int32_t row, int32_t column, CalcValue* value, int32_t display);

  CAppInstance* app_;
  int32_t row_, column_;
  std::vector<Item> items_;
  bool failed_ = false;
  bool returned_ = false;
};

// The range of a reference as written in a formula (a node bound to a cell reference, or a name
// that the current sheet reads as one); false for anything else. Rows or columns 0 are open.
struct Reference {
  CAppInstance* app = nullptr;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};
bool ReferenceOf(const CalcValue* node, Reference* out);

// A number argument, or false.
bool NumberArgument(const CalcValue* v, BcdReal* out);
// An integer argument, or false.
bool IntegerArgument(const CalcValue* v, int32_t* out);

}  // namespace spreadsheet
