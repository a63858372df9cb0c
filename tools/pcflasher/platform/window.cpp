// Dialogs, the UI queue, workers, message boxes and the file dialog over a front end.
#include "tools/pcflasher/platform/window.h"

#include "tools/pcflasher/platform/desktop_user.h"
#include "tools/pcflasher/platform/drives.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <utility>


namespace winhost {
namespace {

// Never destroyed: workers may still post while the program ends.
struct UiQueue {
  std::mutex lock;
  std::condition_variable queued;
  std::deque<std::function<void()>> calls;
  // Set by WakeUi() and cleared by WaitForUiQueue(), so a wake that comes just before the wait is
  // not lost.
  bool woken = false;
};
UiQueue& Queue() {
  static UiQueue& q = *new UiQueue;
  return q;
}

// The default id matches no running thread, so until MakeThisTheUiThread() is called every caller
// counts as being off the UI thread.
std::atomic<std::thread::id> ui_thread{};
std::atomic<FrontEnd*> front_end{nullptr};
// Covers a worker from just before its thread starts until its body has returned; EndProcess()
// chooses its way out by it.
std::atomic<int> running_workers{0};

// Guards the four settings below. It is not recursive, so code that runs under it must not call
// another function that takes it.
std::mutex& settings_lock = *new std::mutex;
std::function<std::string(int)>& string_source = *new std::function<std::string(int)>;
std::vector<std::string>& foreign_titles = *new std::vector<std::string>;
std::string& document_opener = *new std::string("xdg-open");
std::function<void(int)>& exit_hook = *new std::function<void(int)>;

}  // namespace

// There is no default label, so a compiler can warn about a kind without a name; "?" is left for
// values outside the enum.
const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static: return "static";
    case ControlKind::Edit: return "edit";
    case ControlKind::ComboBox: return "combo";
    case ControlKind::DropList: return "list";
    case ControlKind::CheckBox: return "check";
    case ControlKind::RadioButton: return "radio";
    case ControlKind::Button: return "button";
    case ControlKind::ProgressBar: return "progress";
    case ControlKind::TabControl: return "tabs";
  }
  return "?";
}

const char* MessageIconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return "none";
    case MessageIcon::Error: return "error";
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Information: return "information";
    case MessageIcon::Question: return "question";
  }
  return "?";
}

const char* MessageButtonsName(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return "ok";
    case MessageButtons::OkCancel: return "ok-cancel";
    case MessageButtons::YesNo: return "yes-no";
  }
  return "?";
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDYES: return "yes";
    case IDNO: return "no";
  }
  return "?";
}

const char* ControlChangeName(ControlChange change) {
  switch (change) {
    case ControlChange::Text: return "text";
    case ControlChange::Enabled: return "enabled";
    case ControlChange::Checked: return "checked";
    case ControlChange::Progress: return "progress";
    case ControlChange::Items: return "items";
    case ControlChange::Selection: return "selection";
  }
  return "?";
}

// ---- Data exchange ----

void DataExchange::Text(int id, std::string* member) {
  if (save_)
    *member = dialog_->GetDlgItemText(id);
  else
    dialog_->SetDlgItemText(id, *member);
}

// Any nonzero member shows as checked, and saving brings it back as exactly 1: a member of 5
// returns as 1.
void DataExchange::Check(int id, int* member) {
  if (save_)
    *member = dialog_->GetCheck(id) ? 1 : 0;
  else
    dialog_->SetCheck(id, *member != 0);
}

// ---- Dialogs ----

CDialog::CDialog(DialogTemplate t) : template_(std::move(t)), alive_(std::make_shared<std::atomic<bool>>(true)) {
  for (const auto& c : template_.controls) {
    Control control;
    control.id = c.id;
    control.kind = c.kind;
    control.text = c.text;
    control.cell = c.cell;
    controls_.push_back(control);
  }
}

// Changes still in the UI queue share this flag, so they can read it after the dialog is gone and
// leave the dialog alone.
CDialog::~CDialog() { alive_->store(false); }

// Gives a pointer into controls_, or null for an unknown id. With duplicate ids the first control
// wins.
Control* CDialog::Find(int id) {
  for (auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

const Control* CDialog::Find(int id) const {
  for (const auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

bool CDialog::HasControl(int id) const { return Find(id) != nullptr; }

// Takes the dialog from set-up to close on the calling thread. The loop itself is the front end's
// RunModal(); with no front end the call returns right after OnInitDialog(), with result_ as it
// then stands.
int CDialog::DoModal() {
  open_ = true;
  ended_ = false;
  // While this is false, Apply() changes controls without reporting them, so Opened() gets the
  // finished dialog rather than a run of single changes.
  shown_ = false;
  FrontEnd* fe = CurrentFrontEnd();
  OnInitDialog();
  shown_ = true;
  if (fe) fe->Opened(*this);
  // OnInitDialog() or Opened() may already have ended the dialog. The loop is then skipped, but
  // Closed() is still called.
  if (!ended_ && fe) fe->RunModal(*this);
  open_ = false;
  if (fe) fe->Closed(*this, result_);
  return result_;
}

// Only records the result; DoModal() returns once RunModal() does. The wake gets a front end out
// of WaitForUiQueue() so that it can notice the end.
void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  WakeUi();
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// One DoDataExchange() serves both directions: true copies the controls into the members, false
// the members into the controls.
bool CDialog::UpdateData(bool save) {
  DataExchange dx(this, save);
  DoDataExchange(dx);
  return true;
}

// The common path of the control setters: it snapshots the control, runs `change`, and reports
// each aspect that differs. Off the UI thread it queues itself and returns at once, so a read
// straight afterwards may still see the old state. A `change` that returns false must have altered
// nothing, as no report follows.
void CDialog::Apply(int id, const std::function<bool(Control&)>& change) {
  if (!OnUiThread()) {
    auto alive = alive_;
    PostToUi([this, alive, id, change] {
      // This protects a late call only if the dialog is destroyed on the UI thread; there, nothing
      // can destroy it between the test and the use.
      if (alive->load()) Apply(id, change);
    });
    return;
  }
  Control* c = Find(id);
  if (!c) return;
  Control before = *c;
  if (!change(*c)) return;
  FrontEnd* fe = CurrentFrontEnd();
  // Reports go out only while the dialog is on show; outside that time the control's state changes
  // silently.
  if (!fe || !shown_ || !open_) return;
  if (before.text != c->text) fe->Changed(*this, *c, ControlChange::Text);
  if (before.enabled != c->enabled) fe->Changed(*this, *c, ControlChange::Enabled);
  if (before.checked != c->checked) fe->Changed(*this, *c, ControlChange::Checked);
  if (before.position != c->position || before.rangeLow != c->rangeLow || before.rangeHigh != c->rangeHigh)
    fe->Changed(*this, *c, ControlChange::Progress);
  if (before.items != c->items) fe->Changed(*this, *c, ControlChange::Items);
  if (before.selected != c->selected) fe->Changed(*this, *c, ControlChange::Selection);
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  Apply(id, [text](Control& c) {
    c.text = text;
    return true;
  });
}

void CDialog::EnableControl(int id, bool enable) {
  Apply(id, [enable](Control& c) {
    c.enabled = enable;
    return true;
  });
}

void CDialog::SetCheck(int id, bool checked) {
  Apply(id, [checked](Control& c) {
    c.checked = checked;
    return true;
  });
}

void CDialog::SetProgressRange(int id, int low, int high) {
  Apply(id, [low, high](Control& c) {
    c.rangeLow = low;
    c.rangeHigh = high;
    // A narrower range pulls the position in: 80 becomes 50 under a new range of 0 to 50.
    // std::clamp needs low to be no greater than high.
    c.position = std::clamp(c.position, low, high);
    return true;
  });
}

void CDialog::SetProgressPosition(int id, int position) {
  Apply(id, [position](Control& c) {
    // Clamped when the change runs, not when it is posted, so a range set earlier by the same
    // worker already applies.
    c.position = std::clamp(position, c.rangeLow, c.rangeHigh);
    return true;
  });
}

// Reads the control directly rather than through the queue, so it belongs on the UI thread, where
// Apply() makes its changes. An unknown id reads as empty text.
std::string CDialog::GetDlgItemText(int id) const {
  const Control* c = Find(id);
  return c ? c->text : std::string();
}

bool CDialog::IsControlEnabled(int id) const {
  const Control* c = Find(id);
  return c && c->enabled;
}

bool CDialog::GetCheck(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void CDialog::AddString(int id, const std::string& text) {
  Apply(id, [text](Control& c) {
    c.items.push_back(text);
    return true;
  });
}

void CDialog::ResetContent(int id) {
  Apply(id, [](Control& c) {
    c.items.clear();
    c.selected = -1;
    // Except on a tab control, the text follows the selected item, as in SetCurSel(), so it goes
    // with the items.
    if (c.kind != ControlKind::TabControl) c.text.clear();
    return true;
  });
}

int CDialog::FindStringExact(int id, const std::string& text) const {
  const Control* c = Find(id);
  if (!c) return -1;
  for (size_t i = 0; i < c->items.size(); ++i)
    if (c->items[i] == text) return int(i);
  return -1;
}

void CDialog::SetCurSel(int id, int index) {
  Apply(id, [index](Control& c) {
    // Checked against the items present when the change runs. With 3 items, -1 to 2 are accepted;
    // -1 clears the selection but leaves the text.
    if (index < -1 || index >= int(c.items.size())) return false;
    c.selected = index;
    if (index >= 0 && c.kind != ControlKind::TabControl) c.text = c.items[size_t(index)];
    return true;
  });
}

void CDialog::AppendSystemMenu(int command, const std::string& text) {
  systemMenu_.push_back({command, text});
}

// Acts as a user's press: an unknown or disabled control refuses it, and the result tells whether
// the press was taken.
bool CDialog::Click(int id) {
  Control* c = Find(id);
  if (!c || !c->enabled) return false;
  if (c->kind == ControlKind::CheckBox || c->kind == ControlKind::RadioButton) {
    // A check box flips, while a radio button can only be switched on. The state is set before
    // OnCommand(), so on the UI thread the handler sees the new value.
    SetCheck(id, c->kind == ControlKind::RadioButton ? true : !c->checked);
    OnCommand(id);
    return true;
  }
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
  else
    OnCommand(id);
  return true;
}

bool CDialog::TypeText(int id, const std::string& text) {
  Control* c = Find(id);
  // Only kinds that accept typing pass. No handler is called; the front end hears of the text
  // through Apply().
  if (!c || !c->enabled || (c->kind != ControlKind::Edit && c->kind != ControlKind::ComboBox)) return false;
  SetDlgItemText(id, text);
  return true;
}

bool CDialog::SelectEntry(int id, const std::string& text) {
  Control* c = Find(id);
  if (!c || !c->enabled) return false;
  int index = FindStringExact(id, text);
  if (index < 0) return false;
  SetCurSel(id, index);
  // Called after the selection is set, so that on the UI thread a handler reads the new entry.
  OnSelChange(id);
  return true;
}

// Sets a given state instead of flipping it and, unlike Click(), does not call OnCommand().
bool CDialog::Tick(int id, bool checked) {
  Control* c = Find(id);
  if (!c || !c->enabled || c->kind != ControlKind::CheckBox) return false;
  SetCheck(id, checked);
  return true;
}

void CDialog::Command(int command) { OnCommand(command); }

// ---- Front end and UI queue ----

void SetFrontEnd(FrontEnd* frontEnd) { front_end.store(frontEnd); }
FrontEnd* CurrentFrontEnd() { return front_end.load(); }

// Must be called on the thread that drains the queue; otherwise a SendToUi() from that thread
// would wait for itself.
void MakeThisTheUiThread() { ui_thread.store(std::this_thread::get_id()); }
bool OnUiThread() { return ui_thread.load() == std::this_thread::get_id(); }

void PostToUi(std::function<void()> call) {
  UiQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.calls.push_back(std::move(call));
  q.queued.notify_all();
}

// Returns only after `call` has run. The UI thread runs it directly, since waiting on its own
// queue would never end. Another thread blocks until RunUiQueue() gets to it, so it must not hold
// a lock that a queued call needs.
void SendToUi(const std::function<void()>& call) {
  if (OnUiThread()) {
    call();
    return;
  }
  // Shared with the queued call, so the promise stays alive until set_value() has returned, even
  // if the waiting thread has already gone on.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  PostToUi([call, done] {
    call();
    done->set_value();
  });
  finished.wait();
}

bool RunUiQueue() {
  UiQueue& q = Queue();
  bool ran = false;
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> guard(q.lock);
      if (q.calls.empty()) return ran;
      // Taken out under the lock but run outside it, so a call may post more; those run in this
      // same pass, in the order posted.
      call = std::move(q.calls.front());
      q.calls.pop_front();
    }
    call();
    ran = true;
  }
}

void WaitForUiQueue(int ms) {
  UiQueue& q = Queue();
  std::unique_lock<std::mutex> guard(q.lock);
  // Ends on a queued call, a wake or the timeout, and runs nothing itself. The predicate also
  // absorbs spurious wake-ups.
  q.queued.wait_for(guard, std::chrono::milliseconds(ms), [&q] { return !q.calls.empty() || q.woken; });
  q.woken = false;
}

void WakeUi() {
  UiQueue& q = Queue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.woken = true;
  q.queued.notify_all();
}

void StartWorker(std::function<void()> body) {
  // Counted before the thread exists, so RunningWorkers() can't miss one that was just started.
  running_workers.fetch_add(1);
  std::thread([body = std::move(body)] {
    body();
    // Lowered before the wake, so that a UI loop roused by it already sees the new count.
    running_workers.fetch_sub(1);
    WakeUi();
  }).detach();
}

int RunningWorkers() { return running_workers.load(); }

// ---- Message boxes and the file dialog ----

void SetStringSource(std::function<std::string(int)> source) {
  std::lock_guard<std::mutex> guard(settings_lock);
  string_source = std::move(source);
}

int MessageById(int id, MessageIcon icon, MessageButtons buttons) {
  std::string text;
  {
    std::lock_guard<std::mutex> guard(settings_lock);
    // Runs with settings_lock held, so the source must not call back into the functions here that
    // take it.
    if (string_source) text = string_source(id);
  }
  // Outside the lock, because the message may stay open until it is answered and other threads
  // need the settings meanwhile.
  return MessageWithText(id, text, icon, buttons);
}

int MessageWithText(int id, const std::string& text, MessageIcon icon, MessageButtons buttons) {
  // The answer when there is no front end agrees to nothing: IDNO for YesNo and IDCANCEL for
  // OkCancel. A box with only an OK button gives IDOK.
  int answer = buttons == MessageButtons::YesNo ? IDNO : IDCANCEL;
  if (buttons == MessageButtons::Ok) answer = IDOK;
  // Capturing locals by reference works because SendToUi() does not return before the call has
  // finished.
  SendToUi([&] {
    if (FrontEnd* fe = CurrentFrontEnd()) answer = fe->AskMessage(id, text, icon, buttons);
  });
  return answer;
}

bool RunFileDialog(const FileDialogRequest& request, std::string* path) {
  bool chosen = false;
  std::string answer;
  SendToUi([&] {
    if (FrontEnd* fe = CurrentFrontEnd()) chosen = fe->AskFile(request, &answer);
  });
  // A cancelled dialog, an empty answer or a missing front end ends here, with *path left as it
  // was.
  if (!chosen || answer.empty()) return false;
  std::error_code e;
  if (request.mustExist && !std::filesystem::is_regular_file(answer, e)) return false;
  *path = std::filesystem::absolute(answer, e).lexically_normal().string();
  return !path->empty();
}

// ---- The device-change notice ----

int PollDeviceChange() {
  static std::mutex& lock = *new std::mutex;
  static std::vector<std::string>* last = nullptr;
  std::vector<std::string> now = RemovableBlockDevices();
  std::lock_guard<std::mutex> guard(lock);
  // The first call only records what is present, so devices already plugged in are not reported as
  // new.
  if (!last) {
    last = new std::vector<std::string>(now);
    return 0;
  }
  auto missing = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
    return std::any_of(from.begin(), from.end(),
                       [&in](const std::string& n) { return std::find(in.begin(), in.end(), n) == in.end(); });
  };
  // An arrival outranks a removal seen in the same poll: going from {a} to {b} gives 1, from {a,
  // b} to {a} gives -1, and an unchanged set gives 0.
  int change = missing(now, *last) ? 1 : missing(*last, now) ? -1 : 0;
  *last = now;
  return change;
}

// ---- Other windows and processes ----

void AddForeignWindowTitle(const std::string& title) {
  std::lock_guard<std::mutex> guard(settings_lock);
  foreign_titles.push_back(title);
}

// Compares exactly, and only with titles added through AddForeignWindowTitle(); no window system
// is asked.
bool TopLevelWindowWithTitle(const std::string& title) {
  std::lock_guard<std::mutex> guard(settings_lock);
  for (const auto& t : foreign_titles)
    if (t == title) return true;
  return false;
}

bool OpenDocument(const std::string& path) {
  std::vector<std::string> command{DocumentOpener(), path};
  if (!StartAsDesktopUser(command)) return false;
  // Reported only after a successful start, with the same program and path that were launched.
  if (FrontEnd* fe = CurrentFrontEnd()) fe->ProcessStarted(command);
  return true;
}

void SetDocumentOpener(const std::string& program) {
  std::lock_guard<std::mutex> guard(settings_lock);
  document_opener = program;
}

std::string DocumentOpener() {
  std::lock_guard<std::mutex> guard(settings_lock);
  return document_opener;
}

void SetExitHook(std::function<void(int)> hook) {
  std::lock_guard<std::mutex> guard(settings_lock);
  exit_hook = std::move(hook);
}

void EndProcess(int code) {
  std::function<void(int)> hook;
  {
    std::lock_guard<std::mutex> guard(settings_lock);
    // Copied so that the hook runs without the lock and may use the settings functions itself.
    hook = exit_hook;
  }
  // If the hook returns, the process still ends below.
  if (hook) hook(code);
  // Needed for the _Exit() path, which does not promise to flush stdio buffers.
  std::fflush(nullptr);
  // std::exit() would destroy static objects while detached workers may still be using them;
  // _Exit() skips those destructors.
  if (RunningWorkers() > 0) std::_Exit(code);  // their writes end with the process
  std::exit(code);
}

}  // namespace winhost
