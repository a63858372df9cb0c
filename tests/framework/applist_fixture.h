// A fresh flash folder, a core object behind gCalcState with the app framework's and the
// language's services installed, a counter of refusal signals, and helpers over the app list and
// the app files.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/framework/applist.h"
#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"
#include "framework_test_support.h"

namespace applisttest {

// Gives each test a machine of its own: SetUp opens a flash folder, installs the services and
// makes the core, and TearDown takes it all down, the core first. The app list is not built here,
// so a test calls RebuildAppList when its files and keys are as it wants them. DestroyCore and
// NewCore, called again within a test, act as a restart, because the flash folder outlives the
// core. The refusal counter is global since the link that raises it captures nothing.
inline int g_refusals = 0;

class AppListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-apps-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    // Saved before InstallLanguageServices replaces them, so that TearDown can put them back.
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    CoreLinks links;
    links.flashRefusalIcon = [] { ++g_refusals; };
    InstallCoreLinks(links);
    g_refusals = 0;
    // A key left held by an earlier test would change what the list takes in.
    ClearKeyMask();
    core_ = NewCore();
  }
  void TearDown() override {
    // The core goes first, while the services and the flash folder it worked with are still there.
    // core_ may be empty here if a test stopped halfway through a restart.
    DestroyCore(std::move(core_));
    ClearKeyMask();
    InstallCoreLinks(CoreLinks{});
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
  }

  static std::unique_ptr<CalcState> NewCore() {
    auto core = std::make_unique<CalcState>();
    gCalcState = core.get();
    return core;
  }
  static void DestroyCore(std::unique_ptr<CalcState> core) {
    if (!core) return;
    frameworktest::DestroyAppList(core.get());
    // What a start-up load made.
    auto drop = [](CalcValue** slot) {
      ValueSlotRelease(slot);
      *slot = nullptr;
    };
    for (CalcValue*& v : core->matrices) drop(&v);
    for (CalcValue*& v : core->lists) drop(&v);
    for (CalcValue*& v : core->valueTable) drop(&v);
    drop(&core->ans);
    drop(&core->rpnAnsList);
    for (char16_t*& t : core->textSlots) MemFree(t);
    MemFree(core->clipboard);
    MemFree(core->heldDocument);
    // Leaves the pointer alone if another core has taken its place. The object itself is deleted
    // on return, with the parameter.
    if (gCalcState == core.get()) gCalcState = nullptr;
  }

  int32_t Count() const { return core_->appInstances ? core_->persistent.appEntryCount : 0; }
  CAppInstance* At(int32_t i) const { return core_->appInstances[i]; }
  // Reads the name of each entry, so there must be no null entry, such as a stored name without
  // its file leaves until the list is rebuilt.
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < Count(); ++i) out.push_back(At(i)->name);
    return out;
  }
  std::vector<uint32_t> Keys() const { return {core_->appKeys, core_->appKeys + Count()}; }
  // The built-in instance of the app with that English name.
  CAppInstance* BuiltIn(const std::u16string& english) const {
    for (int32_t i = 0; i < Count(); ++i)
      if (At(i)->name == u"&" + english) return At(i);
    // Fails the test without stopping it, so the caller goes on with a null pointer.
    ADD_FAILURE() << "no built-in instance";
    return nullptr;
  }
  void LockFeature(uint32_t n) { frameworktest::LockExamFeature(core_.get(), n); }

  // Host file names of the data folder; names are UTF-16 on the device, UTF-8 on the host.
  std::filesystem::path HostFile(const std::string& name) const { return flash_ / "C" / "DATA" / name; }
  // A missing file gives an empty vector, the same as an empty file; Exists tells them apart.
  std::vector<uint8_t> FileBytes(const std::string& name) const {
    std::ifstream f(HostFile(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(HostFile(name)); }
  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    EnsureDataFolders();
    std::ofstream f(HostFile(name), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // An app file image, built from its parts: words 0 to 5, then each record a length and its bytes.
  static std::vector<uint8_t> AppFile(std::vector<uint32_t> words, const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out;
    // Lowest byte first: 328 becomes 0x48, 1, 0, 0.
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t w : words) put(w);
    for (const auto& r : records) {
      put(uint32_t(r.size()));
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  }

  std::filesystem::path flash_;
  std::unique_ptr<CalcState> core_;
  ParserServices parser_{};
  PrintServices print_{};
};

// One '?' for each unit outside ASCII, so a surrogate pair gives two. Names with such units no
// longer match their files on the host.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace applisttest
