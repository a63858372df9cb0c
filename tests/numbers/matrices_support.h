// Builders and checks for the matrix arithmetic tests: matrices from short number texts, element
// comparison by packed word, and a holder that releases what a test made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "values_support.h"

namespace mattest {

using Texts = std::vector<std::string>;

inline PackedReal PackText(const std::string& text) {
  BcdReal x = bcdtest::Num(text);
  return PackedReal{BcdToPacked(&x)};
}

// A real rows × columns matrix (shape 2) or, with rows 0, a vector of the texts.
inline CalcValue* Real(uint32_t rows, uint32_t columns, const Texts& texts) {
  const uint32_t shape = rows == 0 ? MATRIX_SHAPE_VECTOR : MATRIX_SHAPE_MATRIX;
  CalcValue* m = NewMatrixValue(shape, rows == 0 ? 1 : rows, columns, 0, false);
  for (uint32_t i = 0; i < texts.size(); ++i) AsMatrix(m)->elements[i] = PackText(texts[i]);
  return m;
}
inline CalcValue* Vec(const Texts& texts) { return Real(0, static_cast<uint32_t>(texts.size()), texts); }

// A complex matrix from (real, imaginary) text pairs, row order.
inline CalcValue* Complex(uint32_t rows, uint32_t columns, const Texts& pairs) {
  const uint32_t shape = rows == 0 ? MATRIX_SHAPE_VECTOR : MATRIX_SHAPE_MATRIX;
  CalcValue* m = NewMatrixValue(shape, rows == 0 ? 1 : rows, columns, 0, true);
  for (uint32_t i = 0; i < pairs.size(); ++i) AsMatrix(m)->elements[i] = PackText(pairs[i]);
  return m;
}

inline std::string Describe(const CalcValue* m) {
  std::string s = "shape " + std::to_string(AsMatrix(m)->shape) + " " + std::to_string(AsMatrix(m)->rows) + "x" +
                  std::to_string(AsMatrix(m)->columns) + (MatrixIsComplex(m) ? " complex [" : " [");
  const uint32_t words = AsMatrix(m)->rows * AsMatrix(m)->columns * (MatrixIsComplex(m) ? 2 : 1);
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal x = LoadPackedReal(AsMatrix(m)->elements[i]);
    s += (i ? " " : "") + bcdtest::Show(x);
  }
  return s + "]";
}

// Shape, sizes, complex flag and every stored word as the texts say (exact packed words).
inline ::testing::AssertionResult Holds(const CalcValue* m, uint32_t shape, uint32_t rows, uint32_t columns,
                                        bool complex, const Texts& words) {
  if (!m) return ::testing::AssertionFailure() << "no matrix";
  const MatrixValue* v = AsMatrix(m);
  if (v->shape != shape || v->rows != rows || v->columns != columns || MatrixIsComplex(m) != complex ||
      words.size() != rows * columns * (complex ? 2u : 1u))
    return ::testing::AssertionFailure() << "got " << Describe(m);
  for (uint32_t i = 0; i < words.size(); ++i)
    if (v->elements[i].word != PackText(words[i]).word)
      return ::testing::AssertionFailure() << "word " << i << " want " << words[i] << ", got " << Describe(m);
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameReal(const BcdReal& got, const std::string& want) {
  BcdReal w = bcdtest::Num(want);
  BcdRound12(0, &w, 0);
  if (bcdtest::SameWords(got, w)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want " << want << " " << bcdtest::Show(w) << ", got " << bcdtest::Show(got);
}

// Releases the matrices a test made, whatever the test's outcome.
class Keep {
 public:
  ~Keep() {
    for (CalcValue* m : held_) ValueDestroyIfUnused(m);
  }
  CalcValue* operator()(CalcValue* m) {
    held_.push_back(m);
    return m;
  }

 private:
  std::vector<CalcValue*> held_;
};

}  // namespace mattest
