// One record per trial, each made by the trial that fills it.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <span>

// Storage for `count` records of T whose record i is constructed by
// Emplace(i), as trial i begins, rather than all of them before the first
// trial: the storage is allocated untouched, so the run does not spend the
// time of writing thousands of empty records on the thread that is about to
// hand the trials out, and each trial's thread first touches only the pages
// of its own records. All() may be read once every record has been made
// (every trial has run, and the threads that ran them have been waited
// for); the records made are destroyed with the slots.
template <class T>
class TrialSlots {
 public:
  explicit TrialSlots(std::size_t count = 0)
      : count_(count),
        storage_(count == 0 ? nullptr
                            : static_cast<T*>(
                                  ::operator new(count * sizeof(T), std::align_val_t(alignof(T))))),
        made_(new bool[count]()) {}
  ~TrialSlots() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (made_[i]) std::destroy_at(std::launder(storage_ + i));
    }
    if (storage_ != nullptr) ::operator delete(storage_, std::align_val_t(alignof(T)));
  }
  TrialSlots(const TrialSlots&) = delete;
  TrialSlots& operator=(const TrialSlots&) = delete;

  // Constructs record i (0 <= i < size(), once) and returns it.
  T& Emplace(std::size_t i) {
    assert(i < count_ && !made_[i]);
    T* made = ::new (static_cast<void*>(storage_ + i)) T();
    made_[i] = true;
    return *made;
  }
  T& operator[](std::size_t i) {
    assert(i < count_ && made_[i]);
    return *std::launder(storage_ + i);
  }
  const T& operator[](std::size_t i) const {
    assert(i < count_ && made_[i]);
    return *std::launder(storage_ + i);
  }
  std::size_t size() const { return count_; }
  std::span<const T> All() const {
    if (count_ == 0) return {};
    for (std::size_t i = 0; i < count_; ++i) assert(made_[i]);
    return {std::launder(storage_), count_};
  }

 private:
  std::size_t count_;
  T* storage_;
  std::unique_ptr<bool[]> made_;
};
