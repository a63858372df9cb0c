/*
 * Stands in for a user at the winhost dialogs. RunModal takes commands from the script in order
 * and Run turns them into dialog calls; what the dialogs report back through Opened, Closed and
 * Changed is written as JSON lines. Answers for message boxes and file dialogs wait in two queues
 * that AskMessage and AskFile take from, so they must be queued before the box comes up. The place
 * in the script, next_, belongs to the front end and not to a window, so windows opened one inside
 * the other read on from the same place.
 */
#include "tools/pcflasher/program/headless_frontend.h"

#include <utility>

namespace headless {

using winhost::CDialog;
using winhost::Control;
using winhost::ControlChange;

// Keeps the output plain ASCII on one line, which the one-object-a-line log relies on. The loop
// variable must be unsigned: as a signed char a byte from 0x80 up would be negative, pass the c <
// 0x20 test and print as ffffffc3 instead of 00c3.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);  // bytes as Latin-1, so that any byte survives
      out += u;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

namespace {

// Leaves the object open: the caller appends its own fields, each with a leading comma, and the
// closing brace.
std::string Head(const char* event, const CDialog& dialog) {
  return std::string("{\"event\":\"") + event + "\",\"window\":" + std::to_string(dialog.TemplateId());
}

std::string ControlJson(const Control& c) {
  std::string s = "{\"id\":" + std::to_string(c.id) + ",\"kind\":\"" + winhost::ControlKindName(c.kind) +
                  "\",\"text\":" + JsonString(c.text) + ",\"enabled\":" + (c.enabled ? "true" : "false");
  if (c.kind == winhost::ControlKind::CheckBox || c.kind == winhost::ControlKind::RadioButton)
    s += std::string(",\"checked\":") + (c.checked ? "true" : "false");
  if (c.kind == winhost::ControlKind::ProgressBar) s += ",\"position\":" + std::to_string(c.position);
  // A control without entries gets neither "items" nor "selected", so a reader of the log must
  // treat both as optional.
  if (!c.items.empty()) {
    s += ",\"items\":[";
    for (size_t i = 0; i < c.items.size(); ++i) s += (i ? "," : "") + JsonString(c.items[i]);
    s += "],\"selected\":" + std::to_string(c.selected);
  }
  return s + "}";
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptCommand> commands, std::string scriptName, FILE* log)
    : commands_(std::move(commands)), scriptName_(std::move(scriptName)), log_(log) {}

void HeadlessFrontEnd::Line(const std::string& json) {
  std::fputs(json.c_str(), log_);
  std::fputc('\n', log_);
  // Flushed line by line, so that the log is complete up to the last event even when the process
  // ends abruptly, and can be followed while the script runs.
  std::fflush(log_);
}

void HeadlessFrontEnd::Opened(CDialog& dialog) {
  std::string s = Head("open", dialog) + ",\"title\":" + JsonString(dialog.Title()) + ",\"controls\":[";
  const auto& controls = dialog.Controls();
  for (size_t i = 0; i < controls.size(); ++i) s += (i ? "," : "") + ControlJson(controls[i]);
  s += "],\"menu\":[";
  const auto& menu = dialog.SystemMenu();
  // The std::string around the comma is needed here: two plain literals can't be joined with +,
  // while the loops above have a std::string on the right.
  for (size_t i = 0; i < menu.size(); ++i)
    s += std::string(i ? "," : "") + "{\"command\":" + std::to_string(menu[i].command) + ",\"text\":" +
         JsonString(menu[i].text) + "}";
  Line(s + "]}");
}

void HeadlessFrontEnd::Closed(CDialog& dialog, int result) {
  Line(Head("close", dialog) + ",\"title\":" + JsonString(dialog.Title()) + ",\"result\":\"" +
       winhost::AnswerName(result) + "\"}");
}

void HeadlessFrontEnd::Changed(CDialog& dialog, const Control& c, ControlChange change) {
  std::string s = Head(winhost::ControlChangeName(change), dialog) + ",\"id\":" + std::to_string(c.id);
  switch (change) {
    case ControlChange::Text: s += ",\"text\":" + JsonString(c.text); break;
    case ControlChange::Enabled: s += std::string(",\"enabled\":") + (c.enabled ? "true" : "false"); break;
    case ControlChange::Checked: s += std::string(",\"checked\":") + (c.checked ? "true" : "false"); break;
    case ControlChange::Progress: s += ",\"position\":" + std::to_string(c.position); break;
    // Logs the new count and the last entry, not the whole list, which suits entries appended one
    // at a time. After the list was emptied this gives 0 and an empty "added".
    case ControlChange::Items: s += ",\"items\":" + std::to_string(c.items.size()) + ",\"added\":" +
                                    JsonString(c.items.empty() ? "" : c.items.back()); break;
    case ControlChange::Selection: s += ",\"selected\":" + std::to_string(c.selected); break;
  }
  Line(s + "}");
}

int HeadlessFrontEnd::AskMessage(int id, const std::string& text, winhost::MessageIcon icon,
                                 winhost::MessageButtons buttons) {
  // The default is the cautious answer where the box offers a choice: no for YesNo, cancel for
  // OkCancel. It stands when nothing is queued or the queued answer doesn't fit.
  int answer = buttons == winhost::MessageButtons::Ok       ? winhost::IDOK
               : buttons == winhost::MessageButtons::YesNo ? winhost::IDNO
                                                           : winhost::IDCANCEL;
  if (!answers_.empty()) {
    int queued = answers_.front();
    // Taken off the queue before the check, so an unfitting answer is used up. With yes queued, an
    // Ok box answers ok and drops the yes; a YesNo box after it then gets no.
    answers_.pop_front();
    bool fits = buttons == winhost::MessageButtons::Ok       ? queued == winhost::IDOK
                : buttons == winhost::MessageButtons::YesNo ? (queued == winhost::IDYES || queued == winhost::IDNO)
                                                            : (queued == winhost::IDOK || queued == winhost::IDCANCEL);
    if (fits) answer = queued;
  }
  Line("{\"event\":\"message\",\"id\":" + std::to_string(id) + ",\"text\":" + JsonString(text) + ",\"icon\":\"" +
       winhost::MessageIconName(icon) + "\",\"buttons\":\"" + winhost::MessageButtonsName(buttons) +
       "\",\"answer\":\"" + winhost::AnswerName(answer) + "\"}");
  return answer;
}

bool HeadlessFrontEnd::AskFile(const winhost::FileDialogRequest& request, std::string* path) {
  std::string answer;
  if (!files_.empty()) {
    answer = files_.front();
    files_.pop_front();
  }
  // An empty answer means cancelled, whether the queue was empty or held an empty path; the log
  // shows null for both, and *path is cleared.
  Line("{\"event\":\"file\",\"filter\":" + JsonString(request.filter) + ",\"extension\":" +
       JsonString(request.defaultExtension) + ",\"answer\":" + (answer.empty() ? "null" : JsonString(answer)) + "}");
  *path = answer;
  return !answer.empty();
}

void HeadlessFrontEnd::ProcessStarted(const std::vector<std::string>& command) {
  std::string s = "{\"event\":\"process\",\"command\":[";
  for (size_t i = 0; i < command.size(); ++i) s += (i ? "," : "") + JsonString(command[i]);
  Line(s + "]}");
}

void HeadlessFrontEnd::LogExit(int code) { Line("{\"event\":\"exit\",\"code\":" + std::to_string(code) + "}"); }

// Stops the run with exit code 2 at the first command that can't be carried out, so callers need
// no error path after it.
void HeadlessFrontEnd::ScriptError(const ScriptCommand& c, const std::string& message) {
  std::fprintf(stderr, "pcflasher: %s:%d: %s\n", scriptName_.c_str(), c.line, message.c_str());
  winhost::EndProcess(2);
}

void HeadlessFrontEnd::WaitForWorkers() {
  for (;;) {
    winhost::RunUiQueue();
    if (winhost::RunningWorkers() == 0) {
      // A worker can queue a call after the run above and end before the count is read. Without
      // this second run that call would still be waiting when the next command starts.
      winhost::RunUiQueue();  // what the last worker queued before it ended
      return;
    }
    winhost::WaitForUiQueue(20);
  }
}

bool HeadlessFrontEnd::WaitForText(CDialog& dialog, int id, const std::string& prefix) {
  for (;;) {
    winhost::RunUiQueue();
    // rfind with position 0 can match only at the start, so this tests for a prefix: "Done"
    // matches "Done: 3 files" but not "Not Done".
    if (dialog.GetDlgItemText(id).rfind(prefix, 0) == 0) return true;
    if (winhost::RunningWorkers() == 0) {
      winhost::RunUiQueue();
      return dialog.GetDlgItemText(id).rfind(prefix, 0) == 0;
    }
    // The 20 ms limit makes the loop look at the worker count again even when a worker ends
    // without queuing anything.
    winhost::WaitForUiQueue(20);
  }
}

void HeadlessFrontEnd::RunModal(CDialog& dialog) {
  while (!dialog.Ended()) {
    winhost::RunUiQueue();
    // A call just run from the queue may have ended the dialog. Without this check the next
    // command would be spent on a closed window instead of the one below it.
    if (dialog.Ended()) break;
    if (next_ >= commands_.size()) winhost::EndProcess(0);  // the script has ended
    // next_ moves on before Run, because a command may open another window whose RunModal is
    // entered from inside this call; that one must begin with the following command, not repeat
    // this one.
    Run(dialog, commands_[next_++]);
  }
}

void HeadlessFrontEnd::Run(CDialog& dialog, const ScriptCommand& c) {
  auto needControl = [&] {
    if (!dialog.HasControl(c.id))
      ScriptError(c, "window " + std::to_string(dialog.TemplateId()) + " has no control " + std::to_string(c.id));
  };
  switch (c.verb) {
    case Verb::Click: {
      needControl();
      bool enabled = dialog.IsControlEnabled(c.id);
      // Logged before the click is passed on, so that the changes and windows it causes follow it
      // in the log. The enabled state is read first for the same reason: the click itself may
      // alter it.
      Line(Head("click", dialog) + ",\"id\":" + std::to_string(c.id) + (enabled ? "" : ",\"ignored\":true") + "}");
      dialog.Click(c.id);
      break;
    }
    case Verb::Text:
      needControl();
      if (!dialog.TypeText(c.id, c.text)) ScriptError(c, "text: control " + std::to_string(c.id) + " takes no text");
      break;
    case Verb::Select:
      needControl();
      if (!dialog.SelectEntry(c.id, c.text)) ScriptError(c, "select: no entry '" + c.text + "'");
      break;
    case Verb::Tick:
      needControl();
      if (!dialog.Tick(c.id, c.text == "1")) ScriptError(c, "tick: control " + std::to_string(c.id) + " is no check box");
      break;
    case Verb::Answer: answers_.push_back(c.id); break;
    case Verb::File: files_.push_back(c.text); break;
    case Verb::Wait:
      // Id 0 marks a wait without a control; ParseScript refuses 0 as a control id, so the two
      // forms can't be confused.
      if (c.id == 0) {
        WaitForWorkers();
        break;
      }
      needControl();
      if (!WaitForText(dialog, c.id, c.text))
        ScriptError(c, "wait: control " + std::to_string(c.id) + " did not show '" + c.text + "'");
      break;
    case Verb::Menu:
      Line(Head("command", dialog) + ",\"command\":" + std::to_string(c.id) + "}");
      dialog.Command(c.id);
      break;
    case Verb::Close: dialog.CloseBox(); break;
    case Verb::Device:
      Line(Head("device", dialog) + ",\"arrival\":" + (c.id ? "true" : "false") + "}");
      dialog.DeviceChange(c.id != 0);
      break;
    // Needs no break, as EndProcess doesn't return.
    case Verb::Quit: winhost::EndProcess(c.id);
  }
}

}  // namespace headless
