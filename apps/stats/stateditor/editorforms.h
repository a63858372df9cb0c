// The data editor's forms and its columns lent to the data-editor actions: the sort form (a key
// column, the order and a companion column sorted in step), the make-column form (MAKELIST into a
// column) and the size chooser.
#pragma once

#include <cstdint>

class Cdialog;
class CMessageWindow;
class CChoose2;

namespace statistics {

class CStatEditor;

// The sort form's choices, in their order.
constexpr uint32_t SORT_CHOICE_KEY = 0, SORT_CHOICE_ORDER = 1, SORT_CHOICE_COMPANION = 2;
// The make-column form's fields: MAKELIST's five, then the column.
constexpr uint32_t MAKE_FIELD_COLUMN = 5;

// The editor's columns lent to the data-editor actions ("Ins", the sort): what they change is
// written back into the app's columns when they refresh the editor.
void InstallEditorColumnAccess(CStatEditor* editor);

// The sort form over the editor's columns, its key on the current column → the form, or null
// (flashed) when the current column has fewer than two entries.
Cdialog* OpenEditorSortForm();
// The companion choices of the sort form: "None", then every other column with at least as many
// entries as the key column.
int32_t SortCompanionCount();
int32_t SortCompanionColumn(int32_t index);  // −1 for "None"

// The make-column form with its column preset to the current one → the form, or null (flashed)
// on the row-number column.
CMessageWindow* OpenEditorMakeForm();

// The size chooser above soft key softKey, the current size highlighted.
CChoose2* OpenEditorSizeChooser(int32_t softKey);

}  // namespace statistics
