// veld_array: the resizable array type of the scene tables.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

// An array of plain values (words, floats, bytes, sub-records) held by a record.
//
// Storage is either a malloc'd block the array owns, or storage borrowed from
// the pool of the current load: the reader places every array of one load in a
// few large blocks, so a file of many small records does not cost one heap
// block per array. Borrowed storage lives until the tables are released
// (veld_release or the next load). Growing an array moves it into a block of
// its own; shrinking and editing elements work in place. Copies are deep, so a
// copy never refers to the pool.
template <class T>
class veld_array {
  static_assert(std::is_trivially_copyable_v<T>, "veld_array holds plain values");

 public:
  veld_array() = default;
  veld_array(std::initializer_list<T> v) { assign(v.begin(), uint32_t(v.size())); }
  veld_array(const veld_array &o) { assign(o.p_, o.n_); }
  veld_array(veld_array &&o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.forget(); }
  ~veld_array() { release(); }

  veld_array &operator=(const veld_array &o) {
    if (this != &o) assign(o.p_, o.n_);
    return *this;
  }
  veld_array &operator=(veld_array &&o) noexcept {
    if (this != &o) {
      release();
      p_ = o.p_, n_ = o.n_, cap_ = o.cap_;
      o.forget();
    }
    return *this;
  }

  uint32_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T *data() { return p_; }
  const T *data() const { return p_; }
  T &operator[](uint32_t i) { return p_[i]; }
  const T &operator[](uint32_t i) const { return p_[i]; }
  T *begin() { return p_; }
  T *end() { return p_ + n_; }
  const T *begin() const { return p_; }
  const T *end() const { return p_ + n_; }
  T &back() { return p_[n_ - 1]; }

  // Appends one element; the block grows to exactly the new count.
  void push_back(const T &v) { insert(n_, v); }

  // Inserts v before position pos (0..size()); later elements move up.
  void insert(uint32_t pos, const T &v) {
    T copy = v;  // v may live in this array
    grow(n_ + 1);
    std::memmove(p_ + pos + 1, p_ + pos, (n_ - pos) * sizeof(T));
    p_[pos] = copy;
    ++n_;
  }

  // Removes the element at pos; later elements move down, order kept. The
  // block is not shrunk.
  void erase(uint32_t pos) {
    std::memmove(p_ + pos, p_ + pos + 1, (n_ - pos - 1) * sizeof(T));
    --n_;
  }

  // New elements are zero.
  void resize(uint32_t n) {
    if (n > n_) {
      grow(n);
      std::memset(static_cast<void *>(p_ + n_), 0, (n - n_) * sizeof(T));
    }
    n_ = n;
  }

  void clear() { n_ = 0; }

  // Replaces the contents with a copy of n elements.
  void assign(const T *src, uint32_t n) {
    T *q = n ? allocate(n) : nullptr;
    if (n) std::memcpy(static_cast<void *>(q), src, n * sizeof(T));
    release();
    p_ = q, n_ = n, cap_ = n;
  }

  // Takes ownership of a malloc'd block holding n elements.
  void adopt(T *block, uint32_t n) {
    release();
    if (n == 0) {
      std::free(static_cast<void *>(block));
      return;
    }
    p_ = block, n_ = n, cap_ = n;
  }

  // Takes n elements of storage that someone else owns (the reader's pool).
  void borrow(T *storage, uint32_t n) {
    release();
    p_ = storage, n_ = n, cap_ = 0;
  }

  bool owns_storage() const { return cap_ != 0; }

 private:
  static T *allocate(uint32_t n) {
    void *q = std::malloc(size_t(n) * sizeof(T));
    if (!q) throw std::bad_alloc();
    return static_cast<T *>(q);
  }
  void grow(uint32_t need) {
    if (need <= cap_) return;
    T *q;
    if (cap_ == 0) {  // empty or borrowed: move to a block of our own
      q = allocate(need);
      if (n_) std::memcpy(static_cast<void *>(q), p_, n_ * sizeof(T));
    } else {
      q = static_cast<T *>(std::realloc(static_cast<void *>(p_), size_t(need) * sizeof(T)));
      if (!q) throw std::bad_alloc();
    }
    p_ = q, cap_ = need;
  }
  void release() {
    if (cap_) std::free(static_cast<void *>(p_));
    forget();
  }
  void forget() { p_ = nullptr, n_ = 0, cap_ = 0; }

  T *p_ = nullptr;
  uint32_t n_ = 0;
  uint32_t cap_ = 0;  // 0: nothing owned (empty or borrowed)
};
