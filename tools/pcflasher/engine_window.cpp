/*
 * Forwards the engine's requests to the one installed window through an atomic pointer, which any
 * thread can load without a lock. Without a window the setters do nothing and the questions return
 * false. The pointer is not owned, so the window must outlive its use here.
 */
#include "tools/pcflasher/engine_window.h"

#include <atomic>

namespace {

// The window is installed before the workers start and removed after they end.
std::atomic<EngineWindow*> current_window{nullptr};

}  // namespace

void SetEngineWindow(EngineWindow* window) { current_window.store(window); }

void SetStatusText(const std::string& text) {
  if (EngineWindow* w = current_window.load()) w->SetStatusText(text);
}

void SetUpdateProgress(uint32_t percent) {
  if (EngineWindow* w = current_window.load()) w->SetUpdateProgress(percent);
}

bool IsAutoUpdateChecked() {
  // Loaded once, so the null test and the call use the same window.
  EngineWindow* w = current_window.load();
  return w && w->IsAutoUpdateChecked();
}

bool ChooseUpdateFile(std::string* path, std::string* name) {
  EngineWindow* w = current_window.load();
  if (w && w->ChooseUpdateFile(path, name)) return true;
  // Clears whatever a cancelled chooser may have left in the strings.
  path->clear();
  name->clear();
  return false;
}

void SetReadProgress(uint32_t percent) {
  if (EngineWindow* w = current_window.load()) w->SetReadProgress(percent);
}

bool IsReadBreakRequested() {
  EngineWindow* w = current_window.load();
  return w && w->IsReadBreakRequested();
}

bool AskYesNo(int message) {
  EngineWindow* w = current_window.load();
  return w && w->AskYesNo(message);
}

void AwaitUpdateStep() {
  if (EngineWindow* w = current_window.load()) w->AwaitUpdateStep();
}
