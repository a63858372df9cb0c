// Auto-run update packages: writing one from the update set (checked by an independent reader),
// the scrambling and CRC, recognising and loading a package, and the auto-run update from it.
#include "tests/pcflasher/engine_test_support.h"
#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_engine.h"

namespace {

using tooltest::RandomBytes;

// Fixture whose program file is a generated tool.bin, so the packages written here start with a
// copy of known bytes. Tests write a package from the global update set, then hand CheckLine's
// text to an outside reader, or point the module path at the package and let the program recognise
// and load itself.
class AutoRunPackage : public tooltest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The size is relied on elsewhere: the CRC test takes 20000 as the offset of the first payload
    // in a package, so changing it here means changing sysAt there.
    WriteBytes("tool.bin", RandomBytes(20000, 99));  // stands in for the program file
    winhost::SetModulePath(Path("tool.bin"));
  }
  void TearDown() override {
    winhost::SetModulePath("");
    // The seed test installs a lambda that captures its locals by reference. Dropping it here
    // keeps a later test from calling it after those locals are gone.
    winhost::SetPerformanceCounter(nullptr);
    EngineTest::TearDown();
  }
  // tutorial: a copy of the document the package should carry, or empty.
  std::string CheckLine(const std::string& package, const std::string& tutorial, const std::vector<std::string>& sources) {
    // Marker and version come from the global update set, not from arguments, so this must run
    // before the set is reset or changed. Group 1 and offset 0x3000 give the fields "1" and
    // "3000", and an empty field is written as "-".
    uint32_t group;
    uint64_t offset;
    std::string marker;
    GetMarker(&group, &offset, &marker);
    char head[64];
    std::snprintf(head, sizeof head, "\t%u\t%llx\t", group, (unsigned long long)offset);
    std::string version = GetCodeVersion();
    std::string line = Path(package) + "\t" + Path("tool.bin") + "\t" +
                       (tutorial.empty() ? std::string("-") : Path(tutorial)) + head +
                       (marker.empty() ? "-" : marker) + "\t" + (version.empty() ? "-" : version);
    // Sources are appended as given, so callers pass full paths, while the package and tutorial
    // names are resolved through Path above.
    for (const auto& s : sources) line += "\t" + s;
    return line + "\n";
  }
  void ExpectPackages(const std::string& lines) { ExpectChecker("auto_run_package.py", lines); }
};

TEST_F(AutoRunPackage, AnIndependentReaderAcceptsEveryPackageWritten) {
  // The sizes fall on both sides of the 16384-byte chunk and include an empty file. Ten items is
  // the largest set tried, and a header count of 11 is refused in the loading test below.
  struct Case {
    const char* what;
    std::vector<size_t> sizes;
  } cases[] = {
      {"no items", {}},
      {"one chunk", {16384}},
      {"a chunk and a byte", {16385}},
      {"an empty file", {0}},
      {"ten items", {1, 255, 256, 4096, 16383, 16384, 16385, 40000, 100, 7}},
  };
  SetMarker(1, 0x3000, "ZRW-2026-MARKER");
  SetCodeVersion("4.3.001");
  std::string lines;
  int n = 0;
  for (const auto& c : cases)
    for (bool tutorial : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (tutorial ? " with tutorial" : ""));
      ResetUpdateSet();
      // Set again after the reset, so that each package's marker and version don't depend on what
      // the reset leaves behind.
      SetMarker(1, 0x3000, "ZRW-2026-MARKER");
      SetCodeVersion("4.3.001");
      std::vector<std::string> sources;
      for (size_t size : c.sizes) {
        // The round number in the name keeps every round's files apart. The reader runs only once,
        // after the loop, and still needs all of them then.
        sources.push_back(Source("item" + std::to_string(n) + "-" + std::to_string(sources.size()) + ".bin", size, uint32_t(size + n)));
        // AddItem follows the push, so sources.size() counts from 1: the first item gets group 1
        // at 0x1000, the second group 2 at 0x2000, the third group 0 at 0x3000.
        AddItem(sources.back(), uint32_t(sources.size() % 3), 0x1000 * sources.size());
      }
      // Writing a package picks the tutorial up from the current directory, so one left by the
      // previous round would end up in a package meant to have none. The file may not exist yet,
      // hence the ignored result.
      std::remove(Path(TUTORIAL_FILE_NAME).c_str());
      std::string copy;
      if (tutorial) {
        Source(TUTORIAL_FILE_NAME, 3000 + size_t(n), uint32_t(n));
        // The next round removes or overwrites the tutorial file, so a numbered copy is kept for
        // the reader to compare with after the loop.
        copy = "tutorial" + std::to_string(n) + ".doc";
        WriteBytes(copy, ReadBytes(TUTORIAL_FILE_NAME));
      }
      std::string package = "package" + std::to_string(n++) + ".bin";
      ASSERT_EQ(CreateAutoRunPackage(package.c_str()), RESULT_OK);
      lines += CheckLine(package, copy, sources);
      std::string bytes = ReadBytes(package);
      // The last 16384 bytes hold a 128-byte header, then 562 bytes for each item, then zeros. One
      // item leaves 16384 - 128 - 562 = 15694 zero bytes and ten leave 10636.
      size_t padding = 16384 - 128 - 562 * c.sizes.size();
      EXPECT_EQ(bytes.substr(bytes.size() - padding), std::string(padding, '\0'));
    }
  ExpectPackages(lines);
  auto statuses = window_.Statuses();
  // Five cases, each with and without a tutorial, make ten packages, and each one reports saving
  // the program file once.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Saving : " + Path("tool.bin")), 10);
}

TEST_F(AutoRunPackage, AnExistingOutputIsReplacedOnlyAfterYes) {
  WriteBytes("out.bin", "old");
  window_.answerYes = false;
  EXPECT_EQ(CreateAutoRunPackage("out.bin"), RESULT_CANNOT_OPEN_OUTPUT);
  EXPECT_EQ(ReadBytes("out.bin"), "old");
  window_.answerYes = true;
  EXPECT_EQ(CreateAutoRunPackage("out.bin"), RESULT_OK);
  // Both calls found an existing file, so the question was asked for the refused write as well as
  // for the accepted one.
  EXPECT_EQ(window_.Questions(), (std::vector<int>{QUESTION_OVERWRITE, QUESTION_OVERWRITE}));
  ExpectPackages(CheckLine("out.bin", "", {}));
  EXPECT_NE(tooltest::fs::status(Path("out.bin")).permissions() & tooltest::fs::perms::owner_exec,
            tooltest::fs::perms::none);  // a package runs as a program
}

TEST_F(AutoRunPackage, ScramblingChainsEachByteOnTheOneBefore) {
  std::mt19937 random(3);
  for (uint32_t seed = 0; seed < 256; ++seed) {
    // At least one byte, since the check of the first byte below reads data[0].
    std::vector<uint8_t> plain(1 + random() % 600), data;
    for (auto& b : plain) b = uint8_t(random());
    data = plain;
    SetScramblingSeed(seed);
    ScramblePayload(data.data(), data.size());
    // Seed 0 turns scrambling off altogether instead of starting a chain from 0: plain bytes 1, 2
    // stay 1, 2, where chaining would give 1, 3.
    if (seed == 0) {
      EXPECT_EQ(data, plain);
      continue;
    }
    ASSERT_EQ(data[0], plain[0] ^ seed) << seed;
    // Each byte is XORed with the scrambled byte before it, not the plain one. With seed 5, plain
    // 1, 2 becomes 1^5 = 4, then 2^4 = 6.
    for (size_t i = 1; i < data.size(); ++i) ASSERT_EQ(data[i], plain[i] ^ data[i - 1]) << seed << " " << i;
    UnscramblePayload(data.data(), data.size());
    EXPECT_EQ(data, plain) << seed;
  }
}

TEST_F(AutoRunPackage, TheSeedIsTheCountersLowByteDrawnAgainWhileZero) {
  // The low bytes are 00, 00 and A7, so the seed must come from the third draw. The min below
  // repeats that last value if the counter is read more often.
  int64_t draws[] = {0x1200, 0x3400, 0x56A7};
  int next = 0;
  winhost::SetPerformanceCounter([&] { return draws[std::min(next++, 2)]; });
  AddItem(Source("one.bin", 16385, 1), 0, 0);
  ASSERT_EQ(CreateAutoRunPackage("p.bin"), RESULT_OK);
  std::string bytes = ReadBytes("p.bin");
  // The seed is kept at byte 64 of the header, which starts 16384 bytes before the end of the
  // package.
  EXPECT_EQ(uint8_t(bytes[bytes.size() - 16384 + 64]), 0xA7);
  ExpectPackages(CheckLine("p.bin", "", {Path("one.bin")}));
}

TEST_F(AutoRunPackage, CrcIsXmodem) {
  Crc16Reset();
  Crc16Update(reinterpret_cast<const uint8_t*>("123456789"), 9);
  // 0x31C3 is the published check value of CRC-16/XMODEM for the text "123456789".
  EXPECT_EQ(Crc16Get(), 0x31C3);
  std::string data = RandomBytes(50000, 8);
  Crc16Reset();
  Crc16Update(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  uint16_t whole = Crc16Get();
  std::mt19937 random(4);
  Crc16Reset();
  for (size_t at = 0; at < data.size();) {
    // Pieces run from 0 to 2999 bytes. An empty piece must leave the running CRC as it is, and the
    // loop still ends because later draws move on.
    size_t n = std::min<size_t>(random() % 3000, data.size() - at);
    Crc16Update(reinterpret_cast<const uint8_t*>(data.data() + at), n);
    at += n;
  }
  EXPECT_EQ(Crc16Get(), whole);  // the checker holds every record's CRC to binascii.crc_hqx
}

TEST_F(AutoRunPackage, RecognisingAndLoadingAPackage) {
  SetMarker(2, 0x4000, "ZRW-2026-MARKER");
  SetCodeVersion("4.3.001");
  std::string a = Source("a.bin", 1000, 1), b = Source("b.bin", 20000, 2);
  AddItem(a, 0, 0x1000);
  AddItem(b, 1, 0x2000);
  ASSERT_EQ(CreateAutoRunPackage("p.bin"), RESULT_OK);
  std::string package = ReadBytes("p.bin");
  size_t header = package.size() - 16384;

  ResetUpdateSet();
  // A leftover count, so that the zero expected after recognition shows that recognising a package
  // clears it.
  SetUpdateItemCount(2);
  // The program looks for a package in its own file, so the package becomes the running program
  // from here on.
  winhost::SetModulePath(Path("p.bin"));
  EXPECT_TRUE(IsAutoRunPackage());
  EXPECT_EQ(GetUpdateItemCount(), 0);
  EXPECT_EQ(GetCodeVersion(), "4.3.001");
  LoadSettings(true);
  ASSERT_EQ(PackageLoadResult(), RESULT_OK);
  ASSERT_EQ(GetUpdateItemCount(), 2);
  const UpdateItem& second = CurrentUpdateSet().items[1];
  // A loaded item points into the package itself, not at the b.bin it was made from.
  EXPECT_EQ(std::string(second.filePath.data()), Path("p.bin"));
  EXPECT_EQ(std::string(CurrentUpdateSet().items[0].displayName.data()), "System Code Part0");
  EXPECT_EQ(std::string(second.displayName.data()), "System Code Part1");
  EXPECT_EQ(second.driveGroup, 1u);
  EXPECT_EQ(second.driveAddress, 0x2000u);
  EXPECT_EQ(second.length, 20000u);
  uint32_t group;
  uint64_t offset;
  std::string marker;
  GetMarker(&group, &offset, &marker);
  EXPECT_EQ(group, 2u);
  EXPECT_EQ(offset, 0x4000u);
  EXPECT_EQ(marker, "ZRW-2026-MARKER");
  EXPECT_EQ(CheckCodeCrc(CurrentUpdateSet().items[0]), RESULT_OK);
  EXPECT_EQ(CheckCodeCrc(second), RESULT_OK);

  // Offsets within the header: the text fills bytes 0 to 31 with its NUL last, the header size
  // (128 when valid) starts at 32 and the item count at 36.
  struct Case {
    const char* what;
    size_t at;
    char value;
    bool truncate;
    int result;
  } cases[] = {
      {"the text's NUL", header + 31, 'X', false, RESULT_ILLEGAL_AUTO_RUN_FILE},
      {"a size of 129", header + 32, char(129), false, RESULT_ILLEGAL_AUTO_RUN_FILE},
      {"a count of 11", header + 36, 11, false, RESULT_ILLEGAL_AUTO_RUN_FILE},
      {"shorter than a trailer", 0, 0, true, RESULT_READ_DISK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One byte less than the 16384 the header and item records take up, so they can't be read
    // whole.
    std::string bad = c.truncate ? package.substr(0, 16383) : package;
    if (!c.truncate) bad[c.at] = c.value;
    WriteBytes("bad.bin", bad);
    winhost::SetModulePath(Path("bad.bin"));
    ResetUpdateSet();
    // Recognition doesn't check the item count, so a count of 11 still passes as a package here
    // and is refused only by LoadPackage.
    EXPECT_EQ(IsAutoRunPackage(), std::string(c.what) == "a count of 11");
    EXPECT_EQ(LoadPackage(), c.result);
    EXPECT_EQ(GetUpdateItemCount(), 0);
  }
}

TEST_F(AutoRunPackage, ARecordRunningPastTheEndIsAFailedRead) {
  std::string data = RandomBytes(20000, 6);
  WriteBytes("short.bin", data);
  Crc16Reset();
  // The CRC of the 19900 bytes that can be read from offset 100. SetUp's seed 0 keeps scrambling
  // out of the result.
  Crc16Update(reinterpret_cast<const uint8_t*>(data.data() + 100), data.size() - 100);
  uint16_t readCrc = Crc16Get();
  UpdateItem item;
  std::snprintf(item.filePath.data(), item.filePath.size(), "%s", Path("short.bin").c_str());
  item.fileOffset = 100;
  item.length = data.size();  // 100 bytes past the end
  struct Case {
    uint16_t crc;
    // The CRC comparison decides first: a wrong CRC over the readable bytes gives RESULT_CODE_CRC,
    // and only when it matches does the short read show as RESULT_READ_INPUT.
    int result;
  } cases[] = {{uint16_t(readCrc ^ 1), RESULT_CODE_CRC}, {readCrc, RESULT_READ_INPUT}};
  for (const auto& c : cases) {
    item.crc = c.crc;
    EXPECT_EQ(CheckCodeCrc(item), c.result);
  }
  item.length = data.size() - 100;
  item.crc = readCrc;
  EXPECT_EQ(CheckCodeCrc(item), RESULT_OK);
  std::snprintf(item.filePath.data(), item.filePath.size(), "%s", Path("none.bin").c_str());
  EXPECT_EQ(CheckCodeCrc(item), RESULT_CANNOT_OPEN_INPUT);
}

TEST_F(AutoRunPackage, AutoRunUpdateChecksEveryCrcBeforeWritingThePackagesItems) {
  std::string boot = Source("ZRWBOOT0.BIN", 1024, 3), sys = Source("sys.rom", 40000, 4);
  // sys.rom is added first so that its payload directly follows the program copy, which is where
  // the flipped byte is aimed. Its group 1 selects the second drive.
  AddItem(sys, 1, 0x8000);
  AddItem(boot, 0, 0);
  SetMarker(0, 0x3000, "ZRW-2026-MARKER");
  ASSERT_EQ(CreateAutoRunPackage("p.bin"), RESULT_OK);
  std::string package = ReadBytes("p.bin");
  size_t sysAt = 20000;  // the payload of sys.rom starts after the program copy
  struct Case {
    const char* what;
    std::string marker;
    size_t flip;  // 0: none
    bool countOf11;
    int result;
  } cases[] = {
      {"valid", "ZRW-2026-MARKER", 0, false, RESULT_OK},
      {"a flipped payload byte", "ZRW-2026-MARKER", sysAt + 100, false, RESULT_CODE_CRC},
      {"another marker on the device", "ZRW-2025-MARKER", 0, false, RESULT_WRONG_DEVICE},
      {"a header count of 11", "ZRW-2026-MARKER", 0, true, RESULT_ILLEGAL_AUTO_RUN_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    devices_.clear();
    auto& dev = AddDevice("a", 2);
    auto d1 = ImageDrive(1, "a", 0, 128 * 1024), d2 = ImageDrive(2, "a", 1, 128 * 1024);
    std::string image(128 * 1024, '\0');
    // The marker and its NUL replace as many bytes as they fill, 15 + 1 = 16, so the image keeps
    // its size.
    image.replace(0x3000, c.marker.size() + 1, c.marker + '\0');
    WriteBytes("drive1.img", image);
    // The base files are the images before the run, which the checker compares the images with
    // afterwards.
    WriteBytes("drive1.base", image);
    WriteBytes("drive2.base", ReadBytes("drive2.img"));
    winhost::UseDriveMap({d1, d2});
    std::string bytes = package;
    // Byte 20100 lies inside the payload of sys.rom. A single flipped bit always changes a CRC-16,
    // so this case can't pass by chance.
    if (c.flip) bytes[c.flip] = char(bytes[c.flip] ^ 0x40);
    if (c.countOf11) bytes[bytes.size() - 16384 + 36] = 11;
    WriteBytes("run.bin", bytes);
    winhost::SetModulePath(Path("run.bin"));
    ResetUpdateSet();
    LoadSettings(true);
    EXPECT_EQ(RunAutoRunUpdate(), c.result);
    // Both images must match their bases, except that a successful run also leaves sys.rom at
    // 0x8000 on drive 2. The boot code doesn't appear here because it goes to the device by
    // command.
    std::string checks = "image " + Path("drive1.img") + " " + Path("drive1.base") + "\n" + "image " +
                         Path("drive2.img") + " " + Path("drive2.base") + (c.result ? "" : " " + sys + "@8000") + "\n";
    ExpectChecker("drive_images.py", checks);
    std::vector<uint32_t> commands;
    // Direction 0 is the OUT phase, whose first two bytes hold the command code, low byte first.
    for (const auto& phase : dev.Phases())
      if (phase.direction == 0) commands.push_back(uint32_t(phase.data[0]) | uint32_t(phase.data[1]) << 8);
    if (c.result == RESULT_OK) {
      std::vector<uint8_t> stored = dev.BootCode();
      EXPECT_EQ(std::string(stored.begin(), stored.begin() + 1024), ReadBytes("ZRWBOOT0.BIN"));
      EXPECT_EQ(dev.Finishes(), std::vector<uint32_t>{0});
    } else {
      // A refused run may already have identified the device, so only the commands that store boot
      // code or finish the update must be absent.
      for (uint32_t code : {CMD_BOOT_CODE_PACKET, CMD_BOOT_CODE_COMMIT, CMD_UPDATE_FINISHED})
        EXPECT_EQ(std::count(commands.begin(), commands.end(), code), 0) << std::hex << code;
    }
    if (c.countOf11) {
      EXPECT_TRUE(commands.empty());  // refused before the scan
    }
  }
}

TEST_F(AutoRunPackage, TheTutorialIsExtractedIntoAPrivateDirectory) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Both variables are copied before the environment is changed, because getenv's pointers may not
  // survive that.
  std::string savedRuntime = runtime ? runtime : "", savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  tooltest::fs::create_directories(Path("tmp"));
  ::setenv("TMPDIR", Path("tmp").c_str(), 1);
  std::string folder = Path("tmp/pcflasher-" + std::to_string(::geteuid()));
  std::string extracted = folder + "/" + TUTORIAL_FILE_NAME;

  // Has to come before the tutorial is written below, or this package would carry one too.
  ASSERT_EQ(CreateAutoRunPackage("plain.bin"), RESULT_OK);  // no tutorial in the current directory
  std::string doc = RandomBytes(40000, 12);
  WriteBytes(TUTORIAL_FILE_NAME, doc);
  ASSERT_EQ(CreateAutoRunPackage("with.bin"), RESULT_OK);
  struct Case {
    const char* what;
    std::string program;
    bool plantLink;
    int result;
  } cases[] = {
      {"no tutorial", Path("plain.bin"), false, RESULT_READ_TUTOR},
      {"not a package", Path("tool.bin"), false, RESULT_ILLEGAL_AUTO_RUN_FILE},
      {"a tutorial", Path("with.bin"), false, RESULT_OK},
      {"a link planted at its name", Path("with.bin"), true, RESULT_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    winhost::SetModulePath(c.program);
    // Clears what the previous case extracted. Remove takes away a link itself, never its target.
    tooltest::fs::remove(extracted);
    WriteBytes("target.txt", "keep");
    // The link needs its folder to exist, which the successful case just before has seen to, so
    // the order of the cases matters. Extraction that followed the link would overwrite
    // target.txt.
    if (c.plantLink) tooltest::fs::create_symlink(Path("target.txt"), extracted);
    // A nonzero count makes it visible that ExtractTutorial sets it to zero on failure as well as
    // on success.
    SetUpdateItemCount(3);
    EXPECT_EQ(ExtractTutorial(), c.result);
    EXPECT_EQ(GetUpdateItemCount(), 0);
    if (c.result == RESULT_OK) {
      EXPECT_FALSE(tooltest::fs::is_symlink(extracted));
      std::ifstream in(extracted, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), doc);
      EXPECT_EQ((tooltest::fs::status(folder).permissions() & tooltest::fs::perms::all), tooltest::fs::perms::owner_all);
    }
    EXPECT_EQ(ReadBytes("target.txt"), "keep");
  }
  // The environment belongs to the whole test process, so later tests must find it as it was.
  // XDG_RUNTIME_DIR is already unset, so only a saved value needs putting back.
  if (!savedRuntime.empty()) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  if (savedTmp.empty()) ::unsetenv("TMPDIR");
  else ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

}  // namespace
