// Sorting stored reals with companion arrays, against Python's sorted.
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numbers/packedsort.h"
#include "tests/support/oracle.h"
#include "values_support.h"

namespace {

using ValueSortTest = valuetest::ValuesTest;

PackedReal PackInt(int32_t n) {
  BcdReal x = {};
  IntToBcd(n, &x);
  return PackedReal{BcdToPacked(&x)};
}

int32_t UnpackInt(PackedReal p) {
  BcdReal x = {};
  PackedToBcd(p, &x);
  return BcdToInt(&x);
}

// A random 12-digit key and its decimal text.
struct Key {
  PackedReal packed;
  // The same value as packed, written for the oracle, so that both sides order the same number.
  std::string text;
};

Key RandomKey(std::mt19937& rng) {
  // Picks 0 to 2 give the infinities and zero, about one draw in 40 each; 3 to 9 limit the later
  // digits to 0 and 1.
  uint32_t pick = rng() % 40;
  if (pick == 0) return {PackedReal{BcdToPacked(&kBcdPlusInfinity)}, "Infinity"};
  if (pick == 1) return {PackedReal{BcdToPacked(&kBcdMinusInfinity)}, "-Infinity"};
  if (pick == 2) return {PackedReal{0}, "0"};
  bool negative = rng() % 2;
  int32_t exponent = static_cast<int32_t>(rng() % 61) - 30;
  uint64_t mantissa = 0;
  std::string digits;
  for (int d = 0; d < 12; ++d) {
    // The first digit is drawn from 1 to 9, so the mantissa has no leading zero digit.
    uint32_t digit = d == 0 ? 1 + rng() % 9 : rng() % (pick < 10 ? 2 : 10);  // some keys close together
    mantissa = mantissa << 4 | digit;
    digits += static_cast<char>('0' + digit);
  }
  // Twelve 4-bit digits fill 48 bits; the shift by 12 puts the leading digit just below an empty
  // top nibble.
  BcdReal x = MakeBcdReal(negative ? -1 : 1, exponent, mantissa << 12, 0x10);
  std::string text = std::string(negative ? "-" : "") + digits[0] + "." + digits.substr(1) + "E" + std::to_string(exponent);
  return {PackedReal{BcdToPacked(&x)}, text};
}

TEST_F(ValueSortTest, SmallTable) {
  struct Case {
    std::vector<int> keys;
    bool descending;
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{3, 1, 2}, false, {1, 2, 3}},
      {{3, 1, 2}, true, {3, 2, 1}},
      {{5}, false, {5}},
      {{2, 1}, false, {1, 2}},
      {{1, 2}, true, {2, 1}},
      {{4, 4, 4, 4}, false, {4, 4, 4, 4}},
      {{-3, 7, 0, -8, 7, 1}, false, {-8, -3, 0, 1, 7, 7}},
      {{-3, 7, 0, -8, 7, 1}, true, {7, 7, 1, 0, -3, -8}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    std::vector<PackedReal> items, a, b;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      items.push_back(PackInt(c.keys[i]));
      // Both companions are computed from the key, so a wrong pairing is visible, and equal keys
      // have equal companions whose order cannot matter.
      a.push_back(PackInt(c.keys[i] * 10));   // follows its key
      b.push_back(PackInt(c.keys[i] * -100));
    }
    // The upper bound is inclusive, hence size - 1; a bound of -1 with a start of 0 is the empty
    // range.
    SortPackedReals(items.data(), a.data(), b.data(), 0, static_cast<int32_t>(items.size()) - 1, c.descending);
    for (size_t i = 0; i < c.sorted.size(); ++i) {
      EXPECT_EQ(UnpackInt(items[i]), c.sorted[i]) << i;
      EXPECT_EQ(UnpackInt(a[i]), c.sorted[i] * 10) << i;
      EXPECT_EQ(UnpackInt(b[i]), c.sorted[i] * -100) << i;
    }
  }
  // An empty range and a null companion are fine.
  PackedReal one[1] = {PackInt(1)};
  SortPackedReals(one, nullptr, nullptr, 0, -1, false);
  SortPackedReals(one, nullptr, nullptr, 0, 0, true);
  EXPECT_EQ(UnpackInt(one[0]), 1);
}

TEST_F(ValueSortTest, AgreesWithPythonSortedOnDistinctKeys) {
  const uint32_t seed = 4242;
  std::mt19937 rng(seed);
  struct Run {
    std::vector<PackedReal> items, ids, twice;
    int32_t low, high;
    bool descending;
  };
  // The inputs are kept because the oracle answers for all runs at once; the sorting follows
  // afterwards, in the same order.
  std::vector<Run> runs;
  std::string path = testsupport::TempCaseFile("values-sort");
  std::ofstream file(path);
  for (int r = 0; r < 60; ++r) {
    // The first ten runs cover the sizes 1 to 10, the others draw from 1 to 300.
    uint32_t n = r < 10 ? r + 1 : 1 + rng() % 300;
    std::set<uint64_t> seen;
    Run run;
    std::vector<std::string> texts;
    while (run.items.size() < n) {
      Key k = RandomKey(rng);
      // A repeated key is drawn again: equal keys could end up in either order, and the comparison
      // by position needs a single right answer.
      if (!seen.insert(k.packed.word).second) continue;
      int32_t id = static_cast<int32_t>(run.items.size());
      run.items.push_back(k.packed);
      run.ids.push_back(PackInt(id));
      run.twice.push_back(PackInt(2 * id));
      texts.push_back(k.text);
    }
    // Every third run sorts only a part: low lies in 0 to n - 1 and high in low to n - 1, both
    // inclusive. With n = 1 both are 0.
    run.low = r % 3 == 0 ? static_cast<int32_t>(rng() % n) : 0;
    run.high = r % 3 == 0 ? run.low + static_cast<int32_t>(rng() % (n - run.low)) : static_cast<int32_t>(n) - 1;
    run.descending = r % 2;
    file << n << " " << run.low << " " << run.high << " " << run.descending << "\n";
    for (uint32_t i = 0; i < n; ++i) file << texts[i] << " " << i << "\n";
    runs.push_back(run);
  }
  // Closing writes out the buffered lines before the oracle reads the file.
  file.close();
  testsupport::OracleResult oracle = testsupport::RunOracle("tests/numbers/oracles/values_sort.py", path);
  std::remove(path.c_str());
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  std::istringstream lines(oracle.output);
  for (size_t r = 0; r < runs.size(); ++r) {
    Run& run = runs[r];
    SortPackedReals(run.items.data(), run.ids.data(), run.twice.data(), run.low, run.high, run.descending);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "oracle gave too few cases";
    std::istringstream want(line);
    // Runs over the full length, so entries outside low to high are compared too.
    for (size_t i = 0; i < run.items.size(); ++i) {
      // If the line runs out of numbers the extraction leaves -1, which matches no id.
      int expected = -1;
      want >> expected;
      ASSERT_EQ(UnpackInt(run.ids[i]), expected) << "seed " << seed << " case " << r << " position " << i;
      ASSERT_EQ(UnpackInt(run.twice[i]), 2 * expected) << "second companion, case " << r;
    }
  }
}

// With repeated keys the order among equals is not fixed: the keys must be ordered and each key
// must keep its own companions, compared as multisets.
TEST_F(ValueSortTest, RepeatedKeysKeepTheirCompanions) {
  const uint32_t seed = 77;
  std::mt19937 rng(seed);
  for (int r = 0; r < 40; ++r) {
    uint32_t n = 2 + rng() % 200;
    std::vector<PackedReal> items, a;
    std::map<int, std::multiset<int>> before;
    for (uint32_t i = 0; i < n; ++i) {
      // Only six key values, -3 to 2, so a run of more than six items is certain to repeat some.
      int key = static_cast<int>(rng() % 6) - 3;
      int companion = static_cast<int>(rng() % 1000);
      items.push_back(PackInt(key));
      a.push_back(PackInt(companion));
      before[key].insert(companion);
    }
    bool descending = r % 2;
    SortPackedReals(items.data(), a.data(), nullptr, 0, static_cast<int32_t>(n) - 1, descending);
    std::map<int, std::multiset<int>> after;
    for (uint32_t i = 0; i < n; ++i) {
      // Regrouped from the sorted arrays; equality with before then shows that no key was lost and
      // no companion moved to a different key.
      after[UnpackInt(items[i])].insert(UnpackInt(a[i]));
      if (i) {
        int prev = UnpackInt(items[i - 1]), cur = UnpackInt(items[i]);
        ASSERT_TRUE(descending ? prev >= cur : prev <= cur) << "seed " << seed << " case " << r << " at " << i;
      }
    }
    EXPECT_EQ(after, before) << "seed " << seed << " case " << r;
  }
}

}  // namespace
