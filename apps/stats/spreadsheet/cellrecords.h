// The Spreadsheet's app file: record 0 the 144-byte block, record 1 the sheet content, records
// 2, 3, 4 the column, row and cell tables (capacity × 36 bytes each), records 5 on the content of
// every record (columns, rows, cells, each table in order). A file is outside input: every table
// is checked before it is adopted, and a table that fails is emptied.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

namespace spreadsheet {

int32_t CellsReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
int32_t CellsWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
void CellsRelease(CAppInstance* instance);

// The app's hooks in its record and its default block: called once at start-up, before the apps
// are listed.
void InstallSpreadsheetApp();

}  // namespace spreadsheet
