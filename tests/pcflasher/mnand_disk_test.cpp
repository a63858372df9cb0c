// The mNand writer on image disks: the first sector it lays out (Python's struct and sfdisk as
// oracles), the questions before anything is written, and the bytes the items leave on the disk.
#include <deque>

#include "tests/pcflasher/engine_test_support.h"
#include "tools/pcflasher/mnand_disk.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

using tooltest::RandomBytes;

constexpr uint64_t MIB = 0x100000;
// MakeDisk maps the image under number 1, so this name leads to it; change one and the other has
// to follow.
const std::string DISK = "PHYSICALDRIVE1";

// Answers the questions in order (No once they run out) and keeps everything shown.
class ScriptedMnandWindow : public MnandWindow {
 public:
  std::deque<bool> answers;
  bool breakOnceProgressGrows = false;
  // AskYesNo adds to questions and texts together, so the same index in both belongs to one
  // question.
  std::vector<int> questions, errors;
  std::vector<std::string> texts, statuses;
  std::vector<uint32_t> progress;
  int sectorsShown = 0;

  bool AskYesNo(int id, const std::string& text) override {
    questions.push_back(id);
    texts.push_back(text);
    // A question the test didn't plan for gets No, and its id is still in questions for the
    // comparison to catch.
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowError(int id) override { errors.push_back(id); }
  void ShowFirstSector(const FirstSector&) override { ++sectorsShown; }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void SetProgress(uint32_t percent) override { progress.push_back(percent); }
  bool BreakRequested() override {
    // The writer reports 0 before its first chunk, so waiting for a value above 0 lets one chunk
    // reach the disk. The empty check has to come first, because back() on an empty vector is
    // undefined.
    return breakOnceProgressGrows && !progress.empty() && progress.back() > 0;
  }
};

class MnandDisk : public tooltest::EngineTest {
 protected:
  // Removable image drive 1 of `size` bytes (zeros, sparse), its first bytes `start`.
  std::string MakeDisk(uint64_t size, const std::string& start = "", uint32_t sectorBytes = 512,
                       uint32_t failWrites = 0) {
    std::string image = Path("disk.img");
    std::remove(image.c_str());
    { std::ofstream(image, std::ios::binary) << start; }
    // The temporary stream has closed by now, so the start bytes are in the file before its size
    // is set. Growing fills the rest with zeros; a start longer than size would be cut.
    tooltest::fs::resize_file(image, size);
    winhost::DriveMapEntry e;
    e.number = 1;
    e.source = image;
    e.removable = true;
    e.sectorSize = sectorBytes;
    e.failWrites = failWrites;
    // This call puts the one entry in place of the map of an earlier MakeDisk, so a loop over
    // cases can map a new disk each time round.
    winhost::UseDriveMap({e});
    // The disk as it was, for the comparisons.
    std::string before = Path("before.img");
    std::remove(before.c_str());
    { std::ofstream(before, std::ios::binary) << start; }
    // before.img is built from the same start and size rather than copied. A test that changes the
    // image before the run under test has to take this copy again.
    tooltest::fs::resize_file(before, size);
    return image;
  }
  void SetCpuType(int type) {
    // The first sector and the place of the boot code both depend on this setting, so it has to be
    // written before the call under test.
    WriteBytes("pcflasher.ini", "[Image Generation]\r\nCPUType=" + std::to_string(type) + "\r\n");
  }
  // A first sector with three other entries and a valid table whose partition 1 starts at `start`.
  static std::string TableStartingAt(uint32_t start) {
    // Random bytes stand in for the other three entries, so a rebuild that disturbs them shows up
    // in the comparison.
    std::string s = RandomBytes(512, 21);
    // A nonzero start can read as boot code, which makes the table invalid, so the random bytes
    // there are cleared.
    s.replace(0, 4, std::string(4, '\0'));
    FirstSector sector;
    std::copy(s.begin(), s.end(), sector.begin());
    PartitionEntry e;
    e.systemId = 7;
    e.logicalStart = start;
    e.sectorCount = 1000;
    // The entry is encoded after the random fill, so it replaces the random bytes of slot 0 and
    // leaves slots 1 to 3 alone.
    EncodePartitionEntry(&sector, 0, e);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return std::string(sector.begin(), sector.end());
  }
  static std::string Hex(uint64_t v) {
    char t[24];
    // The text has neither prefix nor padding: 64 MiB gives 4000000. Callers that compare with
    // shown text add the zeros themselves.
    std::snprintf(t, sizeof t, "%llx", (unsigned long long)v);
    return t;
  }
};

TEST_F(MnandDisk, PartitionOneFollowsItsFieldTable) {
  struct Case {
    uint64_t code, disk;
    // With 512-byte sectors the 0x300'0000'0000 disk has 0x1'8000'0000 sectors, which leaves
    // 0x80000000 after the cut to 32 bits.
    uint32_t sectorBytes;
    int cpu;
    bool otherEntries;
  } cases[] = {
      {0x300000, 64 * MIB, 512, 1, false},
      {0x300000, 64 * MIB, 512, 3, true},
      {0x3FF0'0000, 0x2'3456'7800, 512, 1, true},   // heads carry bits 16-23 of the sector numbers
      {0x300000, 0x300'0000'0000, 512, 1, false},   // the disk's sector count cut to 32 bits
      {0x123000, 256 * MIB, 4096, 1, true},
  };
  std::string checks;
  int n = 0;
  for (const Case& c : cases) {
    FirstSector sector{};
    if (c.otherEntries) {
      // The case number is the seed, so a failing case gets the same old sector on the next run.
      std::string base = RandomBytes(512, uint32_t(n));
      std::copy(base.begin(), base.end(), sector.begin());
    }
    std::string name = "base" + std::to_string(n) + ".bin", built = "built" + std::to_string(n) + ".bin";
    WriteBytes(name, std::string(sector.begin(), sector.end()));
    // The extra space is 2 MiB and is added here, while the checker line carries the bare code
    // size. For 0x300000 the sum is 0x500000, or sector 0x2800; less the 0x800 sectors of the
    // first MiB, partition 1 starts at 0x2000.
    BuildPartitionOne(&sector, c.code + MNAND_EXTRA_SPACE, c.disk, c.sectorBytes, c.cpu);
    WriteBytes(built, std::string(sector.begin(), sector.end()));
    checks += "sector " + Path(built) + " " + Hex(c.code) + " " + Hex(c.disk) + " " + Hex(c.sectorBytes) + " " +
              Hex(uint64_t(c.cpu)) + " " + (c.otherEntries ? Path(name) : "-") + "\n";
    ++n;
  }
  // The cases were collected into one text, so the Python script starts once for the whole table.
  ExpectChecker("drive_images.py", checks);

  // On a 64 MiB disk partition 1 begins 1 MiB after a 3 MiB code area and ends 1 MiB before the end.
  std::string image = MakeDisk(64 * MIB);
  ScriptedMnandWindow window;
  // The image is all zeros and has no valid table, so two questions come: one for the disk and one
  // for the new table.
  window.answers = {true, true};
  ASSERT_TRUE(PrepareMnandDisk(DISK, 0x300000, window));
  // Start 0x2000 is 4 MiB and 0x1d800 sectors are 59 MiB, so the partition ends at 63 MiB. The
  // second line checks the same sector against the field table, read from the disk this time.
  ExpectChecker("drive_images.py", "sfdisk " + image + " 2000 1d800 7\nsector " + image + " 300000 4000000 200 1 -\n");
  EXPECT_EQ(window.sectorsShown, 1);
}

// Each case gives the old first sector, the answers and the questions they should lead to, then
// compares the disk. A refusal or an error has to leave the image byte for byte as it was.
TEST_F(MnandDisk, NothingIsWrittenBeforeTheDiskIsConfirmed) {
  const std::string sfdiskTable = "label: dos\nstart=2048, size=20480, type=83\nstart=30720, size=4096, type=c\n";
  // This is sector 8192: 1 MiB in front plus 3 MiB of code. A partition 1 starting here leaves
  // just enough room, and one at 8191 already brings up the reserved space question.
  const uint32_t enough = uint32_t((0x300000 + MIB) / 512);
  struct Case {
    const char* name;
    uint64_t disk;
    std::string start;
    int cpu;
    std::deque<bool> answers;
    std::vector<int> questions, errors;
    bool allowed;
    const char* written;  // "" unchanged, "-" built from zeros, "base" partition 1 rebuilt in the old sector
    bool bySfdisk = false;
  } cases[] = {
      {"too small", 4 * MIB, "", 1, {true, true}, {}, {MESSAGE_MNAND_TOO_SMALL}, false, ""},
      {"disk refused", 8 * MIB, "", 1, {false}, {QUESTION_WRITE_MNAND}, {}, false, ""},
      {"new table refused", 8 * MIB, "", 1, {true, false}, {QUESTION_WRITE_MNAND, QUESTION_NEW_TABLE}, {}, false, ""},
      {"boot code in front", 8 * MIB, "\xEB\x3C\x90" + TableStartingAt(enough).substr(3), 1, {true, true},
       {QUESTION_WRITE_MNAND, QUESTION_NEW_TABLE}, {}, true, "-"},
      {"no signature", 8 * MIB, TableStartingAt(enough).substr(0, 510), 1, {true, true},
       {QUESTION_WRITE_MNAND, QUESTION_NEW_TABLE}, {}, true, "-"},
      {"room enough", 8 * MIB, TableStartingAt(enough), 1, {true}, {QUESTION_WRITE_MNAND}, {}, true, ""},
      {"room enough, second layout", 8 * MIB, TableStartingAt(enough), 3, {true, true},
       {QUESTION_WRITE_MNAND, QUESTION_RESERVED_SPACE}, {}, true, "base"},
      {"one sector short", 8 * MIB, TableStartingAt(enough - 1), 1, {true, false},
       {QUESTION_WRITE_MNAND, QUESTION_RESERVED_SPACE}, {}, false, ""},
      {"made by sfdisk", 64 * MIB, "", 1, {true, true}, {QUESTION_WRITE_MNAND, QUESTION_RESERVED_SPACE}, {}, true,
       "base", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCpuType(c.cpu);
    std::string image = MakeDisk(c.disk, c.start);
    // sfdisk changes the image after MakeDisk made before.img, so the copy is taken again.
    // Otherwise its table would count as a change made by the writer.
    if (c.bySfdisk) {
      WriteBytes("layout.txt", sfdiskTable);
      ASSERT_EQ(std::system(("sfdisk -q '" + image + "' < '" + Path("layout.txt") + "' >/dev/null 2>&1").c_str()), 0);
      tooltest::fs::copy_file(image, Path("before.img"), tooltest::fs::copy_options::overwrite_existing);
    }
    ScriptedMnandWindow window;
    window.answers = c.answers;
    EXPECT_EQ(PrepareMnandDisk(DISK, 0x300000, window), c.allowed);
    EXPECT_EQ(window.questions, c.questions);
    EXPECT_EQ(window.errors, c.errors);
    // The disk that is too small asks nothing, so there is no first text to read.
    if (!c.questions.empty()) {
      // The size is padded to 16 hex digits: 8 MiB is 800000, so ten zeros go in front.
      EXPECT_EQ(window.texts[0], "Writing mNand will overwrite data on PHYSICALDRIVE1 (disk size 0x" +
                                     std::string(16 - Hex(c.disk).size(), '0') + Hex(c.disk) +
                                     ")! Are you sure you want to continue?");
    }
    std::string written = c.written;
    if (written.empty()) {
      EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + Path("before.img") + "'").c_str()), 0);
    } else {
      // Only the first sector changes.
      ExpectChecker("drive_images.py", "sector " + image + " 300000 " + Hex(c.disk) + " 200 " + Hex(uint64_t(c.cpu)) +
                                         " " + (written == "-" ? "-" : Path("before.img")) + "\n" + "image " + image +
                                         " " + Path("before.img") + " " + image + ":0:200@0\n");
    }
    // sfdisk has to read the rebuilt table too, with partition 1 moved from sector 2048 to 0x2000.
    if (c.bySfdisk) ExpectChecker("drive_images.py", "sfdisk " + image + " 2000 1d800 7\n");
  }
}

// Items land at 1 MiB plus their own address, so 0x800 becomes 0x100800. The boot code goes near
// the front instead, at a place that depends on the CPU type, and its first 0x2000 bytes are
// copied twice near the end.
TEST_F(MnandDisk, WriteAllLaysTheItemsAndTheBootCopies) {
  std::string code = Source("code.bin", 200000, 1), data = Source("data.bin", 700000, 2);
  std::string boot = Source("ZRWBOOT0.BIN", 20000, 3), odd = Source("odd.bin", 1001, 4);
  auto ends = [&](uint64_t size) {
    // The two copies lie 0x80000 bytes apart. On 64 MiB they begin at 0x3ffdc00 and 0x3f7dc00.
    return boot + ":0:2000@" + Hex(size - 0x2400) + " " + boot + ":0:2000@" + Hex(size - 0x82400);
  };
  struct Case {
    int cpu;
    bool withBoot;
    uint64_t size;
    std::string pieces;
  } cases[] = {
      {1, true, 64 * MIB, code + ":0:-@100800 " + data + ":0:-@140000 " + boot + ":2000:-@200 " + ends(64 * MIB)},
      {3, true, 8 * MIB, code + ":0:-@100800 " + data + ":0:-@140000 " + boot + ":0:-@800 " + ends(8 * MIB)},
      // Addresses and lengths that aren't whole sectors change exactly their bytes; the disk's end stays.
      {1, false, 8 * MIB, code + ":0:-@100800 " + data + ":0:-@140000 " + odd + ":0:-@112345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpu);
    // Items of the previous case would otherwise stay in the set and be written again.
    ResetUpdateSet();
    SetCpuType(c.cpu);
    AddItem(code, 0, 0x800);
    // code.bin ends at 0x131540, below the 0x140000 where this file lands, so the two don't
    // overlap.
    AddItem(data, 0, 0x40000);
    // odd.bin falls inside the range of code.bin, so it has to be added last and its piece listed
    // last. It starts 0x145 bytes into a sector and ends 0x12e bytes into another, and the code
    // bytes around it must survive.
    if (c.withBoot) AddItem(boot, 0, 0);
    else AddItem(odd, 1, 0x12345);
    // The random start covers sector 0, which no piece names, so the comparison also shows that
    // writing the items leaves the partition table alone.
    std::string image = MakeDisk(c.size, RandomBytes(4096, 9));
    ScriptedMnandWindow window;
    EXPECT_EQ(WriteAllMnandItems(DISK, window), RESULT_OK);
    ExpectChecker("drive_images.py", "image " + image + " " + Path("before.img") + " " + c.pieces + "\n");
    // There is one status line per item, and each case adds three items.
    EXPECT_EQ(window.statuses.size(), 3u);
    EXPECT_EQ(window.statuses[1], "Updating : " + data);
    EXPECT_TRUE(window.errors.empty());
  }
}

// The chosen file has to belong to the update set, which supplies its address. Boot code picked
// this way is written whole at 1 MiB plus 0x2000, without the special places it gets from
// WriteAllMnandItems.
TEST_F(MnandDisk, WriteFileWritesTheChosenFileAsAPlainItem) {
  std::string data = Source("data.bin", 300000, 2), boot = Source("ZRWBOOT0.BIN", 20000, 3);
  Source("other.bin", 100, 5);
  AddItem(Path("data.bin"), 0, 0x40000);
  AddItem(boot, 0, 0x2000);
  struct Case {
    // False means the file dialog was cancelled, which counts as success with nothing written.
    bool chooses;
    std::string name;
    int result;
    std::string pieces;  // "" nothing written
  } cases[] = {
      {true, "data.bin", RESULT_OK, data + ":0:-@140000"},
      {true, "ZRWBOOT0.BIN", RESULT_OK, boot + ":0:-@102000"},  // no copies at the end
      {true, "other.bin", RESULT_NO_UPDATE_ITEM, ""},
      {false, "", RESULT_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = MakeDisk(8 * MIB);
    window_.chooses = c.chooses;
    window_.chosenPath = Path(c.name);
    window_.chosenName = c.name;
    ScriptedMnandWindow window;
    EXPECT_EQ(WriteChosenMnandFile(DISK, window), c.result);
    ExpectChecker("drive_images.py", "image " + image + " " + Path("before.img") + (c.pieces.empty() ? "" : " ") +
                                       c.pieces + "\n");
  }
}

TEST_F(MnandDisk, ProgressBreakAndFailures) {
  // The extra 100 bytes make a short fourth chunk, so the percentages round down to 33, 66 and 99
  // before the last write gives 100.
  std::string big = Source("big.bin", 3 * MNAND_CHUNK_SIZE + 100, 6);
  UpdateItem item;
  std::copy(big.begin(), big.end(), item.filePath.begin());
  item.length = 3 * MNAND_CHUNK_SIZE + 100;
  item.driveAddress = 0x1000;

  MakeDisk(64 * MIB);
  ScriptedMnandWindow window;
  ASSERT_EQ(WriteMnandDisk(item, DISK, window), RESULT_OK);
  EXPECT_EQ(window.progress, (std::vector<uint32_t>{0, 33, 66, 99, 100}));

  // Break stops after the chunk under way: one chunk on the disk, the rest untouched.
  std::string image = MakeDisk(64 * MIB);
  ScriptedMnandWindow breaking;
  breaking.breakOnceProgressGrows = true;
  // Break is reported as a result of its own, and what was written before it stays on the disk.
  EXPECT_EQ(WriteMnandDisk(item, DISK, breaking), RESULT_USER_BREAK);
  EXPECT_EQ(breaking.progress, (std::vector<uint32_t>{0, 33}));
  ExpectChecker("drive_images.py", "image " + image + " " + Path("before.img") + " " + big + ":0:" +
                                     Hex(MNAND_CHUNK_SIZE) + "@101000\n");

  UpdateItem boot = item;
  boot.bootCodeFlag = 1;
  UpdateItem missing = item;
  std::string none = Path("none.bin");
  std::copy(none.begin(), none.end() + 1, missing.filePath.begin());
  struct Case {
    const char* name;
    const UpdateItem* item;
    bool mapped;
    // The failures match the number of attempts, so retrying can't rescue the write.
    uint32_t failWrites;
    int result;
  } cases[] = {
      {"no source", &missing, true, 0, RESULT_CANNOT_OPEN_INPUT},
      {"no disk", &item, false, 0, RESULT_CANNOT_OPEN_DRIVE},
      {"write fails", &item, true, WRITE_ATTEMPTS, RESULT_WRITE_DISK},
      {"boot copy fails", &boot, true, WRITE_ATTEMPTS, RESULT_WRITE_BOOT_CODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDisk(64 * MIB, "", 512, c.failWrites);
    // An empty map takes the drive away again, so opening it fails although the source file is
    // there.
    if (!c.mapped) winhost::UseDriveMap({});
    ScriptedMnandWindow w;
    EXPECT_EQ(WriteMnandDisk(*c.item, DISK, w), c.result);
  }
}

// The reserved space is the sectors between the first one and partition 1. Start 0 has to give 0
// instead of wrapping below zero, and the largest start needs 64-bit arithmetic, since 0xFFFFFFFE
// times 512 doesn't fit in 32 bits.
TEST_F(MnandDisk, ReservedSpaceOfPartitionOne) {
  struct Case {
    uint32_t start;
    uint64_t reserved;
  } cases[] = {{0, 0}, {1, 0}, {2048, 2047 * 512}, {0xFFFFFFFF, 0xFFFFFFFEull * 512}};
  for (const Case& c : cases) {
    FirstSector sector{};
    PartitionEntry e;
    e.logicalStart = c.start;
    EncodePartitionEntry(&sector, 0, e);
    EXPECT_EQ(ReservedSpace(sector), c.reserved) << c.start;
  }
}

}  // namespace
