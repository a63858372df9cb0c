// The vendor command protocol against the simulated device: framing and timing on the wire, the
// acceptance rules over the device's modes, boot-code packets, progress and the reply-less commands.
#include <cstring>
#include <numeric>

#include "tests/pcflasher/tool_test_support.h"
#include "tests/support/oracle.h"
#include "tools/pcflasher/platform/handles.h"

namespace {

using simdevice::Knobs;

// Fixture for talking to one simulated device through a physical drive handle. OpenDevice sets up
// the device and its drive, the tests send commands over the handle, and OutPhases and Parameter
// then read back what the device logged.
class DeviceProtocol : public tooltest::ToolTest {
 protected:
  // A one-drive device on physical drive 1 (drive index `index` of it), opened as the protocol does.
  HANDLE OpenDevice(Knobs knobs = {}, uint32_t index = 0) {
    // Points at the device added last. Tests that clear devices_ call OpenDevice again before they
    // use it.
    device_ = &AddDevice("dev", 3, knobs);
    winhost::UseDriveMap({ImageDrive(1, "dev", index)});
    HANDLE h = OpenPhysicalDrive(1);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return h;
  }
  // The OUT phases of `command` the device has seen.
  std::vector<simdevice::PhaseRecord> OutPhases(uint32_t command) const {
    std::vector<simdevice::PhaseRecord> out;
    // Matches on the two command bytes, low byte first: 0xBEC6 is looked for as C6, BE. OUT phases
    // that the device was told to fail are logged too, so retries can be counted here.
    for (const auto& r : device_->Phases())
      if (r.direction == 0 && r.data[0] == uint8_t(command) && r.data[1] == uint8_t(command >> 8)) out.push_back(r);
    return out;
  }
  // The parameter takes bytes 4 to 7, low byte first: 00 01 00 01 reads as 0x01000100.
  static uint32_t Parameter(const simdevice::PhaseRecord& r) {
    return uint32_t(r.data[4]) | uint32_t(r.data[5]) << 8 | uint32_t(r.data[6]) << 16 | uint32_t(r.data[7]) << 24;
  }
  simdevice::SimulatedDevice* device_ = nullptr;
};

TEST_F(DeviceProtocol, PacketAndReplyImagesAreLittleEndianWithTheCodeAtZero) {
  DeviceCommandPacket p;
  p.command = 0xBEC6;
  p.parameter = 0x01000100;
  // Data byte i holds i, so with the data starting at byte 8 the last one, 255, must land at 8 +
  // 255 = 263.
  std::iota(p.data.begin(), p.data.end(), uint8_t(0));
  DevicePacketBytes b = EncodeDeviceCommandPacket(p);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 10),
            (std::vector<uint8_t>{0xC6, 0xBE, 0, 0, 0x00, 0x01, 0x00, 0x01, 0, 1}));
  EXPECT_EQ(b[263], 255);
  DeviceCommandPacket back = DecodeDeviceCommandPacket(b);
  EXPECT_EQ(back.parameter, p.parameter);
  EXPECT_EQ(back.data, p.data);
  DeviceReply r;
  // An accepted reply carries the command's own code with the top bit set, here 0x8000BECD for
  // 0xBECD. The value follows at byte 4.
  r.status = 0x8000BECD;
  r.value = 0x11223344;
  DevicePacketBytes rb = EncodeDeviceReply(r);
  EXPECT_EQ(std::vector<uint8_t>(rb.begin(), rb.begin() + 8), (std::vector<uint8_t>{0xCD, 0xBE, 0, 0x80, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(DecodeDeviceReply(rb).value, r.value);
}

TEST_F(DeviceProtocol, EveryCommandOnTheWireHasItsFramingAndPauses) {
  HANDLE h = OpenDevice({}, 1);
  ASSERT_TRUE(IdentifyDevice(h));
  EXPECT_EQ(QueryDriveIndex(h, 1), DRIVE_INDEX_MATCH);
  std::vector<uint8_t> boot(512);
  std::iota(boot.begin(), boot.end(), uint8_t(7));
  // 512 bytes go out as two packets of 256, for offsets 0x100 and 0x200, which are the two BEC6
  // lines expected below.
  EXPECT_TRUE(SendBootCodePackets(h, boot.data(), 512, 0x100));
  EXPECT_TRUE(CommitBootCode(h, 512));
  EXPECT_TRUE(ShowDeviceProgress(h, 50));
  CloseHandle(h);
  // Opens and identifies the drive by itself, which is why the log shows another identify before
  // BEC1.
  EXPECT_TRUE(SendFinish(1));
  device_->SetKnobs({.failOut = 1});
  EXPECT_FALSE(SendDiskScan(1, 0x105));  // the identify's OUT phase fails: no pause, nothing more
  EXPECT_TRUE(SendDiskScan(1, 0x105));
  h = OpenPhysicalDrive(1);
  ASSERT_TRUE(IdentifyDevice(h));
  // Set only after the identify, so that the one failure strikes the finish packet and not the
  // identify.
  device_->SetKnobs({.failOut = 1});
  DevicePacketBytes finish = EncodeDeviceCommandPacket({.command = CMD_UPDATE_FINISHED});
  EXPECT_FALSE(SendDeviceCommandNoReply(h, finish.data(), DEVICE_PACKET_SIZE));  // still paused
  CloseHandle(h);

  // The checker gets the device's log and the clock's final time. The pause after the last command
  // has no later phase to show it, so it can be seen only from that time.
  auto r = testsupport::RunOracle("tests/pcflasher/oracles/device_wire.py", Path("dev.log"),
                                  std::to_string(clock_.NowMs()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  char identify[64];
  std::snprintf(identify, sizeof identify, "BECD %08X reply 8000BECD %08X\n", SIMULATED_DEVICE_IDENTIFY_CHALLENGE,
                SIMULATED_DEVICE_IDENTIFY_ANSWER);
  std::string id = identify;
  // The substr takes the eight hex digits of the challenge that follow "BECD ", for the identify
  // whose OUT phase failed. The finish and disk scan lines have no reply because none is read for
  // them.
  EXPECT_EQ(r.output, id +
                          "BEC5 00000001 reply 8000BEC5 00000001\n"
                          "BEC6 01000100 reply 8000BEC6 00000000\n"
                          "BEC6 02000100 reply 8000BEC6 00000000\n"
                          "BEC7 00000200 reply 8000BEC7 00000200\n"
                          "BEDC 00000032 reply 8000BEDC 00000000\n" +
                          id + "BEC1 00000000\n" +
                          "BECD " + id.substr(5, 8) + " out-failed\n" + id + "BEC2 00000005\n" + id +
                          "BEC1 00000000 out-failed\n");
  // Two finish commands appear on the wire but only one here, because the one whose OUT phase
  // failed never took effect.
  EXPECT_EQ(device_->Finishes(), std::vector<uint32_t>{0});
  // Only the low byte of the drive number is sent: 0x105 arrives as 5.
  EXPECT_EQ(device_->DiskScans(), std::vector<uint32_t>{5});
  EXPECT_FALSE(device_->SawCommandBeforeIdentify());
}

TEST_F(DeviceProtocol, IdentifyFailsForEveryWrongAnswer) {
  struct Case {
    const char* what;
    Knobs knobs;
    bool identifyFirst;  // an accepted identify just before, so an old reply would be in the buffer
  } cases[] = {
      {"accepted", {}, false},
      {"wrong answer", {.wrongIdentify = true}, false},
      {"status of another command", {.rejectCommand = CMD_IDENTIFY, .rejectTimes = 1}, false},
      {"failed OUT phase", {.failOut = 1}, false},
      {"failed IN phase", {.failIn = 1}, false},
      {"IN phase without data", {.emptyIn = 1}, false},
      {"IN phase without data after an accepted reply", {.emptyIn = 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE h = OpenDevice();
    if (c.identifyFirst) {
      ASSERT_TRUE(IdentifyDevice(h));
    }
    // Set after the optional first identify, so that the fault strikes the one under test.
    device_->SetKnobs(c.knobs);
    EXPECT_EQ(IdentifyDevice(h), std::string(c.what) == "accepted");
    CloseHandle(h);
    devices_.clear();
  }
}

TEST_F(DeviceProtocol, AnInPhaseWithoutDataLeavesNoOlderReplyInTheBuffer) {
  HANDLE h = OpenDevice();
  DevicePacketBytes identify =
      EncodeDeviceCommandPacket({.command = CMD_IDENTIFY, .parameter = SIMULATED_DEVICE_IDENTIFY_CHALLENGE});
  DevicePacketBytes reply{};
  ASSERT_TRUE(TransactDeviceCommand(h, identify.data(), DEVICE_PACKET_SIZE, reply.data(), DEVICE_PACKET_SIZE));
  ASSERT_EQ(DecodeDeviceReply(reply).status, REPLY_ACCEPTED | CMD_IDENTIFY);
  device_->SetKnobs({.emptyIn = 1});
  // The buffer still holds the accepted reply from the first call. Both phases succeed, so the
  // call returns true, and the zeros checked next can only come from the buffer having been
  // cleared.
  EXPECT_TRUE(TransactDeviceCommand(h, identify.data(), DEVICE_PACKET_SIZE, reply.data(), DEVICE_PACKET_SIZE));
  EXPECT_EQ(reply, DevicePacketBytes{});  // the phase went through, the reply is empty
  CloseHandle(h);
}

TEST_F(DeviceProtocol, DrivesWithoutTheirDeviceFailEveryPhase) {
  // The device has a single drive, so drive 2 below, mapped to its index 2, lies outside it. Drive
  // 1 names no device and drive 3 names one that doesn't exist.
  device_ = &AddDevice("dev", 1);
  auto absent = ImageDrive(3, "nobody");  // no device listens there
  winhost::UseDriveMap({ImageDrive(1, ""), ImageDrive(2, "dev", 2), absent});
  for (int drive : {1, 2, 3}) {
    HANDLE h = OpenPhysicalDrive(drive);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << drive;  // the disk itself opens
    EXPECT_FALSE(IdentifyDevice(h)) << drive;
    uint8_t packet[DEVICE_PACKET_SIZE] = {};
    EXPECT_FALSE(SendDeviceCommandNoReply(h, packet, DEVICE_PACKET_SIZE)) << drive;
    CloseHandle(h);
  }
  EXPECT_TRUE(device_->Phases().empty());  // a drive index beyond the device's drives is refused
}

TEST_F(DeviceProtocol, AnInvalidHandleFailsWithoutAPhase) {
  // A working device is present, so the empty phase log at the end shows that nothing was sent and
  // not that nobody was listening.
  OpenDevice();
  for (HANDLE h : {INVALID_HANDLE_VALUE, HANDLE(nullptr)}) {
    EXPECT_FALSE(IdentifyDevice(h));
    EXPECT_EQ(QueryDriveIndex(h, 0), DRIVE_INDEX_UNKNOWN);
    EXPECT_FALSE(ShowDeviceProgress(h, 1));
    uint8_t packet[DEVICE_PACKET_SIZE] = {};
    EXPECT_FALSE(SendDeviceCommandNoReply(h, packet, DEVICE_PACKET_SIZE));
  }
  EXPECT_TRUE(device_->Phases().empty());
  // The pauses are skipped as well, so a bad handle costs no time.
  EXPECT_TRUE(clock_.Waits().empty());
}

TEST_F(DeviceProtocol, DriveIndexAnswers) {
  // DRIVE_INDEX_OTHER needs an accepted reply that names a different index. A rejection, a failed
  // phase or an empty reply says nothing about the drive and gives DRIVE_INDEX_UNKNOWN.
  struct Case {
    const char* what;
    Knobs knobs;
    uint32_t asked;
    int expected;
  } cases[] = {
      {"own index", {}, 2, DRIVE_INDEX_MATCH},
      {"another index asked", {}, 0, DRIVE_INDEX_OTHER},
      {"device answers another index", {.wrongIndex = true}, 2, DRIVE_INDEX_OTHER},
      {"command rejected", {.noDriveIndex = true}, 2, DRIVE_INDEX_UNKNOWN},
      {"failed OUT phase", {.failOut = 1}, 2, DRIVE_INDEX_UNKNOWN},
      {"failed IN phase", {.failIn = 1}, 2, DRIVE_INDEX_UNKNOWN},
      {"IN phase without data", {.emptyIn = 1}, 2, DRIVE_INDEX_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE h = OpenDevice({}, 2);
    ASSERT_TRUE(IdentifyDevice(h));
    device_->SetKnobs(c.knobs);
    EXPECT_EQ(QueryDriveIndex(h, c.asked), c.expected);
    // An IN phase without data right after an accepted reply of the same command.
    device_->SetKnobs({});
    // Leaves an accepted reply with the right index behind. If it were still in the buffer, the
    // empty phase that follows would read as a match.
    ASSERT_EQ(QueryDriveIndex(h, 2), DRIVE_INDEX_MATCH);
    device_->SetKnobs({.emptyIn = 1});
    EXPECT_EQ(QueryDriveIndex(h, 2), DRIVE_INDEX_UNKNOWN);
    CloseHandle(h);
    devices_.clear();
  }
}

TEST_F(DeviceProtocol, AReplyWithAnotherCommandsStatusFailsEveryCommand) {
  // 256 bytes is the smallest piece SendBootCodePackets takes.
  uint8_t boot[256] = {};
  struct Case {
    uint32_t command;
    std::function<bool(HANDLE)> accepted;
  } cases[] = {
      {CMD_IDENTIFY, [](HANDLE h) { return IdentifyDevice(h); }},
      {CMD_DRIVE_INDEX, [](HANDLE h) { return QueryDriveIndex(h, 0) == DRIVE_INDEX_MATCH; }},
      {CMD_BOOT_CODE_PACKET, [&](HANDLE h) { return SendBootCodePackets(h, boot, 256, 0); }},
      {CMD_BOOT_CODE_COMMIT, [](HANDLE h) { return CommitBootCode(h, 0); }},
      {CMD_SHOW_PROGRESS, [](HANDLE h) { return ShowDeviceProgress(h, 5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    HANDLE h = OpenDevice();
    ASSERT_TRUE(IdentifyDevice(h));
    // The same call succeeds before the rejection is switched on, so the failure after it is due
    // to the reply's status alone.
    EXPECT_TRUE(c.accepted(h));
    // One rejection wouldn't be enough for every command, because the progress command tries up to
    // six times.
    device_->SetKnobs({.rejectCommand = c.command, .rejectTimes = simdevice::ALWAYS});
    EXPECT_FALSE(c.accepted(h));
    CloseHandle(h);
    devices_.clear();
  }
}

TEST_F(DeviceProtocol, BootCodePacketsCarryWholePiecesBelowTheLimit) {
  HANDLE h = OpenDevice();
  ASSERT_TRUE(IdentifyDevice(h));
  size_t before = device_->Phases().size();
  std::vector<uint8_t> code(768);
  for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i * 7 + 3);

  struct Refused {
    // Lengths must be nonzero multiples of 256 and the piece must end by 65536. 512 bytes at 65280
    // would end at 65792, while 256 bytes there end exactly at the limit and are accepted further
    // down.
    uint32_t length, offset;
  } refused[] = {{255, 0}, {256, 65536}, {512, 65280}, {0, 0}};
  for (const auto& c : refused) EXPECT_FALSE(SendBootCodePackets(h, code.data(), c.length, c.offset)) << c.offset;
  EXPECT_EQ(device_->Phases().size(), before);  // nothing sent

  ASSERT_TRUE(SendBootCodePackets(h, code.data(), 512, 0x100));
  auto packets = OutPhases(CMD_BOOT_CODE_PACKET);
  ASSERT_EQ(packets.size(), 2u);
  // The upper half of the parameter is the packet's offset and the lower half its length: 0x0100
  // and 0x0100 here, then 0x0200 and 0x0100 for the second packet.
  EXPECT_EQ(Parameter(packets[0]), 0x01000100u);
  EXPECT_EQ(Parameter(packets[1]), 0x02000100u);
  EXPECT_TRUE(std::equal(code.begin(), code.begin() + 256, packets[0].data.begin() + 8));
  EXPECT_TRUE(std::equal(code.begin() + 256, code.begin() + 512, packets[1].data.begin() + 8));
  auto store = device_->BootCode();
  // The device stores the bytes at the offset asked for, so the comparison starts at 0x100.
  EXPECT_TRUE(std::equal(code.begin(), code.begin() + 512, store.begin() + 0x100));

  // Only the length that was just sent, 512, is accepted.
  EXPECT_FALSE(CommitBootCode(h, 513));
  EXPECT_TRUE(CommitBootCode(h, 512));
  EXPECT_TRUE(SendBootCodePackets(h, code.data(), 256, 65280));  // the last packet the field can address

  // A rejected second packet ends the piece at once.
  device_->SetKnobs({.rejectCommand = CMD_BOOT_CODE_PACKET, .rejectTimes = 1, .rejectAfter = 1});
  EXPECT_FALSE(SendBootCodePackets(h, code.data(), 768, 0));
  // Two packets from the first send, one from the send at 65280 and two from this one. The third
  // packet of the 768 bytes was never sent.
  EXPECT_EQ(OutPhases(CMD_BOOT_CODE_PACKET).size(), 2u + 1u + 2u);
  CloseHandle(h);
}

TEST_F(DeviceProtocol, ProgressTriesSixTimes) {
  HANDLE h = OpenDevice();
  ASSERT_TRUE(IdentifyDevice(h));
  // Five rejections use up all but the last of the six tries, so the sixth is the one that gets
  // through.
  device_->SetKnobs({.rejectCommand = CMD_SHOW_PROGRESS, .rejectTimes = 5});
  EXPECT_TRUE(ShowDeviceProgress(h, 40));
  EXPECT_EQ(OutPhases(CMD_SHOW_PROGRESS).size(), 6u);
  // Rejected tries leave no trace in the recorded progress, so 40 appears once although it was
  // sent six times.
  EXPECT_EQ(device_->Progress(), std::vector<uint32_t>{40});
  device_->SetKnobs({.rejectCommand = CMD_SHOW_PROGRESS, .rejectTimes = simdevice::ALWAYS});
  EXPECT_FALSE(ShowDeviceProgress(h, 41));
  // Six more tries, and then it gives up: 6 + 6 = 12.
  EXPECT_EQ(OutPhases(CMD_SHOW_PROGRESS).size(), 12u);
  CloseHandle(h);
}

// A device that rejects the progress is still there; one that answers none of the six tries is gone.
TEST_F(DeviceProtocol, ProgressTellsARejectingDeviceFromOneThatIsGone) {
  struct Case {
    const char* what;
    Knobs knobs;
    // One rejection among the six tries is enough for Rejected, even when the other five fail in
    // transport. NoReply means that no try got an answer.
    DeviceAnswer answer;
    // A device that was pulled out logs nothing, so its count is 0, while a failed OUT phase on a
    // present device still counts.
    size_t outPhasesLogged;
  } cases[] = {
      {"accepted", {}, DeviceAnswer::Accepted, 1},
      {"five transport failures", {.failOut = 5}, DeviceAnswer::Accepted, 6},
      {"six transport failures", {.failOut = 6}, DeviceAnswer::NoReply, 6},
      {"six failed replies", {.failIn = 6}, DeviceAnswer::NoReply, 6},
      {"rejected every time", {.rejectCommand = CMD_SHOW_PROGRESS, .rejectTimes = simdevice::ALWAYS},
       DeviceAnswer::Rejected, 6},
      {"rejected once, then no reply", {.failOut = 5, .rejectCommand = CMD_SHOW_PROGRESS, .rejectTimes = 1},
       DeviceAnswer::Rejected, 6},
      {"pulled out after its first answer", {.vanishCommand = CMD_SHOW_PROGRESS, .vanishAfter = 1},
       DeviceAnswer::NoReply, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE h = OpenDevice();
    ASSERT_TRUE(IdentifyDevice(h));
    device_->SetKnobs(c.knobs);
    bool pulled = c.knobs.vanishCommand != 0;
    // This call uses up the single answer the device gives before it vanishes. The phase count is
    // taken after it, so that only the tries under test are counted.
    if (pulled) ASSERT_TRUE(ShowDeviceProgress(h, 1));
    size_t before = OutPhases(CMD_SHOW_PROGRESS).size();
    EXPECT_EQ(ShowProgressOnDevice(h, 7), c.answer);
    EXPECT_EQ(OutPhases(CMD_SHOW_PROGRESS).size() - before, c.outPhasesLogged);
    if (pulled) EXPECT_TRUE(device_->Vanished());
    CloseHandle(h);
    devices_.clear();
  }
}

TEST_F(DeviceProtocol, ReplylessCommandsOpenIdentifySendAndClose) {
  device_ = &AddDevice("dev", 1);
  auto& stranger = AddDevice("other", 1, {.wrongIdentify = true});
  // Drive 0 is mapped to a working device, so its refusal below can't come from a missing drive.
  winhost::UseDriveMap({ImageDrive(0, "dev"), ImageDrive(1, "dev"), ImageDrive(2, "other")});
  // Taken before any command, as the level that the handle count must return to, after refused and
  // failed sends as well as after good ones.
  size_t handles = winhost::OpenHandleCount();

  EXPECT_FALSE(SendFinish(0));
  EXPECT_FALSE(SendDiskScan(0, 1));
  EXPECT_EQ(device_->Connections(), 0);  // drive 0 is never opened

  EXPECT_FALSE(SendFinish(2));
  EXPECT_FALSE(SendDiskScan(2, 1));
  EXPECT_EQ(stranger.Phases().size(), 4u);  // identify OUT and IN, twice: nothing after it
  EXPECT_FALSE(SendFinish(7));               // not in the map

  EXPECT_TRUE(SendDiskScan(1, 0x105));
  EXPECT_TRUE(SendFinish(1));
  // Drive number 0x105 is cut to its low byte, 5, and the failed sends to the other drives added
  // nothing to this list.
  EXPECT_EQ(device_->DiskScans(), std::vector<uint32_t>{5});
  EXPECT_EQ(device_->Finishes(), std::vector<uint32_t>{0});
  EXPECT_EQ(winhost::OpenHandleCount(), handles);  // every drive closed again
  EXPECT_FALSE(device_->SawCommandBeforeIdentify());
  EXPECT_FALSE(stranger.SawCommandBeforeIdentify());
}

}  // namespace
