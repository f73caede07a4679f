// Identifiers at arbitrary GUIDs: a request's callback identifier, every
// QueryInterface of the component, its aggregate, its enumerators and its
// class object, DllGetClassObject and CreateInstance. Random GUIDs and every
// one-bit neighbour of the identifiers that are answered are all refused
// exactly, with nothing sent, nobody called and no reference or lock left.
#include <gtest/gtest.h>

#include <cstring>

#include "com/ComModule.h"
#include "domain/Kelvane.h"
#include "tests/reliability/ConnectedFixture.h"
#include "tests/support/Figures.h"
#include "tests/reliability/ModuleStarted.h"
#include "tests/reliability/Random.h"
#include "tests/support/CountingOuter.h"

namespace rel {
namespace {

constexpr int kRandomGuids = 300;

// Draws each of the sixteen bytes on its own, so the version and variant fields are random too and
// many results are no well-formed UUID.
GUID RandomGuid(Random& r) {
  GUID g;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&g);
  for (size_t i = 0; i < sizeof g; ++i) bytes[i] = static_cast<unsigned char>(r.Bits());
  return g;
}

// Random GUIDs, GUID_NULL, and every GUID one bit away from each of `answered`.
std::vector<GUID> HostileGuids(Random& r, std::initializer_list<const GUID*> answered) {
  // The candidates number 1 + 300 + 128 for each answered identifier: 429 for a list of one and
  // 1197 for a list of seven, before the known ones are taken out.
  std::vector<GUID> guids = {GUID_NULL};
  for (int i = 0; i < kRandomGuids; ++i) guids.push_back(RandomGuid(r));
  for (const GUID* g : answered) {
    for (int bit = 0; bit < 128; ++bit) {
      GUID flipped = *g;
      // Works on the bytes as they lie in memory: bit 37, for example, flips mask 0x20 in byte 4.
      // The copy is made anew for each bit, so exactly one bit differs.
      reinterpret_cast<unsigned char*>(&flipped)[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
      guids.push_back(flipped);
    }
  }
  // Neighbours can be answered identifiers themselves (IClassFactory and
  // IUnknown differ in one bit): none of the system's own takes part.
  const GUID* known[] = {&IID_IUnknown,        &IID_IClassFactory,     &IID_IKelvane,
                         &IID_ITavHelperBase,  &IID_ITavSubscribe,     &IID_IEnumTypeNames,
                         &IID_ITavEnumInternal, &IID_ITavCallback,      &CLSID_Kelvane};
  std::vector<GUID> hostile;
  // A known identifier is dropped whether or not the caller listed it in `answered`. A test that
  // wants one refused has to add it after this call.
  for (const GUID& g : guids) {
    bool isKnown = false;
    for (const GUID* k : known) isKnown = isKnown || InlineIsEqualGUID(g, *k);
    if (!isKnown) hostile.push_back(g);
  }
  return hostile;
}

// The object's count, read without changing it.
ULONG CountOf(IUnknown* p) {
  // Release returns the count left after the pair, which is the count before it. The caller must
  // hold a reference, or this Release would be the last one. For an interface of an aggregated
  // object the figure is the outer object's.
  p->AddRef();
  return p->Release();
}

// Asks `p` for every GUID; each must be refused with a null out-pointer and
// the count unchanged. Returns how many were asked.
long RefuseAll(IUnknown* p, const std::vector<GUID>& guids, const char* what) {
  const ULONG count = CountOf(p);
  for (const GUID& g : guids) {
    // Starts as its own address, a value that is not null, so that a refusal which leaves the
    // out-pointer unwritten is noticed.
    void* out = &out;
    const HRESULT hr = p->QueryInterface(g, &out);
    if (hr != E_NOINTERFACE || out != nullptr) {
      wchar_t text[40];
      StringFromGUID2(g, text, 40);
      std::string shown(text, text + wcslen(text));
      ADD_FAILURE() << what << ": QueryInterface for " << shown << " answered 0x" << std::hex << hr;
      // An interface given out by mistake carries a reference; it is returned so that the later
      // count checks do not fail as well.
      if (SUCCEEDED(hr) && out) static_cast<IUnknown*>(out)->Release();
      // Stops at the first wrong answer, so one mistake gives one message instead of hundreds. The
      // failure is not fatal, and the caller goes on to its next object.
      return 0;
    }
  }
  EXPECT_EQ(count, CountOf(p)) << what;
  return static_cast<long>(guids.size());
}

class HostileGuidTest : public ConnectedFixture {};

TEST_F(HostileGuidTest, CallbackIdentifiersOfEveryRequest) {
  Random r(1006);
  std::vector<GUID> guids = HostileGuids(r, {&IID_ITavCallback});
  // Added after the filtering, which would have removed them: both are real interfaces, yet
  // neither is accepted as a callback identifier.
  guids.push_back(IID_IUnknown);
  guids.push_back(IID_IKelvane);
  ComPtr<ITavSubscribe> subscribe;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavSubscribe, subscribe.ReceiveVoid()));
  ScopedBstr file = MakeBstr(L"f.cfg");
  const size_t sent = fake_.Sent().size();
  long tried = 0;
  for (GUID& g : guids) {
    TavInParams rip = callback_.Request(Sync, 1);
    // Points into the vector, which therefore must not grow while the loop runs.
    rip.riid = &g;
    TavRetrievalParams ret = {};
    ret.noOfElts = -2;
    ComPtr<IEnumTypeNames> e;
    long n = 0;
    unsigned long cookie = 0;
    // Each expected trace holds a single location entry, so these checks also show that a recorded
    // failure replaces the trace of the call before.
    EXPECT_EQ(E_INVALIDARG, kelvane_->GetAllTypeNames(&rip, &ret, e.Receive()));
    EXPECT_EQ(Trace(L":KelvaneImpl[224]; "), ReadTrace(kelvane_.Get()));
    EXPECT_EQ(E_INVALIDARG, kelvane_->GetNoOfTypes(&rip, &n));
    EXPECT_EQ(Trace(L":KelvaneImpl[311]; "), ReadTrace(kelvane_.Get()));
    EXPECT_EQ(E_INVALIDARG, kelvane_->Reset(&rip));
    EXPECT_EQ(Trace(L":KelvaneImpl[413]; "), ReadTrace(kelvane_.Get()));
    // Has to follow Reset directly: SaveAs leaves the trace alone, and the entry expected below is
    // the one Reset recorded.
    EXPECT_EQ(E_INVALIDARG, kelvane_->SaveAs(&rip, file.Get()));
    EXPECT_EQ(Trace(L":KelvaneImpl[413]; "), ReadTrace(kelvane_.Get())) << "SaveAs records nothing";
    EXPECT_EQ(E_INVALIDARG, subscribe->Subscribe(&rip, nullptr, &cookie));
    EXPECT_EQ(Trace(L":KelvaneImpl[456]; "), ReadTrace(kelvane_.Get()));
    EXPECT_EQ(E_INVALIDARG, subscribe->Unsubscribe(&rip, 0));
    EXPECT_EQ(Trace(L":KelvaneImpl[469]; "), ReadTrace(kelvane_.Get()));
    tried += 6;
    // All six requests are still checked for the first identifier that fails; only the remaining
    // identifiers are skipped.
    if (HasFailure()) break;
  }
  EXPECT_EQ(sent, fake_.Sent().size()) << "nothing was sent";
  EXPECT_EQ(0, callback_.Calls()) << "and nobody was called";
  figures::Add("hostile inputs", "callback identifiers x 6 requests", tried);
}

TEST_F(HostileGuidTest, QueryInterfaceEverywhere) {
  Random r(1007);
  const std::vector<GUID> guids =
      HostileGuids(r, {&IID_IUnknown, &IID_IKelvane, &IID_ITavHelperBase, &IID_ITavSubscribe,
                       &IID_IEnumTypeNames, &IID_ITavEnumInternal, &IID_IClassFactory});
  long tried = 0;

  ComPtr<ITavHelperBase> helper;
  ComPtr<ITavSubscribe> subscribe;
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavHelperBase, helper.ReceiveVoid()));
  ASSERT_EQ(S_OK, kelvane_->QueryInterface(IID_ITavSubscribe, subscribe.ReceiveVoid()));
  // The three pointers lead to one object, but each interface has its own table of methods, so
  // QueryInterface is tried through each of them.
  tried += RefuseAll(kelvane_.Get(), guids, "IKelvane");
  tried += RefuseAll(helper.Get(), guids, "ITavHelperBase");
  tried += RefuseAll(subscribe.Get(), guids, "ITavSubscribe");

  ComPtr<IEnumTypeNames> e = EnumOver({L"a", L"b"});
  ComPtr<ITavEnumInternal> internal;
  ASSERT_EQ(S_OK, e->QueryInterface(IID_ITavEnumInternal, internal.ReceiveVoid()));
  tried += RefuseAll(e.Get(), guids, "IEnumTypeNames");
  tried += RefuseAll(internal.Get(), guids, "ITavEnumInternal");

  CountingOuter outer;
  ComPtr<IUnknown> inner;
  // COM lets an aggregated object be created only with IID_IUnknown; what comes back is the inner
  // unknown, which answers for itself and not through the outer.
  ASSERT_EQ(S_OK, CKelvane::CreateInstance(&outer, IID_IUnknown, inner.ReceiveVoid()));
  // Must come before the contained interface is questioned, because that one passes QueryInterface
  // on to the outer.
  outer.SetInner(inner.Get());
  tried += RefuseAll(inner.Get(), guids, "the aggregate's inner unknown");
  ComPtr<IKelvane> contained;
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_IKelvane, contained.ReceiveVoid()));
  tried += RefuseAll(contained.Get(), guids, "the contained IKelvane, through the outer");
  // Goes before the inner unknown: its Release is passed on to the outer by code living in the
  // inner object, which the next line lets go.
  contained.Reset();
  inner.Reset();
  EXPECT_EQ(1u, outer.refs);

  ModuleStarted module;
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, factory.ReceiveVoid()));
  tried += RefuseAll(factory.Get(), guids, "the class object");
  factory.Reset();
  figures::Add("hostile inputs", "QueryInterface at foreign IIDs", tried);
}

TEST_F(HostileGuidTest, ClassObjectAndCreation) {
  Random r(1008);
  const std::vector<GUID> guids =
      HostileGuids(r, {&CLSID_Kelvane, &IID_IClassFactory, &IID_IKelvane, &IID_IUnknown});
  ModuleStarted module;
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, DllGetClassObject(CLSID_Kelvane, IID_IClassFactory, factory.ReceiveVoid()));
  // Taken while the factory is held, so the figure already includes the lock that the class object
  // keeps.
  const LONG locks = g_module.GetLockCount();
  CountingOuter outer;
  long tried = 0;
  for (const GUID& g : guids) {
    // Set again before each of the four calls, since the one before leaves null here and the next
    // null check would then prove nothing.
    void* out = &out;
    ASSERT_EQ(CLASS_E_CLASSNOTAVAILABLE, DllGetClassObject(g, IID_IClassFactory, &out));
    ASSERT_EQ(nullptr, out);
    out = &out;
    ASSERT_EQ(E_NOINTERFACE, DllGetClassObject(CLSID_Kelvane, g, &out));
    ASSERT_EQ(nullptr, out);
    out = &out;
    ASSERT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, g, &out));
    ASSERT_EQ(nullptr, out);
    out = &out;
    // The filter keeps IID_IUnknown out of the list, so both the outer and the identifier are
    // unacceptable here; the refusal of aggregation is the answer that wins.
    ASSERT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, g, &out));
    ASSERT_EQ(nullptr, out);
    ASSERT_EQ(locks, g_module.GetLockCount());
    tried += 4;
  }
  EXPECT_EQ(1u, outer.refs);
  factory.Reset();
  EXPECT_EQ(locks - 1, g_module.GetLockCount()) << "only the class object's reference held one";
  figures::Add("hostile inputs", "class identifiers and IIDs at creation", tried);
}

}  // namespace
}  // namespace rel
