// The update engine against simulated devices on image drives: the scan and its drive groups, the
// writers with their progress and failures, the marker check, the drive read and the two updates.
#include "tests/pcflasher/engine_test_support.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

using simdevice::Knobs;
using Groups = std::array<std::vector<int>, 3>;

using tooltest::RandomBytes;

// Splits the percentages shown into one run per item: 0, growing values up to 99, then 100 (a
// repeated 100 ends the same run).
::testing::AssertionResult ProgressRuns(const std::vector<uint32_t>& shown, size_t items,
                                        std::vector<std::vector<uint32_t>>* runs = nullptr) {
  // Works as a small state machine: `open` says whether a run still waits for its 100. {0, 40, 80,
  // 100, 100} is one run, {0, 100, 0, 100} is two, and an empty list is zero runs, which passes
  // when `items` is 0.
  std::vector<std::vector<uint32_t>> found;
  bool open = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    uint32_t p = shown[i];
    if (!open) {
      // The repeat is skipped only once a run exists. A list that begins with 100 falls through to
      // the next check and fails there.
      if (p == 100 && !found.empty()) continue;
      if (p != 0) return ::testing::AssertionFailure() << "a run starts with " << p << " at " << i;
      found.push_back({0});
      open = true;
      continue;
    }
    // Inside a run the values must grow strictly, so a repeated percentage fails, and so does a
    // second 0 before the 100. 100 is exempt from both limits, which makes {0, 100} a valid run
    // for an item written in one chunk.
    if (p != 100 && (p <= found.back().back() || p > 99))
      return ::testing::AssertionFailure() << "value " << p << " at " << i << " after " << found.back().back();
    found.back().push_back(p);
    if (p == 100) open = false;
  }
  if (open) return ::testing::AssertionFailure() << "the last run does not end with 100";
  if (found.size() != items) return ::testing::AssertionFailure() << found.size() << " runs, expected " << items;
  // The runs are handed out only on success. After a failure the caller's vector keeps its old
  // content, so callers check its size before they index into it.
  if (runs) *runs = found;
  return ::testing::AssertionSuccess();
}

// Fixture for the cases below. A test builds devices with AddDevice, ties image drives to them
// with Drive and UseDriveMap, runs an engine call, then compares each image with its base through
// ExpectOracle. Since the base never receives the engine's writes, a stray write beside the item
// shows up as well as a missing one.
class UpdateEngine : public tooltest::EngineTest {
 protected:
  static std::string Name(int number, const char* ext) { return "drive" + std::to_string(number) + ext; }

  // A removable image of pseudo-random bytes answered by drive `index` of `device`; its content
  // before the run is kept beside it as driveN.base.
  winhost::DriveMapEntry Drive(int number, const std::string& device, uint32_t index = 0, size_t size = 128 * 1024,
                               uint32_t sector = 512) {
    winhost::DriveMapEntry e = ImageDrive(number, device, index, size);
    e.sectorSize = sector;
    // The drive number is the seed, so two drives of one test hold different bytes and a write to
    // the wrong one can't pass unnoticed. Calling this again for the same number rewrites both
    // files, which undoes what an earlier case wrote.
    std::string bytes = RandomBytes(size, uint32_t(number));
    WriteBytes(Name(number, ".img"), bytes);
    WriteBytes(Name(number, ".base"), bytes);
    return e;
  }
  // Puts bytes on an image before the run, in its base as well.
  void Patch(int number, size_t offset, const std::string& bytes) {
    // Must come after Drive(), which would overwrite the patch. The text replaces as many bytes as
    // it has, so the image keeps its size as long as offset plus length stays inside it; an offset
    // past the end makes replace() throw.
    for (const char* ext : {".img", ".base"}) {
      std::string s = ReadBytes(Name(number, ext));
      s.replace(offset, bytes.size(), bytes);
      WriteBytes(Name(number, ext), s);
    }
  }
  // "image" line of the oracle: drive `number` holds its base with `puts` laid over it.
  std::string ImageIs(int number, const std::vector<std::pair<std::string, uint64_t>>& puts = {}) {
    // With a source at 0x4000 the line ends in " SOURCE@4000": the address is hexadecimal without
    // a prefix. Without `puts` the line claims that the drive is unchanged. Each line ends with a
    // newline, so several can be joined into one oracle run.
    std::string line = "image " + Path(Name(number, ".img")) + " " + Path(Name(number, ".base"));
    // Room for '@', the 16 hex digits a 64-bit address can need and the terminating NUL.
    char at[24];
    for (const auto& [source, address] : puts) {
      std::snprintf(at, sizeof at, "@%llx", (unsigned long long)address);
      line += " " + source + at;
    }
    return line + "\n";
  }
  void ExpectOracle(const std::string& checks) { ExpectChecker("drive_images.py", checks); }
  // The parameters of the OUT phases of `command` that a device took, and on which drive.
  static std::vector<uint32_t> Sent(const simdevice::SimulatedDevice& device, uint32_t command,
                                    std::vector<int>* drives = nullptr) {
    // The command is matched by its low 16 bits in bytes 0 and 1. Phases that did not go through
    // are left out, so a rejected command does not count as sent.
    std::vector<uint32_t> out;
    for (const auto& r : device.Phases())
      if (r.direction == 0 && (r.flags & simdevice::PHASE_WENT_THROUGH) && r.data[0] == uint8_t(command) &&
          r.data[1] == uint8_t(command >> 8)) {
        // The parameter is little-endian in bytes 4 to 7: 40960 is 0xA000 and arrives as 00 A0 00
        // 00.
        out.push_back(uint32_t(r.data[4]) | uint32_t(r.data[5]) << 8 | uint32_t(r.data[6]) << 16 |
                      uint32_t(r.data[7]) << 24);
        if (drives) drives->push_back(r.drive);
      }
    return out;
  }
  // A zero in a group's slots means empty and is skipped, which works because the scan does not
  // take drive 0.
  static Groups CurrentGroups() {
    Groups g;
    for (int i = 0; i < 3; ++i)
      for (uint8_t d : CurrentEngineState().driveGroups[size_t(i)])
        if (d) g[size_t(i)].push_back(d);
    return g;
  }
  // Only the first foundCount entries are valid; what lies behind them is not looked at.
  static std::vector<int> Found() {
    const EngineState& s = CurrentEngineState();
    return std::vector<int>(s.foundDrives.begin(), s.foundDrives.begin() + s.foundCount);
  }
  // Builds an item without touching the update set, so the writer can be tested alone through
  // WriteItemToDriveGroup. The length and the boot-code flag come from the file itself; a case
  // that wants a length that doesn't fit the file changes it afterwards.
  static UpdateItem ItemOf(const std::string& path, uint32_t group, uint64_t address) {
    UpdateItem item;
    std::snprintf(item.filePath.data(), item.filePath.size(), "%s", path.c_str());
    item.displayName = item.filePath;
    item.driveGroup = group;
    item.driveAddress = address;
    item.length = GetFileSize64(path.c_str());
    item.bootCodeFlag = IsBootCodeFile(path.c_str()) ? 1 : 0;
    return item;
  }
};

TEST_F(UpdateEngine, ScanFindsTheDevicesAndSortsTheirDrivesIntoGroups) {
  struct DeviceSpec {
    std::string name;
    int drives;
    Knobs knobs;
  };
  struct DriveSpec {
    int number;
    std::string device;
    uint32_t index;
    bool removable;
  };
  struct Case {
    const char* what;
    std::vector<DeviceSpec> devices;
    std::vector<DriveSpec> drives;
    std::vector<int> found;
    // Position i lists the drives that answer with index i. In the first case drive 2 has index 0,
    // drive 3 index 1 and drive 1 index 2, which gives {2}, {3}, {1}. Drives without an index take
    // the groups still empty, in turn, so a fourth one is found but has no group left.
    Groups groups;
  } cases[] = {
      {"one device", {{"a", 3, {}}}, {{1, "a", 2, true}, {2, "a", 0, true}, {3, "a", 1, true}}, {1, 2, 3}, {{{2}, {3}, {1}}}},
      {"two devices",
       {{"a", 3, {}}, {"b", 3, {}}},
       {{1, "a", 0, true}, {2, "b", 0, true}, {3, "a", 1, true}, {4, "b", 1, true}, {5, "b", 2, true}, {6, "a", 2, true}},
       {1, 2, 3, 4, 5, 6},
       {{{1, 2}, {3, 4}, {5, 6}}}},
      {"a device without drive index fills the empty groups",
       {{"a", 1, {}}, {"b", 3, {.noDriveIndex = true}}},
       {{1, "a", 0, true}, {2, "b", 0, true}, {3, "b", 1, true}},
       {1, 2, 3},
       {{{1}, {2}, {3}}}},
      {"a fourth unsorted drive stays out of the groups",
       {{"b", 3, {.noDriveIndex = true}}},
       {{1, "b", 0, true}, {2, "b", 1, true}, {3, "b", 2, true}, {4, "b", 0, true}},
       {1, 2, 3, 4},
       {{{1}, {2}, {3}}}},
      {"fixed image, removable image without device, device on drive 0, another disk",
       {{"a", 1, {}}, {"w", 1, {.wrongIdentify = true}}},
       {{1, "a", 0, false}, {2, "", 0, true}, {0, "a", 0, true}, {3, "w", 0, true}},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with its own devices only; otherwise those of the case before would still
    // be there.
    devices_.clear();
    for (const auto& d : c.devices) AddDevice(d.name, d.drives, d.knobs);
    std::vector<winhost::DriveMapEntry> map;
    for (const auto& d : c.drives) {
      map.push_back(Drive(d.number, d.device, d.index, 4096));
      map.back().removable = d.removable;
    }
    winhost::UseDriveMap(map);
    EXPECT_EQ(ScanDevices(), int(c.found.size()));
    EXPECT_EQ(Found(), c.found);
    EXPECT_EQ(CurrentGroups(), c.groups);
  }
}

// Three drives, each missing one condition: drive 1 is fixed, drive 2 has no device behind it, and
// drive 0 has one but carries the number 0. The procedures that need a device must all stop with
// the same code and leave no trace.
TEST_F(UpdateEngine, WithoutADeviceEveryProcedureButDiskScanFindsNoDevice) {
  auto& device = AddDevice("a", 1);
  auto fixed = Drive(1, "a");
  fixed.removable = false;
  winhost::UseDriveMap({fixed, Drive(2, ""), Drive(0, "a")});
  AddItem(Source("sys.rom", 1000, 1), 0, 0);
  window_.autoUpdate = true;
  EXPECT_EQ(RunUpdate(), RESULT_NO_DEVICE);
  EXPECT_EQ(ReadDrive(0, 0, 0x100000, "temp.dat"), RESULT_NO_DEVICE);
  EXPECT_EQ(RunAutoRunUpdate(), RESULT_NO_DEVICE);
  EXPECT_EQ(DiskScan(1), RESULT_OK);
  // Drives 0 and 1 belong to this device, so an empty list means the scan drops them before it
  // sends anything, even identify.
  EXPECT_TRUE(device.Phases().empty());
  // ReadDrive has to look for its drive before it creates the output file.
  EXPECT_FALSE(tooltest::fs::exists(Path("temp.dat")));
  ExpectOracle(ImageIs(1) + ImageIs(2) + ImageIs(0));
}

// One item per group, on two devices of three drives each, so every item is written twice. The
// third is a boot-code file: it goes into the device's own store and not onto the drive, which is
// why drives 3 and 6 must equal their bases.
TEST_F(UpdateEngine, FullUpdateWritesEveryItemToBothDevicesAndFinishesOnGroupZero) {
  simdevice::SimulatedDevice* devices[] = {&AddDevice("a", 3), &AddDevice("b", 3)};
  winhost::UseDriveMap({Drive(1, "a", 0), Drive(2, "a", 1), Drive(3, "a", 2), Drive(4, "b", 0), Drive(5, "b", 1),
                        Drive(6, "b", 2)});
  std::string sys = Source("sys.rom", 40000, 11), data = Source("data.bin", 32768, 12),
              boot = Source("ZRWBOOT0.BIN", 40960, 13);
  AddItem(sys, 0, 0x4000);
  AddItem(data, 1, 0x10000);
  AddItem(boot, 2, 0);
  // With this flag RunUpdate writes the items of the set; without it, it asks the window for a
  // single file, as the single-file test below shows.
  window_.autoUpdate = true;
  ASSERT_EQ(RunUpdate(), RESULT_OK);

  ExpectOracle(ImageIs(1, {{sys, 0x4000}}) + ImageIs(2, {{data, 0x10000}}) + ImageIs(3) +
               ImageIs(4, {{sys, 0x4000}}) + ImageIs(5, {{data, 0x10000}}) + ImageIs(6));
  std::string bootBytes = ReadBytes("ZRWBOOT0.BIN");
  for (auto* d : devices) {
    std::vector<uint8_t> stored = d->BootCode();
    // The device's store may be longer than the file, so only the first 40960 bytes are compared.
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 40960), bootBytes);
    EXPECT_EQ(Sent(*d, CMD_BOOT_CODE_COMMIT), std::vector<uint32_t>{40960});
    std::vector<int> drives;
    // The finish is sent once per device and on its drive 0, although the last item went to drive
    // 2.
    EXPECT_EQ(Sent(*d, CMD_UPDATE_FINISHED, &drives), std::vector<uint32_t>{0});
    EXPECT_EQ(drives, std::vector<int>{0});
    auto phases = d->Phases();
    EXPECT_EQ(phases.back().data[0], uint8_t(CMD_UPDATE_FINISHED));  // after the last item
    std::vector<std::vector<uint32_t>> runs;
    EXPECT_TRUE(ProgressRuns(d->Progress(), 3, &runs));
    if (runs.size() == 3) {
      EXPECT_EQ(runs[1], (std::vector<uint32_t>{0, 50, 100}));  // 32,768 bytes: one step, then done
      // 40960 bytes in chunks of 16384: 16384 is 40 %, 32768 is 80 %, and the last 8192 bytes
      // bring the 100.
      EXPECT_EQ(runs[2], (std::vector<uint32_t>{0, 40, 80, 100}));
    }
  }
  size_t windowRuns = 0;
  for (const auto& values : window_.ProgressByThread()) {
    std::vector<std::vector<uint32_t>> runs;
    // How the items are spread over threads is not fixed here, so the zeros in a thread's values
    // tell how many runs to expect of it. Only the sum is checked: three items on two devices make
    // six.
    EXPECT_TRUE(ProgressRuns(values, values.empty() ? 0 : size_t(std::count(values.begin(), values.end(), 0)), &runs));
    windowRuns += runs.size();
  }
  EXPECT_EQ(windowRuns, 6u);
  auto statuses = window_.Statuses();
  for (const auto& path : {sys, data, boot})
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Updating : " + path), 2) << path;
  EXPECT_TRUE(winhost::DriveWriteAttempts(3).empty());
  EXPECT_FALSE(devices[0]->SawCommandBeforeIdentify());
}

// Each row sets one fault and gives the code, whether the item is on the drive, and how often
// address A was written. A chunk gets seven attempts and identify gets six, so the rows sit on
// both sides of each limit: six failed writes still succeed on the seventh attempt, seven do not.
TEST_F(UpdateEngine, WriterFailuresGiveTheirCodes) {
  // A multiple of the sector size, and the 16384-byte items are exactly one chunk, so an
  // undisturbed item makes one write at A.
  constexpr uint64_t A = 0x8000;
  struct Case {
    const char* what;
    uint32_t failWrites;
    Knobs afterScan;
    int sourceSize;  // -1: no source file
    // 16384 over a source of 10000 bytes makes the writer run out of input; the row expects that
    // to show before the first write.
    uint64_t length;  // 0: the file's size
    uint32_t group;
    const char* name;
    uint32_t threadRefusals;
    int result;
    bool written;
    size_t writesAtA;
  } cases[] = {
      {"a write failing six times", 6, {}, 16384, 0, 0, "sys.rom", 0, RESULT_OK, true, 7},
      {"a write failing seven times", 7, {}, 16384, 0, 0, "sys.rom", 0, RESULT_WRITE_DISK, false, 7},
      {"identify failing five times", 0, {.rejectCommand = CMD_IDENTIFY, .rejectTimes = 5}, 16384, 0, 0, "sys.rom", 0,
       RESULT_OK, true, 1},
      {"identify failing six times", 0, {.rejectCommand = CMD_IDENTIFY, .rejectTimes = 6}, 16384, 0, 0, "sys.rom", 0,
       RESULT_NO_DEVICE, false, 0},
      {"missing source", 0, {}, -1, 0, 0, "sys.rom", 0, RESULT_CANNOT_OPEN_INPUT, false, 0},
      {"group 3", 0, {}, 16384, 0, 3, "sys.rom", 0, RESULT_BAD_DRIVE_ID, false, 0},
      {"progress rejected", 0, {.rejectCommand = CMD_SHOW_PROGRESS, .rejectTimes = simdevice::ALWAYS}, 16384, 0, 0,
       "sys.rom", 0, RESULT_OK, true, 1},
      {"source shorter than the item", 0, {}, 10000, 16384, 0, "sys.rom", 0, RESULT_READ_INPUT, false, 0},
      {"writer thread refused", 0, {}, 16384, 0, 0, "sys.rom", 1, RESULT_NO_MEMORY, false, 0},
      {"boot code not in whole packets", 0, {}, 1000, 0, 0, "ZRWBOOT0.BIN", 0, RESULT_SEND_BOOT_CODE, false, 0},
      {"boot code over 65,536 bytes", 0, {}, 65792, 0, 0, "ZRWBOOT0.BIN", 0, RESULT_SEND_BOOT_CODE, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.clear();
    auto& device = AddDevice("a", 1);
    auto drive = Drive(1, "a");
    drive.failWrites = c.failWrites;
    winhost::UseDriveMap({drive});
    std::string source = c.sourceSize < 0 ? Path("none.rom") : Source(c.name, size_t(c.sourceSize), 5);
    UpdateItem item = ItemOf(source, c.group, A);
    if (c.length) item.length = c.length;
    ASSERT_EQ(ScanDevices(), 1);
    // Set only after the scan, which identifies the devices too and would otherwise use up the
    // rejections or miss the device.
    device.SetKnobs(c.afterScan);
    winhost::FailThreadStarts(c.threadRefusals);
    // The clock runs on through all cases, so the waits of earlier cases and of this scan are cut
    // off by their count.
    size_t waitsBefore = clock_.Waits().size();
    EXPECT_EQ(WriteItemToDriveGroup(item), c.result);
    ExpectOracle(c.written ? ImageIs(1, {{source, A}}) : ImageIs(1));
    // This vector holds writesAtA copies of A: every retry must go to the same address, and no
    // other address may be tried.
    EXPECT_EQ(winhost::DriveWriteAttempts(1), std::vector<int64_t>(c.writesAtA, int64_t(A)));
    if (c.afterScan.rejectCommand == CMD_IDENTIFY) {  // a fresh open and 100 ms between the tries
      std::vector<uint32_t> waits = clock_.Waits();
      waits.erase(waits.begin(), waits.begin() + long(waitsBefore));
      std::vector<uint32_t> expected;
      // Five rejections give 20, 100 five times and then the 20 of the successful sixth try. Six
      // rejections give the same list, because no pause follows the last try; hence the limit of
      // 5.
      for (uint32_t i = 0; i < std::min<uint32_t>(c.afterScan.rejectTimes, 5); ++i) expected.insert(expected.end(), {20, 100});
      expected.push_back(20);
      // Later waits belong to the writing and are cut off. A list that is too short stays short
      // and fails the comparison.
      waits.resize(std::min(waits.size(), expected.size()));
      EXPECT_EQ(waits, expected);
    }
    // A rejected progress command is still a reply, so the item is written to its end and the
    // result is OK. Only a device that doesn't answer stops the update, as the test with the
    // vanishing device shows.
    if (c.afterScan.rejectCommand == CMD_SHOW_PROGRESS) {
      EXPECT_TRUE(device.Progress().empty());
    }
    if (std::string(c.name) == "ZRWBOOT0.BIN") {
      // The size is checked before the first packet, so a refused file leaves nothing half sent.
      EXPECT_TRUE(Sent(device, CMD_BOOT_CODE_PACKET).empty());
    }
  }
}

// The missing file stands between two good ones: the first must be on the drive, the third must
// not, and the finish must not be sent after a failure.
TEST_F(UpdateEngine, TheFirstFailingItemStopsTheUpdateAndEarlierItemsStayWritten) {
  auto& device = AddDevice("a", 1);
  winhost::UseDriveMap({Drive(1, "a")});
  std::string first = Source("one.rom", 20000, 1), third = Source("three.rom", 20000, 3);
  AddItem(first, 0, 0x1000);
  AddItem(Path("missing.rom"), 0, 0x8000);
  AddItem(third, 0, 0x10000);
  window_.autoUpdate = true;
  EXPECT_EQ(RunUpdate(), RESULT_CANNOT_OPEN_INPUT);
  ExpectOracle(ImageIs(1, {{first, 0x1000}}));
  EXPECT_TRUE(device.Finishes().empty());
}

// The progress after each chunk is the device's word that it is still there: without a reply to
// any of its tries the update ends with 104, leaving the drive as far as it was written.
TEST_F(UpdateEngine, AnUpdateWhoseDeviceIsGoneEndsWith104AndNoFinish) {
  struct Case {
    const char* what;
    // 40000 bytes are three chunks with four progress values: 0, 40, 81 and 100. With one
    // answered, the first chunk is written and its progress finds no device, so 0x4000 bytes are
    // on the drive; with two it is 0x8000; with four the whole item is there.
    uint32_t progressAnswered;  // before the device is gone
    const char* written;        // the source's bytes on the drive, "0:LENGTH" (hex)
  } cases[] = {
      {"gone after 0 %", 1, "0:4000"},
      {"gone after the first chunk's progress", 2, "0:8000"},
      {"gone after the item's 100 %", 4, "0:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.clear();
    // Without this the item of the case before would still be in the set and be written first.
    ResetUpdateSet();
    auto& device = AddDevice("a", 1);
    winhost::UseDriveMap({Drive(1, "a")});
    std::string source = Source("sys.rom", 40000, 21);
    AddItem(source, 0, 0x2000);
    window_.autoUpdate = true;
    device.SetKnobs({.vanishCommand = CMD_SHOW_PROGRESS, .vanishAfter = c.progressAnswered});
    EXPECT_EQ(RunUpdate(), RESULT_NO_DEVICE);
    EXPECT_TRUE(device.Vanished());
    EXPECT_TRUE(device.Finishes().empty());
    ExpectOracle(ImageIs(1, {{source + ":" + c.written, 0x2000}}));
  }
}

// Seven failing writes use up every attempt of the first writer, six rejected identifies every try
// of the second. When both fail, the code of drive 1 is returned, because it comes first in the
// group and whichever writer ends first doesn't matter.
TEST_F(UpdateEngine, AFailureOnOneDeviceLetsTheOtherWriterFinishAndTheFirstInGroupOrderCounts) {
  struct Case {
    const char* what;
    uint32_t firstFailWrites;
    uint32_t secondIdentifyRejects;
    uint32_t refuseSecondThread;
    int result;
    bool firstWritten, secondWritten;
  } cases[] = {
      {"both fail", 7, 6, 0, RESULT_WRITE_DISK, false, false},
      {"the second fails", 0, 6, 0, RESULT_NO_DEVICE, true, false},
      {"the first fails", 7, 0, 0, RESULT_WRITE_DISK, false, true},
      {"the second writer cannot start", 0, 0, 1, RESULT_NO_MEMORY, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.clear();
    AddDevice("a", 1);
    auto& second = AddDevice("b", 1);
    auto first = Drive(1, "a");
    first.failWrites = c.firstFailWrites;
    winhost::UseDriveMap({first, Drive(2, "b")});
    std::string source = Source("sys.rom", 40000, 9);
    ASSERT_EQ(ScanDevices(), 2);
    second.SetKnobs({.rejectCommand = CMD_IDENTIFY, .rejectTimes = c.secondIdentifyRejects});
    // The second argument lets one thread start before the refusals begin, so the first writer
    // runs and the second is the one refused. A count of 0 refuses none.
    winhost::FailThreadStarts(c.refuseSecondThread, 1);
    EXPECT_EQ(WriteItemToDriveGroup(ItemOf(source, 0, 0x2000)), c.result);
    ExpectOracle(ImageIs(1, c.firstWritten ? std::vector<std::pair<std::string, uint64_t>>{{source, 0x2000}}
                                            : std::vector<std::pair<std::string, uint64_t>>{}) +
                 ImageIs(2, c.secondWritten ? std::vector<std::pair<std::string, uint64_t>>{{source, 0x2000}}
                                             : std::vector<std::pair<std::string, uint64_t>>{}));
  }
}

// Drives are written in whole sectors, so an item that begins or ends inside one needs the bytes
// around it read and put back. At 4096-byte sectors, 1000 bytes from offset 100 end at 1100, so
// head and tail share one sector. The last row starts on a sector boundary and leaves 5 bytes
// after two full chunks.
TEST_F(UpdateEngine, PartialSectorsChangeExactlyTheItemsBytes) {
  struct Case {
    uint32_t sector;
    uint64_t address;
    size_t length;
  } cases[] = {
      {512, 0x20000, 1000},          // the last sector partly
      {512, 0x20000 + 100, 40000},   // every chunk widened at both ends
      {4096, 0x20000 + 100, 1000},   // head and tail in one sector
      {4096, 0x3000, 16384 * 2 + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sector) + " " + std::to_string(c.address) + " " + std::to_string(c.length));
    devices_.clear();
    AddDevice("a", 1);
    // Larger than the default image of 128 KiB, which would end exactly at 0x20000, where three of
    // the rows begin.
    winhost::UseDriveMap({Drive(1, "a", 0, 256 * 1024, c.sector)});
    std::string source = Source("sys.rom", c.length, uint32_t(c.length));
    ASSERT_EQ(ScanDevices(), 1);
    EXPECT_EQ(WriteItemToDriveGroup(ItemOf(source, 0, c.address)), RESULT_OK);
    ExpectOracle(ImageIs(1, {{source, c.address}}));
  }
}

TEST_F(UpdateEngine, TheWriterUnscramblesEachChunkWithTheSeed) {
  AddDevice("a", 1);
  winhost::UseDriveMap({Drive(1, "a")});
  // 300 bytes more than one chunk, so a second, short chunk shows that the chain starts again from
  // the seed.
  std::string plain = RandomBytes(16384 + 300, 77), scrambled = plain;
  const uint8_t seed = 0xA7;
  for (size_t start = 0; start < scrambled.size(); start += 16384) {
    uint8_t previous = seed;
    // Each byte is XORed with the scrambled byte before it, the first with the seed. Plain 12 34
    // with seed A7 becomes B5 81: 12 ^ A7 = B5, then 34 ^ B5 = 81. The writer undoes it by XORing
    // each scrambled byte with the one before.
    for (size_t i = start; i < std::min(scrambled.size(), start + 16384); ++i)
      previous = uint8_t(scrambled[i] = char(uint8_t(scrambled[i]) ^ previous));
  }
  WriteBytes("plain.rom", plain);
  WriteBytes("scrambled.rom", scrambled);
  ASSERT_EQ(ScanDevices(), 1);
  SetScramblingSeed(0x100 | seed);  // only the low byte is the seed
  EXPECT_EQ(WriteItemToDriveGroup(ItemOf(Path("scrambled.rom"), 0, 0x1000)), RESULT_OK);
  // The seed stays set after the write, so it is put back before other tests write plain files.
  SetScramblingSeed(0);
  ExpectOracle(ImageIs(1, {{Path("plain.rom"), 0x1000}}));
}

// The expected marker is exactly 15 characters long. "ZRW-2026-MARKERS and more" therefore passes,
// as the S is the sixteenth, while "ZRW-2026" ends after eight and fails.
TEST_F(UpdateEngine, MarkerComparesFifteenCharactersWithoutRegardToCase) {
  constexpr uint64_t AT = 0x3000;
  struct Case {
    const char* onDevice;
    const char* expected;
    int result;
  } cases[] = {
      {"ZRW-2026-MARKER", "ZRW-2026-MARKER", RESULT_OK},
      {"zrw-2026-Marker", "ZRW-2026-MARKER", RESULT_OK},
      {"ZRW-2026-MARKERS and more", "ZRW-2026-MARKER", RESULT_OK},
      {"ZRW-2025-MARKER", "ZRW-2026-MARKER", RESULT_WRONG_DEVICE},
      {"ZRW-2026", "ZRW-2026-MARKER", RESULT_WRONG_DEVICE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onDevice);
    devices_.clear();
    AddDevice("a", 1);
    auto drive = Drive(1, "a");
    winhost::UseDriveMap({drive});
    // The NUL ends the text on the drive; without it the random bytes of the image would follow
    // directly.
    Patch(1, AT, std::string(c.onDevice) + '\0');
    ASSERT_EQ(ScanDevices(), 1);
    EXPECT_EQ(CheckMarker(1, AT, c.expected), c.result);
    // CheckMarker takes a drive number, this one a group index: drive 1 sits in group 0.
    EXPECT_EQ(CheckMarkerOnGroup(0, AT, c.expected), c.result);
    EXPECT_EQ(CheckMarkerOnGroup(1, AT, c.expected), RESULT_OK);  // an empty group passes
  }
  EXPECT_EQ(CheckMarkerOnGroup(3, AT, "ZRW"), RESULT_BAD_DRIVE_ID);
  EXPECT_EQ(CheckMarker(0, AT, "ZRW"), RESULT_CANNOT_OPEN_DRIVE);
  Patch(1, AT + 1, std::string("ZRW-2026-MARKER") + '\0');
  EXPECT_EQ(CheckMarker(1, AT + 1, "ZRW-2026-MARKER"), RESULT_OK);  // any offset: the read is buffered
  devices_.back()->SetKnobs({.wrongIdentify = true});
  EXPECT_EQ(CheckMarker(1, AT, "ZRW-2026-MARKER"), RESULT_NO_DEVICE);
  // Cleared so that the next failure can only come from the read.
  devices_.back()->SetKnobs({});
  // Drive() rewrites the image, so the marker is gone from it. The read error must be reported
  // before any comparison, which would give the wrong-device code. One failing read is enough: it
  // is not tried again.
  auto failing = Drive(1, "a");
  failing.failReads = 1;
  winhost::UseDriveMap({failing});
  EXPECT_EQ(CheckMarker(1, AT, "ZRW-2026-MARKER"), RESULT_READ_DISK);
}

// The marker and the item belong to group 1, but the marker is on drive 1, which the scan puts in
// group 0. For a device without drive index the order is a guess, so the first two groups are
// swapped and the marker is found. A device that reports its indexes is believed, and the update
// stops.
TEST_F(UpdateEngine, AutoRunUpdateSwapsTheFirstGroupsOnlyForADeviceThatDoesNotSortItsDrives) {
  for (bool sorting : {false, true}) {
    SCOPED_TRACE(sorting ? "sorting device" : "device without drive index");
    devices_.clear();
    ResetUpdateSet();
    auto& device = AddDevice("a", 2, {.noDriveIndex = !sorting});
    winhost::UseDriveMap({Drive(1, "a", 0), Drive(2, "a", 1)});
    Patch(1, 0x3000, std::string("ZRW-2026-MARKER") + '\0');
    SetMarker(1, 0x3000, "ZRW-2026-MARKER");
    std::string source = Source("sys.rom", 20000, 4);
    AddItem(source, 1, 0x8000);
    std::string plain = ReadBytes("sys.rom");
    // The CRC is a running state shared by its callers, so it must be reset before the file's
    // bytes are added.
    Crc16Reset();
    Crc16Update(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    CurrentUpdateSet().items[0].crc = Crc16Get();  // checked before anything is written
    if (!sorting) {
      EXPECT_EQ(RunAutoRunUpdate(), RESULT_OK);
      EXPECT_EQ(CurrentGroups(), (Groups{{{2}, {1}, {}}}));
      ExpectOracle(ImageIs(1, {{source, 0x8000}}) + ImageIs(2));
      EXPECT_EQ(device.Finishes(), std::vector<uint32_t>{0});
    } else {
      EXPECT_EQ(RunAutoRunUpdate(), RESULT_WRONG_DEVICE);
      EXPECT_EQ(CurrentGroups(), (Groups{{{1}, {2}, {}}}));
      EXPECT_TRUE(winhost::DriveWriteAttempts(1).empty());
      EXPECT_TRUE(winhost::DriveWriteAttempts(2).empty());
      EXPECT_TRUE(device.Finishes().empty());
    }
  }
}

// The item paths under fw need not exist: only their names are compared with the chosen name, and
// the matching item gives the group and address. The bytes come from the chosen path.
TEST_F(UpdateEngine, SingleFileUpdateWritesTheChosenFileWhereItsItemGoes) {
  auto& device = AddDevice("a", 3);
  winhost::UseDriveMap({Drive(1, "a", 0), Drive(2, "a", 1), Drive(3, "a", 2)});
  AddItem("fw\\sys.rom", 1, 0x8000);
  AddItem("fw\\ZRWBOOT0.BIN", 2, 0);
  tooltest::fs::create_directories(Path("new"));
  std::string chosen = Source("new/sys.rom", 20000, 8);
  Source("new/ZRWBOOT0.BIN", 512, 9);
  // Choices that must write nothing. Cancelling and choosing the boot-code file both end with OK,
  // although the set has an item for that file; only an unknown name is an error.
  struct Case {
    const char* what;
    bool chooses;
    std::string path, name;
    int result;
  } cases[] = {
      {"cancelled", false, "", "", RESULT_OK},
      {"the boot-code file", true, Path("new/ZRWBOOT0.BIN"), "ZRWBOOT0.BIN", RESULT_OK},
      {"a name of no item", true, Path("new/other.rom"), "other.rom", RESULT_NO_UPDATE_ITEM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window_.chooses = c.chooses;
    window_.chosenPath = c.path;
    window_.chosenName = c.name;
    EXPECT_EQ(RunUpdate(), c.result);
  }
  EXPECT_TRUE(Sent(device, CMD_BOOT_CODE_PACKET).empty());
  EXPECT_TRUE(device.Progress().empty());
  window_.chooses = true;
  window_.chosenPath = chosen;
  window_.chosenName = "sys.rom";
  EXPECT_EQ(RunUpdate(), RESULT_OK);
  ExpectOracle(ImageIs(1) + ImageIs(2, {{chosen, 0x8000}}) + ImageIs(3));
  // Unlike the full update, a single file is not followed by a finish.
  EXPECT_TRUE(device.Finishes().empty());
  // One status for all four runs: the three before must not announce a file.
  EXPECT_EQ(window_.Statuses(), std::vector<std::string>{"Updating : " + chosen});
}

TEST_F(UpdateEngine, ReadCopiesADriveRangeIntoAFile) {
  constexpr size_t MIB = 0x100000;
  AddDevice("a", 1);
  // The 32 KiB behind the first MiB let a full MiB be read from offset 0x10, while 64 KiB from
  // offset MIB run past the end.
  winhost::UseDriveMap({Drive(1, "a", 0, MIB + 32 * 1024)});
  std::string image = Path("drive1.img"), out = Path("temp.dat");
  ASSERT_EQ(ReadDrive(0, 0, MIB, "temp.dat"), RESULT_OK);
  ExpectOracle("range " + out + " " + image + " 0 100000 exact\n");
  std::vector<uint32_t> progress = window_.ReadProgress();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // One MiB is 64 chunks of 16384 bytes; before the last one 63 are done, and 63 * 100 / 64 is 98.
  EXPECT_EQ(progress.back(), 98u);  // the percentage is shown before the last chunk only

  WriteBytes("temp.dat", "old");
  window_.answerYes = false;
  EXPECT_EQ(ReadDrive(0, 0x100, 0x200, "temp.dat"), RESULT_CANNOT_OPEN_OUTPUT);
  EXPECT_EQ(ReadBytes("temp.dat"), "old");
  window_.answerYes = true;
  EXPECT_EQ(ReadDrive(0, 0x100, 0x200, "temp.dat"), RESULT_OK);
  ExpectOracle("range " + out + " " + image + " 100 200 exact\n");
  // Two questions for three reads of temp.dat: the first read found no such file and had nothing
  // to ask.
  EXPECT_EQ(window_.Questions(), (std::vector<int>{QUESTION_OVERWRITE, QUESTION_OVERWRITE}));

  // Group 1 is a valid index but holds no drive here. Reading treats that as a bad drive, whereas
  // the marker check lets an empty group pass.
  EXPECT_EQ(ReadDrive(1, 0, 0x1000, "other.dat"), RESULT_BAD_DRIVE_ID);
  EXPECT_EQ(ReadDrive(-1, 0, 0x1000, "other.dat"), RESULT_BAD_DRIVE_ID);
  EXPECT_EQ(ReadDrive(0, MIB, 0x10000, "past.dat"), RESULT_READ_DISK);  // the drive ends first

  window_.breakOnceReadGrows = true;
  EXPECT_EQ(ReadDrive(0, 0x10, MIB, "break.dat"), RESULT_OK);
  // A break is not an error: the read ends with OK and keeps the one chunk already copied.
  EXPECT_EQ(ReadBytes("break.dat").size(), 16384u);
  ExpectOracle("range " + Path("break.dat") + " " + image + " 10 100000 prefix\n");
}

}  // namespace
