/*
 * Holds one process-wide atomic pointer to the window system's measuring routine and sends each
 * width request through it.
 */
#include "numbers/textmeasure.h"

#include <atomic>
#include <climits>

namespace {
std::atomic<TextMeasureHook> g_measure{nullptr};
}  // namespace

void InstallTextMeasure(TextMeasureHook hook) { g_measure.store(hook); }

int32_t MeasureNumberTextWidth(const char16_t* text, int32_t size) {
  // Loaded once, so a concurrent removal cannot null the pointer between the test and the call.
  TextMeasureHook measure = g_measure.load();
  if (!measure) return 0;
  int32_t width = 0;
  measure(nullptr, text, &width, nullptr, size, INT32_MAX, INT32_MAX, 0, 0, 0);
  return width;
}
