// Physical drives of the host layer: the drive map, image drives with the unbuffered rules and
// fault knobs, geometry, and block devices through injected host calls.
#include <linux/fs.h>
#include <scsi/sg.h>

#include <cstdlib>
#include <cstring>

#include "tests/pcflasher/tool_test_support.h"
#include "tools/pcflasher/platform/handles.h"
#include "tools/pcflasher/platform/window.h"

namespace {

using winhost::DriveMapEntry;

// Drives the host layer's Windows-style file calls against temporary image files, faked block
// devices and, when one is named, a real loop device. Most tests first install their drives,
// through a drive map or through injected host calls, then open a drive by its \\.\PHYSICALDRIVE
// name and check results, error codes and the bytes left in the image. Map parsing, device polling
// and block geometry are called directly, without a handle. The installed map or host calls are
// shared state that later opens consult, so installing has to come first.
class PlatformDrives : public tooltest::ToolTest {
 protected:
  // Unbuffered unless the caller passes 0, so tests that use plain stack arrays or odd lengths
  // pass 0 to stay clear of the alignment rules. OPEN_EXISTING makes a drive that isn't there fail
  // instead of being created.
  HANDLE Open(const char* path, DWORD flags = FILE_FLAG_NO_BUFFERING) {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       flags, nullptr);
  }
};

TEST_F(PlatformDrives, DriveMapLinesAndTheirErrors) {
  std::vector<DriveMapEntry> entries;
  std::string error;
  ASSERT_TRUE(winhost::ParseDriveMap("# drives\n"
                                     "3 /tmp/a.img removable device=/tmp/d.sock index=2 fail-writes=4\n"
                                     "\n"
                                     "0 /dev/loop7 fixed sector=4096 fail-reads=1  # trailing comment\n",
                                     &entries, &error))
      << error;
  ASSERT_EQ(entries.size(), 2u);
  // Entries keep the order of their lines, not of their numbers: drive 3 comes before drive 0.
  EXPECT_EQ(entries[0].number, 3);
  EXPECT_EQ(entries[0].source, "/tmp/a.img");
  EXPECT_TRUE(entries[0].removable);
  // The first line has no sector option, so 512 is the default.
  EXPECT_EQ(entries[0].sectorSize, 512u);
  EXPECT_EQ(entries[0].device, "/tmp/d.sock");
  EXPECT_EQ(entries[0].deviceDrive, 2u);
  EXPECT_EQ(entries[0].failWrites, 4u);
  EXPECT_FALSE(entries[1].removable);
  EXPECT_EQ(entries[1].sectorSize, 4096u);
  EXPECT_EQ(entries[1].failReads, 1u);

  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"10 a.img removable\n", "drive map line 1: drive number must be 0 to 9"},
      {"x a.img removable\n", "drive map line 1: drive number must be 0 to 9"},
      {"1 a.img\n", "drive map line 1: expected: NUMBER SOURCE removable|fixed [options]"},
      {"1 a.img removable index=3\n", "drive map line 1: bad option \"index=3\""},
      {"1 a.img removable sector=1000\n", "drive map line 1: bad option \"sector=1000\""},
      {"1 a.img fixed\n\n1 b.img fixed\n", "drive map line 3: drive 1 is mapped twice"},
  };
  for (const auto& b : bad) {
    // One default entry goes in beforehand, so a parser that cleared the list or appended to it
    // before failing would change the size checked below.
    entries = {{}};
    EXPECT_FALSE(winhost::ParseDriveMap(b.text, &entries, &error)) << b.text;
    // rfind from position 0 can match only at the start, so the message is compared as a prefix
    // and may go on after it.
    EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    EXPECT_EQ(entries.size(), 1u);  // the caller's list is left as it was
  }
  EXPECT_FALSE(winhost::LoadDriveMap(Path("none.map"), &error));
  EXPECT_NE(error.find("none.map"), std::string::npos);
}

TEST_F(PlatformDrives, PhysicalDriveNumbersOpenTheirMapEntries) {
  WriteBytes("drives.map", "3 " + Path("three.img") + " removable\n");
  WriteBytes("three.img", std::string(4096, 'x'));
  std::string error;
  ASSERT_TRUE(winhost::LoadDriveMap(Path("drives.map"), &error)) << error;
  HANDLE h = Open("\\\\.\\PHYSICALDRIVE3", 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[512] = {};
  DWORD n = 0;
  EXPECT_TRUE(ReadFile(h, buf, 512, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), std::string(512, 'x'));
  CloseHandle(h);
  h = Open("\\\\.\\physicaldrive3");  // a listed name, any letter case
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Near misses: a number not in the map, no number, a drive letter, and extra text after a listed
  // number.
  for (const char* other : {"\\\\.\\PHYSICALDRIVE4", "\\\\.\\PHYSICALDRIVE", "\\\\.\\C:", "\\\\.\\PHYSICALDRIVE3x"}) {
    EXPECT_EQ(Open(other), INVALID_HANDLE_VALUE) << other;
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

TEST_F(PlatformDrives, UnbufferedImageHandlesRefuseUnalignedTransfersAndWriteNothing) {
  winhost::UseDriveMap({ImageDrive(1, "", 0, 8192)});
  HANDLE h = Open("\\\\.\\PHYSICALDRIVE1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Page-aligned memory meets the buffer rule by itself, so a case's bufferShift is the only thing
  // that can misalign it.
  auto* buffer = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 4096, 0u);
  std::memset(buffer, 0xAB, 4096);
  // Starts at a nonzero value so that the 0 expected after a refusal proves the call set it.
  DWORD n = 99;
  LARGE_INTEGER at{0};

  // Each row breaks one rule and keeps the other two, such as offset 100 with a full 512-byte
  // length and an aligned buffer. A refusal therefore points to that rule.
  struct Case {
    const char* what;
    int64_t offset;
    DWORD length;
    size_t bufferShift;
  } refused[] = {{"offset", 100, 512, 0}, {"length", 512, 100, 0}, {"buffer", 512, 512, 8}};
  for (const auto& c : refused) {
    at.QuadPart = c.offset;
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    EXPECT_FALSE(WriteFile(h, buffer + c.bufferShift, c.length, &n, nullptr)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(h, buffer + c.bufferShift, c.length, &n, nullptr)) << c.what;
  }
  EXPECT_EQ(ReadBytes("drive1.img"), std::string(8192, '\0'));

  at.QuadPart = 1024;
  ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
  EXPECT_TRUE(WriteFile(h, buffer, 512, &n, nullptr));
  EXPECT_EQ(n, 512u);
  at.QuadPart = 7680;  // the last sector; one more would grow the disk
  ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
  // Offset 7680 is 15 * 512 and 1024 is two sectors, so alignment is fine and the refusal comes
  // from the end of the disk: the write would reach 8704 in an image of 8192 bytes.
  EXPECT_FALSE(WriteFile(h, buffer, 1024, &n, nullptr));
  std::string image = ReadBytes("drive1.img");
  EXPECT_EQ(image.size(), 8192u);
  EXPECT_EQ(image.substr(1024, 512), std::string(512, '\xAB'));
  // The good write ended at 1024 + 512 = 1536. A refused write that had still stored its first
  // sector would show up at 7680.
  EXPECT_EQ(image.find('\xAB', 1536), std::string::npos);
  CloseHandle(h);

  // A buffered handle of the same drive takes any transfer.
  h = Open("\\\\.\\PHYSICALDRIVE1", 0);
  at.QuadPart = 3;
  ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
  // Offset 3, length 5 and a buffer one byte past a page break all three unbuffered rules at once.
  EXPECT_TRUE(WriteFile(h, buffer + 1, 5, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(ReadBytes("drive1.img").substr(3, 5), std::string(5, '\xAB'));
  VirtualFree(buffer, 0, MEM_RELEASE);
}

TEST_F(PlatformDrives, FaultKnobsFailTheNextReadsAndWrites) {
  auto e = ImageDrive(2, "", 0, 4096);
  e.failReads = 2;
  e.failWrites = 1;
  winhost::UseDriveMap({e});
  HANDLE h = Open("\\\\.\\PHYSICALDRIVE2", 0);
  char buf[512] = {'z'};
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(h, buf, 512, &n, nullptr));
  HANDLE second = Open("\\\\.\\PHYSICALDRIVE2", 0);  // the count belongs to the drive, not the handle
  EXPECT_FALSE(ReadFile(second, buf, 512, &n, nullptr));
  // The two failed reads, one on each handle, used up failReads = 2. This one succeeds and moves h
  // from 0 to 512.
  EXPECT_TRUE(ReadFile(h, buf, 512, &n, nullptr));
  // Reads don't use up the write count, so the single write fault is still pending here.
  EXPECT_FALSE(WriteFile(h, "z", 1, &n, nullptr));
  EXPECT_EQ(ReadBytes("drive2.img"), std::string(4096, '\0'));
  EXPECT_TRUE(WriteFile(h, "z", 1, &n, nullptr));
  CloseHandle(h);
  CloseHandle(second);
  // The failed write left h's position at 512, where the successful read had put it, so the
  // retried byte lands there.
  EXPECT_EQ(ReadBytes("drive2.img")[512], 'z');
}

TEST_F(PlatformDrives, ImageGeometryIsTheMapsFlagSectorAndFileSize) {
  auto fixed = ImageDrive(5, "", 0, 3 * 1024 * 1024);
  fixed.removable = false;
  winhost::UseDriveMap({ImageDrive(4, "", 0, 1536 * 1024), fixed});
  struct Case {
    const char* path;
    int32_t media;
    int64_t size;
  } cases[] = {{"\\\\.\\PHYSICALDRIVE4", RemovableMedia, 1536 * 1024}, {"\\\\.\\PHYSICALDRIVE5", FixedMedia, 3 << 20}};
  for (const auto& c : cases) {
    HANDLE h = Open(c.path);
    uint8_t answer[33] = {};  // the tool's 33-byte answer buffer
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, answer, sizeof answer, &returned,
                                nullptr));
    DISK_GEOMETRY_EX g;
    // Only the answered 33 bytes are copied. The fields checked below lie within the first 32: 24
    // of geometry, then 8 of DiskSize.
    std::memcpy(&g, answer, sizeof answer);
    EXPECT_EQ(g.Geometry.MediaType, c.media);
    EXPECT_EQ(g.Geometry.BytesPerSector, 512u);
    EXPECT_EQ(g.DiskSize.QuadPart, c.size);
    LARGE_INTEGER size{0};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, c.size);
    CloseHandle(h);
  }
}

// Fake host calls: a removable flag per name under /sys/block and the two geometry ioctls.
class FakeBlockHost {
 public:
  // Maps a block device name to the text of its removable file, newline included.
  std::map<std::string, std::string> removable;
  int sector = 512;
  uint64_t size = 0;
  // The lambdas capture this, so they read the members at call time. A test can change them after
  // installing the ops, but the host must outlive every call made through them.
  winhost::BlockDeviceOps Ops() {
    winhost::BlockDeviceOps ops;
    ops.listSysBlock = [this] {
      std::vector<std::string> names;
      for (const auto& [name, flag] : removable) names.push_back(name);
      // The map iterates in ascending order; reversing it means that a sorted result can only come
      // from the code under test.
      std::reverse(names.begin(), names.end());  // the directory's order is not the drives' order
      return names;
    };
    ops.readSysFile = [this](const std::string& path) -> std::optional<std::string> {
      for (const auto& [name, flag] : removable)
        if (path == "/sys/block/" + name + "/removable") return flag;
      return std::nullopt;
    };
    // The descriptor is ignored, which lets tests pass -1. BLKSSZGET fills an int and BLKGETSIZE64
    // a 64-bit value, so each needs its own cast.
    ops.ioctl = [this](int, unsigned long request, void* argument) {
      if (request == BLKSSZGET) *static_cast<int*>(argument) = sector;
      else if (request == BLKGETSIZE64) *static_cast<uint64_t*>(argument) = size;
      else return -1;
      return 0;
    };
    return ops;
  }
};

TEST_F(PlatformDrives, WithoutAMapTheRemovableBlockDevicesAreNumberedInNameOrder) {
  FakeBlockHost host;
  host.removable = {{"sda", "0\n"}, {"sdc", "1\n"}, {"sdb", "1\n"}, {"loop0", "0\n"}, {"mmcblk0", "1\n"}};
  winhost::SetBlockDeviceOps(host.Ops());
  EXPECT_EQ(winhost::RemovableBlockDevices(), (std::vector<std::string>{"mmcblk0", "sdb", "sdc"}));
  EXPECT_EQ(Open("\\\\.\\PHYSICALDRIVE0"), INVALID_HANDLE_VALUE);  // 0 stays empty
  // Three devices are removable, so counting from 1 uses up numbers 1 to 3 and 4 is the first free
  // one.
  EXPECT_EQ(Open("\\\\.\\PHYSICALDRIVE4"), INVALID_HANDLE_VALUE);
}

TEST_F(PlatformDrives, ADeviceChangeIsNoticedWhenARemovableDiskComesOrGoes) {
  FakeBlockHost host;
  winhost::SetBlockDeviceOps(host.Ops());
  struct Step {
    std::map<std::string, std::string> disks;
    // 1 for an arrival, -1 for a removal, 0 for neither. An arrival wins when both happen.
    int change;
  } steps[] = {
      {{{"sda", "0\n"}, {"sdb", "1\n"}}, 0},                   // the first look notes what is there
      {{{"sda", "0\n"}, {"sdb", "1\n"}}, 0},
      {{{"sda", "0\n"}, {"sdb", "1\n"}, {"sdc", "1\n"}}, 1},
      {{{"sda", "0\n"}, {"sdc", "1\n"}}, -1},
      {{{"sda", "0\n"}, {"sdd", "1\n"}}, 1},                   // one went and one came
      {{{"sda", "0\n"}, {"sdd", "1\n"}, {"sde", "0\n"}}, 0},  // a fixed disk is no device
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    host.removable = steps[i].disks;
    // Each poll is compared with the one before, so the steps depend on their order. Going from
    // sdc to sdd keeps the count at one yet reports 1, so names are compared, not totals.
    EXPECT_EQ(winhost::PollDeviceChange(), steps[i].change) << i;
  }
}

TEST_F(PlatformDrives, BlockDeviceGeometryTakesTheMapsRemovableFlagOverSys) {
  FakeBlockHost host;
  host.removable = {{"loop3", "0\n"}, {"sdb", "1\n"}};
  host.sector = 4096;
  // 8 GiB doesn't fit in 32 bits; a size cut to 32 bits would come out as 0.
  host.size = 1ull << 33;
  winhost::SetBlockDeviceOps(host.Ops());
  struct Case {
    const char* name;
    // nullopt means the map doesn't decide, leaving it to the /sys flag. The name "gone" has no
    // such flag and counts as fixed.
    std::optional<bool> map;
    int32_t media;
  } cases[] = {{"loop3", true, RemovableMedia},
               {"loop3", std::nullopt, FixedMedia},
               {"sdb", std::nullopt, RemovableMedia},
               {"sdb", false, FixedMedia},
               {"gone", std::nullopt, FixedMedia}};
  for (const auto& c : cases) {
    DISK_GEOMETRY_EX g;
    ASSERT_TRUE(winhost::BlockDeviceGeometry(-1, c.name, c.map, &g));
    EXPECT_EQ(g.Geometry.MediaType, c.media) << c.name;
    EXPECT_EQ(g.Geometry.BytesPerSector, 4096u);
    EXPECT_EQ(uint64_t(g.DiskSize.QuadPart), 1ull << 33);
  }
  // The fake ioctl still reports success, so the failure expected below comes from the zero sector
  // size itself.
  host.sector = 0;
  winhost::SetBlockDeviceOps(host.Ops());
  DISK_GEOMETRY_EX g;
  EXPECT_FALSE(winhost::BlockDeviceGeometry(-1, "sdb", std::nullopt, &g));
}

// Only with root and a loop device named in PCFLASHER_TEST_LOOP_DEVICE (e.g. /dev/loop0).
TEST_F(PlatformDrives, LoopDeviceInTheMapIsRemovableAndReadable) {
  const char* loop = std::getenv("PCFLASHER_TEST_LOOP_DEVICE");
  // An unset variable and an empty one both skip the test.
  if (!loop || !*loop) GTEST_SKIP() << "no loop device named (PCFLASHER_TEST_LOOP_DEVICE, root)";
  DriveMapEntry e;
  e.number = 1;
  e.source = loop;
  e.removable = true;
  winhost::UseDriveMap({e});
  HANDLE h = Open("\\\\.\\PHYSICALDRIVE1");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DISK_GEOMETRY_EX g;
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &g, sizeof g, &returned, nullptr));
  EXPECT_EQ(g.Geometry.MediaType, RemovableMedia);
  EXPECT_FALSE(IdentifyDevice(h));  // SG_IO is refused on a loop device
  CloseHandle(h);
}

}  // namespace
