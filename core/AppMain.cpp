// The firmware's entry: takes the program path and the three start values, opens the resource
// data, runs the calculator and closes the data again.
#include "core/AppMain.h"

#include <cstdint>
#include <cstring>

#include "core/appres.h"
#include "core/stringutil.h"
#include "core/startup/startup.h"
#include "platform/mirel/mirel.h"

namespace {

constexpr int APP_MAIN_ARGUMENTS = 4;

uint32_t ArgumentWord(char* arg) {
  uint32_t v = 0;
  if (arg) std::memcpy(&v, arg, sizeof v);
  return v;
}

// The program path from the OS, as 8-bit (UTF-8) text.
void OsProgramPath(char* out, size_t size) {
  char16_t wide[mirel::PATH_MAX_UNITS];
  out[0] = 0;
  if (mirel::ModuleProgramPath(wide, mirel::PATH_MAX_UNITS) != 0) return;
  size_t n = Utf8Encode(wide, wide + mirel::PATH_MAX_UNITS, out, size - 1, 1);
  out[n] = 0;
}

}  // namespace

int AppMain(int argc, char** argv) {
  // 1. With four arguments the OS passes the path and three 32-bit values: launch code, no-keys
  // flag, held keys.
  static char osPath[4 * mirel::PATH_MAX_UNITS];
  const char* path = osPath;
  uint32_t launchCode = 0, noKeys = 0, heldKeys = 0;
  if (argc == APP_MAIN_ARGUMENTS && argv) {
    path = argv[0] ? argv[0] : "";
    launchCode = ArgumentWord(argv[1]);
    noKeys = ArgumentWord(argv[2]);
    heldKeys = ArgumentWord(argv[3]);
  } else {
    OsProgramPath(osPath, sizeof osPath);
  }
  // 2. A missing resource file does not stop the start.
  ResourceFileOpen(path);
  // 3. The static initialisers have run before the OS called the entry on this host.
  // 4.
  int result = AppMainDispatch(launchCode, noKeys, heldKeys);
  // 5. The exit list is the runtime's: it runs when the program ends.
  // 6.
  if (AppResourceData().stream) ResourceFileClose();
  return result;
}
