// The devicefw program on the virtual USB bus: a stand-in device plugged in and out five times,
// and two simulators cabled together as host and device.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/usb_ids.h"
#include "tests/support/spawned.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using testsupport::Spawned;

class UsbProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("devicefw-usbprog-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Devicefw() { return std::string("'") + DEVICEFW_BINARY_DIR + "/host/devicefw'"; }
  static std::string Pair(uint16_t vendor, uint16_t product) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", vendor, product);
    return text;
  }
  // Waits (real time) until the file holds `what` n times.
  static bool WaitForText(const fs::path& file, const std::string& what, int n, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 20) {
      if (CountOf(ReadAll(file), what) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  fs::path dir_;
};

TEST_F(UsbProgram, OptionsAndCommandsOfTheBusRefuseWhatCannotWork) {
  struct Case {
    const char* name;
    std::string arguments, script, input;
    int code;
    std::string inError, output;
  } cases[] = {
      {"both sides", "--usb-host a --usb-device b", "", "", 2, "exclude each other", ""},
      {"a live clock in the window", "--live-clock", "", "", 2, "for headless runs", ""},
      {"usb with no bus", "--headless", "usb plug\n", "", 2, "usb: needs --usb-host or --usb-device", ""},
      {"no host comes", "--headless --usb-device '" + P("nobody") + "'", "usb wait connected 300\n", "", 2,
       "the bus was not connected within 300 ms", ""},
      {"a bad wait", "--headless --usb-host '" + P("h") + "'", "usb wait soon\n", "", 2, "usb wait: needs", ""},
      {"quiet at once", "--headless --usb-host '" + P("h") + "'", "usb quiet 0\nquit 3\n", "", 3, "", ""},
      {"the script from standard input", "--headless --script -", "", "hash\nquit\n", 0, "", "hash "},
  };
  for (const Case& c : cases) {
    std::string arguments = c.arguments;
    if (!c.script.empty()) {
      std::ofstream(P("s.txt")) << c.script;
      arguments += " --script '" + P("s.txt") + "'";
    }
    std::ofstream(P("in.txt")) << c.input;
    std::string cmd = Devicefw() + " " + arguments + " --flash '" + P("flash") + "' <'" + P("in.txt") + "' >'" +
                      P("out.txt") + "' 2>'" + P("err.txt") + "'";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(c.code, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << c.name << ReadAll(P("err.txt"));
    EXPECT_NE(std::string::npos, ReadAll(P("err.txt")).find(c.inError)) << c.name << ReadAll(P("err.txt"));
    EXPECT_EQ(0u, ReadAll(P("out.txt")).find(c.output)) << c.name;
  }
  EXPECT_FALSE(fs::exists(P("h")));
}

// The screen's hash before and after the plugging; the link draws nothing.
constexpr char K1_PLUG_HASH[] = "hash 9f30c14b";  // the home screen, as devicefw_program_test pins it

TEST_F(UsbProgram, AStandInDevicePluggedFiveTimesLeavesTheScreenAlone) {
  fs::path pictures = fs::path(DEVICEFW_BINARY_DIR) / "pictures";
  fs::create_directories(pictures);
  std::string peerInput;
  for (int i = 0; i < 5; ++i) peerInput += std::string(i ? "plug\n" : "") + "wait 700\nunplug\nwait 700\n";
  std::ofstream(P("peer.txt")) << peerInput << "quit\n";
  std::string socket = P("calc-link");
  Spawned calculator("cd '" + std::string(DEVICEFW_BINARY_DIR) + "' && exec " + Devicefw() + " --headless --trace-os --log '" +
                     P("trace.txt") + "' --flash '" + P("flash") + "' --usb-host '" + socket + "' --script '" +
                     DEVICEFW_SOURCE_DIR + "/tests/link/scripts/k1-plug.txt' >'" + P("out.txt") + "' 2>'" +
                     P("err.txt") + "'");
  ASSERT_TRUE(WaitForText(P("out.txt"), "hash ", 1)) << ReadAll(P("err.txt"));
  Spawned peer("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/usbpeer.py' --device " +
               Pair(USB_VENDOR_STREAMER, USB_PRODUCT_STREAMER) + " '" + socket + "' <'" + P("peer.txt") + "' >'" +
               P("peer-out.txt") + "' 2>&1");
  EXPECT_EQ(0, peer.Wait(60000)) << ReadAll(P("peer-out.txt"));
  EXPECT_EQ(0, calculator.Wait(60000)) << ReadAll(P("err.txt"));
  std::string out = ReadAll(P("out.txt"));
  EXPECT_EQ(std::string(K1_PLUG_HASH) + "\n" + K1_PLUG_HASH + "\n", out)
      << "the pictures are build/pictures/k1-before.png and k1-after.png";
  std::string trace = ReadAll(P("trace.txt"));
  std::regex opened(R"(device "\\\\\?\\USBHOST" access 0x80000000 share 1 0 creation 1 attributes 0x40 0 -> (\d+))");
  int opens = 0, closes = 0;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), opened); it != std::sregex_iterator(); ++it) {
    ++opens;
    closes += CountOf(trace, "close " + (*it)[1].str() + " -> 0");
  }
  EXPECT_EQ(5, opens) << trace;
  EXPECT_EQ(5, closes) << trace;
  EXPECT_EQ(5, CountOf(trace, "usb: attached type 3, packets 64/64"));
  EXPECT_FALSE(fs::exists(socket));
}

TEST_F(UsbProgram, TwoSimulatorsCabledAsHostAndDeviceAttachAgainAfterEachReplug) {
  std::string socket = P("calc-link");
  std::string a = "usb wait connected 20000\nusb quiet 300\n";
  std::string b = "usb wait connected 20000\nusb quiet 300\nwait 1500\n";
  for (int i = 0; i < 5; ++i) {
    a += "usb wait disconnected\nusb wait connected\n";
    b += "usb unplug\nusb wait disconnected\nusb quiet 300\nusb plug\nusb wait connected\nusb quiet 300\n";
  }
  a += "usb quiet 300\nwait 3000\nquit\n";
  b += "wait 1500\nquit\n";
  std::ofstream(P("a.txt")) << a;
  std::ofstream(P("b.txt")) << b;
  auto start = [&](const std::string& name, const std::string& option) {
    return std::make_unique<Spawned>("exec " + Devicefw() + " --headless --live-clock --trace-os --log '" + P(name + ".log") +
                                     "' --flash '" + P(name + "-flash") + "' " + option + " '" + socket + "' --script '" +
                                     P(name + ".txt") + "' >'" + P(name + ".out") + "' 2>&1");
  };
  auto host = start("a", "--usb-host");
  ASSERT_TRUE(WaitForText(P("a.log"), "[os", 1));  // listening before the device comes
  auto device = start("b", "--usb-device");
  ASSERT_TRUE(WaitForText(P("a.log"), "usb: attached type 4", 1)) << ReadAll(P("a.log"));
  ASSERT_TRUE(WaitForText(P("b.log"), "usb: attached type 1", 1)) << ReadAll(P("b.log"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int hostFds = host->OpenDescriptors(), deviceFds = device->OpenDescriptors();
  EXPECT_TRUE(WaitForText(P("a.log"), "usb: attached type 4", 6));
  EXPECT_TRUE(WaitForText(P("b.log"), "usb: attached type 1", 6));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(hostFds, host->OpenDescriptors());
  EXPECT_EQ(deviceFds, device->OpenDescriptors());
  EXPECT_EQ(0, device->Wait(60000)) << ReadAll(P("b.out"));
  EXPECT_EQ(0, host->Wait(60000)) << ReadAll(P("a.out"));
  std::string hostLog = ReadAll(P("a.log")), deviceLog = ReadAll(P("b.log"));
  EXPECT_EQ(6, CountOf(hostLog, "usb: attached type 4, packets 64/64"));
  EXPECT_EQ(6, CountOf(deviceLog, "usb: attached type 1, packets 64/64"));
  EXPECT_EQ(6, CountOf(hostLog, "usb: detached"));  // the last when B ends
  EXPECT_EQ(5, CountOf(deviceLog, "usb: detached"));
  // The host saw the calculator's pair in the device's HELLO.
  char record[64];
  std::snprintf(record, sizeof record, " 0x101 record %02x %02x %02x %02x 00 00 00 00 40 00 40 00 -> 0",
                USB_VENDOR_MAKER & 0xFF, USB_VENDOR_MAKER >> 8, USB_PRODUCT_CALCULATOR & 0xFF, USB_PRODUCT_CALCULATOR >> 8);
  EXPECT_EQ(6, CountOf(hostLog, record));
  EXPECT_EQ(6, CountOf(deviceLog, "device \"\\\\?\\USB\" access 0x80000000"));
  EXPECT_FALSE(fs::exists(socket));
}

// The link draws nothing while a computer's messages arrive and the link is flushed. The messages
// carry a command the calculator does not know: the command processor takes each whole, refuses it
// and answers with the idle report, so none of its bytes is typed.
TEST_F(UsbProgram, AComputersTrafficLeavesTheHomeScreenAlone) {
  fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  std::string socket = P("pc-link"), peerInput;
  long total = 0;
  for (int i = 1; i <= 20; ++i) {
    peerInput += "sendseed " + std::to_string(100 * i) + " " + std::to_string(i) + " 0xE0\n";
    total += 100 * i;
  }
  std::ofstream(P("peer.txt")) << peerInput << "expectreports 21 30000\nquit\n";
  Spawned peer("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/pclink.py' --listen '" +
               socket + "' <'" + P("peer.txt") + "' >'" + P("peer-out.txt") + "' 2>&1");
  for (int i = 0; i < 2000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Spawned calculator("cd '" + std::string(DEVICEFW_BINARY_DIR) + "' && exec " + Devicefw() + " --headless --flash '" +
                     P("flash") + "' --usb-device '" + socket + "' --script '" + DEVICEFW_SOURCE_DIR +
                     "/tests/link/scripts/k2-traffic.txt' >'" + P("out.txt") + "' 2>'" + P("err.txt") + "'");
  EXPECT_EQ(0, peer.Wait(60000)) << ReadAll(P("peer-out.txt"));
  EXPECT_EQ(0, calculator.Wait(60000)) << ReadAll(P("err.txt"));
  EXPECT_GT(total, 0);
  EXPECT_EQ(std::string(K1_PLUG_HASH) + "\nusb read 0\n" + K1_PLUG_HASH + "\n",
            ReadAll(P("out.txt")))
      << "the pictures are build/pictures/k2-home.png, before and after";
  char hello[40];
  std::snprintf(hello, sizeof hello, "hello 1 %04X:%04X 64 64\n", USB_VENDOR_MAKER, USB_PRODUCT_CALCULATOR);
  std::string idles;
  for (int i = 0; i < 21; ++i) idles += "idle\n";
  EXPECT_EQ(std::string(hello) + idles, ReadAll(P("peer-out.txt"))) << "one idle report for each message, one for the flush";
}

// Two link layers cabled on the bus, each sending while it receives: the calculator driver on the
// host side, the computer driver on the device side.
TEST_F(UsbProgram, TwoLinkDriversExchangeSeededMessagesAcrossAReplug) {
  std::string socket = P("cable");
  // Each side starts sending once it heard the other's first message after the attach: before
  // its port has taken the attach, a side's packets would wait on the bus.
  const std::string a = "attached\nexpect 1 97\nsend 32 1\nexpect 32 2\nsend 1 99\ndetached\nattached\n"
                        "expect 1 96\nsend 32 3\nexpect 32 4\nexpect 1 98\nquit\n";
  const std::string b = "attached\nsend 1 97\nsend 32 2\nexpect 32 1\nexpect 1 99\nunplug\ndetached\nplug\n"
                        "attached\nsend 1 96\nsend 32 4\nexpect 32 3\nsend 1 98\nwait 500\nquit\n";
  std::ofstream(P("a.txt")) << a;
  std::ofstream(P("b.txt")) << b;
  auto start = [&](const std::string& name, const std::string& option) {
    return std::make_unique<Spawned>("exec '" + std::string(DEVICEFW_BINARY_DIR) + "/tests/tools/linkdriver' " + option +
                                     " '" + socket + "' --live-clock <'" + P(name + ".txt") + "' >'" + P(name + ".out") +
                                     "' 2>&1");
  };
  auto host = start("a", "--host");
  for (int i = 0; i < 2000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto device = start("b", "--device");
  EXPECT_EQ(0, device->Wait(240000)) << ReadAll(P("b.out")) << ReadAll(P("b.err"));
  EXPECT_EQ(0, host->Wait(240000)) << ReadAll(P("a.out")) << ReadAll(P("a.err"));
  // The debug output of the port is left out.
  auto own = [&](const std::string& name) {
    return std::regex_replace(ReadAll(P(name)), std::regex("usb: [^\n]*\n"), "");
  };
  EXPECT_EQ("attached 4\nreceived 1\nreceived 32\ndetached\nattached 4\nreceived 1\nreceived 32\nreceived 1\n",
            own("a.out"));
  EXPECT_EQ("attached 1\nreceived 32\nreceived 1\ndetached\nattached 1\nreceived 32\n", own("b.out"));
}

}  // namespace

// ---- Objects between calculators and to a computer ----

// The program messages a computer sends, as the peer builds them.
static void WriteProgramMessages(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& programs) {
  fs::create_directories(folder);
  std::string script = "import sys\nsys.path.insert(0, '" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/tools')\nimport pclink\n";
  int n = 0;
  for (const auto& [name, source] : programs) {
    char file[32];
    std::snprintf(file, sizeof file, "%03d.f7", ++n);
    script += "open('" + (folder / file).string() + "', 'wb').write(pclink.object_message(0xF7, 6, '" + name +
              "'.encode('utf-16-le'), '" + source + "'.encode('utf-16-le')))\n";
  }
  std::ofstream(folder / "make.py") << script;
  ASSERT_EQ(0, std::system((std::string(DEVICEFW_PYTHON) + " '" + (folder / "make.py").string() + "'").c_str()));
  fs::remove(folder / "make.py");
}

class ObjectLink : public UsbProgram {
 protected:
  // A calculator on flash folder `flash` as the USB device of the computer peer doing `action`;
  // the calculator's script and the peer's output.
  void WithComputer(const std::string& flash, const std::string& action, const std::string& script, std::string* peerOut,
                    std::string* calculatorOut) {
    const std::string socket = P("pc-" + std::to_string(++runs_));
    Spawned peer("exec " + std::string(DEVICEFW_PYTHON) + " '" + DEVICEFW_SOURCE_DIR + "/tests/tools/pclink.py' --listen '" +
                 socket + "' " + action + " >'" + P("peer-out.txt") + "' 2>&1");
    for (int i = 0; i < 2000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Spawned calculator("cd '" + std::string(DEVICEFW_BINARY_DIR) + "' && exec " + Devicefw() + " --headless --flash '" +
                       P(flash) + "' --usb-device '" + socket + "' --script '" + DEVICEFW_SOURCE_DIR +
                       "/tests/link/scripts/" + script + "' >'" + P("calc-out.txt") + "' 2>'" + P("calc-err.txt") + "'");
    EXPECT_EQ(0, peer.Wait(120000)) << ReadAll(P("peer-out.txt"));
    EXPECT_EQ(0, calculator.Wait(120000)) << ReadAll(P("calc-err.txt"));
    *peerOut = ReadAll(P("peer-out.txt"));
    *calculatorOut = ReadAll(P("calc-out.txt"));
  }
  // The files of a flash folder's data folder with their bytes.
  std::map<std::string, std::string> DataFiles(const std::string& flash) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(P(flash) + "/C/DATA")) files[e.path().filename().string()] = ReadAll(e.path());
    return files;
  }
  int runs_ = 0;
};

constexpr char K3_A_MEMORY_HASH[] = "hash 81d81700";    // A's Memory Manager with "Clone" and "Send"
constexpr char K3_B_PROGRAMS_HASH[] = "hash 54da2e86";  // B's program catalogue after "Clone": Gamma, Alpha, Beta
constexpr char K3_RESTORED_HASH[] = "hash f9bd6c30";    // the same programs restored, no link attached any more

// Two simulators on the cable: A's "Clone" gives B A's programs and apps byte for byte and leaves
// the rest of B as it was; B's "Send" of its own program reaches A whole; a computer's backup of B
// restored into a fresh calculator shows B's program catalogue again.
TEST_F(ObjectLink, CloneSendBackupAndRestoreCarryObjectsWhole) {
  fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  std::string peerOut, calcOut;
  WriteProgramMessages(P("to-a"), {{"Alpha", "EXPORT Alpha()\\nBEGIN\\n RETURN 1;\\nEND;"},
                                   {"Beta", "EXPORT Beta(x)\\nBEGIN\\n RETURN x*2;\\nEND;"}});
  WriteProgramMessages(P("to-b"), {{"Gamma", "EXPORT Gamma()\\nBEGIN\\n RETURN 3;\\nEND;"}});
  WithComputer("A", "restore '" + P("to-a") + "'", "k3-receive.txt", &peerOut, &calcOut);
  EXPECT_EQ("6 Alpha\n6 Beta\n", peerOut);
  WithComputer("B", "restore '" + P("to-b") + "'", "k3-receive.txt", &peerOut, &calcOut);
  EXPECT_EQ("6 Gamma\n", peerOut);
  const auto aBefore = DataFiles("A"), bBefore = DataFiles("B");
  ASSERT_TRUE(aBefore.count("Alpha.kvprgm") && aBefore.count("Beta.kvprgm") && !aBefore.count("Gamma.kvprgm"));

  const std::string cable = P("cable");
  Spawned a("cd '" + std::string(DEVICEFW_BINARY_DIR) + "' && exec " + Devicefw() + " --headless --flash '" + P("A") +
            "' --usb-host '" + cable + "' --script '" + DEVICEFW_SOURCE_DIR + "/tests/link/scripts/k3-a-clone.txt' >'" +
            P("a.out") + "' 2>'" + P("a.err") + "'");
  for (int i = 0; i < 2000 && !fs::exists(cable); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Spawned b("cd '" + std::string(DEVICEFW_BINARY_DIR) + "' && exec " + Devicefw() + " --headless --flash '" + P("B") +
            "' --usb-device '" + cable + "' --script '" + DEVICEFW_SOURCE_DIR + "/tests/link/scripts/k3-b-clone.txt' >'" +
            P("b.out") + "' 2>'" + P("b.err") + "'");
  EXPECT_EQ(0, b.Wait(120000)) << ReadAll(P("b.err"));
  EXPECT_EQ(0, a.Wait(120000)) << ReadAll(P("a.err"));
  EXPECT_EQ(std::string(K3_A_MEMORY_HASH) + "\n", ReadAll(P("a.out"))) << "the picture is build/pictures/k3-a-memory.png";
  EXPECT_EQ(std::string(K3_B_PROGRAMS_HASH) + "\n", ReadAll(P("b.out"))) << "the picture is build/pictures/k3-b-programs.png";

  // B holds every file of A byte for byte as A sent it (an app is stored before it goes; its own
  // built-in apps are A's as well), and its own program still; A has B's program whole.
  const auto aAfter = DataFiles("A"), bAfter = DataFiles("B");
  for (const auto& [name, bytes] : aAfter) {
    if (name == "settings" || name == "Gamma.kvprgm") continue;
    ASSERT_TRUE(bAfter.count(name)) << name;
    EXPECT_TRUE(bytes == bAfter.at(name)) << name;
  }
  for (const auto& [name, bytes] : bAfter)
    EXPECT_TRUE(aBefore.count(name) || (bBefore.count(name) && bBefore.at(name) == bytes)) << name << ": not A's";
  ASSERT_TRUE(aAfter.count("Gamma.kvprgm"));
  EXPECT_EQ(bAfter.at("Gamma.kvprgm"), aAfter.at("Gamma.kvprgm"));

  // A computer's backup of B, restored into a fresh calculator.
  WithComputer("B", "backup '" + P("saved") + "'", "k3-receive.txt", &peerOut, &calcOut);
  EXPECT_NE(std::string::npos, peerOut.find("6 Gamma ")) << peerOut;
  EXPECT_NE(std::string::npos, peerOut.find("\nend ")) << peerOut;
  WithComputer("C", "restore '" + P("saved") + "'", "k3-restored.txt", &peerOut, &calcOut);
  EXPECT_EQ(std::string(K3_RESTORED_HASH) + "\n", calcOut) << "the picture is build/pictures/k3-restored-programs.png";
  const auto cAfter = DataFiles("C");
  for (const char* name : {"Alpha.kvprgm", "Beta.kvprgm", "Gamma.kvprgm"}) {
    ASSERT_TRUE(cAfter.count(name)) << name;
    EXPECT_EQ(bAfter.at(name), cAfter.at(name)) << name;
  }
}

// ---- The classroom chat with a computer ----

constexpr char K5_CHAT_HASH[] = "hash 9033a69e";      // the chat window: the messages and the reply
constexpr char K5_SCROLLED_HASH[] = "hash 022302ca";  // the same scrolled back one line

// The teacher's computer sends the class chat messages (one wraps over two lines); the chat window
// opens with them, the reply typed on its entry line reaches the computer, and Up scrolls back.
TEST_F(ObjectLink, ChatMessagesFromTheComputerAreShownAndTheReplyReachesIt) {
  fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  std::string peerOut, calcOut;
  WithComputer("C",
               "chat 'Hello class' 'Please open the Function app and plot the parabola through the three points we found' "
               "'Question 1: the vertex' 'Question 2: the roots' 'Question 3: the axis' 'Question 4: the y-intercept' "
               "'Question 5: the sign of a' 'Question 6: the focus' 'Question 7: the directrix' 'Question 8: the table' "
               "'Who has finished?'",
               "k5-chat.txt", &peerOut, &calcOut);
  EXPECT_EQ(std::string(K5_CHAT_HASH) + "\n" + K5_SCROLLED_HASH + "\n", calcOut)
      << "the pictures are build/pictures/k5-chat.png and k5-chat-scrolled.png";
  EXPECT_EQ("chat See you on Monday\n", peerOut);
}

constexpr char K5_POLL_HASH[] = "hash ca950b93";      // the poll under the heading, its three choices
constexpr char K5_CHOSEN_HASH[] = "hash 6ae249b9";    // choice 1 on the reply line
constexpr char K5_ANSWERED_HASH[] = "hash 9ebc4d1d";  // "Your answer: (2, 1)"
constexpr char K5_ENDED_HASH[] = "hash b3510d33";     // the poll ended, the chat "Done" kept

static std::string Utf16Bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text + u'\0') out += {char(c & 0xFF), char(c >> 8)};
  return out;
}
static void SetRecordSize(std::string* record) {
  for (int i = 0; i < 4; ++i) (*record)[72 + i] = char(record->size() >> (8 * i));
}

// A class poll from the teacher's computer: the chat window opens with its question and choices,
// key 1 puts the first choice on the reply line, "Send" answers, the answer reaches the computer
// byte for byte (its check word verified by the peer), and the empty record ends the poll.
TEST_F(ObjectLink, AClassPollIsShownAnsweredOnceAndEndedByTheComputer) {
  fs::create_directories(fs::path(DEVICEFW_BINARY_DIR) / "pictures");
  std::string poll;
  for (int i = 0; i < 80; ++i) poll += char(0x20 + i);
  poll[0] = 0x02;
  poll[69] = 0;
  for (int i = 76; i < 80; ++i) poll[i] = char(0xAB);
  poll += Utf16Bytes(u"Which point is the vertex of the parabola y = (x \u2212 2)\u00B2 + 1 that we plotted?\n(2, 1)\n"
                     u"(\u22122, 1)\n(1, 2)");
  SetRecordSize(&poll);
  std::ofstream(P("poll.bin"), std::ios::binary) << poll;
  std::ofstream(P("end.bin"), std::ios::binary) << std::string(4, '\0');
  // The answer: the poll's head marked (byte 0 bit 0) and answered (byte 69 bit 2), its own size,
  // the pointer slot 0, then the chosen text.
  std::string answer = poll.substr(0, 80);
  answer[0] |= 0x01;
  answer[69] |= 0x04;
  for (int i = 76; i < 80; ++i) answer[i] = 0;
  answer += Utf16Bytes(u"(2, 1)");
  SetRecordSize(&answer);
  std::string hex;
  for (unsigned char c : answer) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  std::string peerOut, calcOut;
  WithComputer("P", "poll '" + P("poll.bin") + "' '" + P("end.bin") + "'", "k5-poll.txt", &peerOut, &calcOut);
  EXPECT_EQ(std::string(K5_POLL_HASH) + "\n" + K5_CHOSEN_HASH + "\n" + K5_ANSWERED_HASH + "\n" + K5_ENDED_HASH + "\n",
            calcOut)
      << "the pictures are build/pictures/k5-poll.png, k5-poll-chosen.png, k5-poll-answered.png, k5-poll-ended.png";
  EXPECT_EQ("poll " + hex + "\nchat Done\n", peerOut);
}
