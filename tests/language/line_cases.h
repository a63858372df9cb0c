// Lines through the language with their printed results: the table form most command tests use.
#pragma once

#include <initializer_list>

#include "language_test_util.h"
#include "runner/langrunner.h"

namespace langtest {

struct LineCase {
  const char16_t* line;
  const char16_t* expected;
};

// Each line in turn through the language, with its printed result.
template <typename Cases>
void ExpectLines(const Cases& cases) {
  for (const LineCase& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
}
inline void ExpectLines(std::initializer_list<LineCase> cases) { ExpectLines<std::initializer_list<LineCase>>(cases); }

}  // namespace langtest
