// A fresh flash folder per test, the host OS in its start state and the file store set up anew.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/filestore.h"
#include "platform/mirel/mirel_host.h"

namespace coretest {

// Gives each test a flash folder of its own, named from the process id, the suite and the test, so
// runs side by side do not share files. SetUp points the host OS at it before both resets, and
// TearDown resets again before it removes the folder. The helpers look at and plant files with the
// host's own streams, so a test can judge the store's bytes without its readers.
class FileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-c4-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    mirel::host::Reset();
    FileStoreReset();
  }
  void TearDown() override {
    mirel::host::Reset();
    FileStoreReset();
    std::filesystem::remove_all(flash_);
  }

  std::filesystem::path DataFolder() const { return flash_ / "C" / "DATA"; }
  std::filesystem::path HostFile(const std::string& name) const { return DataFolder() / name; }

  std::vector<uint8_t> FileBytes(const std::string& name) const {
    std::ifstream f(HostFile(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(HostFile(name)); }
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    EnsureDataFolders();
    std::ofstream f(HostFile(name), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::set<std::string> DataFiles() const {
    std::set<std::string> names;
    // Iterating over a missing folder throws; here it counts as no files.
    if (std::filesystem::exists(DataFolder()))
      for (const auto& e : std::filesystem::directory_iterator(DataFolder())) names.insert(e.path().filename().string());
    return names;
  }

  std::filesystem::path flash_;
};

// Appends v low byte first: 0x102 gives 02 01 00 00.
inline void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

}  // namespace coretest
