// The pcflasher program run as a user runs it, headless: its windows, messages and results in the
// JSON log, against simulated devices on image drives.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "tests/pcflasher/program_test_support.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/string_table.h"
#include "tools/pcflasher/update_engine.h"

namespace {

using tooltest::PcflasherProgram;
using tooltest::PcflasherTerminal;
using tooltest::PROGRAM;
using tooltest::RandomBytes;

// ---- Start ----

TEST_F(PcflasherProgram, WithoutATrailerTheFullToolOpens) {
  // Control 2 is the Exit button listed below. Run starts the program with the script, returns its
  // exit code and leaves the JSON lines in log_, which Find, Count and Log then read.
  ASSERT_EQ(Run("click 2\n"), 0) << Log();
  // An ASSERT, because the next line uses Find's result as an index: the -1 of a failed search
  // would become a huge size_t.
  ASSERT_GE(Find({"\"event\":\"open\",\"window\":102,\"title\":\"System Code Update Tool(Enhanced Version)\""}), 0) << Log();
  const std::string& open = log_[size_t(Find({"\"event\":\"open\""}))];
  for (const char* control :
       {"{\"id\":1000,\"kind\":\"progress\",\"text\":\"\",\"enabled\":true,\"position\":0}",
        "{\"id\":1066,\"kind\":\"static\",\"text\":\"\",\"enabled\":true}",
        "{\"id\":1063,\"kind\":\"static\",\"text\":\"Warning: \\n    Be sure target machine has enough power or with "
        "adaptor inserted!\\n    Do not interrupt before all processes are finished!\"",
        "{\"id\":1010,\"kind\":\"check\",\"text\":\"Auto update\",\"enabled\":true,\"checked\":false}",
        "{\"id\":1001,\"kind\":\"button\",\"text\":\"Update\"", "{\"id\":2,\"kind\":\"button\",\"text\":\"Exit\"",
        "{\"id\":1011,\"kind\":\"button\",\"text\":\"Setting\"", "{\"id\":1012,\"kind\":\"button\",\"text\":\"Scan\"",
        "{\"id\":1049,\"kind\":\"button\",\"text\":\"Read\"", "{\"id\":1013,\"kind\":\"button\",\"text\":\"Auto Run\"",
        "{\"id\":1014,\"kind\":\"button\",\"text\":\"Create IMG\"",
        "\"menu\":[{\"command\":0,\"text\":\"\"},{\"command\":16,\"text\":\"&About Pcflasher...\"},{\"command\":32772,"
        "\"text\":\"Write mNand\"}]"})
    EXPECT_NE(open.find(control), std::string::npos) << control << "\n" << open;
  // Exit with no update closes at once; the About box is the system menu's entry.
  EXPECT_EQ(Count("\"event\":\"message\""), 0);
  EXPECT_GE(Find({"\"event\":\"close\",\"window\":102"}), 0);
  // The exit event has to be the last line, so nothing may be logged after the window has closed.
  EXPECT_EQ(log_.back(), "{\"event\":\"exit\",\"code\":0}");
  // 16 is the command of the About entry in the menu checked above. The About box is window 100
  // and has to be left with its button 1 before "close" can reach the main window.
  ASSERT_EQ(Run("menu 16\nclick 1\nclose\n"), 0) << Log();
  EXPECT_GE(Find({"\"window\":100,\"title\":\"About Pcflasher\"", "\"text\":\"Pcflasher Version 4.3\""}), 0) << Log();
  EXPECT_GE(Find({"\"event\":\"close\",\"window\":102"}), 0);
}

// Builds a package in the test process, runs it as a program of its own and follows the tutorial
// document from extraction to the opener. The second run of each case tells the program that the
// document is already on screen. Both cases share one folder, so leftovers are removed before each
// run; otherwise the second case could pass on the first one's files.
TEST_F(PcflasherProgram, APackageOpensItsWindowAndItsTutorialOnce) {
  // CreateAutoRunPackage runs inside the test process, so the module path is pointed at the
  // pcflasher program first; the package has to be made from that and not from the test binary.
  winhost::SetModulePath(PROGRAM);
  WriteBytes(TUTORIAL_FILE_NAME, RandomBytes(5000, 4));
  // The opener notes who ran it beside the document (the one folder a sudo caller can write).
  WriteBytes("opener.sh", "#!/bin/sh\necho \"$(id -u) $@\" >> \"$(dirname \"$1\")/opened.txt\"\n");
  // Group and others need read and execute here: under root the opener runs with id 65534, which
  // is neither the script's owner nor in its group.
  tooltest::fs::permissions(Path("opener.sh"), tooltest::fs::perms::owner_all | tooltest::fs::perms::group_read |
                                                   tooltest::fs::perms::group_exec | tooltest::fs::perms::others_read |
                                                   tooltest::fs::perms::others_exec);
  // As root the opener runs only for a sudo caller, with the caller's ids.
  const bool root = ::geteuid() == 0;
  // The id the opener is expected to run with. It also names the extraction folder,
  // pcflasher-<id>, and is the expected owner of the folder and the document.
  const std::string caller = root ? "65534" : std::to_string(::geteuid());
  if (root) env_ = "SUDO_UID=65534 SUDO_GID=65534";
  struct Case {
    const char* version;
    const char* shown;
  } cases[] = {{"4.3.001", "4.3.001"}, {"", "Unknown"}};
  // An empty code version is a case of its own: the window has to show "Unknown" in control 1064
  // instead of a blank.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SetCodeVersion(c.version);
    ASSERT_EQ(CreateAutoRunPackage("package.bin"), RESULT_OK);
    std::remove(Path("package-copy").c_str());
    tooltest::fs::rename(Path("package.bin"), Path("package-copy"));
    // Both cases extract to this same path. The opener script writes its opened.txt beside the
    // document, so that file is looked for in the same folder.
    std::string folder = Path("pcflasher-" + caller), tutorial = folder + "/" + TUTORIAL_FILE_NAME;
    std::remove(tutorial.c_str());
    // The opener appends to opened.txt, so a line left by the first case would break the exact
    // comparison below.
    std::remove((folder + "/opened.txt").c_str());
    // The third argument is the file to run in place of the plain program. Started from the
    // package, the tool opens window 145 with the code version, where the plain program opens 102.
    ASSERT_EQ(Run("click 2\n", "--opener '" + Path("opener.sh") + "'", Path("package-copy")), 0) << Log();
    EXPECT_GE(Find({"\"event\":\"open\",\"window\":145,\"title\":\"System Code Update Tool\"",
                    "{\"id\":1066,\"kind\":\"static\",\"text\":\"Waitting for update...\"",
                    "with adaptor\\ninserted!\\n", "{\"id\":1065,\"kind\":\"static\",\"text\":\"Code Version:\"",
                    std::string("{\"id\":1064,\"kind\":\"static\",\"text\":\"") + c.shown + "\""}),
              0)
        << Log();
    EXPECT_EQ(Count("\"event\":\"process\""), 1) << Log();
    EXPECT_GE(Find({"\"event\":\"process\",\"command\":[\"" + Path("opener.sh") + "\",\"" + tutorial + "\"]"}), 0) << Log();
    // ReadBytes takes names relative to the test folder, so the folder's path and the slash after
    // it are cut off the absolute path.
    EXPECT_EQ(ReadBytes(tutorial.substr(dir_.string().size() + 1)), ReadBytes(TUTORIAL_FILE_NAME));
    for (const std::string& made : {folder, tutorial}) {
      struct stat st;
      // lstat does not follow links, so the ids compared are those of the folder and document
      // themselves.
      ASSERT_EQ(::lstat(made.c_str(), &st), 0);
      EXPECT_EQ(std::to_string(st.st_uid), caller) << made;
      // A user's group id need not equal the user id, so outside root the group is compared with
      // the process's own effective group. Under root, SUDO_UID and SUDO_GID are both 65534 and
      // one value serves for both.
      EXPECT_EQ(std::to_string(st.st_gid), root ? caller : std::to_string(::getegid())) << made;
    }
    std::string opened = folder.substr(dir_.string().size() + 1) + "/opened.txt";
    // Polls for at most 500 * 10 ms, five seconds. Running out of time is not reported here; the
    // comparison after the loop then fails on the empty content.
    for (int i = 0; i < 500 && ReadBytes(opened).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the opener runs on its own
    // The script writes its own user id and its arguments, so one line shows both who ran it and
    // that the document was the one argument. A second start would add a second line and fail.
    EXPECT_EQ(ReadBytes(opened), caller + " " + tutorial + "\n");

    // A window already shows the document: it is neither extracted nor opened again.
    std::remove(tutorial.c_str());
    // The document was removed just before this run, so if it exists afterwards, this run must
    // have extracted it again.
    ASSERT_EQ(Run("click 2\n", "--window-open '" + tutorial + "' --opener '" + Path("opener.sh") + "'",
                  Path("package-copy")),
              0)
        << Log();
    EXPECT_EQ(Count("\"event\":\"process\""), 0) << Log();
    EXPECT_FALSE(tooltest::fs::exists(tutorial));
  }
}

// Covers root without a usable caller to hand the document to. The three environments are no sudo
// variables at all, a sudo caller who is root himself, and an id with a trailing letter. In each
// one the document still lands in pcflasher-0, but no process is started.
TEST_F(PcflasherProgram, RootWithNoSudoCallerExtractsTheTutorialButOpensNothing) {
  // Other users take the non-root branch of the previous test, where the opener runs under the
  // user's own id.
  if (::geteuid() != 0) GTEST_SKIP() << "runs only as root";
  winhost::SetModulePath(PROGRAM);
  WriteBytes(TUTORIAL_FILE_NAME, RandomBytes(3000, 5));
  WriteBytes("opener.sh", "#!/bin/sh\necho \"$@\" >> '" + Path("opened.txt") + "'\n");
  tooltest::fs::permissions(Path("opener.sh"), tooltest::fs::perms::owner_all);
  ASSERT_EQ(CreateAutoRunPackage("package.bin"), RESULT_OK);
  tooltest::fs::rename(Path("package.bin"), Path("package-copy"));
  // "65534x" has to be refused as a whole. A parser that stopped at the letter would read 65534,
  // take it for a caller and start the opener, which the process count below would show.
  for (const char* sudo : {"", "SUDO_UID=0 SUDO_GID=0", "SUDO_UID=65534x SUDO_GID=65534"}) {
    SCOPED_TRACE(sudo);
    env_ = sudo;
    // Removed before each environment, so the content check proves an extraction by this very run.
    // On the first pass there is nothing to remove and the failure is ignored.
    std::remove(Path("pcflasher-0/" + std::string(TUTORIAL_FILE_NAME)).c_str());
    ASSERT_EQ(Run("click 2\n", "--opener '" + Path("opener.sh") + "'", Path("package-copy")), 0) << Log();
    EXPECT_EQ(Count("\"event\":\"process\""), 0) << Log();
    EXPECT_EQ(ReadBytes("pcflasher-0/" + std::string(TUTORIAL_FILE_NAME)), ReadBytes(TUTORIAL_FILE_NAME));
  }
}

// ---- Texts and results ----

TEST_F(PcflasherProgram, EveryStringHasTheToolsOwnText) {
  // The ids run from 101 to 140 without a gap. Texts are compared character by character, so
  // spellings such as "Illeagle", the trailing space of 129 and the "||" that ends the filter in
  // 103 are part of what is expected. 140 is a printf format: its %s and %016llx have to match the
  // arguments its user passes.
  const std::pair<int, const char*> table[] = {
      {101, "&About Pcflasher..."},
      {102, "Interrupt update process will cause critical system data loss! Are you sure you want to quit?"},
      {103, "Rom Files (*.rom)|*.rom|Data Files (*.dat)|*.dat|Binary Files (*.bin)|*.bin||"},
      {104, "Did not find target USB device. Please connect your device with PC USB port correctly."},
      {105, "Can not open input file."},
      {106, "Illeagle driver ID."},
      {107, "Can not open give drive."},
      {108, "Write output file error."},
      {109, "Read input file error."},
      {110, "Not enough memory."},
      {111, "Can not open output file."},
      {112, "Write disk error."},
      {113, "Read disk error."},
      {114, "Did not find file update information. Please set it."},
      {115, "Read finished!"},
      {116, "File already exists, overwrite?"},
      {117, "Send boot code error!"},
      {118, "Write boot code error!"},
      {119, "Auto run file size error!"},
      {120, "Illegal auto-run file!"},
      {121, "EXE Files (*.exe)|*.exe"},
      {122, "This code is not suitable for this device."},
      {123, "Generate image file failed, not found boot code."},
      {124, "Illeagal boot code size."},
      {125, "NAND chip can not fit image settings, please check them."},
      {126, "User break process."},
      {127, "Code CRC error!"},
      {128, "Updated system successfully!"},
      {129, "Critical error occured, please press the update button, update system code again. "},
      {130, "This tool need run on Windows2000 SP2, Windows XP or higher."},
      {131, "Can not create tutor document file."},
      {132, "Read tutor file error."},
      {133, "Write tutor document file error."},
      {134, "Mirel Update Tutor.doc"},
      {135, "Did not found mNand, Please be sure inser mNand via USB port."},
      {136, "Reserved space can not fit code size, modify it?"},
      {137, "Can not find correct MBS, Creat a new one?"},
      {138, "mNand can not have enough space to store code, please change a big one."},
      {139, "Read boot code error!"},
      {140, "Writing mNand will overwrite data on %s (disk size 0x%016llx)! Are you sure you want to continue?"},
  };
  for (const auto& [id, text] : table) EXPECT_EQ(LoadToolString(id), text) << id;
  // 100 and 141 are the neighbours on either side of the range, and 0 stands for no string: an
  // unknown id gives an empty text, not an error.
  for (int id : {0, 100, 141}) EXPECT_EQ(LoadToolString(id), "") << id;
}

// Runs the full tool through two updates that succeed and two that fail. Success shows in the
// status line alone, while a failure brings one error message and then the abort status. The drive
// is compared at the end, after all four runs, so the failing ones must not have changed it
// either.
TEST_F(PcflasherProgram, AFullToolUpdateShowsOnlyItsFailures) {
  AddDevice("d");
  auto drive = ImageDrive(1, "d");
  WriteDriveMap({drive});
  WriteBytes("part.bin", RandomBytes(20000, 1));
  // An item is a file name, a drive index and a hexadecimal address. Index 0 is the first drive of
  // the map, and 2000 means 0x2000, the same offset the checker line at the end gives as @2000.
  WriteSettings({"part.bin 0 2000"});
  struct Case {
    const char* what;
    const char* script;
    const char* options;
    int message;  // 0: none
  } cases[] = {
      {"every item", "tick 1010 1\nclick 1001\nwait\n", "--drive-map drives.map", 0},
      {"the chosen file", "file part.bin\nclick 1001\nwait\n", "--drive-map drives.map", 0},
      {"no device", "tick 1010 1\nclick 1001\nwait\n", "--drive-map empty.map", RESULT_NO_DEVICE},
      {"a file no item names", "file other.bin\nclick 1001\nwait\n", "--drive-map drives.map", RESULT_NO_UPDATE_ITEM},
  };
  // A map with no entries is valid input but offers no drive, which is how the "no device" case
  // gets its result.
  WriteBytes("empty.map", "");
  // A copy of the drive before any update. The checker takes it as the base, so a stray write
  // outside the item's range shows as a difference.
  WriteBytes("zero.img", ReadBytes("drive1.img"));
  // The file exists, so the failure in the last case can only come from no update item naming it.
  WriteBytes("other.bin", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(c.script, c.options), 0) << Log();
    // The script ticks 1010 for a run over the items. Without the tick, Update asks for a file,
    // and the "file" command given beforehand is the answer.
    int status = Find({StatusLine(102, c.message ? "Update abort." : "Update OK.")});
    EXPECT_GE(status, 0) << Log();
    if (c.message) {
      int message = Find({Message(c.message, "error"), "\"buttons\":\"ok\""});
      // The order counts: the message has to come before the status line, so the user reads the
      // reason before the window shows the abort.
      EXPECT_TRUE(message >= 0 && message < status) << Log();
      EXPECT_EQ(Count("\"event\":\"message\""), 1) << Log();
    } else {
      EXPECT_EQ(Count("\"event\":\"message\""), 0) << Log();
    }
  }
  // log_ holds the last run, the one with other.bin, which went through the file dialog. The
  // filter is taken from the string table, so the two can't drift apart.
  EXPECT_GE(Find({"\"event\":\"file\",\"filter\":\"" + LoadToolString(IDS_UPDATE_FILE_FILTER) +
                  "\",\"extension\":\"*.rom, *.bin\""}),
            0)
      << Log();
  ExpectChecker("drive_images.py", "image " + drive.source + " " + Path("zero.img") + " " + Path("part.bin") + "@2000\n");
}

// An update that would write nothing, or whose device is gone before it ends, has not succeeded.
TEST_F(PcflasherProgram, AnUpdateWithoutItemsSaysSoAndNeverFinishes) {
  // Added once, before the loop, so the checks on the device after the loop cover all four runs
  // together.
  auto& device = AddDevice("d");
  WriteDriveMap({ImageDrive(1, "d")});
  struct Case {
    const char* what;
    const char* settings;  // null: no settings file
    bool folder = false;   // a folder of that name: there, but nothing can be read from it
  } cases[] = {
      {"no settings file", nullptr},
      {"a settings file that can't be read", nullptr, true},
      {"a settings file that does not parse", "\x7f\x01UpdateItems\xff=\n[[\n=2\n"},
      {"a settings file without items", "[Update Infomation]\r\nUpdateItems=0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all, because the case before may have left a folder of this name, and a plain file
    // could not be written over it.
    tooltest::fs::remove_all(Path("pcflasher.ini"));
    if (c.settings) WriteBytes("pcflasher.ini", c.settings);
    if (c.folder) tooltest::fs::create_directory(Path("pcflasher.ini"));
    ASSERT_EQ(Run("tick 1010 1\nclick 1001\nwait\n", MapOption()), 0) << Log();
    int message = Find({Message(RESULT_NO_UPDATE_ITEM, "error"), "\"buttons\":\"ok\""});
    EXPECT_GE(message, 0) << Log();
    // An abort status alone is not enough: it has to follow the message that gives the reason.
    EXPECT_GT(Find({StatusLine(102, "Update abort.")}), message) << Log();
    EXPECT_EQ(Count("Update OK."), 0) << Log();
    EXPECT_EQ(Count("\"event\":\"message\""), 1) << Log();
  }
  // The device was found every time and never told that an update was complete.
  auto wire = testsupport::RunOracle("tests/pcflasher/oracles/device_wire.py", Path("d.log"));
  ASSERT_EQ(wire.exitCode, 0) << wire.output;
  // The phase log is judged by an outside script, separately from the device object: BECD has to
  // appear in its output and BEC1 must not. Finishes() below checks the same from the device's own
  // record.
  EXPECT_NE(wire.output.find("BECD"), std::string::npos) << wire.output;
  EXPECT_EQ(wire.output.find("BEC1"), std::string::npos) << wire.output;
  EXPECT_TRUE(device.Finishes().empty());
}

TEST_F(PcflasherProgram, ADeviceThatVanishesDuringAnItemEndsTheUpdateAsLost) {
  // Gone once it has shown 0 %, 6 % and 12 %: while the writer is at its third chunk.
  auto& device = AddDevice("d", 1, {.vanishCommand = CMD_SHOW_PROGRESS, .vanishAfter = 3});
  // The drive is twice as large as the 256 KiB file, so there is room behind the file in which a
  // stray write would show.
  auto drive = ImageDrive(1, "d", 0, 512 * 1024);
  WriteDriveMap({drive});
  WriteBytes("zero.img", ReadBytes("drive1.img"));
  std::string source = Source("big.bin", 256 * 1024, 6);
  WriteSettings({"big.bin 0 0"});
  ASSERT_EQ(Run("tick 1010 1\nclick 1001\nwait\n", MapOption()), 0) << Log();
  EXPECT_TRUE(device.Vanished());
  // The message is searched from the "Updating" line on, so it counts only if it came after the
  // item had started.
  int updating = Find({StatusLine(102, "Updating : big.bin")});
  int message = Find({Message(RESULT_NO_DEVICE, "error")}, updating);
  EXPECT_TRUE(updating >= 0 && message > updating) << Log();
  EXPECT_GT(Find({StatusLine(102, "Update abort.")}), message) << Log();
  EXPECT_EQ(Count("Update OK."), 0) << Log();
  // The bar went as far as the device confirmed, and the finish command never went out.
  EXPECT_GE(Find({"\"event\":\"progress\",\"window\":102,\"id\":1000,\"position\":12"}), 0) << Log();
  // A chunk is 1/16 of the file, 6.25 %, and percentages are cut to whole numbers: 6, 12, 18. The
  // third chunk was written, but the device was gone when 18 was due, so the bar must not show it.
  EXPECT_EQ(Count("\"position\":18"), 0) << Log();
  EXPECT_TRUE(device.Finishes().empty());
  // Three chunks are on the drive; nothing after the point where the device was found gone.
  ExpectChecker("drive_images.py", "image " + drive.source + " " + Path("zero.img") + " " + source + ":0:c000@0\n");
}

// The command and parameter of every OUT phase in a simulated device's phase log, in order.
std::vector<std::pair<uint32_t, uint32_t>> LoggedCommands(const std::string& log) {
  // Reads a binary log of fixed-size records. A file that can't be opened gives an empty list, so
  // a caller polling before the device has logged anything just sees no commands.
  std::ifstream in(log, std::ios::binary);
  std::vector<std::pair<uint32_t, uint32_t>> commands;
  uint8_t record[simdevice::LOG_RECORD_SIZE];
  // Puts the four bytes together by hand, lowest first, so the result depends neither on the
  // host's byte order nor on the alignment of the record buffer.
  auto le32 = [&record](size_t at) {
    return uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
           uint32_t(record[at + 3]) << 24;
  };
  // A short read ends the loop, so a record still being written by a running device is left out
  // until it is whole. Byte 5 is 0 for an OUT phase; the command is then at offset 28 and its
  // parameter at 32.
  while (in.read(reinterpret_cast<char*>(record), sizeof record))
    if (record[5] == 0) commands.emplace_back(le32(28), le32(32));
  return commands;
}
// Keeps the order in which the commands were sent, which lets the test below compare the
// percentages one by one.
std::vector<uint32_t> Parameters(const std::vector<std::pair<uint32_t, uint32_t>>& commands, uint32_t command) {
  std::vector<uint32_t> out;
  for (const auto& [code, parameter] : commands)
    if (code == command) out.push_back(parameter);
  return out;
}

// The device's own program, killed or frozen while the writer is at an item: its command side is
// gone (the connection closed, or no answer within the protocol's time) while the drive still takes
// the sectors. What the bar last showed is what the drive holds, up to the chunk in flight.
TEST_F(PcflasherProgram, ADeviceProgramKilledOrFrozenMidWriteEndsTheUpdateAsLost) {
  char challenge[16], answer[16];
  // The device program takes both values as text on its command line. "0x", eight digits and the
  // end need 11 of the 16 bytes.
  std::snprintf(challenge, sizeof challenge, "0x%08X", SIMULATED_DEVICE_IDENTIFY_CHALLENGE);
  std::snprintf(answer, sizeof answer, "0x%08X", SIMULATED_DEVICE_IDENTIFY_ANSWER);
  // 16 chunks of 16 KiB, so each chunk moves the percentage by 6.25 and no two chunk counts share
  // a whole percentage. The reckoning further down depends on that.
  constexpr uint32_t LENGTH = 256 * 1024;
  struct Case {
    const char* what;
    int signal;
  } cases[] = {{"killed", SIGKILL}, {"frozen", SIGSTOP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A log left by the first case would already hold three progress requests, and the device
    // would be cut before the writer had begun.
    std::remove(Path("dev.log").c_str());
    std::remove(Path("dev.sock").c_str());
    std::string line;
    // Every answer 50 ms late, so that the write takes long enough to be cut.
    pid_t device = tooltest::StartDeviceProgram({"--socket", Path("dev.sock"), "--challenge", challenge, "--answer",
                                                  answer, "--log", Path("dev.log"), "--delay", "50"},
                                                 &line);
    // The program prints this line once its socket is there. Waiting for it keeps the tool from
    // looking for a device that isn't listening yet.
    ASSERT_EQ(line, "listening " + Path("dev.sock"));
    auto drive = ImageDrive(1, "dev", 0, 512 * 1024);
    WriteDriveMap({drive});
    WriteBytes("zero.img", ReadBytes("drive1.img"));
    std::string source = Source("big.bin", LENGTH, 8);
    WriteSettings({"big.bin 0 0"});
    int code = -1;
    // Run returns only when the tool has ended, so it gets its own thread while this one watches
    // the log and sends the signal. "code" is read only after join(), so the two threads never use
    // it at once.
    std::thread tool([&] { code = Run("tick 1010 1\nclick 1001\nwait\n", MapOption()); });
    // Cut once the writer asks for its third percentage: 0 % and the first chunk confirmed, the
    // second chunk's on its way.
    auto asked = [&] { return Parameters(LoggedCommands(Path("dev.log")), CMD_SHOW_PROGRESS).size() >= 3; };
    bool cut = false;
    // Waits at most 3000 * 5 ms, 15 seconds, reading the whole log again each time. If the point
    // is never reached, cut stays false and the signal is sent all the same, so that the tool
    // comes to an end.
    for (int i = 0; i < 3000 && !(cut = asked()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(device, c.signal);
    // Joined before the first ASSERT below: an ASSERT returns from the test, and destroying a
    // thread that has not been joined ends the whole process.
    tool.join();
    // SIGKILL, because a stopped process would leave a SIGTERM pending until it is continued.
    tooltest::StopDeviceProgram(device, SIGKILL);  // a frozen one too
    ASSERT_TRUE(cut) << Log();
    ASSERT_EQ(code, 0) << Log();

    int updating = Find({StatusLine(102, "Updating : big.bin")});
    int message = Find({Message(RESULT_NO_DEVICE, "error")}, updating);
    EXPECT_TRUE(updating >= 0 && message > updating) << Log();
    EXPECT_GT(Find({StatusLine(102, "Update abort.")}), message) << Log();
    EXPECT_EQ(Count("Update OK."), 0) << Log();
    auto commands = LoggedCommands(Path("dev.log"));
    // Read from the log after the device has been stopped, so the list is final: the finish
    // command was never received.
    EXPECT_TRUE(Parameters(commands, CMD_UPDATE_FINISHED).empty());

    // The last percentage the bar showed before the message, each one a chunk the device confirmed.
    const std::string bar = "\"event\":\"progress\",\"window\":102,\"id\":1000,\"position\":";
    // Stays 0 if no progress line lies between the "Updating" line and the message, and the check
    // against percent(1) below then fails.
    uint32_t shown = 0;
    // The test for i >= 0 covers a missing "Updating" line, where the start would be -1 and not a
    // valid index.
    for (int i = updating; i >= 0 && i < message; ++i)
      if (size_t at = log_[size_t(i)].find(bar); at != std::string::npos)
        shown = std::max(shown, uint32_t(std::stoul(log_[size_t(i)].substr(at + bar.size()))));
    // The same cut-off division as the bar: 1 chunk gives 6, 2 give 12, 3 give 18 and 16 give 100.
    auto percent = [&](uint32_t chunks) { return uint32_t(uint64_t(chunks) * WRITER_CHUNK_SIZE * 100 / LENGTH); };
    // Turns the shown percentage back into chunks by counting up: for 12 it stops at 2. A value
    // that belongs to no whole chunk, such as 7, would also stop at 2, and the equality check
    // below then fails because percent(2) is 12.
    uint32_t confirmed = 0;
    while (percent(confirmed) < shown) ++confirmed;
    ASSERT_GE(shown, percent(1)) << Log();
    ASSERT_EQ(percent(confirmed), shown) << Log();
    // The device was asked chunk by chunk and nothing after the percentage it didn't confirm.
    std::vector<uint32_t> progress = Parameters(commands, CMD_SHOW_PROGRESS);
    // The requests have to be 0, 6, 12 and so on with no gap or repeat, since entry i stands for i
    // finished chunks.
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], percent(uint32_t(i))) << i;
    // Two counts are right because the cut falls at no exact moment. If the device logs the
    // request for 12 % but its answer never arrives, the bar stays at 6: one chunk confirmed,
    // three requests, confirmed + 2. If it was cut before it logged the request after the last
    // confirmed one, the count is confirmed + 1.
    EXPECT_TRUE(progress.size() == confirmed + 1 || progress.size() == confirmed + 2)
        << progress.size() << " asked, " << shown << " % shown";
    // Those chunks and the one written before the device failed to confirm it; nothing after that.
    char written[16];
    // The checker reads lengths in hexadecimal: with one confirmed chunk, two were written, which
    // gives 8000.
    std::snprintf(written, sizeof written, "%x", (confirmed + 1) * WRITER_CHUNK_SIZE);
    ExpectChecker("drive_images.py",
                  "image " + drive.source + " " + Path("zero.img") + " " + source + ":0:" + written + "@0\n");
  }
}

// Starts the tool through a symbolic link and saves a package. The status lines must name the real
// program file first and the item's file after it, and neither the link nor the /proc path through
// which a process finds its own file may appear anywhere in the log.
TEST_F(PcflasherProgram, SavingAPackageNamesTheProgramsOwnFile) {
  WriteBytes("part.bin", RandomBytes(3000, 2));
  WriteSettings({"part.bin 0 0"});
  // Started through a link, as a program on a path often is: the status names the file itself.
  tooltest::fs::create_symlink(PROGRAM, Path("pcflasher-link"));
  ASSERT_EQ(Run("click 1013\ntext 1054 package.bin\nclick 1056\nwait\n", "", Path("pcflasher-link")), 0) << Log();
  // PROGRAM may itself contain links, so it is resolved in full before it is compared with what
  // the tool shows.
  std::string program = tooltest::fs::canonical(PROGRAM).string();
  int saving = Find({StatusLine(102, "Saving : " + program)});
  EXPECT_GE(saving, 0) << Log();
  EXPECT_GT(Find({StatusLine(102, "Saving : part.bin")}, saving), saving) << Log();
  EXPECT_GE(Find({StatusLine(102, "Save AutoRun file OK.")}), 0) << Log();
  EXPECT_EQ(Count("/proc/self"), 0) << Log();
  EXPECT_EQ(Count("pcflasher-link"), 0) << Log();
}

// ---- Auto-run packages end to end ----

class PcflasherPackage : public PcflasherProgram {
 protected:
  // One device with three drives: items go to drive indexes 0 and 1, and index 2 holds the marker
  // a package checks before it writes. The base SetUp has to run first, since the helpers that
  // follow work in the test's folder.
  void SetUp() override {
    PcflasherProgram::SetUp();
    device_ = &AddDevice("d", 3);
    drives_ = {ImageDrive(1, "d", 0, 256 * 1024), ImageDrive(2, "d", 1, 256 * 1024), ImageDrive(3, "d", 2, 256 * 1024)};
    WriteDriveMap(drives_);
    sources_ = {Source("code1.bin", 40000, 7), Source("code2.bin", 16384, 8)};
    WriteSettings({"code1.bin 0 4000", "code2.bin 1 10000"});
  }
  // The marker on drive index 2 at 0x1000.
  void PutMarker(const std::string& text) {
    // Opened for reading and writing together, because opening for output alone would cut the
    // image down to nothing.
    std::fstream image(drives_[2].source, std::ios::in | std::ios::out | std::ios::binary);
    image.seekp(0x1000);
    // Written without an end mark. The markers used here are all 13 characters long, so a new one
    // replaces the old one completely; a shorter one would leave the old tail behind it.
    image.write(text.c_str(), std::streamsize(text.size()));
  }
  // Builds the script that fills in the Auto Run dialog: marker, offset, drive, code version, then
  // the output file, and 1056 to save. "output" is a piece of script pasted in as it stands, so it
  // has to end with its own newline.
  std::string Dialog(const std::string& offset, const std::string& drive, const std::string& output) {
    return "click 1013\ntext 1059 ZRW-MARKER-01\ntext 1055 " + offset + "\ntext 1060 " + drive +
           "\ntext 1061 4.3.002\n" + output + "click 1056\nwait\n";
  }
  // The fields are separated by tabs, and the offset is hexadecimal without a prefix. Drive 2,
  // offset 1000, the marker and the version have to stay the same as in Dialog and PutMarker.
  std::string CheckLine(const std::string& package) const {
    return Path(package) + "\t" + PROGRAM + "\t-\t2\t1000\tZRW-MARKER-01\t4.3.002\t" + sources_[0] + "\t" +
           sources_[1] + "\n";
  }

  simdevice::SimulatedDevice* device_ = nullptr;
  std::vector<winhost::DriveMapEntry> drives_;
  // Paths of the two item files, in the order of the settings lines; checker lines use them by
  // index.
  std::vector<std::string> sources_;
};

TEST_F(PcflasherPackage, TheAutoRunDialogWritesAPackageTheCheckerAccepts) {
  // The offset is typed as "1000" here and as "0x1000" in the second run, and both packages have
  // to pass the same checker line. The dialog therefore reads the field as hexadecimal with or
  // without the prefix.
  ASSERT_EQ(Run(Dialog("1000", "2", "text 1054 typed.bin\n")), 0) << Log();
  ASSERT_GE(Find({StatusLine(102, "Save AutoRun file OK.")}), 0) << Log();
  // The values the dialog opens with, before the script types over them.
  EXPECT_GE(Find({"\"window\":146,\"title\":\"Set Auto Run Properties\"", "{\"id\":1055,\"kind\":\"edit\",\"text\":\"0x3000\"",
                  "{\"id\":1060,\"kind\":\"edit\",\"text\":\"0x1\"", "{\"id\":1054,\"kind\":\"combo\",\"text\":\"\""}),
            0)
      << Log();
  // Browsing names a package that doesn't exist yet; it is listed and selected.
  ASSERT_EQ(Run(Dialog("0x1000", "0x2", "file browsed.bin\nclick 1058\n")), 0) << Log();
  EXPECT_GE(Find({"\"event\":\"file\",\"filter\":\"EXE Files (*.exe)|*.exe\",\"extension\":\".EXE\""}), 0) << Log();
  // The browsed file does not exist yet, so the entry comes from the dialog's answer and is listed
  // with its full path.
  EXPECT_GE(Find({"\"event\":\"items\",\"window\":146,\"id\":1054,\"items\":1,\"added\":\"" + Path("browsed.bin") + "\""}), 0)
      << Log();
  ASSERT_GE(Find({StatusLine(102, "Save AutoRun file OK.")}), 0) << Log();
  ExpectChecker("auto_run_package.py", CheckLine("typed.bin") + CheckLine("browsed.bin"));
  // A package that can't be written says so.
  ASSERT_EQ(Run(Dialog("0", "0", "text 1054 nodir/x.bin\n")), 0) << Log();
  // The folder nodir is missing, so the output file can't be opened. The status then says "abort",
  // as it does for a failed update.
  EXPECT_GE(Find({Message(RESULT_CANNOT_OPEN_OUTPUT, "error")}), 0) << Log();
  EXPECT_GE(Find({StatusLine(102, "Save AutoRun file abort.")}), 0) << Log();
}

// Saves one package and runs it three times against the same drives: with a foreign marker, with a
// matching one and with a drive that fails its writes. Each run has to end with its own message
// and status in window 145.
TEST_F(PcflasherPackage, APackageRunWritesItsItemsOrSaysWhy) {
  ASSERT_EQ(Run(Dialog("1000", "2", "text 1054 package.bin\n")), 0) << Log();
  // Taken before any package run, so the comparison after the second run also shows anything the
  // refused first run might have written.
  WriteBytes("drive1.before", ReadBytes("drive1.img"));
  WriteBytes("drive2.before", ReadBytes("drive2.img"));
  std::string base1 = Path("drive1.before"), base2 = Path("drive2.before");

  // A device whose marker differs.
  PutMarker("ZRW-MARKER-02");
  // The marker on the drive ends in 02 and the package expects 01, so the run stops with the
  // wrong-device message and no finish command goes out; the count of one after the next run
  // relies on that.
  ASSERT_EQ(Run("click 1001\nwait\n", MapOption(), Path("package.bin")), 0) << Log();
  EXPECT_GE(Find({Message(RESULT_WRONG_DEVICE, "error")}), 0) << Log();
  EXPECT_GE(Find({StatusLine(145, "Update abort.")}), 0) << Log();

  PutMarker("zrw-marker-01");  // compared without regard to case
  ASSERT_EQ(Run("click 1001\nwait\n", MapOption(), Path("package.bin")), 0) << Log();
  // A package reports success in a message of its own, string 128, before the status line. The
  // full tool shows only the status.
  int done = Find({Message(128, "information")});
  EXPECT_GE(done, 0) << Log();
  EXPECT_GT(Find({StatusLine(145, "Update OK.")}), done) << Log();
  // One finish over both runs so far, although the device has three drives and two of them were
  // written.
  EXPECT_EQ(device_->Finishes().size(), 1u);
  ExpectChecker("drive_images.py", "image " + drives_[0].source + " " + base1 + " " + sources_[0] + "@4000\n" +
                                       "image " + drives_[1].source + " " + base2 + " " + sources_[1] + "@10000\n");

  // Seven failed writes of one chunk: the update must be run again.
  drives_[0].failWrites = 7;
  // The tool runs as a process of its own and sees the drives only through the map file, so a
  // changed entry takes effect only once the map is written again.
  WriteDriveMap(drives_);
  ASSERT_EQ(Run("click 1001\nwait\n", MapOption(), Path("package.bin")), 0) << Log();
  EXPECT_GE(Find({Message(129, "error")}), 0) << Log();
  // In a package run the general text 129 takes the place of the plain write error, which must not
  // appear as well.
  EXPECT_EQ(Count(LoadToolString(RESULT_WRITE_DISK)), 0) << Log();
  EXPECT_GE(Find({StatusLine(145, "Update abort.")}), 0) << Log();
}

// ---- Exit ----

TEST_F(PcflasherProgram, ExitDuringAnUpdateAsksAndHoldsTheUpdate) {
  simdevice::Knobs slow;
  // Each answer is held back by 40 ms, so that the update is still running when the script clicks
  // Exit.
  slow.delayMs = 40;
  AddDevice("d", 1, slow);
  auto drive = ImageDrive(1, "d", 0, 512 * 1024);
  WriteDriveMap({drive});
  WriteBytes("zero.img", ReadBytes("drive1.img"));
  std::string source = Source("big.bin", 256 * 1024, 5);
  WriteSettings({"big.bin 0 0"});
  // The wait on status control 1066 makes sure that an item is being written before Exit is
  // clicked. Without it the click could come before the update and close the window with no
  // question.
  const std::string start = "tick 1010 1\nclick 1001\nwait 1066 Updating : \n";

  // The answer has to be set before the click, because the question appears while the click is
  // being handled.
  ASSERT_EQ(Run(start + "answer cancel\nclick 2\nwait\n", MapOption()), 0) << Log();
  int asked = Find({Message(MESSAGE_QUIT_UPDATE, "warning"), "\"buttons\":\"ok-cancel\",\"answer\":\"cancel\""});
  EXPECT_GE(asked, 0) << Log();
  // After Cancel the update carries on to its normal end, and the image check below shows that the
  // pause lost no data.
  EXPECT_GT(Find({StatusLine(102, "Update OK.")}), asked) << Log();
  ExpectChecker("drive_images.py", "image " + drive.source + " " + Path("zero.img") + " " + source + "@0\n");

  // Puts the drive back to its first state, so the second run does not start on an image that
  // already holds the file.
  WriteBytes("drive1.img", ReadBytes("zero.img"));
  // The first run has already finished once on this device, so the second is measured against this
  // count and not against zero.
  size_t finishes = devices_[0]->Finishes().size();
  ASSERT_EQ(Run(start + "answer ok\nclick 2\nwait\n", MapOption()), 0) << Log();
  EXPECT_GE(Find({Message(MESSAGE_QUIT_UPDATE, "warning"), "\"answer\":\"ok\""}), 0) << Log();
  // Leaving in the middle of an update is the user's choice, not an error, so the exit code is
  // still 0.
  EXPECT_EQ(log_.back(), "{\"event\":\"exit\",\"code\":0}");
  EXPECT_EQ(Count("Update OK."), 0) << Log();
  EXPECT_NE(ReadBytes("drive1.img").substr(0, source.size()), ReadBytes("big.bin"));  // ended during the write
  EXPECT_EQ(devices_[0]->Finishes().size(), finishes);
}

// Saving a package puts no device at risk, so Exit gets no question here. The second run waits for
// the worker instead, to show that Update is given back once the package is saved.
TEST_F(PcflasherPackage, ExitDuringThePackageWorkerClosesAtOnce) {
  // There is no wait between starting the save with 1056 and clicking Exit, so the click can
  // arrive while the worker is still running.
  ASSERT_EQ(Run("click 1013\ntext 1054 package.bin\nclick 1056\nclick 2\n"), 0) << Log();
  EXPECT_EQ(Count("\"event\":\"message\""), 0) << Log();
  // The package's update set is not touched meanwhile: Update waits too.
  int written = Find({"\"event\":\"close\",\"window\":146"});
  EXPECT_GT(Find({"\"event\":\"enabled\",\"window\":102,\"id\":1001,\"enabled\":false"}), written) << Log();
  ASSERT_EQ(Run("click 1013\ntext 1054 package.bin\nanswer yes\nclick 1056\nwait\nclick 2\n"), 0) << Log();
  // Update may come back only after the "OK" status: until then the worker may still be reading
  // the items that an update would use.
  EXPECT_GT(Find({"\"event\":\"enabled\",\"window\":102,\"id\":1001,\"enabled\":true"}),
            Find({StatusLine(102, "Save AutoRun file OK.")}))
      << Log();
  EXPECT_GE(Find({"\"event\":\"close\",\"window\":102"}), 0) << Log();
}

// ---- Update Settings ----

TEST_F(PcflasherProgram, UpdateSettingsShowsFiveRowsAndTakesThemUntilAnEmptyFile) {
  // Seven items for five rows: f0.rom on drive 0 at 10000, f1.rom on drive 1 at 20000, and so on,
  // with the drive index starting again at 0 for f3.rom. The last two have no row to appear in.
  std::vector<std::string> items;
  for (int i = 0; i < 7; ++i) items.push_back("f" + std::to_string(i) + ".rom " + std::to_string(i % 3) + " " + std::to_string(i + 1) + "0000");
  WriteSettings(items);
  // Kept to show at the end that accepting the dialog changes the items in memory only and leaves
  // the settings file as it was.
  std::string before = ReadBytes("pcflasher.ini");
  // The edits try the readings of one field each: an address with 0x and one without, a drive that
  // is no number, and an empty file name in the third row. 1043 accepts, and the dialog is opened
  // again to show what was kept.
  ASSERT_EQ(Run("click 1011\n"
                "text 1020 0x20000\ntext 1021 20000\ntext 1026 two\ntext 1019 \n"
                "click 1043\nclick 1011\nclick 1044\nclick 2\n"),
            0)
      << Log();
  int first = Find({"\"event\":\"open\",\"window\":129,\"title\":\"Update Settings\""});
  ASSERT_GE(first, 0) << Log();
  const std::string& open = log_[size_t(first)];
  for (const char* text : {"\"text\":\"Files \"", "\"text\":\"Drive\"", "\"text\":\"Address\"", "\"text\":\"File5:\""})
    EXPECT_NE(open.find(text), std::string::npos) << text;
  // The control ids of a row follow no pattern, so they are written out. Row 3, for example, has
  // file 1019, drive 1028 and address 1022.
  struct Row {
    int file, drive, address;
  } rows[] = {{1017, 1025, 1020}, {1018, 1026, 1021}, {1019, 1028, 1022}, {1023, 1029, 1027}, {1032, 1030, 1033}};
  // Leaves out the closing brace, so the piece matches whatever further properties follow the
  // text.
  auto field = [](int id, const std::string& kind, const std::string& text) {
    return "{\"id\":" + std::to_string(id) + ",\"kind\":\"" + kind + "\",\"text\":\"" + text + "\"";
  };
  for (int r = 0; r < 5; ++r) {
    EXPECT_NE(open.find(field(rows[r].file, "combo", "f" + std::to_string(r) + ".rom")), std::string::npos) << r;
    EXPECT_NE(open.find(field(rows[r].drive, "combo", std::to_string(r % 3))), std::string::npos) << r;
    EXPECT_NE(open.find(field(rows[r].address, "edit", "0x" + std::to_string(r + 1) + "0000")), std::string::npos) << r;
  }
  EXPECT_EQ(open.find("f5.rom"), std::string::npos);
  // Searched from behind the first opening, which would otherwise be found again.
  int second = Find({"\"event\":\"open\",\"window\":129"}, first + 1);
  ASSERT_GT(second, first) << Log();
  const std::string& again = log_[size_t(second)];
  EXPECT_NE(again.find(field(1017, "combo", "f0.rom")), std::string::npos) << again;
  EXPECT_NE(again.find(field(1020, "edit", "0x20000")), std::string::npos) << again;
  EXPECT_NE(again.find(field(1018, "combo", "f1.rom")), std::string::npos) << again;
  // "two" can't be read as a number, and the drive falls back to 0.
  EXPECT_NE(again.find(field(1026, "combo", "0")), std::string::npos) << again;
  // Typed as 20000 and shown as 0x20000: the address is hexadecimal either way.
  EXPECT_NE(again.find(field(1021, "edit", "0x20000")), std::string::npos) << again;
  // The empty name in row 3 ends the list, so rows 4 and 5 are gone as well, although f3.rom and
  // f4.rom had not been touched.
  for (int id : {1019, 1023, 1032}) EXPECT_NE(again.find(field(id, "combo", "")), std::string::npos) << id;
  EXPECT_EQ(ReadBytes("pcflasher.ini"), before);
}

// ---- Create IMG ----

TEST_F(PcflasherProgram, CreateImgShowsTheImageSettingsAndGeneratesTheImages) {
  // Two files on drive 0 and one on drive 1, so that two images are generated and the rule that
  // rows of one drive share a chip can be seen in rows 1 and 2.
  WriteSettings({"ZRWBOOT0.BIN 0 0", "a.bin 0 104000", "b.bin 1 0"});
  // Added behind the update items in the same file. These two values lead to the choices checked
  // below: Samsung, 4 Bit ECC and DATAMAN.
  WriteBytes("pcflasher.ini", ReadBytes("pcflasher.ini") + "[Image Generation]\r\nECC=0x0101\r\nFlashWriter=1\r\n");
  // Three chips, the last with a page size of 0. Default1=1 picks entry 1 of the list for drive 1,
  // so its row opens with C2K, while drive 0 opens with C512.
  WriteBytes("NANDINFO.ini", "[NAND Flash Information]\r\nICItem00=C512 98 200 4000 10\r\nICItem01=C2K ec 800 20000\r\n"
                             "ICItem02=bad 1 0 4000\r\nDefault1=1\r\n");
  Source("ZRWBOOT0.BIN", 32 * 1024, 1);
  Source("a.bin", 40000, 2);
  Source("b.bin", 3000, 3);
  // The script changes the chip in one row and back in the other, generates, then picks 2 Bit ECC
  // with 1098 and generates again for the refusal. Last it switches to Toshiba and clicks the 8
  // Bit button.
  ASSERT_EQ(Run("click 1014\n"
                "select 1071 C2K\nselect 1070 C512\n"
                "click 1090\nwait\n"
                "click 1098\nanswer ok\nclick 1090\nwait\n"
                "click 1094\nclick 1101\nclick 1057\nclick 2\n"),
            0)
      << Log();
  int open = Find({"\"event\":\"open\",\"window\":147,\"title\":\"Image Settings\""});
  ASSERT_GE(open, 0) << Log();
  const std::string& o = log_[size_t(open)];
  auto control = [](int id, const std::string& kind, const std::string& text) {
    return "{\"id\":" + std::to_string(id) + ",\"kind\":\"" + kind + "\",\"text\":\"" + text + "\"";
  };
  for (const std::string& piece :
       {control(1051, "edit", "ZRWBOOT0.BIN"), control(1033, "edit", "0"), control(1079, "edit", "0x00000000"),
        control(1020, "edit", "a.bin"), control(1080, "edit", "0x00104000"), control(1070, "list", "C512"),
        control(1071, "list", "C512"), control(1053, "edit", "1"), control(1072, "list", "C2K"),
        control(1022, "edit", ""), control(1073, "list", ""), control(1102, "radio", "Winbond"),
        control(1100, "radio", "4 Bit ECC2"), control(1108, "check", "Split Image Files"),
        control(1090, "button", "Generate Image"), control(1091, "button", "Break"), control(1057, "button", "Exit")})
    EXPECT_NE(o.find(piece), std::string::npos) << piece << "\n" << o;
  EXPECT_EQ(o.find("\"bad\""), std::string::npos) << o;  // a chip with page 0 never reaches the lists
  // The settings' Samsung 4-bit and DATAMAN are chosen, Samsung offers every strength.
  for (const char* radio : {"{\"id\":1095,\"kind\":\"radio\",\"text\":\"Samsung\",\"enabled\":true,\"checked\":true}",
                            "{\"id\":1094,\"kind\":\"radio\",\"text\":\"Toshiba\",\"enabled\":true,\"checked\":false}",
                            "{\"id\":1099,\"kind\":\"radio\",\"text\":\"4 Bit ECC\",\"enabled\":true,\"checked\":true}",
                            "{\"id\":1101,\"kind\":\"radio\",\"text\":\"8 Bit ECC\",\"enabled\":true,\"checked\":false}",
                            "{\"id\":1097,\"kind\":\"radio\",\"text\":\"DATAMAN\",\"enabled\":true,\"checked\":true}",
                            "{\"id\":1091,\"kind\":\"button\",\"text\":\"Break\",\"enabled\":false}"})
    EXPECT_NE(o.find(radio), std::string::npos) << radio << "\n" << o;
  // Each search starts at the line found before it, so the four lines have to appear in this
  // order: boot area, a.bin, b.bin, OK. The names in brackets hold the chip and the drive index.
  int boot = Find({StatusLine(147, "Generate image file [S(C512)_0] , processing boot area")});
  int file = Find({StatusLine(147, "Generate image file [S(C512)_0] , processing: a.bin")}, boot);
  int other = Find({StatusLine(147, "Generate image file [S(C2K)_1] , processing: b.bin")}, file);
  int ok = Find({StatusLine(147, "Generated image OK.")}, other);
  EXPECT_TRUE(boot >= 0 && file > boot && other > file && ok > other) << Log();
  EXPECT_GT(Find({"\"event\":\"progress\",\"window\":147,\"id\":1000"}, boot), boot) << Log();
  // Choosing C2K in one drive-0 row set the other one too, and choosing C512 set it back.
  int follows = Find({"\"event\":\"selection\",\"window\":147,\"id\":1070,\"selected\":1"});
  int back = Find({"\"event\":\"selection\",\"window\":147,\"id\":1071,\"selected\":0"}, follows);
  EXPECT_TRUE(follows > open && back > follows) << Log();
  EXPECT_EQ(Find({"\"event\":\"selection\",\"window\":147,\"id\":1072"}), -1) << Log();  // drive 1 keeps C2K
  // Break has to be enabled before the first area is processed, or the start of a run could not be
  // interrupted.
  int busy = Find({"\"event\":\"enabled\",\"window\":147,\"id\":1091,\"enabled\":true"});
  EXPECT_TRUE(busy > open && busy < boot) << Log();
  // Once the images are done the bar goes back to 0, ready for the next run.
  EXPECT_GT(Find({"\"event\":\"progress\",\"window\":147,\"id\":1000,\"position\":0"}, ok), ok) << Log();
  // DATAMAN writes one .fls file for each drive. The .img file belongs to the HILO choice, so it
  // must not be there.
  EXPECT_TRUE(tooltest::fs::exists(Path("S(C512)_0.fls")) && tooltest::fs::exists(Path("S(C2K)_1.fls")));
  EXPECT_FALSE(tooltest::fs::exists(Path("S(C512)_0.img")));
  std::string description = ReadBytes("Mirelman.ini");
  for (const char* line : {"CPUVendor=SAMSUNG\r\n", "ECC=ECC_4_BIT\r\n", "IMAGE=FLS\r\n", "NAND1=C2K\r\n", "ImageNum=1\r\n"})
    EXPECT_NE(description.find(line), std::string::npos) << line << description;
  // Samsung 2-bit can't be placed in 16 spare bytes: refused with its message.
  int refused = Find({Message(RESULT_IMAGE_SETTING, "error")}, ok);
  // Searched from the first run's OK line, so the refusal can only belong to the second click on
  // Generate Image.
  EXPECT_GT(refused, ok) << Log();
  EXPECT_GT(Find({StatusLine(147, "Generate image process abort.")}, refused), refused) << Log();
  // Toshiba has no 8-bit encoder: its button is disabled and ignores the click.
  EXPECT_GE(Find({"\"event\":\"click\",\"window\":147,\"id\":1101,\"ignored\":true"}), 0) << Log();
}

// ---- Read and Disk Scan ----

class PcflasherRead : public PcflasherProgram {
 protected:
  // The map lists a plain drive ahead of the device's, so a read that simply took the first drive
  // would copy the wrong one.
  void SetUp() override {
    PcflasherProgram::SetUp();
    AddDevice("d");
    auto plain = ImageDrive(1, "");  // removable, but not the device
    drive_ = ImageDrive(2, "d", 0, 2 * 1024 * 1024);
    // Random content makes a copy from the wrong offset visible, which a blank image would not.
    // The size has to stay that of the drive made above.
    WriteBytes("drive2.img", RandomBytes(2 * 1024 * 1024, 11));
    WriteDriveMap({plain, drive_});
  }
  winhost::DriveMapEntry drive_;
};

TEST_F(PcflasherRead, TheDefaultsCopyTheFirstMegabyteOfTheFirstDevice) {
  // Both clicks use 1049: the first is the main window's Read button and opens the dialog, the
  // second is the dialog's own button and starts the read.
  ASSERT_EQ(Run("click 1049\nclick 1049\nwait\nclick 1052\nclick 2\n", MapOption()), 0) << Log();
  // Each search starts at the line before, so the whole sequence is fixed: Read and Cancel off,
  // Break on, then the reverse at the end, and the message last, when the dialog can be used
  // again.
  int off = Find({"\"event\":\"enabled\",\"window\":144,\"id\":1049,\"enabled\":false"});
  int cancelOff = Find({"\"id\":1052,\"enabled\":false"}, off);
  int breakOn = Find({"\"id\":1053,\"enabled\":true"}, cancelOff);
  int on = Find({"\"id\":1049,\"enabled\":true"}, breakOn);
  int cancelOn = Find({"\"id\":1052,\"enabled\":true"}, on);
  int breakOff = Find({"\"id\":1053,\"enabled\":false"}, cancelOn);
  int finished = Find({Message(MESSAGE_READ_FINISHED, "information")}, breakOff);
  EXPECT_TRUE(off >= 0 && cancelOff > off && breakOn > cancelOff && on > breakOn && cancelOn > on && breakOff > cancelOn &&
              finished > breakOff)
      << Log();
  EXPECT_GE(Find({"\"event\":\"progress\",\"window\":144,\"id\":1000,\"position\":50"}), 0) << Log();
  // 100000 is hexadecimal, 1 MiB, which is half of the 2 MiB drive. "exact" asks for that length
  // and no more.
  ExpectChecker("drive_images.py", "range " + Path("temp.dat") + " " + drive_.source + " 0 100000 exact\n");

  // An existing file is replaced only after Yes.
  WriteBytes("temp.dat", "keep");
  ASSERT_EQ(Run("answer no\nclick 1049\nclick 1049\nwait\nclick 1052\nclick 2\n", MapOption()), 0) << Log();
  int asked = Find({Message(QUESTION_OVERWRITE, "question"), "\"buttons\":\"yes-no\",\"answer\":\"no\""});
  EXPECT_GE(asked, 0) << Log();
  // Answering No is reported as an output file that can't be opened, and the check below shows
  // that the old content is still there.
  EXPECT_GT(Find({Message(RESULT_CANNOT_OPEN_OUTPUT, "error")}), asked) << Log();
  EXPECT_EQ(ReadBytes("temp.dat"), "keep");

  // Browsing names a file to be written; a settings row's browse takes only a file that exists.
  ASSERT_EQ(Run("click 1049\nfile new.dat\nclick 1045\nclick 1052\nclick 1011\nfile none.rom\nclick 1045\nclick 1044\n"
                "click 2\n"),
            0)
      << Log();
  EXPECT_GE(Find({"\"event\":\"selection\",\"window\":144,\"id\":1050"}), 0) << Log();
  EXPECT_GE(Find({"\"event\":\"text\",\"window\":144,\"id\":1050,\"text\":\"" + Path("new.dat") + "\""}), 0) << Log();
  // none.rom does not exist, so the browse in the settings row is dropped and the file field 1017
  // gets no event at all.
  EXPECT_EQ(Count("\"window\":129,\"id\":1017"), 0) << Log();

  // Break ends the read early; an empty name starts nothing; the dialog stays while a read runs.
  ASSERT_EQ(Run("answer yes\nclick 1049\nclick 1049\nclick 1053\nclose\nwait\ntext 1050 \nclick 1049\nclose\nclick 2\n",
                MapOption()),
            0)
      << Log();
  // A read ended by Break shows the same finished message as a complete one.
  EXPECT_GE(Find({Message(MESSAGE_READ_FINISHED, "information")}), 0) << Log();
  EXPECT_EQ(Count("\"event\":\"message\""), 2) << Log();  // the question and the end
  // Read is clicked twice in the dialog, but the second time with an empty name: the buttons are
  // switched off once, so just one read began.
  EXPECT_EQ(Count("\"id\":1049,\"enabled\":false"), 1) << Log();
  // The script asks to close twice. The first request comes while the read is running and has no
  // effect, which the next check confirms by the order.
  EXPECT_EQ(Count("\"event\":\"close\",\"window\":144"), 1) << Log();
  EXPECT_GT(Find({"\"event\":\"close\",\"window\":144"}), Find({"\"id\":1053,\"enabled\":false"})) << Log();
  // "prefix", because where Break cuts the read depends on timing: what was copied has to match
  // the start of the drive, however long it is.
  ExpectChecker("drive_images.py", "range " + Path("temp.dat") + " " + drive_.source + " 0 100000 prefix\n");
}

// The device keeps the parameter of each scan command, which is the one place the choice can be
// seen, since the dialog gives no message and leaves the main window's status as it was.
TEST_F(PcflasherRead, DiskScanAsksTheFirstDeviceAndShowsNothing) {
  ASSERT_EQ(Run("click 1012\nselect 1047 3\nclick 1046\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  EXPECT_EQ(devices_[0]->DiskScans(), (std::vector<uint32_t>{3}));
  EXPECT_EQ(Count("\"event\":\"message\""), 0) << Log();
  EXPECT_EQ(Count("\"event\":\"text\",\"window\":102"), 0) << Log();
}

// ---- One long operation at a time ----

TEST_F(PcflasherProgram, TwoDevicesUpdateWhileTheOtherOperationsWait) {
  AddDevice("a");
  AddDevice("b");
  auto first = ImageDrive(1, "a", 0, 256 * 1024), second = ImageDrive(2, "b", 0, 256 * 1024);
  WriteDriveMap({first, second});
  // One base serves for both drives, which are made with the same size and have not been written
  // to.
  WriteBytes("zero.img", ReadBytes("drive1.img"));
  std::string source = Source("code.bin", 200000, 3);
  WriteSettings({"code.bin 0 800"});
  // Everything after the first click on Update is sent while the update is running, Update itself
  // included. The menu command 32772, Write mNand, is tried as well.
  ASSERT_EQ(Run("tick 1010 1\nclick 1001\nclick 1001\nclick 1011\nclick 1012\nclick 1049\nclick 1013\nclick 1014\n"
                "menu 32772\nwait\nclick 2\n",
                MapOption()),
            0)
      << Log();
  for (int id : {1001, 1011, 1012, 1049, 1013, 1014}) {
    // The button has to be switched off first and the click ignored after that; a click that came
    // before would have started the operation.
    int disabled = Find({"\"event\":\"enabled\",\"window\":102,\"id\":" + std::to_string(id) + ",\"enabled\":false"});
    int ignored = Find({"\"event\":\"click\",\"window\":102,\"id\":" + std::to_string(id) + ",\"ignored\":true"});
    EXPECT_TRUE(disabled >= 0 && ignored > disabled) << id << "\n" << Log();
  }
  // The one window is the main one, so neither a button nor the menu command opened a dialog
  // during the update.
  EXPECT_EQ(Count("\"event\":\"open\""), 1) << Log();
  EXPECT_GE(Find({StatusLine(102, "Update OK.")}), 0) << Log();
  // In a build with ThreadSanitizer its reports go to the error output, so a data race between the
  // two device workers fails the test here.
  EXPECT_EQ(err_.find("ThreadSanitizer"), std::string::npos) << err_;
  for (const auto& d : devices_) EXPECT_EQ(d->Finishes().size(), 1u);
  ExpectChecker("drive_images.py", "image " + first.source + " " + Path("zero.img") + " " + source + "@800\n" +
                                       "image " + second.source + " " + Path("zero.img") + " " + source + "@800\n");
}

// ---- Options and scripts ----

TEST_F(PcflasherProgram, HelpListsEveryOptionAndCommand) {
  // Run through the shell with the output sent to a file, because the help goes to standard output
  // and needs no script. The quotes keep paths with spaces in one piece.
  std::string cmd = "'" + PROGRAM + "' --help > '" + Path("help.txt") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string help = ReadBytes("help.txt");
  for (const char* word : {"--headless", "--script", "--log", "--drive-map", "--instant-pauses", "--window-open",
                           "--opener", "--help", "click ID", "text ID", "select ID", "tick ID", "answer ", "file PATH",
                           "wait ", "menu COMMAND", "close", "device ", "quit"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Script mistakes have to be reported with the script's name and line, such as s.txt:2 for a fault
// in the second line, and faulty options by their name. Both end with code 2, which sets them
// apart from a code a script chooses with "quit".
TEST_F(PcflasherProgram, BadInputGetsAClearErrorAndCodeTwo) {
  struct Case {
    const char* script;
    const char* options;
    const char* message;
  } cases[] = {
      {"click 2\nfrobnicate\n", "", "s.txt:2: unknown command 'frobnicate'"},
      {"click x\n", "", "s.txt:1: click: needs a control id"},
      {"tick 1010 2\n", "", "s.txt:1: tick: needs a control id and 0 or 1"},
      {"answer maybe\n", "", "answer: needs ok, cancel, yes or no"},
      {"quit 300\n", "", "quit: code 0-255"},
      {"click 1047\n", "", "s.txt:1: window 102 has no control 1047"},
      {"tick 1001 1\n", "", "tick: control 1001 is no check box"},
      {"click 1012\nselect 1047 7\n", "", "s.txt:2: select: no entry '7'"},
      {"wait 1066 Never\n", "", "wait: control 1066 did not show 'Never'"},
      {"quit\n", "--drive-map missing.map", "missing.map"},
      {"quit\n", "--bogus", "unknown option --bogus"},
      {"quit\n", "--log", "--log needs a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script, c.options), 2);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  // "quit" ends the script at once with its own code. Had the Exit click behind it been reached,
  // the code would have been 0.
  EXPECT_EQ(Run("quit 7\nclick 2\n"), 7);
  EXPECT_EQ(log_.back(), "{\"event\":\"exit\",\"code\":7}");
}

}  // namespace

// ---- The terminal front end, in a terminal of tmux ----

TEST_F(PcflasherTerminal, TheMainWindowShowsUpdateFailuresAsAPanel) {
  // An empty map makes the update fail without a device, so the panel appears with no simulated
  // device running.
  WriteBytes("empty.map", "");
  Start("--drive-map empty.map --instant-pauses");
  std::string screen;
  ExpectShowsAll({"System Code Update Tool(Enhanced Version)", "[ ] Auto update", "< Update >", "< Exit >", "< Setting >",
                  "< Scan >", "< Read >", "< Auto Run >", "< Create IMG >", "Warning: ",
                  "    Be sure target machine has enough power or with adaptor inserted!",
                  "    Do not interrupt before all processes are finished!", "0%"},
                 &screen);
  Tmux("send-keys -t t Tab Enter");  // from the check box to Update
  ASSERT_TRUE(CaptureUntil(Shows(LoadToolString(RESULT_NO_DEVICE)), &screen)) << screen;
  EXPECT_NE(screen.find(" Error "), std::string::npos) << screen;
  // Enter closes the panel; the abort status is looked for only then, as the panel comes first.
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(CaptureUntil(Shows("Update abort."), &screen)) << screen;
  Tmux("send-keys -t t F10");
  ASSERT_TRUE(CaptureUntil(Shows("About Pcflasher..."), &screen)) << screen;
  EXPECT_NE(screen.find("Write mNand"), std::string::npos) << screen;
  // The menu opens on its first entry, About, so Enter alone is enough.
  Tmux("send-keys -t t Enter");
  ASSERT_TRUE(CaptureUntil(Shows("Pcflasher Version 4.3"), &screen)) << screen;
}

TEST_F(PcflasherTerminal, ALongWriteMovesTheBarUntilUpdateOk) {
  std::string screen;
  // A fatal failure inside a helper only leaves the helper. The macro passes it on, so the test
  // does not go on without a running update.
  ASSERT_NO_FATAL_FAILURE(StartSlowUpdate(25, 384 * 1024, &screen));
  // Collects the different percentages seen over several captures; two of them prove that the bar
  // moved and was not just drawn once.
  std::set<std::string> percentages;
  // Called with each captured screen. It takes the three characters before the "%", such as " 12",
  // and the check for at < 3 keeps at - 3 from wrapping around. Screens without the "Updating"
  // line are not counted.
  auto updating = [&](const std::string& s) {
    size_t at = s.find("%");  // the bar's percentage
    if (s.find("Updating : big.bin") == std::string::npos || at == std::string::npos || at < 3) return false;
    percentages.insert(s.substr(at - 3, 3));
    return percentages.size() >= 2;
  };
  ASSERT_TRUE(CaptureUntil(updating, &screen)) << screen;
  ASSERT_TRUE(CaptureUntil(Shows("Update OK."), &screen)) << screen;
  EXPECT_EQ(devices_[0]->Finishes().size(), 1u);
}

// Asks to exit while an item is being written and leaves the question open. The writer may finish
// its item, but the finish command and the OK status have to wait until the question is answered.
TEST_F(PcflasherTerminal, TheExitQuestionHoldsTheUpdateBeforeItsFinishCommand) {
  std::string screen;
  ASSERT_NO_FATAL_FAILURE(StartSlowUpdate(15, 256 * 1024, &screen));
  ASSERT_TRUE(CaptureUntil(Shows("Updating : big.bin"), &screen)) << screen;
  Tmux("send-keys -t t Escape");
  // The item's writer goes on to its end; the update waits there for the answer.
  ASSERT_TRUE(CaptureUntil(
      [](const std::string& s) { return s.find(" Warning ") != std::string::npos && s.find("100%") != std::string::npos; },
      &screen))
      << screen;
  // Gives an update that ignored the question time to go on, so that the two checks after it would
  // notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(devices_[0]->Finishes().empty());
  EXPECT_EQ(Capture().find("Update OK."), std::string::npos);
  Tmux("send-keys -t t Tab Enter");  // Cancel
  ASSERT_TRUE(CaptureUntil(Shows("Update OK."), &screen)) << screen;
  EXPECT_EQ(devices_[0]->Finishes().size(), 1u);
}

TEST_F(PcflasherTerminal, CreateImgShowsThePanelAndGeneratesUntilImageOk) {
  WriteSettings({"ZRWBOOT0.BIN 0 0", "a.bin 0 0"});
  // A single chip and no image section in the settings, so the dialog opens with its own defaults:
  // Toshiba, 2 Bit ECC and HILO.
  WriteBytes("NANDINFO.ini", "[NAND Flash Information]\r\nICItem00=C512 98 200 4000 10\r\n");
  Source("ZRWBOOT0.BIN", 24 * 1024, 1);
  Source("a.bin", 300 * 1024, 2);
  Start("--instant-pauses");
  std::string screen;
  ASSERT_TRUE(CaptureUntil(Shows("< Create IMG >"), &screen)) << screen;
  // The number of Tabs follows the order of the controls in the main window; a control added
  // before Create IMG changes it.
  Tmux("send-keys -t t Tab Tab Tab Tab Tab Tab Tab Enter");  // from the check box to Create IMG
  ExpectShowsAll({"Image Settings", "File1:", "File5:", "ZRWBOOT0.BIN", "0x00000000", "C512", "(*) Toshiba", "( ) Samsung",
                  "( ) Winbond", "( ) Sigmatel", "(*) 2 Bit ECC", "4 Bit ECC2", "(*) HILO", "( ) DATAMAN",
                  "[ ] Split Image Files", "< Generate Image >", "< Break >", "< Exit >"},
                 &screen);
  Tmux("send-keys -t t BTab BTab Enter");  // back past Exit and the disabled Break to Generate Image
  ASSERT_TRUE(CaptureUntil(Shows("Generated image OK."), &screen)) << screen;
  // HILO writes an .img file with an .spr file beside it, where the DATAMAN choice gives a single
  // .fls.
  EXPECT_TRUE(tooltest::fs::exists(Path("S(C512)_0.img")) && tooltest::fs::exists(Path("S(C512)_0.spr")));
  EXPECT_TRUE(tooltest::fs::exists(Path("Mirelman.ini")));
}
