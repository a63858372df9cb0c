// A fresh flash folder per test with the host OS in its start state, and helpers to put and read
// files on it and to capture the debug output.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appres.h"
#include "core/filestore.h"
#include "core/sdkver.h"
#include "core/startup/startupservices.h"
#include "platform/mirel/mirel_host.h"

namespace coretest {

// The host, the file store and the services are state shared by the whole process, so both ends of
// a test reset them. A derived fixture calls this SetUp before its own work and this TearDown
// after it.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep test processes running side by side out of each other's
    // folders.
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-c2-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    mirel::host::Reset();
    FileStoreReset();
    SdkVersionReset();
    ResetStartupServices();
    // The log lies beside the "C" folder, so no device path made by Host() leads to it.
    log_ = (flash_ / "debug.log").string();
    mirel::host::SetLogFile(log_);
  }
  void TearDown() override {
    // The resource file is closed while its folder still exists; the folder itself goes last,
    // after the log file has been let go.
    ResourceFileClose();
    SdkVersionReset();
    ResetStartupServices();
    mirel::host::SetLogFile("");
    mirel::host::Reset();
    FileStoreReset();
    std::filesystem::remove_all(flash_);
  }

  // Host path of a device path "C:\..." (folders made on the way).
  std::filesystem::path Host(const std::string& device) const {
    // Drops "C:\" unchecked, so "C:\SYSTEM\MYSET.INI" ends as C/SYSTEM/MYSET.INI below the flash
    // folder.
    std::string rest = device.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return flash_ / "C" / rest;
  }
  void Put(const std::string& device, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = Host(device);
    // Parent folders are made here, so a test can put a file on an empty flash.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void PutText(const std::string& device, const std::string& text) const {
    Put(device, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string ReadText(const std::string& device) const {
    // A missing file reads as an empty string, just like an empty one; Exists tells them apart.
    std::ifstream f(Host(device), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& device) const { return std::filesystem::exists(Host(device)); }
  std::string Log() const {
    std::ifstream f(log_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::filesystem::path flash_;
  std::string log_;
};

// Little-endian words into a byte image.
inline void Put32(std::vector<uint8_t>* out, uint32_t v) {
  // Shifting gives the same order on any host: 0x11223344 is appended as 44 33 22 11.
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

}  // namespace coretest
