// Arrays addressed the way the formulas address them: from 1 for vectors and
// matrices, from 0 for the points of the radial grid. Debug and sanitizer builds
// check every index, so an off-by-one fault stops the program at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "numerics/ext_real.h"

#if defined(ZONAL_CHECKED_INDEX)
#define ZONAL_INDEX_CHECK(ok) ((ok) ? void(0) : __builtin_trap())
#else
#define ZONAL_INDEX_CHECK(ok) void(0)
#endif

// A non-owning run of `size` values whose first one has index Base.
template <class T, int Base>
class IndexedView {
 public:
  constexpr IndexedView() = default;
  constexpr IndexedView(T* data, int size) : data_(data), size_(size) {}
  template <class U>
  constexpr IndexedView(IndexedView<U, Base> other)  // NOLINT: const view from mutable one
      : data_(other.data()), size_(other.size()) {}

  constexpr T& operator[](int i) const {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + size_);
    return data_[i - Base];
  }
  constexpr T* data() const { return data_; }
  constexpr int size() const { return size_; }
  constexpr int first() const { return Base; }
  constexpr int last() const { return Base + size_ - 1; }

 private:
  T* data_ = nullptr;
  int size_ = 0;
};

// An owning array of values whose first one has index Base, sized at run time.
template <class T, int Base>
class IndexedArray {
 public:
  IndexedArray() = default;
  explicit IndexedArray(int size, const T& value = T()) : values_(std::size_t(size), value) {}

  T& operator[](int i) {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + size());
    return values_[std::size_t(i - Base)];
  }
  const T& operator[](int i) const {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + size());
    return values_[std::size_t(i - Base)];
  }
  int size() const { return int(values_.size()); }
  int last() const { return Base + size() - 1; }
  void assign(int size, const T& value = T()) { values_.assign(std::size_t(size), value); }
  void push_back(const T& value) { values_.push_back(value); }
  // Room for `size` values without writing them, for an array that is then
  // filled by push_back.
  void reserve(int size) { values_.reserve(std::size_t(size)); }

  IndexedView<T, Base> view() { return {values_.data(), size()}; }
  IndexedView<const T, Base> view() const { return {values_.data(), size()}; }
  operator IndexedView<T, Base>() { return view(); }              // NOLINT: views convert freely
  operator IndexedView<const T, Base>() const { return view(); }  // NOLINT

 private:
  std::vector<T> values_;
};

// A fixed number N of values whose first one has index Base, for work arrays
// whose size the algorithm fixes.
template <class T, int N, int Base = 1>
class FixedArray {
 public:
  constexpr T& operator[](int i) {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + N);
    return values_[std::size_t(i - Base)];
  }
  constexpr const T& operator[](int i) const {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + N);
    return values_[std::size_t(i - Base)];
  }
  static constexpr int size() { return N; }
  constexpr void fill(const T& value) { values_.fill(value); }

  IndexedView<T, Base> view() { return {values_.data(), N}; }
  IndexedView<const T, Base> view() const { return {values_.data(), N}; }
  operator IndexedView<T, Base>() { return view(); }              // NOLINT
  operator IndexedView<const T, Base>() const { return view(); }  // NOLINT

  std::array<T, std::size_t(N)> values_{};
};

// Work storage of N values whose first one has index Base, deliberately left
// uninitialised: for the scratch arrays of inner loops that write every value
// before they read it, where clearing them on each call would cost more than
// the arithmetic.
template <class T, int N, int Base = 1>
class ScratchArray {
 public:
  ScratchArray() {}  // NOLINT: no value-initialisation on purpose
  T& operator[](int i) {
    ZONAL_INDEX_CHECK(i >= Base && i < Base + N);
    return values_[std::size_t(i - Base)];
  }
  static constexpr int size() { return N; }
  IndexedView<T, Base> view() { return {values_.data(), N}; }
  operator IndexedView<T, Base>() { return view(); }  // NOLINT

 private:
  std::array<T, std::size_t(N)> values_;
};

using RealView1 = IndexedView<ExtReal, 1>;
using ConstRealView1 = IndexedView<const ExtReal, 1>;
using RealView0 = IndexedView<ExtReal, 0>;
using ConstRealView0 = IndexedView<const ExtReal, 0>;
using RealArray1 = IndexedArray<ExtReal, 1>;
using RealArray0 = IndexedArray<ExtReal, 0>;
