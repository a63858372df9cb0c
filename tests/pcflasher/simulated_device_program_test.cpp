// The simulated device's own program, run as an end-to-end peer of the tool's protocol.
#include <cstdio>

#include "tests/pcflasher/tool_test_support.h"
#include "tests/support/oracle.h"

namespace {

using tooltest::DEVICE_PROGRAM;

// Runs the device as a separate process, first for its command line and then as a peer that the
// tool's own protocol calls talk to over a socket. The second test starts the program, sends
// commands through two image drives, stops it and has a script decode its log. The decoded
// commands must match the calls in number and order, a retry included.
class SimulatedDeviceProgram : public tooltest::ToolTest {
 protected:
  static int Run(const std::string& args, std::string* output) {
    // The arguments stay unquoted so that the shell splits them, and standard error is merged
    // because the bad-option test looks for its message in the output.
    std::string cmd = "'" + DEVICE_PROGRAM + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    int status = ::pclose(p);
    // A program ended by a signal has no exit code and gives -1, which matches none of the
    // expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SimulatedDeviceProgram, HelpListsTheOptionsAndKnobs) {
  std::string help;
  ASSERT_EQ(Run("--help", &help), 0);
  for (const char* option : {"--socket", "--challenge", "--answer", "--drives", "--log", "--no-drive-index",
                             "--wrong-index", "--wrong-identify", "--fail-out", "--fail-in", "--empty-in", "--reject",
                             "--reject-after", "--delay", "--vanish"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  struct Bad {
    const char* args;
  } bad[] = {{""}, {"--socket s --challenge 1"}, {"--socket s --challenge 1 --answer 2 --drives 4"},
             {"--socket s --challenge 1 --answer 2 --reject 0xBEC5"}, {"--socket s --challenge 1 --answer 2 --vanish 0:1"},
             {"--bogus"}};
  for (const auto& b : bad) {
    std::string out;
    EXPECT_EQ(Run(b.args, &out), 2) << b.args;
    EXPECT_NE(out.find("pcflasher_simdevice:"), std::string::npos) << out;
  }
}

TEST_F(SimulatedDeviceProgram, AnswersTheToolOverItsSocketAndLogsEveryPhase) {
  char challenge[16], answer[16];
  std::snprintf(challenge, sizeof challenge, "0x%08X", SIMULATED_DEVICE_IDENTIFY_CHALLENGE);
  std::snprintf(answer, sizeof answer, "0x%08X", SIMULATED_DEVICE_IDENTIFY_ANSWER);
  std::string line;
  // Returns only after the first line is read, so the socket is announced before the tool uses it.
  pid_t pid = tooltest::StartDeviceProgram({"--socket", Path("p.sock"), "--challenge", challenge, "--answer", answer,
                                            "--drives", "2", "--log", Path("p.log"), "--reject", "0xBEDC:1"},
                                           &line);
  ASSERT_EQ(line, "listening " + Path("p.sock"));
  winhost::SetClock(nullptr);  // the program stamps its log with its own clock
  // Two drives share one socket and differ in their index there: drive number 2 is index 1, which
  // the query below expects.
  auto first = ImageDrive(1, "p", 0), second = ImageDrive(2, "p", 1);
  winhost::UseDriveMap({first, second});
  HANDLE h = OpenPhysicalDrive(2);
  ASSERT_TRUE(IdentifyDevice(h));
  EXPECT_EQ(QueryDriveIndex(h, 1), DRIVE_INDEX_MATCH);
  EXPECT_TRUE(ShowDeviceProgress(h, 3));  // the first attempt is rejected
  CloseHandle(h);
  EXPECT_TRUE(SendDiskScan(1, 2));
  // Stopped before the log is read, so nothing more can be added to it, and an exit code of 0
  // shows that the program ended by itself on the signal.
  EXPECT_EQ(tooltest::StopDeviceProgram(pid), 0);

  // The log read as a user reads it, without the timing rules of a test clock.
  auto r = testsupport::RunOracle("tests/pcflasher/oracles/device_wire.py", Path("p.log"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> commands;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) commands.push_back(line.substr(0, 4));
  // BEDC appears twice, for the rejected attempt and its repeat; the disk scan after it accounts
  // for the second BECD and for BEC2.
  EXPECT_EQ(commands, (std::vector<std::string>{"BECD", "BEC5", "BEDC", "BEDC", "BECD", "BEC2"})) << r.output;
  EXPECT_NE(r.output.find("BEDC 00000003 reply 8000BEDD"), std::string::npos) << r.output;  // the rejection
}

}  // namespace
