// The matrix and list catalogues: full-screen choosers over a fresh variable list of every matrix
// (view 5) or every list (view 7) the user can reach, with the keys that open the editors, reset
// or delete variables, turn a home matrix into a vector and back, and send a home variable.
#pragma once

#include <cstdint>

struct AppViewEntry;
class CChoose2;
struct SoftKeySet;
struct VariableList;
struct VariableListEntry;

namespace HomeScreen {

constexpr int32_t MATRIX_CATALOG_VIEW = 5;
constexpr int32_t LIST_CATALOG_VIEW = 7;
constexpr int32_t CATALOG_HOME_ROWS = 10;  // rows 0-9: the home variables 1-9, 0
constexpr uint32_t CATALOG_SEND_TIMEOUT_MS = 5000;
constexpr int32_t CATALOG_SIZE_CHARACTERS = 8;

int32_t MatrixCatalogViewOpen(const AppViewEntry* row);
void MatrixCatalogViewLeave(const AppViewEntry* next);
int32_t ListCatalogViewOpen(const AppViewEntry* row);
void ListCatalogViewLeave(const AppViewEntry* next);
// Save and restore: the chooser's scroll offset and selection; a restore opens its catalogue
// when it is not open.
void MatrixCatalogViewSave(const AppViewEntry* row, uint32_t* length, const void** buffer);
void MatrixCatalogViewRestore(const AppViewEntry* row, const void* buffer, uint32_t length);
void ListCatalogViewSave(const AppViewEntry* row, uint32_t* length, const void** buffer);
void ListCatalogViewRestore(const AppViewEntry* row, const void* buffer, uint32_t length);

// The open catalogue's chooser and list (null while none is open), and whether it lists matrices.
CChoose2* VariableCatalogChooser();
VariableList* VariableCatalogList();
bool VariableCatalogIsMatrices();
const SoftKeySet* VariableCatalogKeys();

// Record n deleted: a value that no user variable holds (a home variable, Ans, an app variable)
// becomes a 1 × 1 zero matrix or an empty list and keeps its record; a user variable is deleted
// and a CAS variable removed, and their records leave the list. A CAS record whose variable is no
// longer in the context changes nothing. 1 when something changed.
int32_t MatrixRecordReset(VariableList* list, int32_t n);
int32_t ListRecordReset(VariableList* list, int32_t n);

// The list catalogue's pick: the selected row + 1 becomes the editor target and view 8 opens;
// nothing when no list catalogue has the focus.
void OpenListItemView(CChoose2* chooser);

// The texts of a row: dimensions (a matrix "r*c", a vector or list its length, a CAS object its
// element count with "*" and its first element's length when that is a vector) and the size of
// bytes ("0KB", else the kilobytes as the number text makes them, then "KB", 8 characters at most).
void VariableRowDimensions(const VariableListEntry& entry, char16_t* out, uint32_t capacity);
void VariableRowSize(uint32_t bytes, char16_t* out, uint32_t capacity);
// Row index of a variable chooser painted: background or selection colour, the separator above
// every row but the first, the name (its end after "…" when cut, "(CAS)" after a CAS name), the
// dimensions and the size at the right end. listRecord: the size counts the record less 8 bytes.
void DrawVariableRow(CChoose2* chooser, const VariableListEntry& entry, int32_t x, int32_t y, int32_t width,
                     int32_t height, uint32_t paintFlags, int32_t index, bool listRecord);

}  // namespace HomeScreen
