// The Num Setup page of the four apps whose numeric view's variable has a plot range: the copy of
// the plot range into the table settings, confirmed by the user, and the form's NumType field kept
// in step with the app's NumType word.
#pragma once

#include <cstdint>

class Cdialog;
class CMessageBox;

// The confirmation (OK, Cancel) of the current app's copy: "Num Start" and the start, a line feed,
// "Num Step" and the step. Its answer goes to ApplyNumSetupCopy. Null for an app without a copy.
CMessageBox* ShowNumSetupCopy();
// Confirmed and with a form focused (the Num Setup form): NumStart and NumStep of the current app
// take the proposed start and step, and the form's edit fields 0 and 1 show them. Nothing else.
void ApplyNumSetupCopy(int32_t confirmed);
// The Num Setup form's event handler for its choice 0, the NumType field: built, it shows the
// current app's NumType word; a change, a reset of the field or of the page writes it back.
int32_t NumSetupFormEvents(Cdialog* form, int32_t event, intptr_t a, intptr_t b);
