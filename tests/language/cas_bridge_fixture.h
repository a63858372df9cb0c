// The CAS bridge's tests share one core object (it keeps the CAS context) and, for the stored
// files, a flash folder of their own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/calcstate.h"
#include "core/filestore.h"
#include "language/cas/casbridge.h"
#include "language_test_util.h"
#include "platform/mirel/mirel_host.h"

namespace langtest {

// One core object for the whole program, as on the device: it keeps the CAS context the bridge
// uses, so it is never destroyed.
class CasBridge : public LanguageTest {
 protected:
  void SetUp() override {
    static CalcState* core = new CalcState;
    gCalcState = core;
    LanguageTest::SetUp();
    InstallCasBridge();
    // As start-up does on the firmware's thread.
    CasClaimCurrentThread();
  }
  void TearDown() override {
    LanguageTest::TearDown();
    gCalcState = nullptr;
  }
};

// A flash folder of its own for the stored-file tests, removed afterwards.
struct OwnFlash {
  using path = std::filesystem::path;
  path flash = std::filesystem::temp_directory_path() / ("devicefw-cassettings-" + std::to_string(::getpid()));
  path data = flash / "C" / "DATA";
  OwnFlash() {
    std::filesystem::remove_all(flash);
    EXPECT_TRUE(mirel::host::SetFlashFolder(flash.string()));
    FileStoreReset();
    EnsureDataFolders();
  }
  ~OwnFlash() {
    ForgetCasSettings();
    std::filesystem::remove_all(flash);
  }
  static std::string read(const path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string seed(const char* name) const {
    return read(path(DEVICEFW_SOURCE_DIR) / "fuzz/seeds/cas_settings" / name);
  }
};

}  // namespace langtest
