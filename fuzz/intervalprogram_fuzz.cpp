// Interval programs: any text that parses compiles through the interval tree compiler and the
// program compiler to a program or to nothing, and evaluates over cells taken from the input
// with no NaN bound, the rounding mode as it was, and every pool block given back.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "core/intervalstack.h"
#include "core/stringutil.h"
#include "eqw/eqwservices.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace {

int32_t KnownNames(const char16_t* name, uint32_t length, void*) {
  std::u16string n(name, length);
  if (n == u"gcd" || n == u"igcd" || n == u"logb") return 0 | (4 << 8);
  if (length == 2 && std::u16string(u"FRXYV").find(name[0]) != std::u16string::npos) return 0 | (3 << 8);
  return -1;
}

uint32_t PoolBlocks() {
  uint32_t n = IntervalNodePool()->handedOut;
  for (uint32_t c = 0; c < INTERVAL_POOL_CLASSES; ++c) n += IntervalStoragePool(c)->handedOut;
  return n;
}

// A cell end from four bytes of the input: small, large and infinite values among them.
double CellValue(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  switch (v & 7) {
    case 0: return HUGE_VAL * ((v & 8) ? 1 : -1);
    case 1: return std::ldexp(double(v >> 4), 900);
    default: return double(v >> 4) / 4096.0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (InstallEqwServices(), true);
  (void)installed;
  // The last 32 bytes (when there are so many) are two cells; the rest is the relation's text.
  const size_t cells = size >= 48 ? 32 : 0;
  const size_t textBytes = size - cells;
  std::vector<char16_t> text(textBytes + 1);
  size_t n = Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + textBytes,
                        text.data(), text.data() + textBytes, 1);
  text.resize(n);
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  text.push_back(0);
  const uint32_t poolsBefore = PoolBlocks();
  CalcValue* v = ParseText(text.data(), nullptr, nullptr, KnownNames, nullptr, PARSE_ALGEBRAIC);
  if (!v) std::abort();
  if (!ValueIsError(v)) {
    for (int degrees = 0; degrees < 2; ++degrees) {
      IaProgram program;
      if (!NewIaProgram(&program, v, degrees)) continue;
      for (size_t c = 0; c + 16 <= cells; c += 16) {
        const uint8_t* p = data + textBytes + c;
        double x0 = CellValue(p), x1 = CellValue(p + 4), y0 = CellValue(p + 8), y1 = CellValue(p + 12);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        SetXInterval(&program, &x0, &x1);
        SetYInterval(&program, &y0, &y1);
        std::fesetround(c ? FE_UPWARD : FE_TONEAREST);
        const int mode = std::fegetround();
        const int32_t answer = EvaluateIntervalProgram(&program);
        if (std::fegetround() != mode || answer < 0 || answer > 2) std::abort();
        std::fesetround(FE_TONEAREST);
        for (uint16_t r = 0; r < program.registerFileCount; ++r) {
          const IntervalStack& s = program.registers[r];
          if (s.count > s.capacity) std::abort();
          for (uint16_t i = 0; i < s.count; ++i)
            if (std::isnan(s.records[i].lo) || std::isnan(s.records[i].hi)) std::abort();
        }
      }
      ReleaseIaProgram(&program);
    }
  }
  ValueDestroyIfUnused(v);
  if (PoolBlocks() != poolsBefore) std::abort();
  return 0;
}
