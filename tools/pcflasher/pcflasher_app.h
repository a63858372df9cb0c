// The tool's application object and main window: the full tool or, in an auto-run package, the
// reduced window with Update and Exit; the update worker and the guarded Exit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tools/pcflasher/engine_window.h"
#include "tools/pcflasher/platform/window.h"

inline constexpr int IDD_PCFLASHER_DIALOG = 102;
inline constexpr int IDD_AUTO_RUN_WINDOW = 145;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDC_UPDATE_PROGRESS = 1000;
inline constexpr int IDC_STATUS = 1066;
inline constexpr int IDC_WARNING = 1063;
inline constexpr int IDC_UPDATE = 1001;
inline constexpr int IDC_AUTO_UPDATE = 1010;
inline constexpr int IDC_SETTING = 1011;
inline constexpr int IDC_SCAN_BUTTON = 1012;
inline constexpr int IDC_AUTO_RUN = 1013;
inline constexpr int IDC_CREATE_IMG = 1014;
inline constexpr int IDC_READ_BUTTON = 1049;
inline constexpr int IDC_CODE_VERSION_LABEL = 1065;
inline constexpr int IDC_CODE_VERSION_TEXT = 1064;
inline constexpr int ID_WRITE_MNAND = 32772;
inline constexpr int ID_APP_ABOUT = 32774;
inline constexpr int IDM_ABOUTBOX = 16;
inline constexpr const char* WRITE_MNAND_MENU_TEXT = "Write mNand";

class CAboutDlg : public winhost::CDialog {
 public:
  CAboutDlg();
};

class CPcflasherDlg : public winhost::CDialog, public EngineWindow {
 public:
  explicit CPcflasherDlg(bool autoRun);
  ~CPcflasherDlg() override;

  // What the engine reaches, from any thread.
  void SetStatusText(const std::string& text) override;
  void SetUpdateProgress(uint32_t percent) override;
  bool IsAutoUpdateChecked() override { return autoUpdateShown_.load() != 0; }
  bool ChooseUpdateFile(std::string* path, std::string* name) override;
  void SetReadProgress(uint32_t percent) override;
  bool IsReadBreakRequested() override;
  bool AskYesNo(int message) override;
  void AwaitUpdateStep() override;

  bool Busy() const { return busy_.load(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(winhost::DataExchange& dx) override;
  void OnCancel() override;
  void OnCommand(int id) override;

 private:
  void StartUpdateWorker();
  void UpdateWorker();
  void AutoRunCommand();
  // One long operation at a time: the controls that start another one or change the update set.
  bool BeginLongOperation();
  void EndLongOperation();

  bool autoRun_;
  std::string packageOutputPath_;
  int autoUpdate_ = 0;
  std::atomic<int> autoUpdateShown_{0};
  std::atomic<bool> busy_{false}, longOperation_{false};
  std::mutex stepLock_;
  std::condition_variable stepReleased_;
  bool exitQuestionOpen_ = false;
};

class CPcflasherApp {
 public:
  // Opens the main window of the right form and runs it; false: the program ends.
  bool InitInstance();
};
