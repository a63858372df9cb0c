// The computer-link object service against messages built by an independent builder of the
// protocol tables (tests/core/oracles/link_file_message.py).
#include <gtest/gtest.h>

#include <sstream>

#include "core/exammode.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "tests/core/programstore_fixture.h"
#include "tests/support/oracle.h"

namespace coretest {
namespace {

// Writes two digits per byte, high half first. Empty input gives "-" instead of nothing, because
// the fields of a builder line are separated by spaces and an empty one would vanish.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) s += digits[b >> 4], s += digits[b & 15];
  return s.empty() ? "-" : s;
}

// Takes the digits in pairs and leaves a lone last one out: "0aff" gives 0x0A and 0xFF, while an
// empty line or "-" gives no bytes.
std::vector<uint8_t> Unhex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The buffer is sized before the write because the writer gets a bare pointer and no limit. The
// value is given up at the end, so callers pass a fresh one and must not touch it afterwards.
std::vector<uint8_t> StreamOf(CalcValue* v) {
  std::vector<uint8_t> out(ValueStorageSize(v));
  WriteValueToStream(v, out.data());
  ValueDestroyIfUnused(v);
  return out;
}

// One builder line per message; the builder's messages in order.
std::vector<std::vector<uint8_t>> Build(const std::vector<std::string>& lines) {
  std::string path = testsupport::TempCaseFile("linkmsg");
  {
    // The inner block closes the file before the oracle runs; otherwise the last lines could still
    // sit in the stream's buffer.
    std::ofstream f(path);
    for (const auto& l : lines) f << l << "\n";
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/core/oracles/link_file_message.py", path);
  std::remove(path.c_str());
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return no value and so cannot
  // stand in a function that returns a vector.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::vector<uint8_t>> out;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) out.push_back(Unhex(line));
  EXPECT_EQ(out.size(), lines.size());
  return out;
}

// Joins four fields: the word "file", the type in decimal, then name and payload in hex. A type 11
// message without payload therefore ends in " 11 <name> -".
std::string FileLine(uint32_t type, const std::u16string& name, const std::vector<uint8_t>& payload) {
  return "file " + std::to_string(type) + " " + Hex(Utf16(name)) + " " + Hex(payload);
}

// Fixture that feeds built messages to the service and then looks at the core's tables and the
// data files. The tests put values straight into the slots, so the fixture also takes them out
// again.
class LinkObjectOracleTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    // The first real slot starts out null, which lets a test tell a refused store from one that
    // went through.
    core_->valueTable[VALUE_SLOT_REAL_FIRST] = nullptr;
  }
  void TearDown() override {
    // Tests install service tables that live on their own stack, so the pointer is dropped before
    // anything else is torn down.
    SetLinkObjectServices(nullptr);
    while (core_->examConfigCount > 0) DeleteExamConfig(core_.get(), core_->examConfigCount - 1);
    // Each slot is nulled after its release, so the base teardown finds no pointer to a value that
    // may already be gone.
    for (auto*& v : core_->valueTable) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->lists) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->matrices) ValueSlotRelease(&v), v = nullptr;
    ProgramStoreTest::TearDown();
  }
  // Passes the vector's exact size as the number of bytes received, so a test shortens a message
  // simply by shortening the vector.
  int32_t Receive(const std::vector<uint8_t>& m) { return ReceiveObject(core_.get(), m.data(), m.size()); }
  // Releases what the slot of A holds before setting the new value, because the set alone is not
  // relied on to drop the old reference.
  void SetRealA(int32_t n) {
    ValueSlotRelease(&core_->valueTable[0]);
    ValueSlotSet(&core_->valueTable[0], Real(n));
  }
  // One message of every type the service stores.
  std::vector<std::string> EveryType() {
    // The names decide where the tests look afterwards: L3 is lists[3] and A is valueTable[0]. The
    // exam configurations go without a payload.
    return {FileLine(FILE_NOTE, u"Memo", Utf16(u"note body")),
            FileLine(FILE_SYSTEM, u"cas.settings", {1, 2, 3}),
            FileLine(FILE_EXAM_CONFIGS, u"testmodes", {}),
            FileLine(FILE_LIST, u"L3", StreamOf(NewList(2))),
            FileLine(FILE_REAL_VARIABLE, u"A", StreamOf(Real(42))),
            FileLine(FILE_PROGRAM, u"Prog", Utf16(u"EXPORT f()\nBEGIN\n RETURN 1;\nEND;"))};
  }
};

TEST_F(LinkObjectOracleTest, StoredWhenTheCheckWordIsRightAndNotWhenWrong) {
  auto messages = Build(EveryType());
  SetRealA(0);
  // A wrong check word: nothing stored.
  for (auto m : messages) {
    // The loop works on copies, so flipping the low bit of the check word's first byte leaves the
    // originals right for the second pass.
    m[8] ^= 0x01;
    EXPECT_EQ(Receive(m), 0);
  }
  EXPECT_EQ(core_->noteCount, 0);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_EQ(core_->lists[3], nullptr);
  EXPECT_EQ(DataFiles(), std::set<std::string>{});

  // The same messages with their check words untouched are now taken, which shows that the flipped
  // bit alone caused the refusals above.
  for (const auto& m : messages) EXPECT_EQ(Receive(m), 1);
  ASSERT_EQ(core_->noteCount, 1);
  EXPECT_EQ(std::u16string(core_->notes[0].text), u"note body");
  EXPECT_EQ(FileBytes("cas.settings"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(Exists("testmodes.kvtestmodes"));
  ASSERT_NE(core_->lists[3], nullptr);
  EXPECT_EQ(ValueTypeOf(core_->lists[3]), VALUE_LIST);
  BcdReal a;
  IntToBcd(42, &a);
  EXPECT_EQ(AsReal(core_->valueTable[0])->mantissa, a.mantissa);
  // One reference means that the slot is the sole holder; a higher count would be a reference the
  // receiver forgot to drop.
  EXPECT_EQ(core_->valueTable[0]->refCount, 1);
  ASSERT_EQ(core_->programCount, 1);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"Prog");
  EXPECT_TRUE(Exists("Prog.kvprgm"));
}

// While the lock is on, a message is answered with 1 as if it had been stored, and yet nothing
// changes in the tables or on disk. The check is on the state, since the answer does not tell the
// two apart.
TEST_F(LinkObjectOracleTest, RefusedForEveryTypeWhileAnExamLocksInputOutput) {
  auto messages = Build(EveryType());
  // Either block alone must be enough for the lock. Both are cleared at the start of each round,
  // so the second round does not pass on the first round's flags.
  for (uint8_t* block : {core_->examBlock, core_->pendingExamBlock}) {
    std::memset(core_->examBlock, 0, EXAM_BLOCK_BYTES);
    std::memset(core_->pendingExamBlock, 0, EXAM_BLOCK_BYTES);
    block[EXAM_BLOCK_IN_FORCE] = 1;
    // The bitmap holds one bit per feature, eight to a byte with the lowest first: a feature
    // numbered 10 would be bit 2 of byte 1, mask 0x04.
    block[EXAM_BLOCK_BITMAP + EXAM_FEATURE_IO / 8] = uint8_t(1u << (EXAM_FEATURE_IO % 8));
    // Proves that the block just written really locks the feature; without this, a wrong setup
    // would surface only as confusing failures below.
    ASSERT_EQ(IsDisabledByExamMode(EXAM_FEATURE_IO), 1);
    for (const auto& m : messages) EXPECT_EQ(Receive(m), 1);
    EXPECT_EQ(core_->noteCount, 0);
    EXPECT_EQ(core_->programCount, 0);
    EXPECT_EQ(core_->lists[3], nullptr);
    EXPECT_EQ(core_->valueTable[0], nullptr);
    EXPECT_EQ(DataFiles(), std::set<std::string>{});
  }
  // Lifts the lock again so that it does not reach into the teardown.
  std::memset(core_->examBlock, 0, EXAM_BLOCK_BYTES);
  std::memset(core_->pendingExamBlock, 0, EXAM_BLOCK_BYTES);
}

// The old entry goes and the new one is appended, so the order Prog, Other becomes Other, Prog
// while the count stays at 2. Code that holds a program's index across a receive would point at
// another program.
TEST_F(LinkObjectOracleTest, ReplacingAProgramKeepsOneEntryAtTheEnd) {
  NewProgram(u"Prog");
  NewProgram(u"Other");
  auto m = Build({FileLine(FILE_PROGRAM, u"Prog", Utf16(u"EXPORT g()\nBEGIN\nEND;"))});
  ASSERT_EQ(Receive(m[0]), 1);
  ASSERT_EQ(core_->programCount, 2);
  EXPECT_EQ(std::u16string(core_->programs[0]->name), u"Other");
  EXPECT_EQ(std::u16string(core_->programs[1]->name), u"Prog");
}

// A holds a complex when a real arrives for it. The sender still gets 1, but the slot keeps the
// very same object, which the pointer comparison shows.
TEST_F(LinkObjectOracleTest, VariableOfAnotherTypeIsDropped) {
  BcdComplex z;
  IntToBcd(1, &z.re);
  IntToBcd(2, &z.im);
  CalcValue* complex = NewComplex(&z, 0);
  ValueSlotSet(&core_->valueTable[0], complex);
  auto m = Build({FileLine(FILE_REAL_VARIABLE, u"A", StreamOf(Real(7)))});
  EXPECT_EQ(Receive(m[0]), 1);
  EXPECT_EQ(core_->valueTable[0], complex);
}

// A complex for Z1 whose imaginary part's exponent lies past any the numbers take: the reader
// refuses it, so the sender is told it failed and Z1 keeps its value. The same message with the
// exponent left as it was is stored.
TEST_F(LinkObjectOracleTest, AnUnreadableComplexIsAnsweredAsAFailureAndZ1KeepsItsValue) {
  BcdComplex z;
  IntToBcd(3, &z.re);
  IntToBcd(4, &z.im);
  CalcValue* kept = NewComplex(&z, 0);
  // A reference to the slot and not a copy of its pointer, so that z1 shows whatever the slot
  // holds after each receive. Z0 has the first complex slot, hence the + 1.
  CalcValue*& z1 = core_->valueTable[VALUE_SLOT_COMPLEX_FIRST + 1];
  ValueSlotRelease(&z1);
  ValueSlotSet(&z1, kept);
  IntToBcd(5, &z.re);
  IntToBcd(6, &z.im);
  const std::vector<uint8_t> sent = StreamOf(NewComplex(&z, 0));
  ASSERT_EQ(sent.size(), 32u);  // two 16-byte parts; the exponent is bytes 4 to 7 of each
  std::vector<uint8_t> overflowing = sent;
  // Bytes 20 to 23 are the exponent of the imaginary part. They become FF FF FF 7F, which read low
  // byte first is 0x7FFFFFFF, the largest signed 32-bit number.
  for (size_t i = 0; i < 4; ++i) overflowing[16 + 4 + i] = i == 3 ? 0x7F : 0xFF;
  auto messages = Build({FileLine(FILE_COMPLEX_VARIABLE, u"Z1", overflowing), FileLine(FILE_COMPLEX_VARIABLE, u"Z1", sent)});
  EXPECT_EQ(Receive(messages[0]), 0);
  ASSERT_EQ(z1, kept);
  // The refused message must leave no extra reference behind on the value that stays.
  EXPECT_EQ(z1->refCount, 1);
  BcdReal three;
  IntToBcd(3, &three);
  EXPECT_EQ(AsComplex(z1)->re.mantissa, three.mantissa);
  EXPECT_EQ(AsComplex(z1)->re.exponent, three.exponent);
  EXPECT_EQ(Receive(messages[1]), 1);
  ASSERT_NE(z1, nullptr);
  BcdReal six;
  IntToBcd(6, &six);
  // The imaginary part is checked because it was the one spoiled in the first message; 6 in place
  // of 4 shows that the second message replaced the value.
  EXPECT_EQ(AsComplex(z1)->im.mantissa, six.mantissa);
}

// Both the short image and the one with another first byte are answered with 1, but the running
// settings change only for the third message, which is whole and unaltered.
TEST_F(LinkObjectOracleTest, CalcSettingsAppliedOnlyWhenWholeAndOfThisVersion) {
  PersistentBlock block = DefaultPersistentBlock();
  block.homeAngle = 1;
  block.homeDigits = 9;
  std::vector<uint8_t> image(PERSISTENT_BLOCK_BYTES);
  EncodePersistentBlock(block, image.data());
  // The first 1000 bytes of the image, fewer than a whole block.
  std::vector<uint8_t> shortImage(image.begin(), image.begin() + 1000);
  std::vector<uint8_t> otherVersion = image;
  otherVersion[0] = 105;
  auto m = Build({FileLine(FILE_SYSTEM, u"calc.settings", shortImage), FileLine(FILE_SYSTEM, u"calc.settings", otherVersion),
                  FileLine(FILE_SYSTEM, u"calc.settings", image)});
  int32_t angle = core_->persistent.homeAngle;
  EXPECT_EQ(Receive(m[0]), 1);
  // The file is written as it came, even though its content is too short to be applied.
  EXPECT_EQ(FileBytes("calc.settings"), shortImage);
  EXPECT_EQ(core_->persistent.homeAngle, angle);
  EXPECT_EQ(Receive(m[1]), 1);
  EXPECT_EQ(core_->persistent.homeAngle, angle);
  EXPECT_EQ(Receive(m[2]), 1);
  EXPECT_EQ(core_->persistent.homeAngle, 1);
  EXPECT_EQ(core_->persistent.homeDigits, 9);
}

TEST_F(LinkObjectOracleTest, HostileMessagesAreRefusedAndWriteNothing) {
  // Each line breaks one rule for names or content: path separators, drive prefixes, control
  // characters, system files outside the known names, slot names without a digit or with two,
  // names that are too long (34 and 120 units), and an app payload that starts with four 0xFF
  // bytes.
  std::vector<std::string> lines = {
      FileLine(FILE_SYSTEM, u"..\\x", {1}),       FileLine(FILE_SYSTEM, u"a\\b", {1}),
      FileLine(FILE_SYSTEM, u"C:x", {1}),         FileLine(FILE_SYSTEM, u"other", {1}),
      FileLine(FILE_SYSTEM, u"settings\x01", {1}), FileLine(FILE_NOTE, u"..", Utf16(u"x")),
      FileLine(FILE_NOTE, u"a/b", Utf16(u"x")),   FileLine(FILE_NOTE, u"a|b", Utf16(u"x")),
      FileLine(FILE_EXAM_CONFIGS, u"testmodes2", {}),
      FileLine(FILE_LIST, u"Lx", StreamOf(NewList(1))), FileLine(FILE_LIST, u"L10", StreamOf(NewList(1))),
      FileLine(FILE_MATRIX, u"M12", {}),          FileLine(FILE_COMPLEX_VARIABLE, u"Z", {}),
      FileLine(FILE_REAL_VARIABLE, u"AB", StreamOf(Real(1))),
      FileLine(FILE_PROGRAM, u"0123456789012345678901234567890123", Utf16(u"x")),
      FileLine(FILE_APP, u"App", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}),
      FileLine(FILE_NOTE, u"/abs", Utf16(u"x")),  FileLine(FILE_PROGRAM, u"\\SYSTEM\\x", Utf16(u"x")),
      FileLine(FILE_NOTE, u"..\\..\\x", Utf16(u"x")), FileLine(FILE_NOTE, std::u16string(120, u'n'), Utf16(u"x")),
      FileLine(FILE_PROGRAM, u"tab\tname", Utf16(u"x"))};
  auto messages = Build(lines);
  LinkObjectServices apps{};
  // These stubs find no app and load none. They capture nothing, which is what lets them convert
  // to the plain function pointers of the table.
  apps.findAppInstance = [](CalcState*, const char16_t*) -> CAppInstance* { return nullptr; };
  apps.deleteApp = [](CalcState*, CAppInstance*) {};
  apps.appendAppFromFile = [](CalcState*, const char16_t*) -> CAppInstance* { return nullptr; };
  SetLinkObjectServices(&apps);
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(Receive(messages[i]), 0) << lines[i];

  // Framing: a length past the bytes received, an odd or zero name length, a name past the length.
  auto good = Build({FileLine(FILE_NOTE, u"Ok", Utf16(u"x"))})[0];
  // The length field still counts the byte that is taken off here, so the message claims one more
  // than was received.
  std::vector<uint8_t> m = good;
  m.pop_back();
  EXPECT_EQ(Receive(m), 0);
  m = good;
  // Byte 7 is the name's length in bytes. Names are UTF-16, two bytes a unit, so 3 cannot be
  // right.
  m[7] = 3;
  EXPECT_EQ(Receive(m), 0);
  m = good;
  m[7] = 0;
  EXPECT_EQ(Receive(m), 0);
  m = good;
  // Byte 2 is the top byte of the big-endian length, which now exceeds four billion. A sum done in
  // 32 bits could wrap around here and look small.
  m[2] = 0xFF;
  EXPECT_EQ(Receive(m), 0);
  m = good;
  m[5] = 4;  // the rest cannot hold the 4-byte name
  // Six bytes are the header alone, so nothing after the length field may be read.
  EXPECT_EQ(ReceiveObject(core_.get(), m.data(), 6), 0);
  EXPECT_EQ(Receive(m), 0);
  // Nine bytes end in the middle of the check word.
  EXPECT_EQ(ReceiveObject(core_.get(), good.data(), 9), 0);

  EXPECT_EQ(core_->noteCount, 0);
  EXPECT_EQ(core_->lists[1], nullptr);
  EXPECT_EQ(DataFiles(), std::set<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(flash_ / "C" / "x"));
  // The untouched message is accepted by the same core, so the refusals came from the changes and
  // not from the setup.
  EXPECT_EQ(Receive(good), 1);
}

TEST_F(LinkObjectOracleTest, IdentityMessageAndFileMessageMatchTheBuilder) {
  std::memcpy(core_->persistent.name, u"Kim's calc", sizeof u"Kim's calc");
  mirel::SystemRecord record;
  ASSERT_EQ(mirel::SystemRecordRead(&record), 0);
  // The text may fill its field without a terminator, so the search for the end stops after 15
  // bytes.
  std::string os(record.osText, strnlen(record.osText, 15));
  std::vector<uint8_t> osBytes(os.begin(), os.end());
  auto expected = Build({"identity " + Hex(Utf16(u"Kim's calc")) + " " + Hex(osBytes),
                         FileLine(FILE_NOTE, u"N1", {9, 8, 7})});
  uint8_t identity[IDENTITY_MESSAGE_BYTES];
  BuildIdentityMessage(core_.get(), identity);
  EXPECT_EQ(std::vector<uint8_t>(identity, identity + sizeof identity), expected[0]);

  size_t size = 0;
  // The builder of the message is told only the payload's size, 3, and leaves those bytes at the
  // end of the buffer for the caller to fill.
  uint8_t* built = BuildFileMessage(u"N1", FILE_NOTE, 3, &size);
  ASSERT_NE(built, nullptr);
  std::memcpy(built + size - 3, "\x09\x08\x07", 3);
  // Must follow the copy of the payload: the word is stored for the bytes as they stand at this
  // moment.
  StoreCheckWord(built);
  EXPECT_EQ(std::vector<uint8_t>(built, built + size), expected[1]);
  MemFree(built);
}

TEST_F(LinkObjectOracleTest, SendAllObjectsFollowsTheBackupOrder) {
  // Static because the lambdas below become plain function pointers and cannot capture. They
  // outlive a run of the test, hence the clearing.
  static std::vector<std::pair<std::u16string, uint32_t>> sent;
  static std::vector<uint8_t> last;
  sent.clear();
  last.clear();
  LinkObjectServices link{};
  link.sendObject = [](const char16_t* name, uint32_t type, uint32_t timeout, int32_t, int32_t) -> int32_t {
    EXPECT_EQ(timeout, 1000u);
    sent.emplace_back(name, type);
    return 1;
  };
  link.sendPcLinkMessage = [](const uint8_t* message) -> int32_t {
    // The callback gets no size. It comes from the message itself: six header bytes plus the
    // big-endian count at offset 2.
    last.assign(message, message + 6 + ReadU32Be(message + 2));
    return 1;
  };
  SetLinkObjectServices(&link);
  NewProgram(u"Prg");
  AppendNote(core_.get(), u"Nt", 0, nullptr, 0);
  EXPECT_EQ(SendAllObjects(core_.get()), 1);

  // The whole backup is 63 sends: 3 settings files, 27 reals (A to Z and theta), ten each of Z, L
  // and M, then the program, the note and the exam configurations.
  std::vector<std::pair<std::u16string, uint32_t>> expected = {
      {u"calc.settings", 0}, {u"settings", 0}, {u"cas.settings", 0}};
  for (char16_t c = u'A'; c <= u'Z'; ++c) expected.emplace_back(std::u16string(1, c), 10);
  expected.emplace_back(u"\u03B8", 10);
  for (auto [letter, type] : {std::pair{u'Z', 9u}, {u'L', 3u}, {u'M', 4u}})
    for (char16_t d = u'0'; d <= u'9'; ++d) expected.emplace_back(std::u16string{letter, d}, type);
  expected.emplace_back(u"Prg", 6);
  expected.emplace_back(u"Nt", 5);
  expected.emplace_back(u"testmodes", 11);
  EXPECT_EQ(sent, expected);
  // The closing message has a length of zero, so it consists of the six header bytes alone.
  EXPECT_EQ(last, (std::vector<uint8_t>{0xF9, 1, 0, 0, 0, 0}));
}

TEST_F(LinkObjectOracleTest, DeleteByNameClearsTheNamedObject) {
  AppendNote(core_.get(), u"Gone", 0, nullptr, 0);
  NewProgram(u"P");
  SetRealA(5);
  EXPECT_EQ(DeleteObjectByName(core_.get(), u"Gone", FILE_NOTE), 1);
  EXPECT_EQ(DeleteObjectByName(core_.get(), u"P", FILE_PROGRAM), 1);
  EXPECT_EQ(DeleteObjectByName(core_.get(), u"A", FILE_REAL_VARIABLE), 1);
  // A type that the tests above never send is answered with 1 as well, and the checks below find
  // nothing amiss from it.
  EXPECT_EQ(DeleteObjectByName(core_.get(), u"whatever", 7), 1);
  EXPECT_EQ(core_->noteCount, 0);
  EXPECT_EQ(core_->programCount, 0);
  EXPECT_FALSE(Exists("P.kvprgm"));
  // Deleting a real sets it to zero instead of emptying the slot, so the variable keeps a value
  // that can be read.
  EXPECT_EQ(AsReal(core_->valueTable[0])->mantissa, kBcdZero.mantissa);
}

}  // namespace
}  // namespace coretest
