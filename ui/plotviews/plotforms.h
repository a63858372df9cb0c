// The plot setup and zoom forms' commit of the entry line into the field being edited.
#pragma once

// The form's commit with two differences: an error from a numeric field's evaluation puts the
// typed text back into the entry line with the caret at its end, and after a store the next field
// is selected only when the page's flag 4 asks for it. A page takes it as its commitEdit.
void CommitEditToField();
