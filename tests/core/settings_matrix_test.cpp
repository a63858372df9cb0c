// M0-M9 files: matrix values written as their image and rebuilt only from a checked image.
#include <cstring>
#include <vector>

#include "core/matrixfiles.h"
#include "core/memory.h"
#include "filestore_fixture.h"
#include "numbers/matrixvalues.h"

namespace {

using coretest::FileStoreTest;
using coretest::PutLe32;

// Builds a matrix whose words are 0x0123456789012000 plus the element index, so a swapped byte or
// a misplaced element shows up in a comparison. A complex matrix has two words per element, and
// the loop fills both.
CalcValue* Filled(uint32_t shape, uint32_t rows, uint32_t columns, bool complex) {
  CalcValue* m = NewMatrixValue(shape, rows, columns, 1, complex);
  MatrixValue* mv = AsMatrix(m);
  uint64_t words = uint64_t(mv->rows) * mv->columns * (complex ? 2 : 1);
  for (uint64_t i = 0; i < words; ++i) mv->elements[i].word = 0x0123456789012000ull + i;  // bytes differ per element
  return m;
}

// Releases m at the end, so a caller must not use it afterwards. A null m makes ASSERT_NE return
// from this helper only, and the calling test goes on to its next case.
void ExpectEmptyOneByOne(CalcValue* m, const char* what) {
  ASSERT_NE(m, nullptr) << what;
  EXPECT_EQ(ValueTypeOf(m), VALUE_MATRIX) << what;
  EXPECT_EQ(AsMatrix(m)->rows, 1u) << what;
  EXPECT_EQ(AsMatrix(m)->columns, 1u) << what;
  EXPECT_FALSE(MatrixIsComplex(m)) << what;
  EXPECT_EQ(AsMatrix(m)->elements[0].word, 0u) << what;
  ValueDestroyIfUnused(m);
}

TEST_F(FileStoreTest, MatrixFilesRoundTripTheirElementsAndShape) {
  struct Case {
    uint32_t shape, rows, columns;
    // Each case saves over the same file. The 3 by 2 case leaves 64 bytes and the 1 by 5 case
    // after it must leave 56, so a leftover tail would fail the size check.
    bool complex;
  } cases[] = {{2, 1, 1, false}, {2, 3, 2, false}, {1, 1, 5, false}, {2, 2, 2, true}, {2, 10, 10, false}};
  for (const auto& c : cases) {
    CalcValue* m = Filled(c.shape, c.rows, c.columns, c.complex);
    ASSERT_EQ(SaveMatrixFile(2, m), 0);
    uint32_t words = c.rows * c.columns * (c.complex ? 2 : 1);
    auto file = FileBytes("M2.kvmat");
    ASSERT_EQ(file.size(), 16u + 8u * words);
    // The mask ignores bits 4 to 6 and compares only the low nibble and the top bit, which is set
    // for complex.
    EXPECT_EQ(file[2] & 0x8F, c.complex ? 0x84 : 0x04);
    EXPECT_EQ(file[4], c.shape);
    EXPECT_EQ(file[8], c.rows);
    EXPECT_EQ(file[12], c.columns);
    EXPECT_EQ(file[16], 0x00);  // low byte of the leading element first
    EXPECT_EQ(file[23], 0x01);
    CalcValue* back = LoadMatrixFile(2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(AsMatrix(back)->shape, c.shape);
    EXPECT_EQ(AsMatrix(back)->rows, c.rows);
    EXPECT_EQ(AsMatrix(back)->columns, c.columns);
    EXPECT_EQ(MatrixIsComplex(back), c.complex);
    EXPECT_EQ(std::memcmp(AsMatrix(back)->elements, AsMatrix(m)->elements, 8 * words), 0);
    EXPECT_TRUE(ValueIsHeap(back));
    EXPECT_EQ(back->refCount, 0);
    ValueDestroyIfUnused(m);
    ValueDestroyIfUnused(back);
  }
}

TEST_F(FileStoreTest, AMatrixFileThatDoesNotFitItsHeadGivesAnEmptyOneByOne) {
  CalcValue* m = Filled(2, 2, 3, false);
  ASSERT_EQ(SaveMatrixFile(0, m), 0);
  ValueDestroyIfUnused(m);
  // The valid image is 64 bytes: a 16-byte head and six 8-byte words. Each case below departs from
  // it in one way.
  auto good = FileBytes("M0.kvmat");
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"cut by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte more", [&] { auto f = good; f.push_back(0); return f; }()},
      {"rows raised", [&] { auto f = good; f[8] = 3; return f; }()},
      {"huge rows", [&] { auto f = good; f[11] = 0x80; return f; }()},
      {"complex flag set", [&] { auto f = good; f[2] |= 0x80; return f; }()},
      {"head only", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
      {"a digit of ten", [&] { auto f = good; f[22] = 0x2A; return f; }()},
      {"the last element's digit of fifteen", [&] { auto f = good; f[16 + 5 * 8 + 3] = 0x8F; return f; }()},
      {"an element of kind nibble 1", [&] { auto f = good; f[23] = 0x11; return f; }()},
      {"an element of kind nibble 8", [&] { auto f = good; f[31] = 0x81; return f; }()},
      {"one byte", {0x04}},
      {"empty", {}},
  };
  // The top byte of rows makes "huge rows" 0x80000002. Times 3 columns and 8 bytes, that wraps to
  // 48 in 32 bits, exactly the real data size, so the size must be computed wider to refuse it.
  for (const auto& c : cases) {
    PutFile("M0.kvmat", c.file);
    ExpectEmptyOneByOne(LoadMatrixFile(0), c.what);
    EXPECT_EQ(FileBytes("M0.kvmat"), c.file) << c.what;  // refused, not mended or removed
  }
  // This test writes only slot 0, so slot 9 covers loading with no file present.
  ExpectEmptyOneByOne(LoadMatrixFile(9), "missing");
}

TEST(MatrixFileImage, OnlyMatricesHaveAnImage) {
  Blob none = MatrixFileImage(nullptr);
  EXPECT_EQ(none.bytes, nullptr);
  CalcValue* list = EmptyValue();
  none = MatrixFileImage(list);
  EXPECT_EQ(none.bytes, nullptr);
}

}  // namespace
