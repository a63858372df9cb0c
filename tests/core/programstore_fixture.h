// A fresh flash folder and a core object behind gCalcState for the program, note and link object
// tests, with helpers that build record files and values byte by byte.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"
#include "tests/core/filestore_fixture.h"

namespace coretest {

// A new real value (count 0) of n.
inline CalcValue* Real(int32_t n) {
  auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  BcdReal x;
  IntToBcd(n, &x);
  RealValueFromBcd(v, &x);
  return v;
}

// UTF-16 little-endian, no terminator, as files and messages hold texts.
inline std::vector<uint8_t> Utf16(const std::u16string& s) {
  std::vector<uint8_t> out;
  for (char16_t u : s) out.push_back(uint8_t(u)), out.push_back(uint8_t(u >> 8));
  return out;
}

class ProgramStoreTest : public FileStoreTest {
 protected:
  void SetUp() override {
    FileStoreTest::SetUp();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
  }
  void TearDown() override {
    ReleaseProgramList(core_.get());
    ReleaseNoteList(core_.get());
    gCalcState = nullptr;
    core_.reset();
    FileStoreTest::TearDown();
  }

  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  static void PutText(std::vector<uint8_t>& out, const std::u16string& text, bool terminator = true) {
    for (char16_t u : text) out.push_back(uint8_t(u)), out.push_back(uint8_t(u >> 8));
    if (terminator) out.push_back(0), out.push_back(0);
  }
  // A record file with no header: each record a 4-byte length and its bytes.
  static std::vector<uint8_t> Records(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out;
    for (const auto& r : records) {
      Put32(out, uint32_t(r.size()));
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  }
  // A name table of exported variables only: counts, then "1" + name and an empty text each.
  static std::vector<uint8_t> VariableTable(const std::vector<std::u16string>& names) {
    std::vector<uint8_t> t;
    Put32(t, uint32_t(names.size()));
    for (int i = 0; i < 8; ++i) t.push_back(0);
    for (const auto& n : names) {
      PutText(t, u"1" + n);
      PutText(t, u"");
    }
    return t;
  }
  ProgramRecord* NewProgram(const char16_t* name) {
    auto* p = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
    ProgramInitFromFile(p, name, 0);
    CalcState::AddProgram(core_.get(), p);
    return p;
  }

  std::unique_ptr<CalcState> core_;
};

}  // namespace coretest
