/*
 * Checks tree dumps against the output of a separate Python model, reporting differences line by
 * line.
 */
#include "tests/eqw/support/layout_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/oracle.h"

namespace eqwtest {

void ExpectTheModel(const std::string& dumps) {
  std::string file = testsupport::TempCaseFile("eqw-layout");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // model reads it.
  std::ofstream(file) << dumps;
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/layout_model.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream ours(dumps), model(r.output);
  std::string a, b, tree;
  int line = 0;
  while (std::getline(ours, a)) {
    ++line;
    ASSERT_TRUE(std::getline(model, b)) << "the model stopped at line " << line;
    // A line starting with "size " opens a new tree.
    if (a.rfind("size ", 0) == 0) tree = a + " (line " + std::to_string(line) + ")";
    EXPECT_EQ(b, a) << tree;
  }
}

}  // namespace eqwtest
