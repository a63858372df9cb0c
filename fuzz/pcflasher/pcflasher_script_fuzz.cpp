// The headless front end's script reader over any text: it takes the script or names a bad line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/pcflasher/program/headless_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<headless::ScriptCommand> commands;
  std::string error;
  bool ok = headless::ParseScript(text, &commands, &error);
  if (ok != error.empty()) std::abort();
  int last = 0;
  for (const auto& c : commands) {
    if (c.line <= last) std::abort();  // commands keep their lines' order
    last = c.line;
  }
  return 0;
}
