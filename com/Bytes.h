#pragma once
// Bytes: an owned block of bytes from nothrow new, such as a file's contents.
#include <cstddef>
#include <cstring>
#include <new>

class Bytes {
 public:
  Bytes() = default;
  ~Bytes() { delete[] m_data; }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  // Replaces the contents with `size` uninitialised bytes; false when memory
  // runs out (the block is then empty).
  bool Allocate(size_t size) {
    delete[] m_data;
    m_data = new (std::nothrow) char[size ? size : 1];
    m_size = m_data ? size : 0;
    return m_data != nullptr;
  }
  char* Data() { return m_data; }
  const char* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  void Shrink(size_t size) {
    if (size < m_size) m_size = size;
  }
  void Free() {
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
  }
  void Swap(Bytes& other) {
    char* data = m_data;
    m_data = other.m_data;
    other.m_data = data;
    const size_t size = m_size;
    m_size = other.m_size;
    other.m_size = size;
  }
  bool SameAs(const Bytes& other) const {
    return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data, other.m_data, m_size) == 0);
  }

 private:
  char* m_data = nullptr;
  size_t m_size = 0;
};
