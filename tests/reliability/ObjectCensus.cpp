/*
 * Keeps a live count per class by recording each new block whose size matches one of four object
 * sizes and removing it when operator delete receives its address. Track is called by the
 * allocation seam, Forget by both operator delete forms; they share one hash table of addresses
 * under a lock, while Live reads the atomic counters without it.
 */
#include "tests/reliability/ObjectCensus.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "com/ComAggObject.h"
#include "com/ComClassFactory.h"
#include "com/ComObject.h"
#include "domain/Kelvane.h"
#include "enumerator/TypeNameEnum.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/LeakCheck.h"

namespace census {
namespace {

constexpr std::size_t kKelvaneSize = sizeof(CComObject<CKelvane>);
constexpr std::size_t kAggregateSize = sizeof(CComAggObject<CKelvane>);
constexpr std::size_t kEnumeratorSize = sizeof(TypeNameEnumObject);
constexpr std::size_t kClassObjectSize = sizeof(CComObjectCached<CComClassFactory>);
static_assert(kKelvaneSize != kAggregateSize && kKelvaneSize != kEnumeratorSize &&
                  kKelvaneSize != kClassObjectSize && kAggregateSize != kEnumeratorSize &&
                  kAggregateSize != kClassObjectSize && kEnumeratorSize != kClassObjectSize,
              "the census tells the classes apart by size");

constexpr int kKinds = 4;
std::atomic<long> g_live[kKinds];

// The tracked blocks: open addressing with linear probing, deletion by
// moving entries back (no tombstones), no allocation of its own since it runs
// inside operator delete.
constexpr std::uint32_t kSlots = 1u << 16;
void* g_block[kSlots];
signed char g_kind[kSlots];
std::atomic<long> g_tracked{0};
SRWLOCK g_tableLock = SRWLOCK_INIT;

// Drops the three low bits, which alignment leaves zero, and spreads the rest by multiplying. The
// mask works only while kSlots is a power of two.
std::uint32_t Home(const void* p) {
  return static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(p) >> 3) * 2654435761u) &
         (kSlots - 1);
}

int KindOfSize(std::size_t size) {
  if (size == kKelvaneSize) return static_cast<int>(Kind::kKelvane);
  if (size == kAggregateSize) return static_cast<int>(Kind::kAggregate);
  if (size == kEnumeratorSize) return static_cast<int>(Kind::kEnumerator);
  if (size == kClassObjectSize) return static_cast<int>(Kind::kClassObject);
  return -1;
}

void Track(void* block, std::size_t size) {
  const int kind = KindOfSize(size);
  if (kind < 0) return;
  AcquireSRWLockExclusive(&g_tableLock);
  // Half the slots, 32768, always stay free, so every probe loop meets an empty slot and ends.
  if (g_tracked.load() >= static_cast<long>(kSlots / 2)) {
    // Released before printing, because a delete during the output would enter Forget, and an SRW
    // lock cannot be taken twice by one thread.
    ReleaseSRWLockExclusive(&g_tableLock);
    std::fprintf(stderr, "object census: table full\n");
    std::abort();
  }
  std::uint32_t i = Home(block);
  while (g_block[i]) i = (i + 1) & (kSlots - 1);
  g_block[i] = block;
  g_kind[i] = static_cast<signed char>(kind);
  g_tracked.fetch_add(1);
  g_live[kind].fetch_add(1);
  ReleaseSRWLockExclusive(&g_tableLock);
}

void Forget(void* block) {
  // A tracked block keeps the count above zero until it is forgotten, so this look without the
  // lock cannot miss it.
  if (!block || g_tracked.load() == 0) return;
  AcquireSRWLockExclusive(&g_tableLock);
  std::uint32_t i = Home(block);
  while (g_block[i] && g_block[i] != block) i = (i + 1) & (kSlots - 1);
  if (g_block[i]) {
    g_live[static_cast<int>(g_kind[i])].fetch_sub(1);
    g_tracked.fetch_sub(1);
    g_block[i] = nullptr;
    // Move later entries of the cluster back so that every entry stays
    // reachable from its home slot.
    std::uint32_t j = i;
    for (;;) {
      j = (j + 1) & (kSlots - 1);
      if (!g_block[j]) break;
      const std::uint32_t home = Home(g_block[j]);
      // An entry stays if its home lies after the hole i and no later than j. With the hole at 5
      // and an entry at 7, home 6 stays, but home 4 moves, since its probe would stop at 5. The
      // second form covers a cluster that wraps past the last slot.
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      g_block[i] = g_block[j];
      g_kind[i] = g_kind[j];
      g_block[j] = nullptr;
      i = j;
    }
  }
  ReleaseSRWLockExclusive(&g_tableLock);
}

long LiveKelvanes() { return Live(Kind::kKelvane); }
long LiveAggregates() { return Live(Kind::kAggregate); }
long LiveEnumerators() { return Live(Kind::kEnumerator); }
long LiveClassObjects() { return Live(Kind::kClassObject); }

// Installed before main: every test of the program is counted.
const bool g_installed = [] {
  seam::SetNewObserver(&Track);
  leakcheck::AddCounter("Kelvane objects", &LiveKelvanes);
  leakcheck::AddCounter("aggregated Kelvane objects", &LiveAggregates);
  leakcheck::AddCounter("enumerators", &LiveEnumerators);
  leakcheck::AddCounter("class objects", &LiveClassObjects);
  return true;
}();

}  // namespace

long Live(Kind kind) { return g_live[static_cast<int>(kind)].load(); }

}  // namespace census

// This program's operator delete: every block comes from malloc (the run
// time's operator new and the seam's nothrow one both use it).
void operator delete(void* p) noexcept {
  // Must come before free: afterwards another thread could get the same address and track it, and
  // this call would remove the wrong entry.
  census::Forget(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  census::Forget(p);
  std::free(p);
}
