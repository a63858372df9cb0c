// The reference-counted base of objects that cross threads or are shared by several owners: the
// count changes under the object's own lock, and the last release destroys the object.
#pragma once

#include <cstdint>

#include "core/locks.h"

class CRefCount {
 public:
  CRefCount();
  virtual ~CRefCount();
  CRefCount(const CRefCount&) = delete;
  CRefCount& operator=(const CRefCount&) = delete;

  void AddRef();
  // Drops one reference; the one that was last destroys the object (outside the lock).
  void Release();
  int32_t Count() const { return count_; }

 private:
  int32_t count_ = 0;
  OsLock lock_{};
};

// A holder of one reference: assigning releases the old object and adds a reference to the new.
template <typename T>
class RefHolder {
 public:
  RefHolder() = default;
  explicit RefHolder(T* object) { Assign(object); }
  RefHolder(const RefHolder& other) { Assign(other.object_); }
  RefHolder& operator=(const RefHolder& other) {
    Assign(other.object_);
    return *this;
  }
  RefHolder& operator=(T* object) {
    Assign(object);
    return *this;
  }
  ~RefHolder() { Assign(nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  void Assign(T* object) {
    // The new reference first, so assigning an object to its own holder keeps it alive.
    if (object) object->AddRef();
    T* old = object_;
    object_ = object;
    if (old) old->Release();
  }
  T* object_ = nullptr;
};
