/*
 * Turns text commands into key, touch, text and notice messages for the firmware, and into moves
 * of its clock. RunFile reads lines from a file or standard input and hands them to RunLine, which
 * splits a line into words, checks them and does what the command says. RunMonkey feeds generated
 * lines back through RunLine, so a random event takes the same path as a typed one. Errors travel
 * up as texts, with "" for success; a program that is ending is no error, so callers ask
 * ExitRequested before they look at the text. The contact's last point, the battery settings and
 * the quit code stay in the player between lines.
 */
#include "host/script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "core/calcstate.h"
#include "core/keyboard/typingkeys.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "host/frame.h"
#include "host/keys.h"
#include "host/monkey.h"
#include "host/window.h"
#include "link/connection.h"
#include "platform/hw/devices.h"
#include "platform/mirel/mirel_host.h"
#include "platform/usb/usbbus.h"

namespace devicefw_host {
namespace {

namespace mh = mirel::host;

// Base 0 lets the text choose its base: "0x2B" is 43, "43" is 43 and "010" is 8. The bounds are
// inclusive, and *value is written only on success, so a default put there before the call
// survives a refusal.
bool ParseNumber(const std::string& text, long min, long max, long* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 0);
  // errno catches a number too big for a long, *end anything left after the digits: "50ms" stops
  // at the m and is refused.
  if (errno || *end || v < min || v > max) return false;
  *value = v;
  return true;
}

// Turns the result of an inbox push into RunLine's form of answer. Nothing is tried again: a full
// inbox ends the command with the messages before it already sent.
std::string Push(bool ok) { return ok ? "" : "the OS inbox is full"; }

// The UTF-16 length of a UTF-8 text: one unit a character, two beyond U+FFFF.
size_t Utf16Units(const std::string& utf8) {
  size_t n = 0;
  // Continuation bytes (10xxxxxx) add nothing, a lead byte adds one, and a lead byte from 0xF0 on
  // adds one more for the surrogate pair. So C3 A9 counts 1 and F0 9F 98 80 counts 2.
  for (unsigned char c : utf8) n += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  return n;
}

// The text after the command word, as typed (spaces included).
std::string RestOfLine(const std::string& line, const std::string& command) {
  // The command is the first word of the line, so the first match is the word itself, even after
  // leading blanks.
  size_t at = line.find(command) + command.size();
  // Only one separator is dropped; further blanks belong to the text, so "text", two spaces and
  // "a" give " a". A line that ends with the command gives "".
  if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return line.substr(at);
}

// Encodes one UTF-16 unit for an error message, in one, two or three bytes by its size. For U+00E9
// the top bits are 3 and the low six 0x29, which gives C3 A9.
std::string Utf8Of(char16_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

// Types the text through the keys that type it: the firmware is idle first, so that its
// modifiers can be read, and after every key, so that its queue never overflows.
std::string TypeText(const std::string& utf8) {
  if (utf8.empty()) return "text: needs a text";
  // A wait cut short because the program ends gives "", since RunFile then returns the exit code
  // and not a script error.
  if (!mh::WaitIdle()) return mh::ExitRequested() ? "" : "text: the firmware did not become idle within 10 s";
  KeyModifiers start;
  // Read only after the wait above, when no earlier key is still to be handled that could change
  // them. Without a core the defaults of KeyModifiers stand.
  if (const CalcState* core = gCalcState) start = {core->shift, core->alpha, core->alphaLock, core->lowerCase};
  char16_t* text = Utf8ToNewWide(utf8.c_str());
  if (!text) return "text: out of memory";
  // The keys of the whole text are gathered before the first is pushed, so a character that no key
  // types is refused with nothing typed yet.
  std::vector<uint8_t> presses;
  std::string error;
  for (const char16_t* c = text; *c && error.empty(); ++c) {
    uint8_t keys[TYPING_KEYS_MOST];
    int32_t n = KeysForCharacter(*c, start, keys);
    if (n == 0) error = "text: no key types '" + Utf8Of(*c) + "'";
    presses.insert(presses.end(), keys, keys + n);
  }
  // The wide copy belongs to this function and is freed here, ahead of the error return, so that
  // both ways out release it.
  MemFree(text);
  if (!error.empty()) return error;
  for (uint8_t k : presses) {
    uint16_t code = OsCodeOfKey(k);
    // If the press goes in but the release is refused, the text stops here with the key still down
    // in the firmware's view.
    if (!mh::PushKey(code, true) || !mh::PushKey(code, false)) return Push(false);
    if (!mh::WaitIdle()) return mh::ExitRequested() ? "" : "text: the firmware did not take a key within 10 s";
  }
  return "";
}

}  // namespace

static_assert(mirel::HOST_TEXT_MAX_UNITS == 2048, "the insert command's help names the limit");

// The text ends in the middle of a line, after "a name: ", so that a list of key names can follow
// it directly.
const char* ScriptPlayer::CommandHelp() {
  return "Script commands (one a line; '#' starts a comment line):\n"
         "  press K              press key K (held until released)\n"
         "  release K            release key K\n"
         "  key K [ms]           press K, hold it ms (default 50), release it\n"
         "  chord K1+K2[+...]    press the keys in order, hold them until the firmware has handled\n"
         "                       them, release them in reverse order\n"
         "  text STRING          type STRING (the rest of the line) through the keys that type\n"
         "                       each character; a character no key types is refused\n"
         "  insert TEXT          hand TEXT (the rest of the line, UTF-8) to the focused window as\n"
         "                       typed text, as the choosers and soft keys do: one text event\n"
         "                       whatever its length (at most 2048 UTF-16 units; a longer text\n"
         "                       is refused)\n"
         "  touch x y            touch the screen at (x, y)\n"
         "  move x y             move the touching contact to (x, y)\n"
         "  lift                 lift the contact\n"
         "  tap x y              touch and lift at (x, y)\n"
         "  drag x1 y1 x2 y2 ms  touch at (x1, y1), move to (x2, y2) in steps of 10 ms, lift\n"
         "  wait ms              let ms of real time go by\n"
         "  advance ms           move the frozen clock on by ms (the host clock: move it forward)\n"
         "  idle                 wait until the firmware waits on an empty inbox\n"
         "  snap FILE.png        write the screen as a 320x240 PNG (taken at the firmware's next idle\n"
         "                       moment, waiting at most 1 s; so are dump and hash)\n"
         "  dump FILE.rgb555     write the frame buffer as 320x240 little-endian RGB555 words\n"
         "  click x y [ms]       with the window: press the left mouse button at the window's point\n"
         "                       (x, y) (the screen x2 at the left, the keypad from x 640), hold it ms\n"
         "                       (default 50), release it\n"
         "  snapwindow FILE.png  with the window: write the whole window (screen and keypad) as a PNG\n"
         "  hash                 print \"hash XXXXXXXX\", the CRC-32 of the frame buffer's bytes\n"
         "  notice CODE          send the OS system notice CODE (e.g. 0x2B attached, 0x2C removed)\n"
         "  usb plug             --usb-device: plug the cable in (connect to the host again)\n"
         "  usb unplug           pull the cable: --usb-device closes its connection, --usb-host\n"
         "                       closes the attached device's\n"
         "  usb wait connected|disconnected [ms]   wait (real time, default 10000 ms) until the bus\n"
         "                       is connected or not; a connection made (ended) that no wait took\n"
         "                       yet counts, one per wait, even when it is over at once; an error\n"
         "                       when it does not come\n"
         "  usb quiet MS         wait (real time, at most 60 s) until no bus record crossed for MS ms\n"
         "                       and the firmware is idle\n"
         "  usb read             take the computer-link bytes waiting; prints \"usb read N\"\n"
         "  usb flush            the computer-link driver sends its idle report\n"
         "  battery charge Q     battery charge in quarters of a full charge (0-4)\n"
         "  battery external on|off       external power\n"
         "  battery state normal|low|critical   what the OS battery state answers\n"
         "  battery readable on|off       whether the battery status can be read\n"
         "  wake                 wake the calculator from a power-down\n"
         "  monkey SEED COUNT [FIRST]   COUNT seeded random events: keys 0-50 alone, held long and in\n"
         "                       Shift, Alpha and Shift+Alpha chords, taps, drags, long touches,\n"
         "                       the frozen clock moved on after each; the firmware must become idle\n"
         "                       after each within 30 s of clock time. Events from FIRST on are\n"
         "                       printed as the script lines they are (a comment line names each),\n"
         "                       so that \"monkey SEED FIRST\" and the printed lines play the same run;\n"
         "                       a failure names the seed and the event\n"
         "  quit [code]          end the program with code (default 0)\n"
         "Keys: a key number 0-50 or a name: ";
}

// With the frozen clock the time passes at once and costs no real time. A wait cut short is not
// reported; the caller goes on, and the end of the program shows in ExitRequested.
void ScriptPlayer::Pass(uint32_t ms) {
  if (mh::ClockFrozen())
    mh::AdvanceClock(ms);
  else
    mh::WaitExitRequested(ms);  // real time, cut short when the program ends
}

// Each command checks its arguments before it sends anything, so a malformed line leaves the
// firmware untouched. A push can still fail halfway through a command of several messages, and
// those already sent stay sent.
std::string ScriptPlayer::RunLine(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  // Blank lines and comment lines succeed without doing anything. The '#' must begin the first
  // word; later in a line it is an ordinary argument.
  if (!(in >> command) || command[0] == '#') return "";
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  auto want = [&](size_t n) { return args.size() == n; };
  // Refuses both a name that ParseKey does not know and a key whose OS code is 0, so a code that
  // gets through is never 0.
  auto key = [](const std::string& name, uint16_t* code) {
    int k = ParseKey(name);
    if (k < 0) return false;
    *code = OsCodeOfKey(k);
    return *code != 0;
  };
  auto point = [](const std::string& xs, const std::string& ys, long* x, long* y) {
    return ParseNumber(xs, 0, mh::SCREEN_WIDTH - 1, x) && ParseNumber(ys, 0, mh::SCREEN_HEIGHT - 1, y);
  };
  long a = 0, b = 0, c = 0, d = 0, ms = 0;
  uint16_t code = 0;

  if (command == "press" || command == "release") {
    if (!want(1) || !key(args[0], &code)) return command + ": needs one key (a name or a number 0-50)";
    return Push(mh::PushKey(code, command == "press"));
  }
  if (command == "key") {
    if (args.empty() || args.size() > 2 || !key(args[0], &code)) return "key: needs a key and an optional ms";
    ms = 50;
    // A hold may last up to an hour. The bad value is refused before the press, so no key is left
    // down by it.
    if (args.size() == 2 && !ParseNumber(args[1], 0, 3600000, &ms)) return "key: bad hold time " + args[1];
    if (!mh::PushKey(code, true)) return Push(false);
    Pass(static_cast<uint32_t>(ms));
    return Push(mh::PushKey(code, false));
  }
  if (command == "chord") {
    if (!want(1)) return "chord: needs keys joined by +, e.g. SHIFT+ON";
    // All names are resolved before the first press; an unknown key in third place must not leave
    // the first two held.
    std::vector<uint16_t> codes;
    std::stringstream parts(args[0]);
    // A trailing + makes no further part, so "SHIFT+" yields one key and is refused below as too
    // few.
    for (std::string part; std::getline(parts, part, '+');) {
      if (!key(part, &code)) return "chord: unknown key " + part;
      codes.push_back(code);
    }
    if (codes.size() < 2) return "chord: needs at least two keys";
    for (uint16_t k : codes)
      if (!mh::PushKey(k, true)) return Push(false);
    // Held until the firmware has handled the last key, which it reads with the others still down.
    if (!mh::WaitIdle()) return mh::ExitRequested() ? "" : "chord: the firmware did not take the keys within 10 s";
    // The first key named goes up last: for SHIFT+ON that is ON, then SHIFT, so the modifier is
    // down for as long as the key it modifies.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      if (!mh::PushKey(*it, false)) return Push(false);
    return "";
  }
  if (command == "insert") {
    std::string text = RestOfLine(line, command);
    if (text.empty()) return "insert: needs a text";
    // Exactly 2048 units pass. The count is in UTF-16 units, not bytes, so 2048 two-byte
    // characters fit although they are 4096 bytes long.
    if (Utf16Units(text) > mirel::HOST_TEXT_MAX_UNITS)
      return "insert: the text is longer than " + std::to_string(mirel::HOST_TEXT_MAX_UNITS) + " UTF-16 units";
    return Push(mh::PushText(text));
  }
  if (command == "text") return TypeText(RestOfLine(line, command));
  if (command == "touch" || command == "move" || command == "tap") {
    if (!want(2) || !point(args[0], args[1], &a, &b)) return command + ": needs x 0-319 and y 0-239";
    // Kept for a later lift, which names no point of its own but has to send one.
    lastX_ = static_cast<int>(a);
    lastY_ = static_cast<int>(b);
    uint32_t type = command == "move" ? mirel::INPUT_TOUCH_MOVE : mirel::INPUT_TOUCH_DOWN;
    if (!mh::PushTouch(type, static_cast<uint16_t>(a), static_cast<uint16_t>(b))) return Push(false);
    // A tap sends its lift right behind the touch, with no time passing between the two.
    if (command != "tap") return "";
    return Push(mh::PushTouch(mirel::INPUT_TOUCH_LIFT, static_cast<uint16_t>(a), static_cast<uint16_t>(b)));
  }
  if (command == "lift") {
    if (!want(0)) return "lift: takes no arguments";
    return Push(mh::PushTouch(mirel::INPUT_TOUCH_LIFT, static_cast<uint16_t>(lastX_), static_cast<uint16_t>(lastY_)));
  }
  if (command == "drag") {
    if (!want(5) || !point(args[0], args[1], &a, &b) || !point(args[2], args[3], &c, &d) ||
        !ParseNumber(args[4], 0, 3600000, &ms))
      return "drag: needs x1 y1 x2 y2 ms";
    if (!mh::PushTouch(mirel::INPUT_TOUCH_DOWN, static_cast<uint16_t>(a), static_cast<uint16_t>(b))) return Push(false);
    // One step for each full 10 ms, and at least one, so that a drag of 0 ms still moves to its
    // end and the divisions below have no zero divisor.
    long steps = std::max(1L, ms / 10);
    for (long i = 1; i <= steps; ++i) {
      // The whole-number division can lose a little time: 25 ms makes 2 steps of 12 ms, 24 in all.
      Pass(static_cast<uint32_t>(ms / steps));
      // Each point is worked out from the start, multiplying before dividing, so rounding does not
      // add up and the last step lands exactly on the end. From x 100 to 160 in 30 ms the moves go
      // to 120, 140 and 160.
      long x = a + (c - a) * i / steps, y = b + (d - b) * i / steps;
      if (!mh::PushTouch(mirel::INPUT_TOUCH_MOVE, static_cast<uint16_t>(x), static_cast<uint16_t>(y))) return Push(false);
    }
    lastX_ = static_cast<int>(c);
    lastY_ = static_cast<int>(d);
    return Push(mh::PushTouch(mirel::INPUT_TOUCH_LIFT, static_cast<uint16_t>(c), static_cast<uint16_t>(d)));
  }
  if (command == "wait" || command == "advance") {
    // The upper bound keeps the value within a 32-bit long as well as the uint32_t it is cast to.
    if (!want(1) || !ParseNumber(args[0], 0, 0x7FFFFFFF, &ms)) return command + ": needs a time in ms";
    if (command == "advance")
      mh::AdvanceClock(static_cast<uint32_t>(ms));
    else
      mh::WaitExitRequested(static_cast<uint32_t>(ms));  // real time, cut short when the program ends
    return "";
  }
  if (command == "idle") {
    if (!want(0)) return "idle: takes no arguments";
    if (mh::WaitIdle()) return "";
    return mh::ExitRequested() ? "idle: the program is ending" : "idle: the firmware did not become idle within 10 s";
  }
  if (command == "snap" || command == "dump") {
    // The name is one word: a path with a space in it splits into two arguments and is refused.
    if (!want(1)) return command + ": needs a file name";
    auto frame = CopyIdleFrame();
    return command == "snap" ? WritePng(args[0], frame) : WriteRgb555(args[0], frame);
  }
  if (command == "click") {
    if (!window_) return "click: needs the window (not --headless)";
    ms = 50;
    if ((args.size() != 2 && args.size() != 3) || !ParseNumber(args[0], 0, 4095, &a) || !ParseNumber(args[1], 0, 4095, &b) ||
        (args.size() == 3 && !ParseNumber(args[2], 0, 3600000, &ms)))
      return "click: needs a window point x y and an optional ms";
    // This returns only after the window's loop has run two turns, so the hold time below starts
    // once the press has been polled.
    std::string error = MouseButtonInWindow(int(a), int(b), true);
    if (!error.empty()) return "click: " + error;
    // Under a frozen clock the hold moves that clock on and the release follows at once in real
    // time.
    Pass(static_cast<uint32_t>(ms));
    error = MouseButtonInWindow(int(a), int(b), false);
    return error.empty() ? "" : "click: " + error;
  }
  if (command == "snapwindow") {
    if (!window_) return "snapwindow: needs the window (not --headless)";
    if (!want(1)) return "snapwindow: needs a file name";
    std::string error = SnapWindow(args[0]);
    return error.empty() ? "" : "snapwindow: " + error;
  }
  if (command == "hash") {
    if (!want(0)) return "hash: takes no arguments";
    std::fprintf(out_, "hash %08x\n", FrameHash(CopyIdleFrame()));
    // Flushed at once, since a peer that drives the run through standard input may be waiting for
    // this line before it sends the next.
    std::fflush(out_);
    return "";
  }
  if (command == "notice") {
    if (!want(1) || !ParseNumber(args[0], 0, 0xFFFFFFFF, &a)) return "notice: needs a code";
    return Push(mh::PushNotice(static_cast<uint32_t>(a)));
  }
  if (command == "usb") {
    if (!usb::Started()) return "usb: needs --usb-host or --usb-device";
    // A bare "usb" leaves this empty, which matches no subcommand and so falls through to the list
    // of them at the end.
    const std::string what = args.empty() ? "" : args[0];
    if (what == "plug" || what == "unplug") {
      if (!want(1)) return "usb " + what + ": takes no more arguments";
      if (what == "plug")
        usb::Plug();
      else
        usb::Unplug();
      return "";
    }
    if (what == "wait") {
      ms = 10000;
      // The counts include the word "wait" itself: two arguments without a time, three with one.
      if (args.size() < 2 || args.size() > 3 || (args[1] != "connected" && args[1] != "disconnected") ||
          (args.size() == 3 && !ParseNumber(args[2], 0, 3600000, &ms)))
        return "usb wait: needs connected or disconnected and an optional ms";
      if (usb::WaitConnected(args[1] == "connected", static_cast<uint32_t>(ms))) return "";
      return "usb wait: the bus was not " + args[1] + " within " + std::to_string(ms) + " ms";
    }
    if (what == "quiet") {
      constexpr long QUIET_LIMIT_MS = 60000;
      if (!want(2) || !ParseNumber(args[1], 0, QUIET_LIMIT_MS, &ms)) return "usb quiet: needs a time in ms (at most 60000)";
      // The first time is how long the silence must last, the second how long to wait for it in
      // all; steady traffic would otherwise hold the script for ever.
      if (usb::WaitQuiet(static_cast<uint32_t>(ms), QUIET_LIMIT_MS)) return "";
      return "usb quiet: the bus or the firmware did not come to rest within 60 s";
    }
    if (what == "read" || what == "flush") {
      if (!want(1)) return "usb " + what + ": takes no more arguments";
      if (what == "flush") {
        FlushLink();
        return "";
      }
      long total = 0;
      uint8_t chunk[4096];
      // Reads until a call brings nothing or fails. Only the number of bytes is kept; their
      // contents are overwritten by the next chunk, so this also empties the link for a later
      // test.
      for (int32_t n; (n = ReadPcLink(chunk, sizeof chunk)) > 0;) total += n;
      std::fprintf(out_, "usb read %ld\n", total);
      std::fflush(out_);
      return "";
    }
    return "usb: plug, unplug, wait connected|disconnected [ms], quiet MS, read or flush";
  }
  if (command == "battery") {
    if (!want(2)) return "battery: needs charge Q, external on|off, state normal|low|critical or readable on|off";
    std::string error = BatteryCommand(args[0], args[1]);
    // The OS tells the firmware at once, as a power-status change does on the device.
    if (error.empty()) return Push(mh::PushNotice(mirel::NOTICE_BATTERY_CHANGED));
    return error;
  }
  if (command == "wake") {
    if (!want(0)) return "wake: takes no arguments";
    mh::Wake();
    return "";
  }
  if (command == "monkey") return RunMonkey(args);
  if (command == "quit") {
    // Without an argument a is still 0 from its declaration, which is the default code.
    if (args.size() > 1 || (args.size() == 1 && !ParseNumber(args[0], 0, 255, &a))) return "quit: code 0-255";
    // Only noted here. RunFile looks at it after the line and stops; another caller of RunLine has
    // to ask Quit itself.
    quit_ = true;
    code_ = static_cast<int>(a);
    return "";
  }
  return "unknown command '" + command + "' (see devicefw --help)";
}

// Charge and external power go to the hardware in one call, so both are remembered and a change of
// one sends the other again as last set. State and readable are separate settings and return
// before that call.
std::string ScriptPlayer::BatteryCommand(const std::string& what, const std::string& v) {
  long a = 0;
  if (what == "charge") {
    // The bounds are those of int16_t, so the cast below loses nothing.
    if (!ParseNumber(v, -32768, 32767, &a)) return "battery charge: needs quarters";
    quarters_ = static_cast<int16_t>(a);
  } else if (what == "external" && (v == "on" || v == "off")) {
    external_ = v == "on";
  } else if (what == "readable" && (v == "on" || v == "off")) {
    hw::BatterySetReadable(v == "on");
    return "";
  } else if (what == "state") {
    if (v == "normal") mh::SetBatteryState(0);
    else if (v == "low") mh::SetBatteryState(mirel::BATTERY_LOW);
    else if (v == "critical") mh::SetBatteryState(mirel::BATTERY_CRITICAL);
    else return "battery state: normal, low or critical";
    return "";
  } else {
    // Also reached by external and readable with a value other than on or off, which is why the
    // message shows the value too.
    return "battery: unknown setting " + what + " " + v;
  }
  hw::BatterySet(quarters_, external_);
  return "";
}

// After each event the firmware must come to rest: it is given 30 s of clock time, a second at a
// time, each with a few seconds of real time (a sanitizer build computes slowly).
constexpr uint32_t MONKEY_REST_STEPS = 30, MONKEY_STEP_MS = 1000, MONKEY_STEP_REAL_MS = 4000;

std::string ScriptPlayer::RunMonkey(const std::vector<std::string>& args) {
  // Without a third argument first is the largest value, which no event number below count can
  // reach, so nothing is printed.
  unsigned long long seed = 0, count = 0, first = ~0ull;
  auto number = [](const std::string& text, unsigned long long* v) {
    errno = 0;
    char* end = nullptr;
    *v = std::strtoull(text.c_str(), &end, 0);
    // strtoull takes "-1" without an error and wraps it to a huge number, so the minus sign is
    // refused by hand.
    return !text.empty() && text[0] != '-' && !errno && !*end;
  };
  if (args.size() < 2 || args.size() > 3 || !number(args[0], &seed) || !number(args[1], &count) ||
      (args.size() == 3 && !number(args[2], &first)))
    return "monkey: needs a seed, a count of events and an optional first event to print";
  // The pauses between events and the time to come to rest are counted on the frozen clock, which
  // this function moves on itself.
  if (!mh::ClockFrozen()) return "monkey: needs the frozen clock (headless, without --live-clock)";
  Monkey monkey(seed);
  struct Done {
    // Runs on each way out of the function, error returns included, so that a later crash is not
    // put down to an event that is over.
    ~Done() { MonkeyDone(); }
  } done;
  std::string where;
  // Events before first are played too, just not printed: both the random state and the firmware's
  // state at first depend on all that came before.
  for (unsigned long long event = 0; event < count; ++event) {
    where = "monkey " + std::to_string(seed) + " event " + std::to_string(event) + ": ";
    // Set before the event's lines are made and run, so that a crash inside them is reported under
    // the right number.
    MonkeyAt(seed, event);
    std::vector<std::string> lines = monkey.Next();
    if (event >= first) {
      std::fprintf(out_, "# monkey %llu event %llu\n", seed, event);
      for (const std::string& l : lines) std::fprintf(out_, "%s\n", l.c_str());
      // Flushed before the lines run; if one of them brings the process down, the event that did
      // it is already in the output.
      std::fflush(out_);
    }
    for (const std::string& l : lines) {
      // An event can switch the calculator off, even between two of its own lines, and the lines
      // after it are meant for a running one.
      if (mh::PoweredDown()) mh::Wake();
      std::string error = RunLine(l);
      // Asked before the error, because a line can fail merely because the program is ending, and
      // that is no finding of the monkey.
      if (mh::ExitRequested()) break;
      if (!error.empty()) return where + error;
    }
    if (mh::ExitRequested()) break;  // e.g. Shift+ON with --on-powerdown exit
    bool rest = false;
    // The wait comes before the clock is moved, so a firmware already at rest costs no clock time.
    // One that never rests takes 30 rounds of at most 4 s each, about two minutes of real time.
    for (uint32_t step = 0; step < MONKEY_REST_STEPS && !rest && !mh::ExitRequested(); ++step) {
      if (mh::PoweredDown()) mh::Wake();
      rest = mh::WaitIdle(MONKEY_STEP_REAL_MS);
      // Moves the clock a second on, so that work waiting for a timer can come due and finish in
      // the next round.
      if (!rest) mh::AdvanceClock(MONKEY_STEP_MS);
    }
    if (!rest && !mh::ExitRequested()) return where + "the firmware did not become idle within 30 s of clock time";
  }
  return "";
}

// After each line the order of the checks decides the result: the OS's exit code first, then an
// error as 2, then quit's code. Running out of lines gives 0.
int ScriptPlayer::RunFile(const std::string& path) {
  std::ifstream file;
  // "-" is standard input, taken line by line as it comes, so that a peer can drive the run.
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) {
      std::fprintf(stderr, "devicefw: cannot read script %s\n", path.c_str());
      return 2;
    }
    in = &file;
  }
  std::string line;
  // Counts from 1, blank and comment lines included, so that the number in a message is the one an
  // editor shows. A last line without a line end is still run.
  for (int number = 1; std::getline(*in, line); ++number) {
    // The program may have ended while getline waited for the peer's next line, which must then
    // not be run.
    if (mh::ExitRequested()) return mh::ExitCode();
    std::string error = RunLine(line);
    if (mh::ExitRequested()) return mh::ExitCode();  // the OS ended the program, e.g. at power-down
    if (!error.empty()) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, error.c_str());
      return 2;
    }
    if (quit_) return code_;
  }
  return 0;
}

}  // namespace devicefw_host
