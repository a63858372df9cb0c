// The computer link's report reassembly on any sequence of reports (each input byte n % 65 gives
// the length of the next report): a message handed out is rewound, as long as its own first bytes
// say, and never larger than the free user memory.
#include <cstdlib>

#include "link/pc_link.h"
#include "link/qel_calculator.h"
#include "numbers/values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPcLinkDriver computer;
  CCalcLinkDriver calculator;
  CReportDriver* drivers[] = {&computer, &calculator};
  size_t at = 0;
  while (at < size) {
    const size_t n = std::min<size_t>(data[at] % 65, size - at - 1);
    const uint8_t* report = data + at + 1;
    at += 1 + n;
    for (CReportDriver* driver : drivers) {
      CSerialBuffer* whole = nullptr;
      bool took = driver->TakeReport(report, n, &whole);
      if (!whole) continue;
      const size_t length = whole->cursor.Size();
      if (!took || whole->cursor.Position() != 0 || length == 0 || length > FreeUserMemory() ||
          LinkMessageLength(whole->cursor.Data(), length, UINT32_MAX) != length)
        std::abort();
      whole->Release();
    }
  }
  return 0;
}
