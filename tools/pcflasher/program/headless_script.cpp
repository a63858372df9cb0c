/*
 * Turns the script text into a list of ScriptCommand for the front end to play, and holds the help
 * text for it. ParseScript splits a line into words to find the verb and its number, then goes
 * back to the raw line through Rest where blanks in a text or path must survive. Numbers are
 * checked by Integer against a range given by the verb. The whole script is parsed before anything
 * is played, and the first bad line ends the parse with its number in the message; whether a
 * control exists can't be known here.
 */
#include "tools/pcflasher/program/headless_script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "tools/pcflasher/platform/window.h"

namespace headless {
namespace {

// Base 0 lets a script write 16 or 0x10 for the same id, but also makes 010 octal, that is 8. On
// failure *out keeps its value.
bool Integer(const std::string& word, long low, long high, int* out) {
  if (word.empty()) return false;
  // strtol reports overflow through errno and doesn't reset it on success, so a stale value would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 0);
  // *end is not zero when something follows the digits, so "12x" is refused rather than read as
  // 12.
  if (errno || *end || v < low || v > high) return false;
  *out = int(v);
  return true;
}

// The rest of the line after the verb and one more word, without the blank between.
std::string Rest(const std::string& line, size_t words) {
  // For "text 12  ab" with words = 2, at stops at 4 after the verb and at 7 after the id; the
  // result starts at 8 and is " ab", so just one blank is dropped and further ones belong to the
  // text.
  size_t at = 0;
  for (size_t w = 0; w < words; ++w) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return "";
    at = line.find(' ', at);
    if (at == std::string::npos) return "";
  }
  return line.substr(at + 1);
}

}  // namespace

const char* ScriptHelp() {
  return "Script commands (one a line, '#' starts a comment; they go to the topmost window):\n"
         "  click ID             click button or box ID (a disabled control ignores it)\n"
         "  text ID TEXT         set the text of edit or combo box ID (the rest of the line)\n"
         "  select ID TEXT       choose the entry TEXT of list or combo box ID\n"
         "  tick ID 0|1          untick or tick check box ID\n"
         "  answer ok|cancel|yes|no\n"
         "                       queue the answer to the next message box (none queued, or one the\n"
         "                       box doesn't offer: ok, cancel or no)\n"
         "  file PATH            queue the path for the next file dialog ('file' alone: cancel)\n"
         "  wait                 wait until no worker runs\n"
         "  wait ID TEXT         wait until control ID's text starts with TEXT (an error when every\n"
         "                       worker ended first)\n"
         "  menu COMMAND         a system-menu or window command (16 About, 32772 Write mNand)\n"
         "  close                the window's close box\n"
         "  device arrival|removal\n"
         "                       a device-change notice\n"
         "  quit [CODE]          end the program with CODE (default 0)\n";
}

bool ParseScript(const std::string& text, std::vector<ScriptCommand>* commands, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  commands->clear();
  while (std::getline(in, line)) {
    // Counted before blank lines and comments are skipped, so that messages here and in
    // ScriptError name the line as an editor shows it.
    ++number;
    // Scripts with CRLF line ends would otherwise carry the \r into texts and paths taken by Rest.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string verb, first, second;
    words >> verb >> first >> second;
    // A '#' counts as a comment only at the start of the first word; in "text 5 # a" it is part of
    // the text.
    if (verb.empty() || verb[0] == '#') continue;
    ScriptCommand c;
    c.line = number;
    auto fail = [&](const std::string& message) {
      *error = std::to_string(number) + ": " + message;
      return false;
    };
    auto control = [&](const char* what) { return Integer(first, -1, 0xFFFF, &c.id) || (fail(what), false); };
    if (verb == "click") {
      c.verb = Verb::Click;
      if (!control("click: needs a control id")) return false;
    } else if (verb == "text") {
      c.verb = Verb::Text;
      if (!control("text: needs a control id")) return false;
      c.text = Rest(line, 2);
    } else if (verb == "select") {
      c.verb = Verb::Select;
      if (!control("select: needs a control id and an entry")) return false;
      c.text = Rest(line, 2);
      // An empty text is fine for the text command, where it clears the control, but names no
      // entry to choose.
      if (c.text.empty()) return fail("select: needs a control id and an entry");
    } else if (verb == "tick") {
      c.verb = Verb::Tick;
      if (!control("tick: needs a control id and 0 or 1")) return false;
      // Compared as words, so "01" is refused; Run relies on this when it takes anything but "1"
      // as untick.
      if (second != "0" && second != "1") return fail("tick: needs a control id and 0 or 1");
      c.text = second;
    } else if (verb == "answer") {
      c.verb = Verb::Answer;
      // Stored as the ID values themselves, so AskMessage can compare and return them without a
      // translation.
      if (first == "ok") c.id = winhost::IDOK;
      else if (first == "cancel") c.id = winhost::IDCANCEL;
      else if (first == "yes") c.id = winhost::IDYES;
      else if (first == "no") c.id = winhost::IDNO;
      else return fail("answer: needs ok, cancel, yes or no");
    } else if (verb == "file") {
      c.verb = Verb::File;
      // With no path this is empty, which AskFile treats as cancel.
      c.text = Rest(line, 1);
    } else if (verb == "wait") {
      c.verb = Verb::Wait;
      c.id = 0;
      if (!first.empty()) {
        if (!Integer(first, -1, 0xFFFF, &c.id) || c.id == 0) return fail("wait: needs nothing or a control id and a text");
        c.text = Rest(line, 2);
      }
    } else if (verb == "close") {
      c.verb = Verb::Close;
      if (!first.empty()) return fail("close: takes nothing");
    } else if (verb == "menu") {
      c.verb = Verb::Menu;
      if (!Integer(first, 0, 0xFFFF, &c.id)) return fail("menu: needs a command number");
    } else if (verb == "device") {
      c.verb = Verb::Device;
      if (first != "arrival" && first != "removal") return fail("device: needs arrival or removal");
      // Becomes 1 for arrival and 0 for removal; Run tests it as a flag.
      c.id = first == "arrival";
    } else if (verb == "quit") {
      c.verb = Verb::Quit;
      if (!first.empty() && !Integer(first, 0, 255, &c.id)) return fail("quit: code 0-255");
    } else {
      return fail("unknown command '" + verb + "'");
    }
    commands->push_back(c);
  }
  return true;
}

}  // namespace headless
