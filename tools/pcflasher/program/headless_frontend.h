// The headless front end: plays a script against the topmost window and writes a JSON log, one
// object a line, of every window, control change, message box and file dialog.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "tools/pcflasher/platform/window.h"
#include "tools/pcflasher/program/headless_script.h"

namespace headless {

class HeadlessFrontEnd : public winhost::FrontEnd {
 public:
  HeadlessFrontEnd(std::vector<ScriptCommand> commands, std::string scriptName, FILE* log);

  void Opened(winhost::CDialog& dialog) override;
  void Closed(winhost::CDialog& dialog, int result) override;
  void Changed(winhost::CDialog& dialog, const winhost::Control& control, winhost::ControlChange change) override;
  void RunModal(winhost::CDialog& dialog) override;
  int AskMessage(int id, const std::string& text, winhost::MessageIcon icon, winhost::MessageButtons buttons) override;
  bool AskFile(const winhost::FileDialogRequest& request, std::string* path) override;
  void ProcessStarted(const std::vector<std::string>& command) override;

  // Writes the exit line; the program ends with `code`.
  void LogExit(int code);

 private:
  void Run(winhost::CDialog& dialog, const ScriptCommand& c);
  [[noreturn]] void ScriptError(const ScriptCommand& c, const std::string& message);
  void WaitForWorkers();
  // False when every worker ended before the control showed the text.
  bool WaitForText(winhost::CDialog& dialog, int id, const std::string& prefix);
  void Line(const std::string& json);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  std::string scriptName_;
  FILE* log_;
  std::deque<int> answers_;
  std::deque<std::string> files_;
};

std::string JsonString(const std::string& text);

}  // namespace headless
