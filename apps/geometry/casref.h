// One opaque CAS copy of the bridge, released when its holder goes.
#pragma once

#include <utility>

#include "language/cas/casbridge.h"

namespace geometry {

class CasRef {
 public:
  CasRef() = default;
  explicit CasRef(void* cas) : cas_(cas) {}
  ~CasRef() { Reset(); }
  CasRef(const CasRef&) = delete;
  CasRef& operator=(const CasRef&) = delete;
  CasRef(CasRef&& other) noexcept : cas_(std::exchange(other.cas_, nullptr)) {}
  CasRef& operator=(CasRef&& other) noexcept {
    if (this != &other) {
      Reset();
      cas_ = std::exchange(other.cas_, nullptr);
    }
    return *this;
  }
  void* get() const { return cas_; }
  void* release() { return std::exchange(cas_, nullptr); }
  void Reset(void* cas = nullptr) {
    if (cas_) CasValueRelease(cas_);
    cas_ = cas;
  }
  explicit operator bool() const { return cas_ != nullptr; }

 private:
  void* cas_ = nullptr;
};

// A field of the block given a new value, its old one released.
inline void ReplaceField(void*& field, void* value) {
  if (field) CasValueRelease(field);
  field = value;
}

}  // namespace geometry
