// A fresh flash folder, the host OS in its start state with a frozen clock, a core object behind
// gCalcState, no exam services installed, and the byte builder of the exam oracle.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/keyboard/inputpump.h"
#include "core/startup/startupservices.h"
#include "core/testmode.h"
#include "core/testmodeconfiguration.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"

namespace coretest {

// Much of what the tests touch is global: the host, the file store, the service tables, the
// network flag and gCalcState. SetUp and TearDown therefore both reset it, so that a test neither
// finds nor leaves anything from another one.
class ExamModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep test processes that run at the same time out
    // of each other's folders. A leftover folder of the same name is removed below.
    flash_ = std::filesystem::temp_directory_path() /
             ("devicefw-c6-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(flash_);
    ASSERT_TRUE(mirel::host::SetFlashFolder(flash_.string()));
    mirel::host::Reset();
    FileStoreReset();
    ResetStartupServices();
    ResetExamModeServices();
    NetworkAttachedFlag.store(0);
    mirel::host::FreezeClock(true);
    // The start tests repeat this date and time in their expected payload lines, so a change here
    // has to be made there too.
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 12, 15, 21, 30, 5));
    log_ = (flash_ / "debug.log").string();
    mirel::host::SetLogFile(log_);
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
  }
  void TearDown() override {
    while (core_->examConfigCount > 0) DeleteExamConfig(core_.get(), core_->examConfigCount - 1);
    // The global does not own the object, so it is cleared before core_ is destroyed and never
    // points at freed memory.
    gCalcState = nullptr;
    core_.reset();
    NetworkAttachedFlag.store(0);
    ResetExamModeServices();
    ResetStartupServices();
    mirel::host::SetLogFile("");
    mirel::host::Reset();
    FileStoreReset();
    std::filesystem::remove_all(flash_);
  }

  std::filesystem::path TestModesPath() const { return flash_ / "C" / "DATA" / "testmodes.kvtestmodes"; }
  // A file that does not exist gives an empty vector, the same as an empty file.
  std::vector<uint8_t> TestModesBytes() const {
    std::ifstream f(TestModesPath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  void PutTestModes(const std::vector<uint8_t>& bytes) {
    EnsureDataFolders();
    std::ofstream f(TestModesPath(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Log() const {
    std::ifstream f(log_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Runs the oracle over the case lines; one byte string per "file" or "payload" line.
  static std::vector<std::vector<uint8_t>> Oracle(const std::vector<std::string>& lines) {
    std::string path = testsupport::TempCaseFile("exam");
    {
      // The inner block closes the stream, so the case file is completely written before the
      // oracle reads it.
      std::ofstream f(path);
      for (const auto& l : lines) f << l << "\n";
    }
    testsupport::OracleResult r = testsupport::RunOracle("tests/core/oracles/exam_testmodes.py", path);
    std::filesystem::remove(path);
    // This check does not stop the test, so callers that index the result check its size first.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::vector<uint8_t>> out;
    std::istringstream in(r.output);
    std::string hex;
    while (std::getline(in, hex)) {
      std::vector<uint8_t> bytes;
      // Two hex digits make one byte: "d800" becomes 216, 0. A single digit left at the end is
      // ignored.
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out.push_back(bytes);
    }
    return out;
  }

  static ExamConfig MakeConfig(const char16_t* name, const char16_t* password, uint16_t duration, uint8_t options,
                               std::initializer_list<uint32_t> bits) {
    ExamConfig c;
    InitExamConfig(&c, name);
    ExamConfigSetPassword(&c, password);
    c.duration = duration;
    c.options = options;
    // Bit 671 becomes bit 31 of word 20. There is no range check, so b must stay below 672.
    for (uint32_t b : bits) c.bitmap[b / 32] |= 1u << (b % 32);
    return c;
  }
  static bool ConfigBit(const ExamConfig& c, uint32_t n) { return (c.bitmap[n / 32] >> (n % 32)) & 1; }

  std::filesystem::path flash_;
  std::string log_;
  std::unique_ptr<CalcState> core_;
};

}  // namespace coretest
