// The data-collection app's small forms: the export of a run ("Export to Statistics"), the capture
// of events ("Capture events to statistics" and "Event"), the export range ("Export Sampling") and
// "Jump to…". Each is a pop-up over the view: closing it gives the soft keys back.
#pragma once

class Cdialog;

Cdialog* OpenStreamerExportForm();
Cdialog* OpenStreamerCaptureForm();
Cdialog* OpenStreamerEventForm();
Cdialog* OpenStreamerSamplingForm();
Cdialog* OpenStreamerJumpForm();

// Captures an event now: with "With entry" (and the time included) the event form asks for the
// entry first, with "Auto number" the entry is the next number. The plot's "Add" passes the
// cursor's time as the entry.
void StreamerCaptureNow();
void StreamerCaptureAtCursor();
