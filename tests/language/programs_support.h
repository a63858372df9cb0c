// Programs compiled in memory for the language tests: records in the core object's program list,
// compiled from text, and the parser asking the interpreter about names it does not know.
#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "interpreter_support.h"
#include "language/parser/parserservices.h"
#include "language/program/program.h"

namespace langtest {

class ProgramTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    ParserServices services{};
    services.resolveName = ResolveNameLimits;
    SetParserServices(&services);
  }
  void TearDown() override {
    for (ProgramRecord* p : records_) {
      ProgramDestroy(p);
      delete p;
    }
    records_.clear();
    core_->programs = nullptr;
    core_->programCount = 0;
    SetParserServices(nullptr);
    InterpreterTest::TearDown();
  }
  // A new record in the program list, compiled from text; *compiled gets CompileProgram's answer.
  ProgramRecord* AddProgram(const char16_t* name, const std::u16string& text, int32_t quiet = 1,
                            int32_t* compiled = nullptr) {
    auto* p = new ProgramRecord{};
    for (uint32_t i = 0; name[i] && i + 1 < PROGRAM_NAME_UNITS; ++i) p->name[i] = name[i];
    p->cachedSize = -1;
    ProgramResetNameTable(p);
    records_.push_back(p);
    list_.assign(records_.begin(), records_.end());
    core_->programs = list_.data();
    core_->programCount = static_cast<int32_t>(list_.size());
    int32_t ok = CompileProgram(p, HeapText(text), 0, quiet, 0);
    if (compiled) *compiled = ok;
    return p;
  }
  static char16_t* HeapText(const std::u16string& text) {
    auto* copy = static_cast<char16_t*>(MemAlloc((text.size() + 1) * sizeof(char16_t)));
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
  }
  static std::u16string ProgramFile(const std::string& name) {
    std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/tests/language/programs/" + name);
    std::stringstream all;
    all << in.rdbuf();
    return FromUtf8(all.str());
  }
  std::vector<ProgramRecord*> records_;
  std::vector<ProgramRecord*> list_;
};

// What run gives while the ON key is pressed and released again and again until it ends.
template <class Run>
auto WithOnKeyPresses(Run run) {
  std::atomic<bool> done{false};
  std::thread presser([&done] {
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      MarkKeyHeld(KEY_ON);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      MarkKeyReleased(KEY_ON);
    }
  });
  auto result = run();
  done = true;
  presser.join();
  MarkKeyReleased(KEY_ON);
  ClearBreakFlag();
  return result;
}

}  // namespace langtest
