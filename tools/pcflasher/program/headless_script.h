// The headless front end's script: one command a line, '#' starts a comment line.
#pragma once

#include <string>
#include <vector>

namespace headless {

enum class Verb { Click, Text, Select, Tick, Answer, File, Wait, Menu, Close, Device, Quit };

struct ScriptCommand {
  Verb verb = Verb::Wait;
  int line = 0;
  int id = 0;  // control or command (wait: 0 for no control); answer; quit code; device 1 arrival, 0 removal
  std::string text;    // typed text, entry, path (empty: cancel the file dialog)
};

// The command list, or false with "LINE: message" for the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error);

// The commands as --help lists them.
const char* ScriptHelp();

}  // namespace headless
