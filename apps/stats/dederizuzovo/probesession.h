// The collection model in the running firmware while the sensor interface is attached: built when
// the interface appears on the USB host port, ticked by its service timer, fed by the link
// manager's receive notices, and destroyed when the interface goes away. It starts a run as soon as
// the interface reports a probe; the app's views take over starting and stopping.
#pragma once

class CStreamData;

// Chains the session's plug watch behind the installed notice listener.
void InstallProbeSession();
// The model of the session, null while none runs (main thread).
CStreamData* ProbeSessionModel();
// Main thread: builds the model, connects and arms its timer (no-op when one runs); ends it.
void BeginProbeSession();
void EndProbeSession();
