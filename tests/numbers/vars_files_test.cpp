// The home lists and matrices loaded from their files when first used, under a temporary flash
// folder; forged and truncated matrix files give the 1 × 1 zero matrix.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/filestore.h"
#include "core/startup/startupservices.h"
#include "numbers/packed.h"
#include "vars_support.h"

namespace varstest {
namespace {

// Exercises the loading of home matrices and lists on first use: a test puts a good file, a bad
// one or none in place, asks for the slot and checks the value found there. Each test works in its
// own temporary flash folder, into which PutFile writes raw bytes. Matrix files are built by
// MatrixImage and then damaged where a case needs it. List files pass through a hook in the
// startup services, which some tests fill with TestValueFromImage, so they check the bytes handed
// over and what becomes of the result.
class VarsFiles : public VarsTest {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs that run side by side out of each
    // other's files.
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-n10-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    VarsTest::SetUp();
    FileStoreReset();
    ResetStartupServices();
  }
  void TearDown() override {
    // Loaded values are released and counted first; the folder is deleted last, once the host and
    // the file store have been reset.
    VarsTest::TearDown();
    ResetStartupServices();
    mirel::host::Reset();
    FileStoreReset();
    std::filesystem::remove_all(flash_);
  }
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // An ofstream creates a file but no folders, so C/DATA has to exist before it opens.
    EnsureDataFolders();
    std::ofstream f(flash_ / "C" / "DATA" / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path flash_;
};

// Lowest byte first: 0x00010002 is written as 02 00 01 00.
void Le32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// A matrix file image: count, type byte, count byte, shape, rows, columns, then the given elements.
std::vector<uint8_t> MatrixImage(uint8_t typeByte, uint32_t shape, uint32_t rows, uint32_t columns,
                                 const std::vector<int32_t>& elements) {
  // These four bytes and the three 32-bit fields make a 16-byte head. Each element adds 8 bytes,
  // so a 2 × 3 matrix takes 16 + 48 = 64 bytes.
  std::vector<uint8_t> b = {1, 0, typeByte, 0};
  Le32(&b, shape);
  Le32(&b, rows);
  Le32(&b, columns);
  for (int32_t e : elements) {
    BcdReal x{};
    IntToBcd(e, &x);
    uint8_t bytes[8];
    PackedRealToBytes(PackedReal{BcdToPacked(&x)}, bytes);
    b.insert(b.end(), bytes, bytes + 8);
  }
  return b;
}

TEST_F(VarsFiles, MatrixLoadedFromItsFileOnFirstUse) {
  PutFile("M0.kvmat", MatrixImage(0x14, MATRIX_SHAPE_MATRIX, 2, 3, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(core_->matrices[0], nullptr);
  CalcValue** slot = GetHomeMatrixSlot(core_.get(), 0);
  ASSERT_EQ(slot, &core_->matrices[0]);
  CalcValue* m = *slot;
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(ValueTypeOf(m), VALUE_MATRIX);
  EXPECT_TRUE(ValueIsHeap(m));
  EXPECT_EQ(m->refCount, 1);
  EXPECT_EQ(AsMatrix(m)->rows, 2u);
  EXPECT_EQ(AsMatrix(m)->columns, 3u);
  BcdReal x;
  // Row and column count from 0 and elements lie row by row: 1 × 3 + 2 = 5, the sixth element.
  Matrix::GetRealAt(m, 1, 2, &x);
  EXPECT_EQ(BcdToInt(&x), 6);
  // Loaded once: a second use keeps the same value, even after the file went away.
  std::filesystem::remove(flash_ / "C" / "DATA" / "M0.kvmat");
  EXPECT_EQ(*GetHomeMatrixSlot(core_.get(), 0), m);
}

TEST_F(VarsFiles, ConstantMatrixSlotIsReplacedByTheFile) {
  PutFile("M4.kvmat", MatrixImage(0x14, MATRIX_SHAPE_VECTOR, 1, 2, {7, 8}));
  // A constant value, as start-up leaves a slot whose file it did not find.
  static MatrixValue constantMatrix = {{1, VALUE_MATRIX, 0}, MATRIX_SHAPE_MATRIX, 1, 1, {PackedReal{0}}};
  // The constant is static storage, so loading may replace the pointer in the slot but must
  // neither free the old value nor lower its count.
  core_->matrices[4] = &constantMatrix.head;
  CalcValue* m = *GetHomeMatrixSlot(core_.get(), 4);
  ASSERT_NE(m, &constantMatrix.head);
  EXPECT_EQ(AsMatrix(m)->shape, MATRIX_SHAPE_VECTOR);
  EXPECT_EQ(AsMatrix(m)->columns, 2u);
  EXPECT_EQ(constantMatrix.head.refCount, 1) << "the constant is left alone";
}

TEST_F(VarsFiles, MissingOrForgedMatrixFilesGiveTheZeroMatrix) {
  std::vector<uint8_t> good = MatrixImage(0x14, MATRIX_SHAPE_MATRIX, 2, 2, {1, 2, 3, 4});
  // The good image has 16 + 4 × 8 = 48 bytes; this one stops at 45, inside the last element.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> complexFlag = good;  // a complex matrix of this shape needs twice the bytes
  // 0x94 is 0x14 with bit 0x80 added. With 16 bytes an element the file would need 16 + 64 = 80
  // bytes, but it has 48.
  complexFlag[2] = 0x94;
  // In 32 bits 0x10000 × 0x10001 wraps to 0x10000, so the product has to be formed without
  // wrapping to be judged by its real size.
  std::vector<uint8_t> huge = MatrixImage(0x14, MATRIX_SHAPE_MATRIX, 0x10000, 0x10001, {1, 2, 3, 4});
  // Here the wrapped product is 0, and a size check in 32 bits would take the bare 16-byte head
  // for a complete file.
  std::vector<uint8_t> wrapping = MatrixImage(0x14, MATRIX_SHAPE_MATRIX, 0x80000000u, 2, {});  // 2^32 elements
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"no file", false, {}},
      {"empty file", true, {}},
      {"one byte", true, {4}},
      {"head only, cut", true, std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"elements cut short", true, truncated},
      {"a byte too many", true, longer},
      {"complex flag without the bytes", true, complexFlag},
      {"a list type byte", true, MatrixImage(0x16, MATRIX_SHAPE_MATRIX, 2, 2, {1, 2, 3, 4})},
      {"shape 3", true, MatrixImage(0x14, 3, 2, 2, {1, 2, 3, 4})},
      {"vector of two rows", true, MatrixImage(0x14, MATRIX_SHAPE_VECTOR, 2, 2, {1, 2, 3, 4})},
      {"zero rows", true, MatrixImage(0x14, MATRIX_SHAPE_MATRIX, 0, 4, {})},
      {"rows × columns far beyond the file", true, huge},
      {"rows × columns × 8 wrapping 32 bits", true, wrapping},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty slot forces a new load; otherwise the matrix of the case before would be returned
    // and the new file never read.
    ReleaseSlot(&core_->matrices[7]);
    std::filesystem::remove(flash_ / "C" / "DATA" / "M7.kvmat");
    if (c.present) PutFile("M7.kvmat", c.bytes);
    CalcValue** slot = GetHomeMatrixSlot(core_.get(), 7);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(IsZeroMatrix1x1(*slot));
    EXPECT_EQ((*slot)->refCount, 1);
  }
}

TEST_F(VarsFiles, MatrixAndListIndicesOutsideTheTable) {
  // Valid indices are 0 to 9, so 10 is the first one past the end.
  EXPECT_EQ(GetHomeMatrixSlot(core_.get(), 10), nullptr);
  EXPECT_EQ(GetHomeMatrixSlot(core_.get(), -1), nullptr);
  EXPECT_EQ(GetHomeListSlot(core_.get(), 10), nullptr);
  EXPECT_EQ(GetHomeListSlot(nullptr, 0), nullptr);
}

// ---- Lists: the file's image goes through the value stream reader ----

std::vector<uint8_t> g_seenImage;

// Stands in for the value stream: a list of as many items as the image's first byte says, each
// the real of its position; the first byte 0xEE reads as an error, 0xDD as a real (not a list).
CalcValue* TestValueFromImage(const void* image, uint32_t bytes) {
  const uint8_t* b = static_cast<const uint8_t*>(image);
  // The copy lets a test compare the bytes received and, if it cleared the vector before, see
  // whether the reader ran at all.
  g_seenImage.assign(b, b + bytes);
  if (bytes == 0) return nullptr;
  if (b[0] == 0xEE) return ErrorConstant(ERROR_INVALID_OBJECT);
  // The loader has to dispose of this real itself when it puts an empty list in the slot, or the
  // leak check at the end of the test fails.
  if (b[0] == 0xDD) return Real(5);
  CalcValue* list = NewList(b[0]);
  // Positions count from 0 but values from 1: a first byte of 3 gives {1, 2, 3}.
  for (uint32_t i = 0; i < b[0]; ++i) ListReplaceItem(list, i, Real(int32_t(i + 1)));
  return list;
}

TEST_F(VarsFiles, ListLoadedFromItsFileOnFirstUse) {
  MutableStartupServices()->valueFromImage = TestValueFromImage;
  PutFile("L0.kvlist", {3, 0xAB, 0xCD});
  g_seenImage.clear();
  CalcValue** slot = GetHomeListSlot(core_.get(), 0);
  ASSERT_EQ(slot, &core_->lists[0]);
  EXPECT_EQ(g_seenImage, (std::vector<uint8_t>{3, 0xAB, 0xCD})) << "the whole file is the value's image";
  ASSERT_EQ(ValueTypeOf(*slot), VALUE_LIST);
  EXPECT_EQ(AsList(*slot)->itemCount, 3);
  EXPECT_EQ((*slot)->refCount, 1);
  // Emptied so that a second read of the file would show.
  g_seenImage.clear();
  EXPECT_EQ(GetHomeListSlot(core_.get(), 0), slot);
  EXPECT_TRUE(g_seenImage.empty()) << "read once";
}

TEST_F(VarsFiles, UnreadableListFilesGiveAnEmptyList) {
  MutableStartupServices()->valueFromImage = TestValueFromImage;
  struct Case {
    const char* what;
    bool present;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"no file", false, {}},
      {"empty file", true, {}},
      {"an error from the stream", true, {0xEE, 1, 2}},
      {"a value that is not a list", true, {0xDD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // As with the matrices, a list still in the slot would hide the file of the next case.
    ReleaseSlot(&core_->lists[2]);
    std::filesystem::remove(flash_ / "C" / "DATA" / "L2.kvlist");
    if (c.present) PutFile("L2.kvlist", c.bytes);
    CalcValue** slot = GetHomeListSlot(core_.get(), 2);
    ASSERT_EQ(ValueTypeOf(*slot), VALUE_LIST);
    EXPECT_EQ(AsList(*slot)->itemCount, 0);
    EXPECT_EQ((*slot)->refCount, 1);
  }
}

// A changed list counts its value's stored size; an unchanged one, its file's.
TEST_F(VarsFiles, ListStorageSizeIsTheValueWhileChangedElseTheFile) {
  // The file is five bytes long, which is the size expected while L3 is unchanged. L4 has neither
  // file nor loaded value and counts 0 either way.
  PutFile("L3.kvlist", {3, 1, 2, 4, 5});
  CalcValue** slot = GetHomeListSlot(core_.get(), 3);
  struct Case {
    int32_t n;
    bool changed;
    uint32_t want;
  } cases[] = {{3, false, 5}, {3, true, ValueStorageSize(*slot)}, {4, false, 0}, {4, true, 0}, {-1, false, 0}, {10, false, 0}};
  for (const Case& c : cases) {
    // Bit n stands for list n, so L3 sets the value 8. The mask keeps the shift within 0 to 15.
    core_->changedLists = c.changed ? uint16_t(1u << (c.n & 15)) : 0;
    EXPECT_EQ(ListStorageSize(c.n), c.want) << "L" << c.n << (c.changed ? " changed" : "");
  }
  core_->changedLists = 0;
}

TEST_F(VarsFiles, WithoutAValueStreamAListFileReadsAsEmpty) {
  // No reader is installed after SetUp has reset the services, so the leading 3 does not turn into
  // three items.
  PutFile("L5.kvlist", {3, 1, 2});
  CalcValue** slot = GetHomeListSlot(core_.get(), 5);
  ASSERT_EQ(ValueTypeOf(*slot), VALUE_LIST);
  EXPECT_EQ(AsList(*slot)->itemCount, 0);
}

}  // namespace
}  // namespace varstest
