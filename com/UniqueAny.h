#pragma once
// UniqueAny<Traits> owns one resource of a kind that Traits describes and
// gives it back when it goes. Every owner of a system resource is one of
// these, so they all have one API:
//   Get()       the resource, still owned;
//   Reset(r)    gives back what is held, then owns r (an empty value of the
//               kind, such as INVALID_HANDLE_VALUE, leaves it empty);
//   Release()   gives up ownership and returns the resource;
//   Receive()   gives back what is held and lends the slot to an [out]
//               parameter;
//   Close()     gives back what is held now: false when that failed (a
//               write the system had buffered may be lost);
//   Valid(), explicit operator bool, and moves.
// Giving a resource back keeps the thread's last-error code, so that a
// failed call's code survives the owner's clean-up on the way out.
//
// Traits: `Value`, the resource's type; `static Value Empty()`; `static bool
// IsEmpty(Value)`; `static bool Close(Value)`, true when the resource went.
#include <windows.h>

template <typename Traits>
class UniqueAny {
 public:
  using Value = typename Traits::Value;

  UniqueAny() = default;
  explicit UniqueAny(Value owned) { Reset(owned); }
  ~UniqueAny() { Reset(); }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) noexcept : m_value(other.Release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    Reset(other.Release());
    return *this;
  }

  void Reset(Value owned = Traits::Empty()) {
    if (Traits::IsEmpty(owned)) owned = Traits::Empty();
    if (owned == m_value) return;
    const DWORD lastError = GetLastError();
    Close();
    SetLastError(lastError);
    m_value = owned;
  }
  bool Close() {
    if (Traits::IsEmpty(m_value)) return true;
    const Value closing = m_value;
    m_value = Traits::Empty();
    return Traits::Close(closing);
  }
  Value Release() {
    const Value released = m_value;
    m_value = Traits::Empty();
    return released;
  }
  Value* Receive() {
    Reset();
    return &m_value;
  }

  Value Get() const { return m_value; }
  bool Valid() const { return !Traits::IsEmpty(m_value); }
  explicit operator bool() const { return Valid(); }

 private:
  Value m_value = Traits::Empty();
};
