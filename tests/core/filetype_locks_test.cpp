/*
 * Checks that a typed file name gets its type's extension without outgrowing the buffer, and that
 * a re-entrant lock keeps two threads apart. The first test runs a table of cases through one
 * function and looks for writes past the buffer. The second nests a direct entry inside a scope
 * guard on the same lock and counts the work of both threads.
 */
#include <atomic>
#include <string>
#include <thread>

#include "core/filetype.h"
#include "core/locks.h"
#include "test_util.h"

namespace {

class FileNames : public coretest::CoreTest {};

struct NameCase {
  uint32_t type;
  std::u16string base;
  int result;
  std::u16string expected;
};

TEST_F(FileNames, TypedFileNameCutsTheBaseNameToFitTheExtension) {
  const std::u16string sixty(60, u'p');
  const std::u16string seventy(70, u's');
  // The extension .kvprgm takes 7 units, so 57 of the 60 letters stay and the name comes to 64.
  const NameCase cases[] = {
      {FILE_PROGRAM, sixty, 1, std::u16string(57, u'p') + u".kvprgm"},
      {FILE_APP, u"Function", 1, u"Function.kvapp"},
      {FILE_APP_NOTE, u"Function", 1, u"Function.kvappnote"},
      {FILE_APP_PROGRAM, u"Function", 1, u"Function.kvappprgm"},
      {FILE_EXAM_CONFIGS, u"testmodes", 1, u"testmodes.kvtestmodes"},
      {FILE_SYSTEM, u"settings", 1, u"settings"},
      {FILE_SYSTEM, seventy, 1, std::u16string(64, u's')},
      {FILE_LIST, u"L0", 1, u"L0.kvlist"},
      {FILE_MATRIX, u"M9", 1, u"M9.kvmat"},
      {FILE_NOTE, u"", 1, u".kvnote"},
      {FILE_COMPLEX_VARIABLE, u"Z0", 0, u""},
      {FILE_REAL_VARIABLE, u"A", 0, u""},
      {12, u"x", 0, u""},
  };
  for (const auto& c : cases) {
    // The four units past the buffer are filled with '#', so an overrun shows at
    // name[FILE_NAME_BUFFER].
    char16_t name[FILE_NAME_BUFFER + 4];
    for (auto& u : name) u = u'#';
    EXPECT_EQ(TypedFileName(c.type, c.base.c_str(), name), c.result) << "type " << c.type;
    EXPECT_EQ(std::u16string(name), c.expected) << "type " << c.type;
    EXPECT_LE(std::u16string(name).size(), FILE_NAME_MAX);
    EXPECT_EQ(name[FILE_NAME_BUFFER], u'#');
  }
  char16_t name[FILE_NAME_BUFFER];
  EXPECT_EQ(TypedFileName(FILE_APP, nullptr, name), 0);
  // A null base name must still leave an empty, terminated result.
  EXPECT_EQ(name[0], 0);
}

class Locks : public coretest::CoreTest {};

TEST_F(Locks, GuardLeavesOnEveryWayOutAndLocksAreReentrant) {
  OsLock lock;
  LockInit(&lock);
  std::atomic<int> inside{0};
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      LockGuard guard;
      LockGuardEnter(&guard, &lock);
      LockEnter(&lock);  // re-entrant
      if (inside.fetch_add(1) != 0) ADD_FAILURE() << "two threads inside the lock";
      // This is a plain int, so the total reaches 2 x 2000 = 4000 only if the lock covers every
      // increment.
      ++counter;
      inside.fetch_sub(1);
      LockLeave(&lock);
      if (i % 2) LockLeave(&guard);  // left early: the end of the scope does not leave again
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 4000);
  LockDestroy(&lock);
}

}  // namespace
