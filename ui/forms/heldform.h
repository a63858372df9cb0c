// The core's held document shown as a form (its layout: core/menus/heldform.h). The pages are built
// from the document when they are not built yet (again when the document changed), the form opens
// on the page the document saved, and each page is filled from the document.
#pragma once

#include <cstdint>

#include "ui/forms/dialog.h"

struct AppViewEntry;

// The system view that shows the held form (the view-switch key's view).
constexpr int32_t HELD_FORM_VIEW = 9;

// With no held document (or one that is not a whole form) the default view; else the form, brought
// to the saved page. 1 when the form opened. It has the shape of a view's open hook.
int32_t HeldFormOpen(const AppViewEntry* row);
// Closes a drop-down or message box over the form, then the form.
void HeldFormLeave(const AppViewEntry* next);
// The open form, null when none.
Cdialog* HeldFormWindow();
// The built pages' event callback: on a build or a clear the page's check boxes come from its
// bits, its choices and texts from its field records.
int32_t HeldFormPageFill(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
// The text of text field n of the focused form's page, "" when there is none.
const char16_t* HeldFormFieldText(int32_t n);
