// Files, threads and time of the host layer.
#include <atomic>

#include "tests/pcflasher/tool_test_support.h"
#include "tools/pcflasher/platform/handles.h"

namespace {

// Checks the Win32-style file, thread and wait calls of the host layer. The fixture makes a fresh
// current folder for each test, so relative names cannot meet files of another run. Sleep reaches
// the fixture's clock, which moves its time forward at once and keeps the pause. The thread tests
// read results back through handles, and a shared flag holds one thread open while its handle is
// examined.
class PlatformFiles : public tooltest::ToolTest {};

TEST_F(PlatformFiles, ExclusiveCreateAndSizesThroughStat) {
  HANDLE h = CreateFileA(".\\new.bin", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "12345", 5, &n, nullptr));
  LARGE_INTEGER size{0};
  EXPECT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 5);
  CloseHandle(h);
  EXPECT_EQ(CreateFileA(".\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadBytes("new.bin"), "12345");  // the refused create touched nothing

  h = CreateFileA("new.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Starting at offset 2 of "12345" leaves three bytes, so the read that asks for 8 succeeds with
  // n = 3.
  LARGE_INTEGER at{2}, now{0};
  EXPECT_TRUE(SetFilePointerEx(h, at, &now, FILE_BEGIN));
  char buf[8] = {};
  EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "345");
  // The read left the position at 5, so moving by -10 would end at -5, before the start of the
  // file.
  at.QuadPart = -10;
  EXPECT_FALSE(SetFilePointerEx(h, at, &now, FILE_CURRENT));
  CloseHandle(h);
  EXPECT_EQ(CreateFileA("missing.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CreateFileA(".", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(h));  // closed already
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &n, nullptr));
}

DWORD ExitWithParameter(LPVOID parameter) {
  Sleep(100);
  return DWORD(reinterpret_cast<uintptr_t>(parameter));
}

TEST_F(PlatformFiles, ThreadsEndWithTheirExitCodesAndSleepGoesThroughTheClock) {
  HANDLE threads[3];
  for (uintptr_t i = 0; i < 3; ++i) {
    // The number itself travels in the pointer, so no storage has to outlive the loop.
    threads[i] = CreateThread(nullptr, 0, ExitWithParameter, reinterpret_cast<LPVOID>(104 + i), 0, nullptr);
    ASSERT_NE(threads[i], nullptr);
  }
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  for (uintptr_t i = 0; i < 3; ++i) {
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(threads[i], &code));
    EXPECT_EQ(code, 104 + i);
    EXPECT_EQ(WaitForSingleObject(threads[i], 0), WAIT_OBJECT_0);
    CloseHandle(threads[i]);
  }
  EXPECT_EQ(clock_.Waits(), (std::vector<uint32_t>{100, 100, 100}));
  // The clock starts at 1000, and three pauses of 100 make 1300 in whatever order the threads
  // sleep.
  EXPECT_EQ(GetTickCount64(), 1300u);
  HANDLE none = nullptr;
  EXPECT_EQ(WaitForMultipleObjects(1, &none, TRUE, 0), WAIT_FAILED);
}

std::atomic<bool> release_thread{false};
DWORD WaitForRelease(LPVOID) {
  while (!release_thread) std::this_thread::yield();
  return 7;
}

TEST_F(PlatformFiles, ARunningThreadIsStillActiveAndItsHandleMayBeClosed) {
  // Cleared before the thread starts, because a flag left true would let it return 7 before its
  // code is read.
  release_thread = false;
  HANDLE t = CreateThread(nullptr, 0, WaitForRelease, nullptr, 0, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  HANDLE done = CreateThread(nullptr, 0, ExitWithParameter, nullptr, 0, nullptr);
  HANDLE both[2] = {t, done};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);  // the first to end
  CloseHandle(done);
  CloseHandle(t);  // the thread runs on
  // Ends the spinning loop, which no closed handle does; the flag is global, so it outlives this
  // test's body.
  release_thread = true;
}

}  // namespace
