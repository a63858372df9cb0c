// Random events for formulas, drawn from a byte source: keys of every plane, the typing path's
// template strings, random strings with either decimal mark, and pointer sequences with long
// presses; and starting formulas of each context that owns one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CFormula;
class Cwindow;

namespace eqwtest {

// Bytes from a buffer (zeros once it runs out), or from a seeded generator.
class EventBytes {
 public:
  EventBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit EventBytes(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint8_t Next();
  uint32_t Below(uint32_t n) { return n ? (uint32_t(Next()) << 8 | Next()) % n : 0; }
  bool Done() const { return data_ && used_ >= size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
  uint32_t state_ = 0;
};

enum FormulaContextKind { ENTRY_LINE, DISPLAY_ONLY, LINEAR_FIELD, LINEAR_WITH_NODES, DOCUMENT, CONTEXT_KINDS };

// A formula of the context with content drawn from the bytes, sized and laid out for window.
std::unique_ptr<CFormula> StartingFormula(FormulaContextKind kind, EventBytes* bytes, Cwindow* window);
// One event into the formula; what it was, for a failure message.
std::string PlayRandomEvent(CFormula* formula, Cwindow* window, EventBytes* bytes);

}  // namespace eqwtest
