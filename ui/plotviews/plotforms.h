// The plot setup and zoom forms' commit of the entry line into the field being edited: the form's
// own commit (a text field takes the text, a numeric field a real, a typed field a value of one of
// its types, an expression field a name of one of its kinds, "Error: Invalid input" otherwise,
// then the next field where the page asks for it).
#pragma once

#include "ui/forms/dialog.h"

inline void CommitEditToField() { FormCommitEdit(); }
