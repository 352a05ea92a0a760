// Atomic access to a plain value that two threads share: a page pixel that the program's thread
// writes while the window thread or a tool reads it.
#pragma once

#include <atomic>

namespace lumivex {

#if defined(__cpp_lib_atomic_ref)
template <typename T>
using AtomicCell = std::atomic_ref<T>;
#else
// For standard libraries without std::atomic_ref (the web build's): the same accesses through
// the compiler's atomic builtins.
template <typename T>
class AtomicCell {
 public:
  explicit AtomicCell(T& value) : value_(&value) {}
  T load(std::memory_order order) const { return __atomic_load_n(value_, Order(order)); }
  void store(T value, std::memory_order order) const {
    __atomic_store_n(value_, value, Order(order));
  }

 private:
  static constexpr int Order(std::memory_order order) {
    switch (order) {
      case std::memory_order_relaxed:
        return __ATOMIC_RELAXED;
      case std::memory_order_consume:
      case std::memory_order_acquire:
        return __ATOMIC_ACQUIRE;
      case std::memory_order_release:
        return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel:
        return __ATOMIC_ACQ_REL;
      default:
        return __ATOMIC_SEQ_CST;
    }
  }

  T* value_;
};
#endif

}  // namespace lumivex
