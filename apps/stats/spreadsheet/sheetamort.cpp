// AMORT: an amortisation schedule, one row per group of payments, written from the first cell
// of a target range.
#include <algorithm>
#include <string_view>

#include "apps/stats/spreadsheet/sheetblock.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/finance.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

constexpr int32_t ONE_ROW_TABLE_ROWS = 1000;
constexpr int32_t DEFAULT_DIGITS = 12;
// A leading H asks for the header row; the remaining letters name the columns from left to right,
// so this default gives six columns.
constexpr char16_t kDefaultOptions[] = u"HhSEBPI";

// Each column letter and its header.
const char16_t* HeaderOf(char16_t letter) {
  // The null result doubles as the validity test: AmortCommand refuses any letter without a header
  // here. A letter added here also needs its case in WriteGroup, whose default writes the
  // interest.
  switch (letter) {
    case u'h': return u"Amortization";
    case u'S': return u"Start";
    case u'E': return u"End";
    case u'B': return u"Balance";
    case u'P': return u"Principal";
    case u'I': return u"Interest";
    default: return nullptr;
  }
}

// State carried through the void* context from one group to the next. block and columns are
// borrowed from AmortCommand, so a Schedule must not outlive that call.
struct Schedule {
  OutputBlock* block;
  std::u16string_view columns;
  int32_t row, lastRow, column;
};

int WriteGroup(void* context, int32_t first, int32_t last, const BcdReal* balance, const BcdReal* principal,
               const BcdReal* interest) {
  auto* s = static_cast<Schedule*>(context);
  // The test comes before any write, so lastRow is still filled and nothing goes below it.
  // AmortCommand takes this abort as a normal end.
  if (s->row > s->lastRow) return TVM_USER_ABORT;
  for (size_t i = 0; i < s->columns.size(); ++i) {
    const int32_t column = s->column + static_cast<int32_t>(i);
    switch (s->columns[i]) {
      case u'h': s->block->PutText(s->row, column, u"Period", 0); break;
      case u'S': s->block->PutValue(s->row, column, IntToObject(first, 1)); break;
      case u'E': s->block->PutValue(s->row, column, IntToObject(last, 1)); break;
      case u'B': s->block->PutReal(s->row, column, *balance); break;
      case u'P': s->block->PutReal(s->row, column, *principal); break;
      default: s->block->PutReal(s->row, column, *interest); break;
    }
  }
  ++s->row;
  return 0;
}

// The digits of the app's own number format, when it has one other than Standard.
int32_t AppDigits(const CAppInstance* app) {
  return app && app->header.numberFormat > 1 ? static_cast<int32_t>(app->header.digits) : DEFAULT_DIGITS;
}

}  // namespace

// Checks every argument before the first cell is written, then writes the optional header and lets
// AmortiseGroups call WriteGroup for each row.
CalcValue* AmortCommand(const CommandEntry*, CalcValue** args, int32_t count) {
  Reference ref;
  if (!ReferenceOf(args[0], &ref)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CAppInstance* app = ref.app;
  const int32_t r1 = ref.r1, c1 = ref.c1, r2 = ref.r2, c2 = ref.c2;
  // A 0 coordinate means a whole row, column or sheet, which gives no first cell to write from.
  if (r1 == 0 || c1 == 0 || r2 == 0 || c2 == 0 || !CellsOf(app)) return MakeError(ERROR_INVALID_INPUT);

  std::u16string_view options = kDefaultOptions;
  // The options string may follow any number of optional arguments, so it is taken off the end
  // before the numbers are read by position.
  if (count > 5 && ValueTypeOf(args[count - 1]) == VALUE_STRING && AsString(args[count - 1])->length > 0) {
    const StringValue* s = AsString(args[count - 1]);
    options = std::u16string_view(s->text, s->length);
    --count;
  }
  if (count < 5) return MakeError(ERROR_INVALID_INPUT);
  BcdReal n, iyr, pv, pmt, ppyr = {}, cpyr, beg = kBcdZero;
  if (!NumberArgument(args[1], &n) || !NumberArgument(args[2], &iyr) || !NumberArgument(args[3], &pv) ||
      !NumberArgument(args[4], &pmt))
    return MakeError(ERROR_INVALID_INPUT);
  IntToBcd(12, &ppyr);
  if (count > 5 && !NumberArgument(args[5], &ppyr)) return MakeError(ERROR_INVALID_INPUT);
  cpyr = ppyr;
  if (count > 6 && !NumberArgument(args[6], &cpyr)) return MakeError(ERROR_INVALID_INPUT);
  // Without an explicit group, a row covers one year: 12 payments a year gives 12 per row. A
  // fractional ppyr leaves 0, refused below unless args[7] supplies a group.
  int32_t group = BcdIsInteger(&ppyr) ? BcdToInt(&ppyr) : 0, beginning = 0, digits = AppDigits(app);
  if (count > 7 && !IntegerArgument(args[7], &group)) return MakeError(ERROR_INVALID_INPUT);
  if (count > 8 && !IntegerArgument(args[8], &beginning)) return MakeError(ERROR_INVALID_INPUT);
  if (count > 9 && !IntegerArgument(args[9], &digits)) return MakeError(ERROR_INVALID_INPUT);
  if (group < 1) return MakeError(ERROR_INVALID_INPUT);
  if (beginning != 0) beg = kBcdOne;

  // H counts only in front; anywhere else it fails the letter check.
  const bool header = !options.empty() && options.front() == u'H';
  std::u16string_view columns = header ? options.substr(1) : options;
  for (char16_t letter : columns)
    if (!HeaderOf(letter)) return MakeError(ERROR_INVALID_INPUT);

  OutputBlock block(app, r1, c1);
  int32_t row = r1;
  if (header) {
    for (size_t i = 0; i < columns.size(); ++i)
      block.PutText(r1, c1 + static_cast<int32_t>(i), HeaderOf(columns[i]), 0);
    ++row;
  }
  // A one-row target is only a starting point: from row 1 the limit is row 1001, from row 9500 it
  // is MAX_ROWS. A taller target stops at its own last row.
  Schedule schedule{&block, columns, row, r1 == r2 ? std::min(r1 + ONE_ROW_TABLE_ROWS, MAX_ROWS) : r2, c1};
  const int status = AmortiseGroups(group, &n, &iyr, &pv, &pmt, &ppyr, &cpyr, &beg, digits, WriteGroup, &schedule);
  // A full target is no error, so the rows already written are kept.
  if (status > 1 && status != TVM_USER_ABORT) return MakeError(static_cast<uint8_t>(status));
  return block.Finish();
}

}  // namespace spreadsheet
