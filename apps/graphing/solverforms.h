// What the two solver apps' input forms share: the Edit soft key, the lines of text drawn under
// the fields, and view 3, the Symbolic Setup page over the current app.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menubar/softkeys.h"

class Cdialog;
struct AppViewEntry;

// "Edit" while the form's current item can be edited; edits it.
extern const SoftKey SOLVER_EDIT_KEY;
// The text's lines (split at '\n') from top down, left-aligned at x, in the form's label colours.
void DrawFormTextLines(Cdialog* form, const std::u16string& text, int32_t x, int32_t top, int32_t width);
// The form's line height of its item font.
int32_t FormItemLineHeight();
// View 3 of both apps: the Symbolic Setup page opened over the current app, deleted on leaving.
int32_t OpenSolverSymbolicSetup(const AppViewEntry* row);
void LeaveSolverSymbolicSetup(const AppViewEntry* next);
