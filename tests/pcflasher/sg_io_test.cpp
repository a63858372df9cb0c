// The SCSI pass-through of block devices as SG_IO requests, through an injected ioctl.
#include <scsi/sg.h>

#include <cstdlib>
#include <cstring>

#include "tests/pcflasher/tool_test_support.h"

namespace {

// Checks how a pass-through request becomes an SG_IO header, without a device. The injected ioctl
// copies each header, command and data block into this record, then plays the device's answer, and
// the tests compare the records with the requests they sent. A last test uses a real disk instead
// and is skipped unless the environment names one.
struct SeenRequest {
  sg_io_hdr_t hdr;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> data;
};

class SgIo : public tooltest::ToolTest {
 protected:
  // Answers SG_IO with `hostStatus` (or fails the call) and keeps what it was given.
  void Inject(int result, unsigned short hostStatus, unsigned char scsiStatus = 0) {
    // Each call replaces the answer given before, while seen_ keeps growing until the test ends.
    // The lambda holds this fixture, and ToolTest::TearDown resets the operations before the
    // fixture is gone.
    winhost::BlockDeviceOps ops;
    ops.ioctl = [this, result, hostStatus, scsiStatus](int fd, unsigned long request, void* argument) {
      EXPECT_EQ(fd, 42);
      EXPECT_EQ(request, static_cast<unsigned long>(SG_IO));
      auto* hdr = static_cast<sg_io_hdr_t*>(argument);
      // The header is copied before the status fields are filled in, and the command and data are
      // copied by value because their pointers belong to the caller.
      SeenRequest seen{*hdr, {hdr->cmdp, hdr->cmdp + hdr->cmd_len}, {}};
      auto* data = static_cast<uint8_t*>(hdr->dxferp);
      seen.data.assign(data, data + hdr->dxfer_len);
      // Filled only after the data was recorded, so seen.data shows what the caller sent and not
      // the reply.
      if (hdr->dxfer_direction == SG_DXFER_FROM_DEV) std::memset(data, 0x5A, hdr->dxfer_len);
      hdr->host_status = hostStatus;
      hdr->status = scsiStatus;
      seen_.push_back(seen);
      return result;
    };
    winhost::SetBlockDeviceOps(ops);
  }

  // A phase as the protocol frames it.
  static SCSI_PASS_THROUGH_DIRECT Request(bool in, uint8_t* buffer) {
    SCSI_PASS_THROUGH_DIRECT r;
    // Leaves the command bytes after the opcode at zero, which the header test relies on when it
    // compares all ten.
    std::memset(&r, 0, sizeof r);
    r.Length = 44;
    r.TargetId = 1;
    r.CdbLength = 10;
    r.SenseInfoLength = 24;
    r.DataIn = in ? SCSI_IOCTL_DATA_IN : SCSI_IOCTL_DATA_OUT;
    r.DataTransferLength = 264;
    // Given in seconds; the header carries milliseconds, so 2 must arrive as 2000 and 4 as 4000.
    r.TimeOutValue = in ? 2 : 4;
    r.DataBuffer = buffer;
    r.SenseInfoOffset = 48;
    r.Cdb[0] = in ? 0x89 : 0x88;
    return r;
  }

  std::vector<SeenRequest> seen_;
};

TEST_F(SgIo, PhasesBecomeSgIoHeadersWithTheFramingFields) {
  Inject(0, 0);
  uint8_t packet[264];
  // The pattern wraps after 255, so the last eight bytes are 0 to 7 again; a shifted or shortened
  // copy would still differ.
  for (int i = 0; i < 264; ++i) packet[i] = uint8_t(i);
  uint8_t reply[264] = {};
  auto out = Request(false, packet);
  auto in = Request(true, reply);
  // The out phase goes first, so seen_[0] is the write and seen_[1] the read in the table below.
  ASSERT_TRUE(winhost::SgIoPhase(42, &out));
  ASSERT_TRUE(winhost::SgIoPhase(42, &in));
  ASSERT_EQ(seen_.size(), 2u);
  struct Expect {
    int direction;
    uint8_t opcode;
    unsigned timeout;
  } expect[] = {{SG_DXFER_TO_DEV, 0x88, 4000}, {SG_DXFER_FROM_DEV, 0x89, 2000}};
  for (int i = 0; i < 2; ++i) {
    const auto& s = seen_[size_t(i)];
    EXPECT_EQ(s.hdr.interface_id, 'S');
    EXPECT_EQ(s.hdr.dxfer_direction, expect[i].direction);
    EXPECT_EQ(s.hdr.cmd_len, 10);
    std::vector<uint8_t> cdb(10, 0);
    cdb[0] = expect[i].opcode;
    EXPECT_EQ(s.cdb, cdb);
    EXPECT_EQ(s.hdr.dxfer_len, 264u);
    EXPECT_EQ(s.hdr.timeout, expect[i].timeout);
    EXPECT_EQ(s.hdr.mx_sb_len, 24);
    EXPECT_NE(s.hdr.sbp, nullptr);
  }
  EXPECT_EQ(seen_[0].data, std::vector<uint8_t>(packet, packet + 264));
  EXPECT_EQ(reply[0], 0x5A);  // the reply lands in the caller's buffer
}

TEST_F(SgIo, TransportErrorsFailThePhaseAndTheScsiStatusDoesNot) {
  struct Case {
    const char* what;
    int result;
    unsigned short hostStatus;
    unsigned char scsiStatus;
    bool through;
  } cases[] = {
      {"done", 0, 0, 0, true},
      {"check condition", 0, 0, 0x02, true},
      {"ioctl refused", -1, 0, 0, false},
      {"time-out", 0, 0x03, 0, false},   // DID_TIME_OUT
      {"lost device", 0, 0x01, 0, false},  // DID_NO_CONNECT
  };
  for (const auto& c : cases) {
    Inject(c.result, c.hostStatus, c.scsiStatus);
    uint8_t buffer[264] = {};
    auto r = Request(true, buffer);
    // A SCSI status of 0x02 still counts as a phase that got through; a failed ioctl or a non-zero
    // host status does not.
    EXPECT_EQ(winhost::SgIoPhase(42, &r), c.through) << c.what;
  }
}

// Only with root and a real removable disk named in PCFLASHER_TEST_SG_DEVICE (e.g. /dev/sdb): the
// phases reach it by SG_IO, and a disk that is not the simulated device does not identify.
TEST_F(SgIo, ARealDiskAnswersThePassThroughButDoesNotIdentify) {
  const char* disk = std::getenv("PCFLASHER_TEST_SG_DEVICE");
  if (!disk || !*disk) GTEST_SKIP() << "no disk named (PCFLASHER_TEST_SG_DEVICE, root)";
  winhost::DriveMapEntry e;
  e.number = 1;
  e.source = disk;
  e.removable = true;
  winhost::UseDriveMap({e});
  HANDLE h = OpenPhysicalDrive(1);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "opening " << disk << " needs root";
  DISK_GEOMETRY_EX g;
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &g, sizeof g, &returned, nullptr));
  // Accepts larger sectors too, such as 4096 bytes, which is 8 times 512.
  EXPECT_EQ(g.Geometry.BytesPerSector % 512, 0u);
  EXPECT_FALSE(IdentifyDevice(h));
  CloseHandle(h);
}

}  // namespace
