/*
 * Runs the tool's main window in two forms, full tool or package, with one flag choosing the
 * template, the buttons and the update routine. Commands start modal dialogs or hand the slow work
 * to a worker thread, which reports through the status line, the progress bar and message boxes,
 * and posts the re-enabling of the buttons back to the UI thread. longOperation_ lets one
 * operation in at a time, while busy_ marks an update, during which Exit must ask first. The
 * window registers with the engine when it is initialised and withdraws in its destructor.
 */
#include "tools/pcflasher/pcflasher_app.h"

#include <filesystem>

#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/image_dialog.h"
#include "tools/pcflasher/mnand_dialog.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/string_table.h"
#include "tools/pcflasher/tool_dialogs.h"
#include "tools/pcflasher/update_engine.h"
#include "tools/pcflasher/update_set.h"

using winhost::ControlKind;
using winhost::DialogTemplate;
using winhost::MessageButtons;
using winhost::MessageIcon;

namespace {

constexpr const char* WARNING_FIRST_LINE = "Warning: ";
constexpr const char* WARNING_POWER_LINE = "    Be sure target machine has enough power or with adaptor inserted!";
constexpr const char* WARNING_POWER_LINE_BROKEN = "    Be sure target machine has enough power or with adaptor\ninserted!";
constexpr const char* WARNING_LAST_LINE = "    Do not interrupt before all processes are finished!";

// The controls that start a long operation or change the update set, by window form.
constexpr int FULL_TOOL_STARTERS[] = {IDC_UPDATE, IDC_SETTING, IDC_SCAN_BUTTON, IDC_READ_BUTTON, IDC_AUTO_RUN,
                                      IDC_CREATE_IMG};
// The package window has Update as its one starter; the other ids exist in the full form alone.
constexpr int PACKAGE_STARTERS[] = {IDC_UPDATE};

// Both forms use the same ids for progress bar, status, warning, Update and Exit, so the worker
// and the status calls need not know which one is shown. The check box is in the full form alone,
// the code version in the package form alone, and code that touches either tests autoRun_ first.
DialogTemplate MainTemplate(bool autoRun) {
  std::string warning = std::string(WARNING_FIRST_LINE) + "\n" +
                        (autoRun ? WARNING_POWER_LINE_BROKEN : WARNING_POWER_LINE) + "\n" + WARNING_LAST_LINE;
  if (autoRun)
    return {IDD_AUTO_RUN_WINDOW,
            "System Code Update Tool",
            {{IDC_UPDATE_PROGRESS, ControlKind::ProgressBar, ""},
             {IDC_STATUS, ControlKind::Static, "Waitting for update..."},
             {IDC_WARNING, ControlKind::Static, warning},
             {IDC_CODE_VERSION_LABEL, ControlKind::Static, "Code Version:", {0, 0}},
             {IDC_CODE_VERSION_TEXT, ControlKind::Static, "Unknown", {0, 1}},
             {IDC_UPDATE, ControlKind::Button, "Update"},
             {winhost::IDCANCEL, ControlKind::Button, "Exit"}}};
  return {IDD_PCFLASHER_DIALOG,
          "System Code Update Tool(Enhanced Version)",
          {{IDC_UPDATE_PROGRESS, ControlKind::ProgressBar, ""},
           {IDC_STATUS, ControlKind::Static, ""},
           {IDC_WARNING, ControlKind::Static, warning},
           {IDC_AUTO_UPDATE, ControlKind::CheckBox, "Auto update"},
           {IDC_UPDATE, ControlKind::Button, "Update"},
           {winhost::IDCANCEL, ControlKind::Button, "Exit"},
           {IDC_SETTING, ControlKind::Button, "Setting"},
           {IDC_SCAN_BUTTON, ControlKind::Button, "Scan"},
           {IDC_READ_BUTTON, ControlKind::Button, "Read"},
           {IDC_AUTO_RUN, ControlKind::Button, "Auto Run"},
           {IDC_CREATE_IMG, ControlKind::Button, "Create IMG"}}};
}

// Takes hexadecimal digits with or without "0x" and stops at the first other character: "0x1F zz"
// gives 31. Text without a number gives 0, which the caller can't tell from a real 0.
uint64_t ParseHex64(const std::string& text) {
  unsigned long long v = 0;
  return std::sscanf(text.c_str(), "%llx", &v) == 1 ? v : 0;
}

// Where unsigned long has 64 bits, the cast keeps the low 32: "0x100000002" gives 2.
uint32_t ParseHexLong(const std::string& text) {
  unsigned long v = 0;
  return std::sscanf(text.c_str(), "%lx", &v) == 1 ? uint32_t(v) : 0;
}

}  // namespace

CAboutDlg::CAboutDlg()
    : CDialog({IDD_ABOUTBOX,
               "About Pcflasher",
               {{IDC_STATIC, ControlKind::Static, "Pcflasher Version 4.3"},
                {IDC_STATIC, ControlKind::Static, std::string("Built ") + __DATE__},
                {winhost::IDOK, ControlKind::Button, "OK"}}}) {}

CPcflasherDlg::CPcflasherDlg(bool autoRun) : CDialog(MainTemplate(autoRun)), autoRun_(autoRun) {}

// Takes back the registration made in OnInitDialog, so that the engine isn't left with a pointer
// to a destroyed window.
CPcflasherDlg::~CPcflasherDlg() { SetEngineWindow(nullptr); }

bool CPcflasherDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadSettings(autoRun_);
  SetEngineWindow(this);
  if (autoRun_) {
    std::string version = GetCodeVersion();
    SetDlgItemText(IDC_CODE_VERSION_TEXT, version.empty() ? "Unknown" : version);
  }
  // Without this string the About entry is left out together with its separator.
  std::string about = LoadToolString(IDS_ABOUTBOX);
  if (!about.empty()) {
    AppendSystemMenu(0, "");
    AppendSystemMenu(IDM_ABOUTBOX, about);
  }
  if (!autoRun_) AppendSystemMenu(ID_WRITE_MNAND, WRITE_MNAND_MENU_TEXT);
  return true;
}

void CPcflasherDlg::DoDataExchange(winhost::DataExchange& dx) {
  // The package form has no such check box, so autoUpdate_ keeps its 0 there and
  // IsAutoUpdateChecked answers false.
  if (!autoRun_) dx.Check(IDC_AUTO_UPDATE, &autoUpdate_);
}

bool CPcflasherDlg::BeginLongOperation() {
  // The exchange tests and claims in one step: a second caller gets the old true back and leaves
  // without touching the controls. Each successful call needs one EndLongOperation, or the
  // starters stay disabled.
  if (longOperation_.exchange(true)) return false;
  if (autoRun_)
    for (int id : PACKAGE_STARTERS) EnableControl(id, false);
  else
    for (int id : FULL_TOOL_STARTERS) EnableControl(id, false);
  return true;
}

// Both workers post this to the UI thread as their last act instead of calling it themselves.
void CPcflasherDlg::EndLongOperation() {
  if (autoRun_)
    for (int id : PACKAGE_STARTERS) EnableControl(id, true);
  else
    for (int id : FULL_TOOL_STARTERS) EnableControl(id, true);
  longOperation_.store(false);
}

void CPcflasherDlg::OnCommand(int id) {
  // Disabling the buttons isn't enough, because ID_WRITE_MNAND is a menu command and in neither
  // starter list. About changes nothing, so it stays available during a run.
  if (longOperation_.load() && id != IDM_ABOUTBOX && id != ID_APP_ABOUT) return;
  switch (id) {
    case IDC_UPDATE:
      UpdateData(true);
      // The worker reads this atomic copy, not autoUpdate_. The check box stays enabled during a
      // run, but a click on it counts only from the next Update.
      autoUpdateShown_.store(autoUpdate_);
      StartUpdateWorker();
      break;
    case IDC_SETTING:
      if (!autoRun_) CSettingsDlg().DoModal();
      break;
    case IDC_SCAN_BUTTON:
      if (!autoRun_) CScanDlg().DoModal();
      break;
    case IDC_READ_BUTTON:
      if (!autoRun_) CReadData().DoModal();
      break;
    case IDC_AUTO_RUN:
      if (!autoRun_) AutoRunCommand();
      break;
    case IDC_CREATE_IMG:
      if (!autoRun_) CImageSetting().DoModal();
      break;
    case ID_WRITE_MNAND:
      if (!autoRun_) CWritemNand().DoModal();
      break;
    case IDM_ABOUTBOX:
    case ID_APP_ABOUT:
      CAboutDlg().DoModal();
      break;
    default:
      break;
  }
}

void CPcflasherDlg::StartUpdateWorker() {
  // When another operation holds the claim, busy_ must stay as it is, so this comes before the
  // store.
  if (!BeginLongOperation()) return;
  // Set here rather than in the worker, so that an Exit right after Update finds it.
  busy_.store(true);
  winhost::StartWorker([this] { UpdateWorker(); });
}

void CPcflasherDlg::UpdateWorker() {
  SetProgressRange(IDC_UPDATE_PROGRESS, 0, 100);
  SetProgressPosition(IDC_UPDATE_PROGRESS, 0);
  int result = autoRun_ ? RunAutoRunUpdate() : RunUpdate();
  // The package form confirms success with a message and replaces RESULT_WRITE_DISK by the
  // critical message. The full tool shows a message for failures only and leaves success to the
  // status line. Other result codes serve directly as message ids.
  if (autoRun_) {
    if (result == RESULT_OK)
      winhost::MessageById(MESSAGE_UPDATE_DONE, MessageIcon::Information, MessageButtons::Ok);
    else
      winhost::MessageById(result == RESULT_WRITE_DISK ? MESSAGE_UPDATE_CRITICAL : result, MessageIcon::Error,
                           MessageButtons::Ok);
  } else if (result != RESULT_OK) {
    winhost::MessageById(result, MessageIcon::Error, MessageButtons::Ok);
  }
  SetDlgItemText(IDC_STATUS, result == RESULT_OK ? "Update OK." : "Update abort.");
  SetProgressPosition(IDC_UPDATE_PROGRESS, 0);
  // Cleared only after the result message was answered, so Exit still asks while that message is
  // open. From here until the posted call runs, Exit closes without a question, but a new Update
  // is still refused.
  busy_.store(false);
  winhost::PostToUi([this] { EndLongOperation(); });
}

// Called on the engine's side between steps: returns at once when no exit question is open,
// otherwise blocks until OnCancel releases it. The predicate also covers spurious wake-ups.
void CPcflasherDlg::AwaitUpdateStep() {
  std::unique_lock<std::mutex> guard(stepLock_);
  stepReleased_.wait(guard, [this] { return !exitQuestionOpen_; });
}

void CPcflasherDlg::OnCancel() {
  // Only an update sets busy_. While a package is being saved, Exit closes the window at once and
  // InitInstance ends the process if the worker is still running.
  if (!busy_.load()) {
    CDialog::OnCancel();
    return;
  }
  {
    // The flag is set before the question appears, so a worker reaching AwaitUpdateStep meanwhile
    // is held there. A step already under way runs on to its next call.
    std::lock_guard<std::mutex> guard(stepLock_);
    exitQuestionOpen_ = true;
  }
  int answer = winhost::MessageById(MESSAGE_QUIT_UPDATE, MessageIcon::Warning, MessageButtons::OkCancel);
  if (answer == winhost::IDOK) winhost::EndProcess(0);  // the writers end with the process
  {
    // Must be cleared before the notify: a worker woken with the flag still set would go back to
    // waiting.
    std::lock_guard<std::mutex> guard(stepLock_);
    exitQuestionOpen_ = false;
  }
  stepReleased_.notify_all();
}

void CPcflasherDlg::AutoRunCommand() {
  uint32_t group = 0;
  uint64_t offset = 0;
  std::string marker;
  GetMarker(&group, &offset, &marker);
  CAutoRunDlg dialog;
  char text[32];
  std::snprintf(text, sizeof text, "0x%d", int(group));
  dialog.markerDrive = text;
  std::snprintf(text, sizeof text, "0x%llx", (unsigned long long)offset);
  dialog.markerOffset = text;
  dialog.markerText = marker;
  // The dialog comes before the claim, so a cancel leaves nothing to undo, and marker and version
  // change only once the operation is ours.
  if (dialog.DoModal() != winhost::IDOK) return;
  if (!BeginLongOperation()) return;
  SetMarker(ParseHexLong(dialog.markerDrive), ParseHex64(dialog.markerOffset), dialog.markerText.c_str());
  SetCodeVersion(dialog.codeVersion.c_str());
  // A path longer than UPDATE_ITEM_PATH_SIZE - 1 characters loses its end without a message.
  packageOutputPath_ = dialog.outputFile.substr(0, UPDATE_ITEM_PATH_SIZE - 1);
  std::string output = packageOutputPath_;
  // The path is captured by value, so the worker doesn't depend on the member while it runs.
  winhost::StartWorker([this, output] {
    int result = CreateAutoRunPackage(output.c_str());
    if (result != RESULT_OK) winhost::MessageById(result, MessageIcon::Error, MessageButtons::Ok);
    SetDlgItemText(IDC_STATUS, result == RESULT_OK ? "Save AutoRun file OK." : "Save AutoRun file abort.");
    winhost::PostToUi([this] { EndLongOperation(); });
  });
}

void CPcflasherDlg::SetStatusText(const std::string& text) { SetDlgItemText(IDC_STATUS, text); }

void CPcflasherDlg::SetUpdateProgress(uint32_t percent) { SetProgressPosition(IDC_UPDATE_PROGRESS, int(percent)); }

bool CPcflasherDlg::ChooseUpdateFile(std::string* path, std::string* name) {
  // Cleared first, so a cancelled dialog leaves both empty. After a choice of "a/b/x.rom" the name
  // is "x.rom".
  path->clear();
  name->clear();
  std::string chosen;
  if (!winhost::RunFileDialog({"*.rom, *.bin", LoadToolString(IDS_UPDATE_FILE_FILTER), true}, &chosen)) return false;
  *path = chosen;
  *name = std::filesystem::path(chosen).filename().string();
  return true;
}

void CPcflasherDlg::SetReadProgress(uint32_t percent) { SetReadDialogProgress(int(percent)); }

bool CPcflasherDlg::IsReadBreakRequested() { return ReadBreakFlag(); }

bool CPcflasherDlg::AskYesNo(int message) {
  return winhost::MessageById(message, MessageIcon::Question, MessageButtons::YesNo) == winhost::IDYES;
}

bool CPcflasherApp::InitInstance() {
  // The system-version check passes on every host this tool builds for.
  bool autoRun = IsAutoRunPackage();
  CPcflasherDlg dialog(autoRun);
  if (autoRun) {
    std::string path = TutorialPath();
    std::error_code e;
    // The error_code form reports a failure without throwing. The title is looked up in both
    // spellings, as given and resolved, so that a tutorial already open isn't extracted and opened
    // again.
    std::string longPath = path.empty() ? path : std::filesystem::weakly_canonical(path, e).string();
    bool open = !path.empty() && (winhost::TopLevelWindowWithTitle(path) || winhost::TopLevelWindowWithTitle(longPath));
    if (!path.empty() && !open && ExtractTutorial() == RESULT_OK) winhost::OpenDocument(path);
  }
  dialog.DoModal();
  // A package worker still writing uses the window: the program ends before the window goes.
  if (winhost::RunningWorkers() > 0) winhost::EndProcess(0);
  return false;
}
