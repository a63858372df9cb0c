// What the update engine asks of the tool's windows: the main window's status line, progress bar,
// "Auto update" box and file chooser, the Read dialog's progress bar and Break flag, and the
// Yes/No question box. The windows install one EngineWindow for the run; its setters are called
// from the writer threads at once, so they must be safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>

class EngineWindow {
 public:
  virtual ~EngineWindow() = default;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetUpdateProgress(uint32_t percent) = 0;
  virtual bool IsAutoUpdateChecked() = 0;
  // The full path and the file name of the file the user chose; false when cancelled.
  virtual bool ChooseUpdateFile(std::string* path, std::string* name) = 0;
  virtual void SetReadProgress(uint32_t percent) = 0;
  virtual bool IsReadBreakRequested() = 0;
  virtual bool AskYesNo(int message) = 0;  // true for Yes
  // Called by an update before each item, CRC check and finish command: a window that asks the
  // user whether to stop holds the update here until the question is answered.
  virtual void AwaitUpdateStep() {}
};

// nullptr: no window, as in a run without one: nothing is shown, the box is not ticked, no file is
// chosen, no Break, every question is answered No.
void SetEngineWindow(EngineWindow* window);

void SetStatusText(const std::string& text);
void SetUpdateProgress(uint32_t percent);
bool IsAutoUpdateChecked();
bool ChooseUpdateFile(std::string* path, std::string* name);
void SetReadProgress(uint32_t percent);
bool IsReadBreakRequested();
bool AskYesNo(int message);
void AwaitUpdateStep();
