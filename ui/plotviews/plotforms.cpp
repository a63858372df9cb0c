/*
 * Commits the entry line through the shared routine with two options switched on.
 */
#include "ui/plotviews/plotforms.h"

#include "ui/forms/dialog.h"

void CommitEditToField() { CommitEntryLine({.restoreTextOnError = true, .nextFieldOnFlag4 = true}); }
