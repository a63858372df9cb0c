// What every app framework fixture needs: a flash folder of its own, and the app list of a core
// object given back at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "platform/mirel/mirel_host.h"

namespace frameworktest {

// A fresh flash folder named after the running test (after the process alone when no test runs,
// as when a benchmark sets the fixture up); false when the host refuses it.
inline bool OpenTestFlash(const char* prefix, std::filesystem::path* flash) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info ? std::string(info->test_suite_name()) + "-" + info->name() : "bench";
  *flash = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()) + "-" + test);
  std::filesystem::remove_all(*flash);
  if (!mirel::host::SetFlashFolder(flash->string())) return false;
  mirel::host::Reset();
  FileStoreReset();
  return true;
}

inline void CloseTestFlash(const std::filesystem::path& flash) {
  mirel::host::Reset();
  FileStoreReset();
  std::filesystem::remove_all(flash);
}

// Every instance destroyed and both arrays freed; no app is current afterwards.
inline void DestroyAppList(CalcState* core) {
  core->currentApp = nullptr;
  for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i)
    if (core->appInstances[i]) DestroyAppInstance(core->appInstances[i]);
  MemFree(core->appInstances);
  MemFree(core->appKeys);
  core->appInstances = nullptr;
  core->appKeys = nullptr;
  core->persistent.appEntryCount = 0;
}

// Puts an exam in force that disables feature n.
inline void LockExamFeature(CalcState* core, uint32_t n) {
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= static_cast<uint8_t>(1u << (n % 8));
}

}  // namespace frameworktest
