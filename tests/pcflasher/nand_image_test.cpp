// NAND programmer images: every offered vendor and ECC pair rebuilt by the Python reference builder and
// compared byte for byte, the refusals before anything is written, failures, splitting, the chip list
// and the profile writer the description file goes through.
#include "tools/pcflasher/nand_image.h"

#include <cstdlib>
#include <mutex>

#include "tests/pcflasher/engine_test_support.h"
#include "tests/support/oracle.h"
#include "tools/pcflasher/nand/nandecc.h"
#include "tools/pcflasher/platform/win32.h"
#include "tools/pcflasher/result_codes.h"

namespace {

using tooltest::RandomBytes;
namespace fs = std::filesystem;

// The numbers are the id, page size, block size and spare bytes per page. A block here has 32
// pages of 512 bytes; those of C2K and C4K have 64 pages each.
const NandChip C512{"C512", 0x98, 512, 0x4000, 16};
const NandChip C2K{"C2K", 0xEC, 2048, 0x20000, 64};
// This differs from C2K in its name and spare size alone, so a refusal on it comes from the 32
// spare bytes.
const NandChip C2K32{"C2K32", 0xEC, 2048, 0x20000, 32};
const NandChip C4K{"C4K", 0xAD, 4096, 0x40000, 224};
constexpr uint32_t KIB = 1024;

// Status and Progress take the lock because the generator may report from more than one thread.
// The tests read the lists without it, after the generator has returned.
class Recorder : public ImageProgress {
 public:
  void Status(const std::string& text) override {
    std::lock_guard<std::mutex> guard(lock);
    statuses.push_back(text);
  }
  void Progress(int percent) override {
    std::lock_guard<std::mutex> guard(lock);
    percents.push_back(percent);
  }
  // With breakAfter at -1 the count isn't touched and no break comes. With 3, the first three
  // calls see 0, 1 and 2 and go on, and the fourth sees 3 and stops the run.
  bool BreakRequested() override { return breakAfter >= 0 && blocks++ >= breakAfter; }
  std::mutex lock;
  std::vector<std::string> statuses;
  std::vector<int> percents;
  int breakAfter = -1, blocks = 0;
};

// A negative drive is written as text that doesn't parse, and a size of 0 leaves the file
// uncreated, so a row can name a missing file.
struct RowSpec {
  int drive;
  uint32_t address;
  std::string file;
  size_t size;
};

class NandImageTest : public tooltest::ToolTest {
 protected:
  void TearDown() override {
    // The piece size is a setting outside the fixture, so a small one left over from a split test
    // would change the tests after it.
    SetImagePieceSize(0);
    ToolTest::TearDown();
  }

  // Writes the row files (the boot code at its size), runs the generator and hands back its result.
  int Generate(uint32_t code, const std::vector<std::pair<int, NandChip>>& drives, const std::vector<RowSpec>& specs,
               Recorder* recorder = nullptr) {
    std::array<ImageRow, IMAGE_ROWS> rows;
    std::vector<NandChip> chips;
    for (const auto& [d, chip] : drives) chips.push_back(chip);
    // The seed moves on with each file written, so rows of the same size hold different bytes and
    // a mix-up between them is noticed.
    uint32_t seed = 1;
    for (size_t i = 0; i < specs.size(); ++i) {
      const RowSpec& s = specs[i];
      if (s.size) WriteBytes(s.file, RandomBytes(s.size, seed++));
      char address[16];
      std::snprintf(address, sizeof address, "0x%08x", s.address);
      std::string chip;
      // The row gets the name of the chip listed for its drive. A drive that isn't listed leaves
      // the name empty.
      for (const auto& [d, c] : drives)
        if (d == s.drive) chip = c.name;
      rows[i] = {s.file, s.drive < 0 ? "x" : std::to_string(s.drive), address, chip};
    }
    Recorder own;
    return GenerateNandImages(rows, chips, code, recorder ? *recorder : own);
  }

  // The reference builder's verdict over the files the run left.
  std::string Reference(uint32_t code, const std::vector<std::pair<int, NandChip>>& drives,
                        const std::vector<RowSpec>& specs, uint64_t piece = 0) {
    // The description repeats the inputs as plain lines, and the script builds the images from
    // them by itself. It reads the files in the test's folder, so Generate has to run first.
    std::string desc;
    char line[128];
    std::snprintf(line, sizeof line, "code %x\npiece %llu\n", code, (unsigned long long)piece);
    desc += line;
    for (const auto& [d, c] : drives) {
      std::snprintf(line, sizeof line, "chip %d %s %u %u %u\n", d, c.name.c_str(), c.page, c.spare, c.block);
      desc += line;
    }
    for (const RowSpec& s : specs)
      if (s.drive >= 0) {
        std::snprintf(line, sizeof line, "row %d %x %s\n", s.drive, s.address, s.file.c_str());
        desc += line;
      }
    WriteBytes("run.txt", desc);
    auto r = testsupport::RunOracle("tests/pcflasher/oracles/nand_image_reference.py", Path("run.txt"));
    // On a mismatch the script's own output is returned, so the failed comparison with ok prints
    // the reason.
    return r.exitCode == 0 ? "ok" : r.output;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before tests compare them.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Two drives: the boot code and a file with a partial last page on drive 0; on drive 1 a file after
// the erased block, one placed below the image end that moves the writer back, and a row whose drive
// doesn't parse.
std::vector<RowSpec> TwoDriveRows(uint32_t page, size_t bootSize) {
  // 5000 bytes don't fill whole pages at 512, 2048 or 4096, so a.bin ends in a partial page in
  // each case. The address of b.bin is counted in pages, since one inside a page is refused.
  return {{0, 0, "ZRWBOOT0.BIN", bootSize},
          {0, 0, "a.bin", 5000},
          {1, 3 * page, "b.bin", 3000},
          {-1, 0, "skipped.bin", 100},
          {1, 0, "c.bin", 700}};
}

struct PairCase {
  uint16_t type;
  NandChip chip;
  size_t bootSize;
  bool dataman;
};

TEST_F(NandImageTest, EveryOfferedPairMatchesTheReferenceBuilder) {
  const PairCase cases[] = {
      {NAND_ECC_TOSHIBA_2BIT, C512, 24 * KIB, false},      // 16 KiB blocks, 8 KiB erased first
      {NAND_ECC_TOSHIBA_2BIT, C512, 32 * KIB, true},
      {NAND_ECC_TOSHIBA_4BIT, C512, 32 * KIB, false},      // the first two blocks carry the two-bit code
      {NAND_ECC_TOSHIBA_4BIT_ECC2, C2K, 32 * KIB, false},  // the boot code split over two blocks
      {NAND_ECC_TOSHIBA_4BIT, C4K, 32 * KIB, false},       // blocks over 128 KiB: block 1's copies
      {NAND_ECC_SAMSUNG_2BIT, C2K, 128 * KIB, false},      // one block, then an erased one
      {NAND_ECC_SAMSUNG_4BIT, C512, 32 * KIB, false},
      {NAND_ECC_SAMSUNG_4BIT_ECC2, C2K, 160 * KIB, false},  // block by block, the last padded
      {NAND_ECC_SAMSUNG_8BIT, C512, 24 * KIB, false},
      {NAND_ECC_SAMSUNG_8BIT, C2K, 32 * KIB, true},
      {NAND_ECC_WINBOND_2BIT, C512, 32 * KIB, false},  // page markers beyond page 15 keep their low byte
      {NAND_ECC_WINBOND_4BIT, C2K, 32 * KIB, false},   // markers and the group's codes
      {NAND_ECC_WINBOND_4BIT, C4K, 128 * KIB, true},   // the boot code spread 2 KiB per page
      {NAND_ECC_SIGMATEL_4BIT, C2K, 160 * KIB, false},  // 2,048-byte pieces, three copies
      {NAND_ECC_SIGMATEL_4BIT, C2K, 32 * KIB, true},
      {NAND_ECC_SIGMATEL_8BIT, C4K, 32 * KIB, false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "type 0x" << c.type << " on " << c.chip.name << std::dec
                                    << " boot " << c.bootSize << (c.dataman ? " DATAMAN" : " HILO"));
    // Image names contain the chip, so files of an earlier case could stay beside the new ones;
    // the folder is emptied first.
    for (const std::string& name : Files()) fs::remove_all(dir_ / name);
    // The vendor and ECC type and the output form share one number, so the form is added as a
    // flag.
    uint32_t code = c.type | (c.dataman ? IMAGE_DATAMAN : 0);
    std::vector<std::pair<int, NandChip>> drives = {{0, c.chip}, {1, c.chip}};
    auto rows = TwoDriveRows(c.chip.page, c.bootSize);
    ASSERT_EQ(Generate(code, drives, rows), RESULT_OK);
    EXPECT_EQ(Reference(code, drives, rows), "ok");
  }
}

TEST_F(NandImageTest, DrivesKeepTheirOwnChips) {
  std::vector<std::pair<int, NandChip>> drives = {{0, C512}, {1, C2K}};
  // The larger page size sets the address on drive 1, where the 2,048-byte chip sits. Drive 0 uses
  // address 0 in its rows, so its smaller pages don't matter.
  auto rows = TwoDriveRows(C2K.page, 32 * KIB);
  ASSERT_EQ(Generate(NAND_ECC_TOSHIBA_2BIT, drives, rows), RESULT_OK);
  EXPECT_EQ(Reference(NAND_ECC_TOSHIBA_2BIT, drives, rows), "ok");
  EXPECT_TRUE(fs::exists("S(C512)_0.img") && fs::exists("S(C2K)_1.spr"));
}

// Each setting has one thing wrong with it, and the folder must hold just the two input files
// afterwards. The empty status list shows that no step had begun.
TEST_F(NandImageTest, RefusalsComeBeforeAnyFileIsCreated) {
  struct Case {
    const char* what;
    uint16_t type;
    NandChip chip;
    std::string rowChip;  // empty: the chip's own
    uint32_t address;
  } cases[] = {
      {"Samsung 2-bit needs 28 spare bytes on a 512-byte page", NAND_ECC_SAMSUNG_2BIT, C512, "", 0},
      {"Samsung 8-bit needs 52 on a 2,048-byte page", NAND_ECC_SAMSUNG_8BIT, C2K32, "", 0},
      {"Sigmatel 8-bit needs 72 on a 2,048-byte page", NAND_ECC_SIGMATEL_8BIT, C2K, "", 0},
      {"Sigmatel 4-bit needs whole 2,048-byte groups", NAND_ECC_SIGMATEL_4BIT, C512, "", 0},
      {"a drive without a chip", NAND_ECC_TOSHIBA_2BIT, C512, "none", 0},
      {"an address inside a page", NAND_ECC_TOSHIBA_2BIT, C2K, "", 0x100},
      {"Toshiba 8-bit has no encoder", 0x002, C512, "", 0},
      {"Winbond ECC2 has no encoder", 0x204, C512, "", 0},
      {"Sigmatel 2-bit has no encoder", 0x400, C2K, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 32 KiB is a boot size the pair test accepts, so the refusal can't come from the boot code.
    WriteBytes("ZRWBOOT0.BIN", std::string(32 * KIB, 'b'));
    WriteBytes("a.bin", "abc");
    std::array<ImageRow, IMAGE_ROWS> rows;
    rows[0] = {"ZRWBOOT0.BIN", "0", "0x00000123", c.rowChip.empty() ? c.chip.name : c.rowChip};  // address unused
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", c.address);
    // The second row carries the address under test, because the one in the boot code's row isn't
    // used.
    rows[1] = {"a.bin", "0", address, ""};
    Recorder r;
    EXPECT_EQ(GenerateNandImages(rows, {c.chip}, c.type, r), RESULT_IMAGE_SETTING);
    EXPECT_EQ(Files(), (std::vector<std::string>{"ZRWBOOT0.BIN", "a.bin"}));
    EXPECT_TRUE(r.statuses.empty());
  }
}

// The first calls fail on the inputs: a first row that isn't the boot code, boot sizes that don't
// suit the chip, and a missing file. The later ones fail while writing.
TEST_F(NandImageTest, BootCodeAndWriteFailuresEndTheRun) {
  std::vector<std::pair<int, NandChip>> drives = {{0, C512}};
  EXPECT_EQ(Generate(0, drives, {{0, 0, "first.bin", 32 * KIB}}), MESSAGE_NO_BOOT_CODE);
  EXPECT_EQ(Generate(0, drives, {{0, 0, "ZRWBOOT0.BIN", 20 * KIB}}), MESSAGE_BAD_BOOT_SIZE);
  EXPECT_EQ(Generate(0, {{0, C2K}}, {{0, 0, "ZRWBOOT0.BIN", 64 * KIB}}), MESSAGE_BAD_BOOT_SIZE);
  EXPECT_EQ(Generate(0, drives, {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}, {0, 0, "gone.bin", 0}}), RESULT_CANNOT_OPEN_INPUT);
  // Both output streams are made to fail, at the first write and again after three good ones, so
  // an error in mid-run is reported as well as one at the start.
  for (int stream : {0, 1})
    for (uint32_t after : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << "stream " << stream << " after " << after);
      FailImageWrites(stream, after);
      EXPECT_EQ(Generate(0, drives, {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}, {0, 0, "a.bin", 40 * KIB}}), RESULT_WRITE_DISK);
    }
  EXPECT_EQ(Generate(0, drives, {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}}), RESULT_OK);  // the failures were once each
  fs::remove("Mirelman.ini");
  // A directory can't be opened as a file, so writing the description fails after the images are
  // done. The file left by the good run has to go first to free the name.
  fs::create_directory("Mirelman.ini");
  EXPECT_EQ(Generate(0, drives, {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}}), RESULT_WRITE_OUTPUT);
}

TEST_F(NandImageTest, TheWorkerShowsItsStepsAndStopsAtBreak) {
  Recorder r;
  ASSERT_EQ(Generate(0, {{0, C512}, {1, C512}},
                     {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}, {0, 0, "a.bin", 100 * KIB}, {1, 0, "b.bin", 1000}}, &r),
            RESULT_OK);
  EXPECT_EQ(r.statuses, (std::vector<std::string>{
                            "Generate image file [S(C512)_0] , processing boot area",
                            "Generate image file [S(C512)_0] , process partion area",
                            "Generate image file [S(C512)_0] , processing: a.bin",
                            "Generate image file [S(C512)_1] , process partion area",
                            "Generate image file [S(C512)_1] , processing: b.bin",
                        }));
  // 100 KiB in blocks of 16 KiB is 6.25, so the seventh block is partly filled and brings the bar
  // to 100.
  ASSERT_GE(r.percents.size(), 7u);  // a.bin is seven blocks
  // Just the first seven values are compared, because b.bin starts a count of its own after them.
  EXPECT_TRUE(std::is_sorted(r.percents.begin(), r.percents.begin() + 7));
  EXPECT_EQ(r.percents[6], 100);
  Recorder stop;
  // The fourth request stops the run, while a.bin would need seven blocks.
  stop.breakAfter = 3;
  EXPECT_EQ(Generate(0, {{0, C512}}, {{0, 0, "ZRWBOOT0.BIN", 32 * KIB}, {0, 0, "a.bin", 100 * KIB}}, &stop),
            MESSAGE_USER_BREAK);
}

TEST_F(NandImageTest, SplitPiecesJoinToTheImageAndAreListed) {
  // A piece holds four of the 16 KiB blocks, so 150 KiB of data is enough to reach a third piece.
  SetImagePieceSize(64 * KIB);
  std::vector<std::pair<int, NandChip>> drives = {{0, C512}};
  std::vector<RowSpec> rows = {{0, 0, "ZRWBOOT0.BIN", 24 * KIB}, {0, 0, "a.bin", 150 * KIB}};
  for (uint32_t form : {0u, IMAGE_DATAMAN}) {
    for (const std::string& name : Files()) fs::remove_all(dir_ / name);
    uint32_t code = NAND_ECC_SAMSUNG_4BIT | IMAGE_SPLIT | form;
    ASSERT_EQ(Generate(code, drives, rows), RESULT_OK);
    EXPECT_EQ(Reference(code, drives, rows, 64 * KIB), "ok");
    EXPECT_TRUE(fs::exists(form ? "(C512)_0/(C512)_0_[02].fls" : "(C512)_0/(C512)_0_[02].spr"));
    size_t pieces = 0;
    // One form puts an .spr file beside each piece, so those are left out of the count that
    // ImageNum has to match.
    for (const auto& e : fs::directory_iterator("(C512)_0")) pieces += e.path().extension() != ".spr";
    EXPECT_EQ(GetPrivateProfileIntA("Image Files", "ImageNum", -1, IMAGE_DESCRIPTION_FILE), int64_t(pieces));
  }
  // A row placed back before the current piece would reach a closed piece.
  rows.push_back({0, 0, "c.bin", 100});
  // c.bin has address 0 and would move the writer back to the start of the data, in a piece
  // already closed. Without splitting, the same move back is allowed, as TwoDriveRows shows.
  EXPECT_EQ(Generate(IMAGE_SPLIT, drives, rows), RESULT_IMAGE_SETTING);
  rows.pop_back();
  for (const std::string& name : Files()) fs::remove_all(dir_ / name);
  // Split images go into a folder of this name, so a plain file there keeps it from being created.
  // The folder of the earlier runs has to be removed first.
  WriteBytes("(C512)_0", "a file in the directory's place");
  EXPECT_EQ(Generate(IMAGE_SPLIT, drives, rows), RESULT_CANNOT_OPEN_OUTPUT);
}

// The real piece size: over 1 GiB written, so only under the long label.
TEST_F(NandImageTest, LongRunAtTheRealPieceSize) {
  if (!std::getenv("NAND_IMAGE_REAL_PIECES")) GTEST_SKIP() << "set NAND_IMAGE_REAL_PIECES (label long)";
  // Three blocks and 100 bytes past the piece size make the data spill into a second piece and end
  // in a partly filled block.
  const uint64_t size = IMAGE_PIECE_SIZE + 3 * C2K.block + 100;
  {
    std::ofstream big(Path("big.bin"), std::ios::binary);
    std::string chunk = RandomBytes(1 << 20, 7);
    // The same random MiB is written again and again, and the last write is cut to the bytes still
    // needed, so the file is never held in memory whole.
    for (uint64_t done = 0; done < size; done += chunk.size())
      big.write(chunk.data(), std::streamsize(std::min<uint64_t>(chunk.size(), size - done)));
  }
  WriteBytes("ZRWBOOT0.BIN", RandomBytes(32 * KIB, 3));
  std::array<ImageRow, IMAGE_ROWS> rows;
  rows[0] = {"ZRWBOOT0.BIN", "0", "0x00000000", "C2K"};
  rows[1] = {"big.bin", "0", "0x00000000", "C2K"};
  Recorder r;
  ASSERT_EQ(GenerateNandImages(rows, {C2K}, NAND_ECC_TOSHIBA_2BIT | IMAGE_SPLIT, r), RESULT_OK);
  // The first piece ends with the block that reaches the piece size; the second holds the rest.
  const uint64_t dataStart = 2 * C2K.block, total = dataStart + (size + C2K.block - 1) / C2K.block * C2K.block;
  EXPECT_EQ(fs::file_size("(C2K)_0/(C2K)_0_[00].img"), IMAGE_PIECE_SIZE);
  // The data takes 4,100 blocks after the two in front, 4,102 in all. The first piece holds 4,096
  // of them, so 6 blocks or 786,432 bytes remain.
  EXPECT_EQ(fs::file_size("(C2K)_0/(C2K)_0_[01].img"), total - IMAGE_PIECE_SIZE);
  // Those bytes are 384 pages with 64 spare bytes each, which makes 24,576.
  EXPECT_EQ(fs::file_size("(C2K)_0/(C2K)_0_[01].spr"), (total - IMAGE_PIECE_SIZE) / 2048 * 64);
  EXPECT_EQ(GetPrivateProfileIntA("Image Files", "ImageNum", -1, IMAGE_DESCRIPTION_FILE), 2);
  char value[256];
  GetPrivateProfileStringA("Image Files", "Image01", "", value, sizeof value, IMAGE_DESCRIPTION_FILE);
  EXPECT_STREQ(value, "\"(C2K)_0/(C2K)_0_[01].img\t\t0x20000000\"");
  // The second piece starts with the file's bytes from the piece size less the data start.
  std::ifstream piece("(C2K)_0/(C2K)_0_[01].img", std::ios::binary), source(Path("big.bin"), std::ios::binary);
  std::string a(4096, '\0'), b(4096, '\0');
  piece.read(a.data(), 4096);
  // The first two blocks of the image aren't file data, so the second piece begins 0x40000 bytes
  // earlier in the file than the piece size, at 0x1ffc0000.
  source.seekg(std::streamoff(IMAGE_PIECE_SIZE - dataStart));
  source.read(b.data(), 4096);
  EXPECT_EQ(a, b);
}

// An item is a name followed by hex numbers for id, page, block and spare, so 10 means 16 spare
// bytes. Without the last number the spare size is page / 32, which gives 64 for a 2,048-byte
// page.
TEST_F(NandImageTest, ChipItemsParseOrAreSkipped) {
  struct Case {
    const char* text;
    bool parses;
    NandChip chip;
  } cases[] = {
      {"K9F1208 ec76 200 4000 10", true, {"K9F1208", 0xEC76, 512, 0x4000, 16}},
      {"K9F1G08 ECF1 800 20000", true, {"K9F1G08", 0xECF1, 2048, 0x20000, 64}},  // spare = page / 32
      {"  T58 98 1000 40000 e0  ", true, {"T58", 0x98, 4096, 0x40000, 224}},
      {"N 1 0 4000 10", false, {}},       // page 0
      {"N 1 300 4000 10", false, {}},     // not a multiple of 512
      {"N 1 800 4100 40", false, {}},     // a block that isn't whole pages
      {"N 1 800 0 40", false, {}},
      {"N 1 800", false, {}},
      {"N zz 800 20000 40", false, {}},
      {"../up 1 800 20000 40", false, {}},  // a name that would put the images in another folder
      {"a\\b 1 800 20000 40", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NandChip chip;
    ASSERT_EQ(ParseNandChipItem(c.text, &chip), c.parses);
    // A refused item promises nothing about the chip, so its fields aren't compared.
    if (!c.parses) continue;
    EXPECT_EQ(chip.name, c.chip.name);
    EXPECT_EQ(chip.first, c.chip.first);
    EXPECT_EQ(chip.page, c.chip.page);
    EXPECT_EQ(chip.block, c.chip.block);
    EXPECT_EQ(chip.spare, c.chip.spare);
  }
  NandChip chip;
  // 63 characters is the longest name accepted, and one more makes the item invalid.
  EXPECT_TRUE(ParseNandChipItem(std::string(63, 'n') + " 1 200 4000 10", &chip));
  EXPECT_EQ(chip.name.size(), 63u);
  EXPECT_FALSE(ParseNandChipItem(std::string(64, 'n') + " 1 200 4000 10", &chip));

  WriteBytes("nandinfo.ini",
             "[NAND Flash Information]\r\nICItem00=A 1 200 4000 10\r\nICItem01=bad 1 0 4000\r\n"
             "ICItem03=C 1 800 20000\r\nICItem99=D 1 1000 40000 80\r\nDefault1=2\r\n");
  std::vector<NandChip> list = ReadNandChipList();
  // Item 01 is refused and 02 is absent, yet 03 and 99 are still found, so neither a bad item nor
  // a gap ends the list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name + list[1].name + list[2].name, "ACD");
  EXPECT_EQ(list[1].spare, 64u);
  // There is no Default0 entry, so the answer falls back to 0.
  EXPECT_EQ(DefaultNandChip(0), 0);
  EXPECT_EQ(DefaultNandChip(1), 2);
}

TEST_F(NandImageTest, TheProfileWriterKeepsOtherLines) {
  // A missing file and section are created.
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "ECC", "ECC_2_BIT", ".\\out.ini"));
  EXPECT_EQ(ReadBytes("out.ini"), "[Settings]\r\nECC=ECC_2_BIT\r\n");
  WriteBytes("out.ini", "; kept\r\n[Settings]\r\nCPUVendor=TOSHIBA\r\necc = old\r\n\r\n[Other]\r\nx=1\r\n");
  // The existing line is found although section, key and file name differ in case and it has
  // spaces around the equals sign. It is replaced in place, with the key spelled as in this call.
  ASSERT_TRUE(WritePrivateProfileStringA("settings", "ECC", "ECC_4_BIT", ".\\OUT.INI"));  // names without case
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "IMAGE", "FLS", ".\\out.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("New", "k", "\"a\t\tb\"", ".\\out.ini"));
  // IMAGE is added after the last entry of its section, before the blank line, and the new section
  // goes to the end of the file. The comment and the other section stay as they were.
  EXPECT_EQ(ReadBytes("out.ini"),
            "; kept\r\n[Settings]\r\nCPUVendor=TOSHIBA\r\nECC=ECC_4_BIT\r\nIMAGE=FLS\r\n\r\n[Other]\r\nx=1\r\n"
            "[New]\r\nk=\"a\t\tb\"\r\n");
  char value[64];
  GetPrivateProfileStringA("New", "k", "", value, sizeof value, ".\\out.ini");
  // The quotes and both tabs come back as written, which the image list in the description file
  // depends on.
  EXPECT_STREQ(value, "\"a\t\tb\"");
  fs::create_directory("dir.ini");
  // A path that can't be opened as a file has to be reported to the caller, as the generator turns
  // it into an error.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", ".\\dir.ini"));
}

}  // namespace
