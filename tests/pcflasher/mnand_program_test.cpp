// The Write mNand dialog as a user meets it: headless with its JSON log, in a terminal of tmux,
// and (as root with a free loop device) on a real block device.
#include "tests/pcflasher/program_test_support.h"
#include "tools/pcflasher/mnand_disk.h"
#include "tools/pcflasher/result_codes.h"

namespace {

using tooltest::RandomBytes;

constexpr uint64_t MIB = 0x100000;
// This script line picks the menu command that opens window 152. Scripts then end with two clicks
// on 2: the first closes this dialog and the second the main window, 102.
const std::string OPEN_MNAND = "menu 32772\n";

// The tests feed a script to the program and search its JSON log. Find gives the index of a
// matching line, or a negative number, and takes an index to search from, so chained calls check
// the order of events.
class MnandProgram : public tooltest::PcflasherProgram {
 protected:
  // Image drive 1 of `size` bytes (sparse) beginning with `start`, and `fixed` drive 2.
  std::string MakeDisk(uint64_t size, const std::string& start = "", bool removable = true) {
    std::string image = Path("disk.img");
    { std::ofstream(image, std::ios::binary) << start; }
    tooltest::fs::resize_file(image, size);
    // The copy is made from the finished image, so a test can prove with cmp that nothing was
    // written.
    tooltest::fs::copy_file(image, Path("before.img"), tooltest::fs::copy_options::overwrite_existing);
    // The last word decides whether the dialog offers the drive at all: a fixed one isn't listed.
    WriteBytes("drives.map", "1 " + image + (removable ? " removable\n" : " fixed\n"));
    return image;
  }
  // This matches a text change logged while the dialog is open. Shown matches the same control
  // inside the open event, which lists the controls with their first texts.
  static std::string Field(int id, const std::string& text) {
    return "\"event\":\"text\",\"window\":152,\"id\":" + std::to_string(id) + ",\"text\":\"" + text + "\"";
  }
  static std::string Shown(int id, const std::string& text) {
    return "{\"id\":" + std::to_string(id) + ",\"kind\":\"static\",\"text\":\"" + text + "\"";
  }
  // A valid first sector whose entries 1 and 2 hold every field apart.
  static std::string KnownSector() {
    // The sector starts as zeros, so its first bytes hold no boot code and the signature set below
    // is enough to make the table valid.
    FirstSector s{};
    // Partition 1 starts at sector 0x2000, so the reserved space is 0x1fff sectors, or 0x3ffe00
    // bytes.
    PartitionEntry one{0x80, 0x01, 0x0203, 0x07, 0x04, 0x0506, 0x2000, 0x1D800};
    PartitionEntry two{0x00, 0x12, 0x3456, 0x0C, 0x9A, 0xBCDE, 0x01020304, 0x0A0B0C0D};
    EncodePartitionEntry(&s, 0, one);
    EncodePartitionEntry(&s, 1, two);
    s[510] = 0x55;
    s[511] = 0xAA;
    return std::string(s.begin(), s.end());
  }
};

// The ids follow the order of the fields in PartitionEntry, not their own numbers: 1114 stands
// before 1113 and 1122 before 1121. The arrays of expected texts rely on this order.
const int ENTRY_FIELDS[] = {1114, 1113, 1115, 1116, 1122, 1121, 1123, 1124};

TEST_F(MnandProgram, TheSystemMenuOpensTheDialogWithTheFirstDisk) {
  MakeDisk(64 * MIB, KnownSector());
  // The address is hex, so 1000 bytes at 0x800 end at 0xbe8, the value expected in control 1120.
  WriteSettings({"code.bin 0 800"});
  Source("code.bin", 1000, 1);
  ASSERT_EQ(Run(OPEN_MNAND + "click 2\nclick 2\n", MapOption()), 0) << Log();
  int open = Find({"\"event\":\"open\",\"window\":152,\"title\":\"Write mNand\""});
  // This has to be a fatal check, since the index is used on log_ right after it and a negative
  // one would read outside the log.
  ASSERT_GE(open, 0) << Log();
  const std::string& line = log_[size_t(open)];
  for (const std::string& piece :
       {std::string("{\"id\":-1,\"kind\":\"static\",\"text\":\"Select a physical driver:\""),
        std::string("{\"id\":1110,\"kind\":\"list\",\"text\":\"PHYSICALDRIVE1\",\"enabled\":true,\"items\":[\"PHYSICALDRIVE1\"],"
                    "\"selected\":0}"),
        Shown(1112, "0x0000000004000000"), Shown(1120, "0x0000000000000be8"), Shown(1119, "0x00000000003ffe00"),
        std::string("\"items\":[\"Partition 1\",\"Partition 2\",\"Partition 3\",\"Partition 4\"],\"selected\":0"),
        Shown(1114, "0x80"), Shown(1113, "0x01"), Shown(1115, "0x0203"), Shown(1116, "0x07"), Shown(1122, "0x04"),
        Shown(1121, "0x0506"), Shown(1123, "0x00002000"), Shown(1124, "0x0001d800"),
        std::string("{\"id\":1127,\"kind\":\"progress\""),
        std::string("{\"id\":1118,\"kind\":\"button\",\"text\":\"Write File\",\"enabled\":true}"),
        std::string("{\"id\":1125,\"kind\":\"button\",\"text\":\"Write All\",\"enabled\":true}"),
        std::string("{\"id\":1011,\"kind\":\"button\",\"text\":\"Setting\",\"enabled\":true}"),
        std::string("{\"id\":1091,\"kind\":\"button\",\"text\":\"Break\",\"enabled\":false}"),
        std::string("{\"id\":2,\"kind\":\"button\",\"text\":\"Exit\",\"enabled\":true}")})
    EXPECT_NE(line.find(piece), std::string::npos) << piece << "\n" << line;
  EXPECT_GE(Find({"\"event\":\"close\",\"window\":152,\"title\":\"Write mNand\",\"result\":\"cancel\""}), 0) << Log();
  EXPECT_GE(Find({"\"event\":\"close\",\"window\":102"}), 0) << Log();
}

TEST_F(MnandProgram, EachTabShowsItsEntryAndAnInvalidSectorShowsZero) {
  MakeDisk(64 * MIB, KnownSector());
  // The tabs are selected one after the other in a single run, so the two selection events split
  // the log into a part for each entry.
  ASSERT_EQ(Run(OPEN_MNAND + "select 1117 Partition 2\nselect 1117 Partition 3\nclick 2\nclick 2\n", MapOption()), 0)
      << Log();
  int second = Find({"\"event\":\"selection\",\"window\":152,\"id\":1117,\"selected\":1"});
  int third = Find({"\"event\":\"selection\",\"window\":152,\"id\":1117,\"selected\":2"});
  ASSERT_TRUE(second >= 0 && third > second) << Log();
  const char* tab2[] = {"0x00", "0x12", "0x3456", "0x0c", "0x9a", "0xbcde", "0x01020304", "0x0a0b0c0d"};
  const char* tab3[] = {"0x00", "0x00", "0x0000", "0x00", "0x00", "0x0000", "0x00000000", "0x00000000"};
  for (size_t i = 0; i < 8; ++i) {
    // The search starts at the first selection and the hit has to come before the second, so a
    // value shown for another tab can't pass.
    int at = Find({Field(ENTRY_FIELDS[i], tab2[i])}, second);
    EXPECT_TRUE(at > second && at < third) << ENTRY_FIELDS[i] << "\n" << Log();
    // The first field is 0x00 in both entries, so its text doesn't change and no new event is
    // expected for it.
    if (i != 0) {
      EXPECT_GT(Find({Field(ENTRY_FIELDS[i], tab3[i])}, third), third) << ENTRY_FIELDS[i] << "\n" << Log();
    }
  }

  // Boot code in the first bytes makes the table invalid: every field and the reserved space show 0.
  MakeDisk(64 * MIB, "\xEB" + KnownSector().substr(1));
  // With the first byte set to 0xEB the signature and the entries are still in place, so the boot
  // code alone causes the zeros.
  ASSERT_EQ(Run(OPEN_MNAND + "click 2\nclick 2\n", MapOption()), 0) << Log();
  int open = Find({"\"event\":\"open\",\"window\":152"});
  ASSERT_GE(open, 0) << Log();
  // A plain 0 marks an invalid table, while an empty entry of a valid one shows 0x00 and the like.
  // The disk size below is still shown, as it doesn't come from the table.
  for (int id : ENTRY_FIELDS) EXPECT_NE(log_[size_t(open)].find(Shown(id, "0")), std::string::npos) << id;
  EXPECT_NE(log_[size_t(open)].find(Shown(1119, "0")), std::string::npos);
  EXPECT_NE(log_[size_t(open)].find(Shown(1112, "0x0000000004000000")), std::string::npos);
}

// The image is mapped as a fixed drive, so the list stays empty. Both write buttons have to answer
// with the error and ask nothing, and an arriving device must not bring the fixed drive in.
TEST_F(MnandProgram, WithoutARemovableDiskNothingCanBeWritten) {
  MakeDisk(64 * MIB, KnownSector(), false);
  ASSERT_EQ(Run(OPEN_MNAND + "click 1118\nclick 1125\ndevice arrival\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  int open = Find({"\"event\":\"open\",\"window\":152"});
  ASSERT_GE(open, 0) << Log();
  EXPECT_NE(log_[size_t(open)].find(Shown(1112, "0")), std::string::npos) << Log();
  EXPECT_NE(log_[size_t(open)].find(Shown(1119, "0")), std::string::npos) << Log();
  // One error belongs to each of the two clicks; the device arrival adds none.
  EXPECT_EQ(Count(Message(MESSAGE_NO_MNAND, "error")), 2) << Log();
  EXPECT_EQ(Count("\"id\":140"), 0) << Log();
  EXPECT_EQ(std::system(("cmp -s '" + Path("disk.img") + "' '" + Path("before.img") + "'").c_str()), 0);
}

// The drive stays in the map although a removal is announced, so the list has to be emptied and
// then filled with the same disk again.
TEST_F(MnandProgram, ADeviceChangeRebuildsTheList) {
  MakeDisk(64 * MIB);
  ASSERT_EQ(Run(OPEN_MNAND + "device removal\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  int device = Find({"\"event\":\"device\",\"window\":152,\"arrival\":false"});
  int emptied = Find({"\"event\":\"items\",\"window\":152,\"id\":1110,\"items\":0"}, device);
  int added = Find({"\"event\":\"items\",\"window\":152,\"id\":1110,\"items\":1,\"added\":\"PHYSICALDRIVE1\""}, emptied);
  EXPECT_TRUE(device >= 0 && emptied > device && added > emptied) << Log();
}

TEST_F(MnandProgram, WriteAllAsksForTheDiskFirstAndReportsTheRun) {
  std::string image = MakeDisk(64 * MIB);
  // The file is 0x124f80 bytes long and sits at 0x800, so the code area ends at 0x125780, the
  // number given to the checker at the end.
  std::string code = Source("code.bin", 1200000, 2);
  WriteSettings({"code.bin 0 800"});
  // No to the disk: nothing else is asked and nothing written.
  ASSERT_EQ(Run(OPEN_MNAND + "answer no\nclick 1125\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  int asked = Find({"\"event\":\"message\",\"id\":140,\"text\":\"Writing mNand will overwrite data on PHYSICALDRIVE1 "
                    "(disk size 0x0000000004000000)! Are you sure you want to continue?\",\"icon\":\"question\","
                    "\"buttons\":\"yes-no\",\"answer\":\"no\""});
  EXPECT_GE(asked, 0) << Log();
  // A single message proves that No to the disk also stops the question about the table.
  EXPECT_EQ(Count("\"event\":\"message\""), 1) << Log();
  EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + Path("before.img") + "'").c_str()), 0);

  ASSERT_EQ(Run(OPEN_MNAND + "answer yes\nanswer yes\nclick 1125\nwait\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  // Each search starts at the previous hit. The chain runs from the two questions and the new
  // table, over the buttons changing state and the status texts, to the buttons changing back.
  int disk = Find({"\"event\":\"message\",\"id\":140"});
  int table = Find({Message(QUESTION_NEW_TABLE, "question"), "\"answer\":\"yes\""}, disk);
  int shown = Find({Field(1123, "0x0000112b")}, table);  // the new partition 1: (0x125780 + 2 MiB) / 512 - 2048
  int off = Find({"\"event\":\"enabled\",\"window\":152,\"id\":1118,\"enabled\":false"}, shown);
  int breakOn = Find({"\"event\":\"enabled\",\"window\":152,\"id\":1091,\"enabled\":true"}, off);
  int updating = Find({Field(1128, "Updating : code.bin")}, breakOn);
  int done = Find({Field(1128, "Update OK.")}, updating);
  int on = Find({"\"event\":\"enabled\",\"window\":152,\"id\":1118,\"enabled\":true"}, done);
  int breakOff = Find({"\"event\":\"enabled\",\"window\":152,\"id\":1091,\"enabled\":false"}, on);
  EXPECT_TRUE(disk >= 0 && table > disk && shown > table && off > shown && breakOn > off && updating > breakOn &&
              done > updating && on > done && breakOff > on)
      << Log();
  // Write All, Exit and Setting have to be off before the first item is reported, so neither a
  // second run nor closing the dialog can get in the way of the writer.
  for (int id : {1125, 2, 1011}) {
    int disabled = Find({"\"event\":\"enabled\",\"window\":152,\"id\":" + std::to_string(id) + ",\"enabled\":false"}, off);
    EXPECT_TRUE(disabled > off && disabled < updating) << id << "\n" << Log();
  }
  // The bar grows, stays at most 99 until it shows 100, and goes back to 0.
  std::vector<int> positions;
  for (const auto& l : log_) {
    size_t at = l.find("\"event\":\"progress\",\"window\":152,\"id\":1127,\"position\":");
    // The label with its quote and colon is 10 characters long, so the number begins right behind
    // it, and atoi stops at the comma or brace that follows.
    if (at != std::string::npos) positions.push_back(std::atoi(l.c_str() + l.find("position\":") + 10));
  }
  ASSERT_GE(positions.size(), 3u) << Log();
  EXPECT_EQ(positions.back(), 0);
  EXPECT_EQ(positions[positions.size() - 2], 100);
  // The last two positions, 100 and 0, were checked above and are left out here. Writing the bound
  // as i + 2 keeps the unsigned size from wrapping.
  for (size_t i = 1; i + 2 < positions.size(); ++i) {
    EXPECT_LE(positions[i], 99);
    EXPECT_GE(positions[i], positions[i - 1]);
  }
  // The image line takes the first sector from the image itself, because the sector line already
  // checks it. Other changes may lie only where code.bin goes.
  ExpectChecker("drive_images.py", "sector " + image + " 125780 4000000 200 1 -\nimage " + image + " " +
                                     Path("before.img") + " " + image + ":0:200@0 " + code + ":0:-@100800\n");
}

TEST_F(MnandProgram, BreakAndFailuresEndTheRunWithTheirMessage) {
  std::string image = MakeDisk(64 * MIB);
  // Eight chunks leave the writer work to do when the click on Break arrives.
  Source("big.bin", 8 * MNAND_CHUNK_SIZE, 3);
  WriteSettings({"big.bin 0 0"});
  // Break is pressed while the chosen file's first chunk is on its way.
  ASSERT_EQ(Run(OPEN_MNAND + "answer yes\nanswer yes\nfile big.bin\nclick 1118\nclick 1091\nwait\nclick 2\nclick 2\n",
                MapOption()),
            0)
      << Log();
  int broke = Find({Message(RESULT_USER_BREAK, "error")});
  EXPECT_GE(broke, 0) << Log();
  // The message comes first and the status text after it, so the search starts at the message.
  EXPECT_GT(Find({Field(1128, "Update abort.")}, broke), broke) << Log();

  // A failing write, and Write File with a file the update set doesn't hold.
  Source("other.bin", 100, 4);
  WriteBytes("drives.map", "1 " + image + " removable fail-writes=7\n");
  // One yes before each click is enough: the stopped run above already laid out a table with room
  // for big.bin on this image, so just the disk question is left.
  ASSERT_EQ(Run(OPEN_MNAND + "answer yes\nclick 1125\nwait\nanswer yes\nfile other.bin\nclick 1118\nwait\nclick 2\nclick 2\n",
                MapOption()),
            0)
      << Log();
  int failed = Find({Message(RESULT_WRITE_DISK, "error")});
  int aborted = Find({Field(1128, "Update abort.")}, failed);
  int missing = Find({Message(RESULT_NO_UPDATE_ITEM, "error")}, aborted);
  EXPECT_TRUE(failed >= 0 && aborted > failed && missing > aborted) << Log();
}

// The table has room, so the single yes answers the disk question and the run begins. It then has
// to fail for want of items rather than report success for doing nothing.
TEST_F(MnandProgram, WriteAllWithoutItemsSaysSoAndLeavesTheDisk) {
  std::string image = MakeDisk(64 * MIB, KnownSector());  // room enough: the table stays as it is
  ASSERT_EQ(Run(OPEN_MNAND + "answer yes\nclick 1125\nwait\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  int missing = Find({Message(RESULT_NO_UPDATE_ITEM, "error")});
  EXPECT_GE(missing, 0) << Log();
  EXPECT_GT(Find({Field(1128, "Update abort.")}, missing), missing) << Log();
  EXPECT_EQ(Count("Update OK."), 0) << Log();
  EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + Path("before.img") + "'").c_str()), 0);
}

// ---- In a terminal ----

class MnandTerminal : public tooltest::PcflasherTerminal {};

// The screen is polled before each key press, because a key sent before the window or the menu is
// drawn could be lost.
TEST_F(MnandTerminal, WriteMnandOpensAsAPanelFromTheSystemMenu) {
  std::string image = Path("disk.img");
  { std::ofstream(image, std::ios::binary); }
  tooltest::fs::resize_file(image, 64 * MIB);
  WriteBytes("drives.map", "1 " + image + " removable\n");
  // The pauses are cut short so that the capture doesn't have to wait for them.
  Start(MapOption() + " --instant-pauses");
  std::string screen;
  ASSERT_TRUE(CaptureUntil(Shows("[ ] Auto update"), &screen)) << screen;
  Tmux("send-keys -t t F10");
  ASSERT_TRUE(CaptureUntil(Shows("Write mNand"), &screen)) << screen;
  // One step down from the first entry of the open menu reaches Write mNand.
  Tmux("send-keys -t t Down Enter");
  ExpectShowsAll({"Select a physical driver:", "PHYSICALDRIVE1", "0x0000000004000000",
                  "|*Partition 1 | Partition 2 | Partition 3 | Partition 4 |", "< Write File >", "< Write All >",
                  "< Setting >", "< Break >", "< Exit >"},
                 &screen);
}

// ---- On a loop device (root and a free loop device only) ----

class MnandLoopDevice : public MnandProgram {
 protected:
  // The device is released before the base class cleans up, while the backing file it holds open
  // is still in use by this test.
  void TearDown() override {
    // Detached in every case, whatever the test did.
    if (!loop_.empty()) std::system(("losetup -d '" + loop_ + "' >/dev/null 2>&1").c_str());
    MnandProgram::TearDown();
  }
  // Empty means that no device is attached. The test clears it after detaching, so TearDown can't
  // detach a device that something else has taken since.
  std::string loop_;
};

TEST_F(MnandLoopDevice, WriteAllOnALoopDeviceMappedAsRemovable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  std::string backing = Path("backing.img");
  { std::ofstream(backing, std::ios::binary); }
  tooltest::fs::resize_file(backing, 64 * MIB);
  // The copy is taken before the device is attached, so it holds the zeros from before the run.
  tooltest::fs::copy_file(backing, Path("before.img"));
  // losetup picks a free device and prints its name, which goes to loop.txt for the test to read.
  WriteBytes("attach.sh", "losetup -f --show '" + backing + "' > '" + Path("loop.txt") + "' 2>/dev/null\n");
  // A failure here skips the test instead of failing it, and loop_ is still empty, so TearDown has
  // nothing to release.
  if (std::system(("sh '" + Path("attach.sh") + "'").c_str()) != 0) GTEST_SKIP() << "no free loop device";
  loop_ = ReadBytes("loop.txt");
  while (!loop_.empty() && (loop_.back() == '\n' || loop_.back() == ' ')) loop_.pop_back();
  // The name is about to be mapped as a disk to overwrite, so anything that isn't a loop device
  // ends the test here.
  ASSERT_EQ(loop_.rfind("/dev/loop", 0), 0u) << loop_;
  // The map's flag holds over the device's own, which is 0 for a loop device.
  WriteBytes("drives.map", "1 " + loop_ + " removable\n");
  std::string code = Source("code.bin", 700000, 5), boot = Source("ZRWBOOT0.BIN", 20000, 6);
  WriteSettings({"code.bin 0 800", "ZRWBOOT0.BIN 0 0"});
  ASSERT_EQ(Run(OPEN_MNAND + "answer yes\nanswer yes\nclick 1125\nwait\nclick 2\nclick 2\n", MapOption()), 0) << Log();
  EXPECT_GE(Find({Field(1128, "Update OK.")}), 0) << Log();
  // Detaching comes before the comparison, so the backing file is read once the device is done
  // with it. If this fails, loop_ is still set and TearDown tries again.
  ASSERT_EQ(std::system(("losetup -d '" + loop_ + "'").c_str()), 0);
  loop_.clear();
  // The boot code uses the first layout: its bytes from 0x2000 on go to sector 1, and its first
  // 0x2000 bytes go 0x2400 and 0x82400 bytes before the end of the 64 MiB.
  ExpectChecker("drive_images.py", "image " + backing + " " + Path("before.img") + " " + backing + ":0:200@0 " + code +
                                     ":0:-@100800 " + boot + ":2000:-@200 " + boot + ":0:2000@3ffdc00 " + boot +
                                     ":0:2000@3f7dc00\n");
}

}  // namespace
