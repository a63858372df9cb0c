// The services the language provides to its own parser and printer: evaluation, the interpreter's
// name resolution, polar conversion, the reserved names, the program check and the CAS bridge.
// The firmware installs them at start; the entries that belong to the apps (the app's name
// resolver, the app settings) and to the home screen (the question that creates a variable) stay
// empty until those install theirs.
#pragma once

// Fills the parser's and the printer's services (keeping what another subsystem installed in the
// entries the language does not provide) and installs the CAS bridge and the value stream.
void InstallLanguageServices();
