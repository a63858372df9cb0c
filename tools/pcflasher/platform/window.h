// The window half of the tool's host layer: modal dialogs with controls by identifier, data
// exchange as text, message boxes, the file-open dialog, the system menu and the device-change
// notice. A front end (headless or terminal) draws the dialogs and feeds their events; the dialog
// classes are written once against this header.
//
// Controls live on the UI thread. A control call from another thread is queued to it; a message
// box or file dialog asked from another thread blocks that thread until the UI thread answered.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winhost {

enum class ControlKind { Static, Edit, ComboBox, DropList, CheckBox, RadioButton, Button, ProgressBar, TabControl };
const char* ControlKindName(ControlKind kind);

// Where a control stands in its window. Controls without a cell follow the one before them; a run
// of controls with cells is one grid (a row lower than the one before starts the next): each
// column as wide as its widest control, so that labels stand beside their fields and headings
// above their columns.
struct ControlCell {
  int row = -1, column = -1;  // within the grid, from 0
  int width = 0;              // characters the control takes at least; 0: as wide as its face
};

struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string text;
  ControlCell cell = {};
};

struct DialogTemplate {
  int id;
  std::string title;
  std::vector<ControlTemplate> controls;  // in template (tab) order
};

struct Control {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string text;
  bool enabled = true;
  bool checked = false;
  int rangeLow = 0, rangeHigh = 100, position = 0;
  std::vector<std::string> items;  // combo boxes, lists and tab controls
  int selected = -1;
  ControlCell cell;
};

struct MenuEntry {
  int command = 0;  // 0: a separator
  std::string text;
};

// Dialog results and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
const char* MessageIconName(MessageIcon icon);
const char* MessageButtonsName(MessageButtons buttons);
const char* AnswerName(int answer);

class CDialog;

// The text exchange between a dialog's members and its controls (UpdateData).
class DataExchange {
 public:
  DataExchange(CDialog* dialog, bool save) : dialog_(dialog), save_(save) {}
  bool Saving() const { return save_; }
  void Text(int id, std::string* member);
  void Check(int id, int* member);

 private:
  CDialog* dialog_;
  bool save_;
};

class CDialog {
 public:
  explicit CDialog(DialogTemplate t);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog until EndDialog; its result. UI thread only.
  int DoModal();
  void EndDialog(int result);
  bool Ended() const { return ended_; }
  bool IsOpen() const { return open_; }
  int TemplateId() const { return template_.id; }
  const std::string& Title() const { return template_.title; }
  const std::vector<Control>& Controls() const { return controls_; }
  const std::vector<MenuEntry>& SystemMenu() const { return systemMenu_; }
  bool HasControl(int id) const;

  // Any thread; changes reach the control on the UI thread.
  void SetDlgItemText(int id, const std::string& text);
  void EnableControl(int id, bool enable);
  void SetCheck(int id, bool checked);
  void SetProgressRange(int id, int low, int high);
  void SetProgressPosition(int id, int position);
  // UI thread only.
  std::string GetDlgItemText(int id) const;
  bool IsControlEnabled(int id) const;
  bool GetCheck(int id) const;
  void AddString(int id, const std::string& text);
  void ResetContent(int id);  // no entries, none selected
  int FindStringExact(int id, const std::string& text) const;  // -1 when absent
  void SetCurSel(int id, int index);
  void AppendSystemMenu(int command, const std::string& text);  // command 0: separator
  bool UpdateData(bool save);

  // What the front end feeds (UI thread): a click on a button or box (disabled controls ignore
  // it), typed text, a chosen entry, a tick, a system-menu or window command, the close box.
  bool Click(int id);
  bool TypeText(int id, const std::string& text);
  bool SelectEntry(int id, const std::string& text);
  bool Tick(int id, bool checked);
  void Command(int command);
  void CloseBox() { OnCancel(); }
  void DeviceChange(bool arrival) { OnDeviceChange(arrival); }

 protected:
  virtual bool OnInitDialog();  // exchanges the members into the controls
  virtual void DoDataExchange(DataExchange&) {}
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnCommand(int) {}     // buttons without a default action and menu commands
  virtual void OnDeviceChange(bool) {}
  virtual void OnSelChange(int) {}  // the user chose an entry of a list or a tab

 private:
  friend class DataExchange;
  Control* Find(int id);
  const Control* Find(int id) const;
  // Applies a change on the UI thread (queued from others) and tells the front end.
  void Apply(int id, const std::function<bool(Control&)>& change);

  DialogTemplate template_;
  std::vector<Control> controls_;
  std::vector<MenuEntry> systemMenu_;
  bool open_ = false, ended_ = false, shown_ = false;
  int result_ = 0;
  std::shared_ptr<std::atomic<bool>> alive_;
};

// What a dialog's change or request was, for the front end.
enum class ControlChange { Text, Enabled, Checked, Progress, Items, Selection };
const char* ControlChangeName(ControlChange change);

struct FileDialogRequest {
  std::string defaultExtension;
  std::string filter;      // "Name (*.x)|*.x|...", as the tool's strings hold them
  bool mustExist = true;   // false: a new path is taken
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void Opened(CDialog& dialog) = 0;
  virtual void Closed(CDialog& dialog, int result) = 0;
  virtual void Changed(CDialog& dialog, const Control& control, ControlChange change) = 0;
  // Feeds events to the dialog until it has ended, running the UI queue meanwhile.
  virtual void RunModal(CDialog& dialog) = 0;
  virtual int AskMessage(int id, const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;
  // The chosen path (as typed or picked); false when cancelled.
  virtual bool AskFile(const FileDialogRequest& request, std::string* path) = 0;
  virtual void ProcessStarted(const std::vector<std::string>&) {}
};

void SetFrontEnd(FrontEnd* frontEnd);
FrontEnd* CurrentFrontEnd();

// ---- The UI thread and its queue ----
void MakeThisTheUiThread();
bool OnUiThread();
void PostToUi(std::function<void()> call);
void SendToUi(const std::function<void()>& call);  // runs it there and waits; at once on the UI thread
// Runs every queued call; true when any ran. UI thread only.
bool RunUiQueue();
// Waits until a call is queued or `ms` passed.
void WaitForUiQueue(int ms);
void WakeUi();

// ---- Workers: threads started for long operations, counted so that a front end can wait ----
void StartWorker(std::function<void()> body);
int RunningWorkers();

// ---- Message boxes and the file dialog (any thread) ----
// The text of string `id` (string table) with its icon and buttons; the answer (IDOK, ...).
int MessageById(int id, MessageIcon icon, MessageButtons buttons);
// A message box whose text was formatted from string `id`.
int MessageWithText(int id, const std::string& text, MessageIcon icon, MessageButtons buttons);
void SetStringSource(std::function<std::string(int)> source);
bool RunFileDialog(const FileDialogRequest& request, std::string* path);

// ---- The device-change notice ----
// Compares the machine's removable block devices with the last look: 1 when one arrived, -1 when
// one went and none arrived, 0 when nothing changed (the first look only notes them).
int PollDeviceChange();

// ---- Other top-level windows and processes ----
// Titles of top-level windows outside the tool that are open (this host can't list them; a front
// end names them).
void AddForeignWindowTitle(const std::string& title);
bool TopLevelWindowWithTitle(const std::string& title);
// Starts the document opener on `path` as the desktop user (desktop_user.h) and does not wait for
// it; false when there is no such user or it could not be started.
bool OpenDocument(const std::string& path);
// The program that opens a document in its associated program ("xdg-open" unless changed).
void SetDocumentOpener(const std::string& program);
std::string DocumentOpener();

// Ends the program: the front end is told the exit code; with workers still running the process
// ends at once.
[[noreturn]] void EndProcess(int code);
void SetExitHook(std::function<void(int)> hook);

}  // namespace winhost
