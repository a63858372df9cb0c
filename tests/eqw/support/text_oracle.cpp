/*
 * Turns a text into the strings that tests compare: the printed value from the calculator's own
 * evaluation, or the text that a node tree built from it writes back. The intermediate values,
 * printed buffers and trees are freed here, so callers get plain strings.
 */
#include "tests/eqw/support/text_oracle.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "language/printer/printer.h"
#include "numbers/valuetree.h"
#include "numbers/values.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/tree_checker.h"

namespace eqwtest {

std::string Utf8(const std::u16string& s) {
  // A UTF-16 unit needs at most three UTF-8 bytes and a surrogate pair four for its two units, so
  // the buffer suffices; the second resize trims it.
  std::string out(3 * s.size() + 1, '\0');
  out.resize(Utf8Encode(s.data(), s.data() + s.size(), out.data(), out.size(), 1));
  return out;
}

std::u16string Evaluated(const std::u16string& text) {
  CalcValue* v = ParseAndEvaluate(text.c_str());
  char16_t* printed = v ? ObjectToText(v, -1, -1, -1) : nullptr;
  std::u16string out = printed ? printed : u"(no value)";
  MemFree(printed);
  ValueDestroyIfUnused(v);
  return out;
}

std::u16string Written(const std::u16string& text) {
  CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), 0);
  EXPECT_EQ(CheckTree(root), "") << Utf8(text);
  std::u16string out = TextForm(root);
  delete root;
  return out;
}

void RunOnSmallStack(size_t stackBytes, void* (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attr, fn, arg), 0);
  // The join lets arg live on the caller's stack.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace eqwtest
