// Spreadsheet app files as start-up reads them: the block, the sheet content, the three tables and
// the content records through the app's reader; the cells are then read, the file written back and
// read again. No input may crash, hang or leave a stale handle behind.
#include <cstdint>
#include <cstdlib>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellrecords.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "fuzz/fuzz_flash.h"
#include "language/languageservices.h"
#include "numbers/values.h"

namespace {

void InstallOnce() {
  static bool installed = [] {
    InstallAppsStartup();
    InstallLanguageServices();
    InstallAppVariables();
    spreadsheet::InstallSpreadsheetApp();
    return true;
  }();
  (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  InstallOnce();
  fuzzflash::PutInput("spreadsheet_records", "S.kvapp", data, size);
  for (int round = 0; round < 2; ++round) {
    CAppInstance* app = NewAppInstanceFromFile(u"S");
    if (!app) return 0;
    if (spreadsheet::CSpreadsheetCells* cells = spreadsheet::CellsOf(app)) {
      for (spreadsheet::TableKind kind :
           {spreadsheet::TableKind::Columns, spreadsheet::TableKind::Rows, spreadsheet::TableKind::Cells}) {
        const spreadsheet::CellRecord* records = spreadsheet::TableRecords(cells, kind);
        for (uint32_t i = 0; records && i < spreadsheet::TableCount(cells, kind) && i < 8; ++i) {
          CalcValue* v = spreadsheet::EvaluateCell(app, records[i].Row() ? records[i].Row() : 1,
                                                   records[i].Column() ? records[i].Column() : 1);
          ValueDestroyIfUnused(v);
        }
      }
    }
    if (round == 0) CAppInstance::StateForChange(app);
    DestroyAppInstance(app);
  }
  return 0;
}
