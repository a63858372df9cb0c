// The one-variable statistics app installed and current over the app variables' fixture: its
// columns, analyses, results and commands through whole language lines.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/framework/equationtemplate.h"
#include "core/memory.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "appvars_fixture.h"

namespace stat1vartest {

using appvarstest::Narrow;

// An app's state records as written, read into a fresh header of the app, and released.
using Record = std::vector<uint8_t>;

inline std::vector<Record> WriteAllRecords(AppHeader* header) {
  std::vector<Record> out;
  for (int32_t n = 0;; ++n) {
    uint32_t length = 0;
    void* data = nullptr;
    const int32_t how = EquationWriteRecord(&length, &data, n, header);
    if (how == APP_RECORD_END) break;
    EXPECT_NE(how, APP_RECORD_FAILED) << n;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.emplace_back(bytes, bytes + (data ? length : 0));
    if (how == APP_RECORD_WRITE_AND_FREE) MemFree(data);
  }
  return out;
}

inline AppHeader ReadAllRecords(uint32_t appIndex, const std::vector<Record>& records) {
  AppHeader reader = *BuiltInAppHeader(appIndex);
  reader.state = nullptr;
  // A refused column record answers 0; the others 1.
  for (size_t n = 0; n < records.size(); ++n) {
    void* copy = nullptr;
    if (!records[n].empty()) {
      copy = MemAlloc(records[n].size());
      std::memcpy(copy, records[n].data(), records[n].size());
    }
    const int32_t read = EquationReadRecord(static_cast<int32_t>(n), copy, static_cast<uint32_t>(records[n].size()), &reader);
    if (n <= 10) EXPECT_EQ(read, 1) << n;
  }
  return reader;
}

inline void ReleaseRecords(uint32_t appIndex, AppHeader* header) {
  EquationReleaseBlock(EquationLayout(appIndex), header->state);
  MemFree(header->state);
}

class Stat1VarTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallAppsStartup();
    Statistics1Var::InstallStatistics1VarApp();
    Statistics2Var::InstallStatistics2VarApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    InstallEquationTemplate();
    app_ = MakeCurrent(u"Zevuruzuro 1Riv");
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    // The definitions and columns the test made are given back before the blocks are counted.
    for (const char16_t* name : {u"Zevuruzuro 1Riv", u"Zirudurozi 2Rev"}) {
      CAppInstance* app = FindAppInstance(core_.get(), name);
      if (app && app->header.state && app->header.state != CAppInstance::DefaultState(app))
        EquationReleaseBlock(EquationLayoutOf(app), app->header.state);
    }
    AppVarsTest::TearDown();
  }
  static std::string Line(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  void* State() { return CAppInstance::State(app_); }
  uint32_t Flags() { return StateWordAt(State(), statistics::STAT_FLAGS_WORD); }
  statistics::StatColumnRef Ref(int32_t a, uint32_t app = statistics::STAT1VAR_APP) {
    CAppInstance* instance = app == statistics::STAT1VAR_APP ? app_ : two_;
    return statistics::ReadStatColumnRef(CAppInstance::State(instance), *statistics::StatLayoutOf(app), a);
  }

  CAppInstance* app_ = nullptr;
  CAppInstance* two_ = nullptr;
};

}  // namespace stat1vartest
