// The script player: one command a line drives the firmware through the OS inbox and the clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace devicefw_host {

class ScriptPlayer {
 public:
  // Results and `hash` lines go to out.
  // withWindow: the window runs beside the script (its mouse and picture commands work).
  explicit ScriptPlayer(FILE* out, bool withWindow = false) : out_(out), window_(withWindow) {}

  // Runs one line; returns "" or an error text. `quit` ends the script with *code.
  std::string RunLine(const std::string& line);
  // Runs a file; returns the exit code: quit's code, 0 at the end, 2 after an error (reported
  // on standard error with the file and line).
  int RunFile(const std::string& path);
  bool Quit() const { return quit_; }

  // The commands, for --help.
  static const char* CommandHelp();

 private:
  void Pass(uint32_t ms);
  std::string RunMonkey(const std::vector<std::string>& args);  // "" or an error
  std::string BatteryCommand(const std::string& what, const std::string& v);  // "" or an error  // time goes by: the frozen clock is advanced, else real time
  FILE* out_;
  bool quit_ = false;
  int code_ = 0;
  int lastX_ = 0, lastY_ = 0;
  int16_t quarters_ = 4;  // the battery as the script set it
  bool external_ = false;
  bool window_;
};

}  // namespace devicefw_host
