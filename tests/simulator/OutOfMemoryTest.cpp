// Every allocation of a request can fail: the request then fails with
// E_OUTOFMEMORY (the call's result, or the record's status), leaks nothing
// (the leak check of every test) and writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "com/ScopedBstr.h"
#include "simulator/ControllerObject.h"
#include "simulator/UrlBinder.h"
#include "simulator/WorkQueue.h"
#include "tests/simulator/SimFixture.h"
#include "tests/support/AllocSeam.h"
#include "tests/support/FakeCallback.h"
#include "tests/support/Sweep.h"

namespace {

// Repeats each request under seam::Sweep with an allocation made to fail, and checks that the
// failure is reported and leaves nothing half done. A run prepares its inputs, arms the fault,
// makes the calls and disarms; Disarm tells whether the fault struck, which decides between the
// expectations for failure and for success. Commands run synchronously and asynchronously, then
// opening a controller and binding a domain get the same treatment. The two names in the shipped
// file are what the successful runs read back.
class OutOfMemory : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\nB\n");
  }
};

// Holds the request strings as BSTRs made before the fault is armed, so that a failing allocation
// belongs to the simulator and not to the test's own setup.
struct Texts {
  ScopedBstr verb, url, attribute, argument;
  Texts(const wchar_t* v, const wchar_t* a, const wchar_t* g) {
    verb.Assign(v);
    url.Assign(L"/plant/CONFIG/Axes");
    attribute.Assign(a);
    argument.Assign(g);
  }
};

TEST_F(OutOfMemory, SynchronousCommandsFailWithOutOfMemoryAtEveryAllocation) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  struct Case {
    const wchar_t* verb;
    const wchar_t* attribute;
    const wchar_t* argument;
    const wchar_t* data;  // on success
  };
  const Case cases[] = {{L"Get", L"TypeNames", L"", L"A\tB\t"},
                        {L"Get", L"NumChilds", L"", L"2"},
                        {L"Get", L"SaveAs", L"-File \"copy\" -Mode Normal", nullptr},
                        {L"Set", L"Reset", L"", nullptr}};
  for (const Case& c : cases) {
    Texts texts(c.verb, c.attribute, c.argument);
    const std::string scenario =
        "SendCommand " + std::string(c.attribute, c.attribute + wcslen(c.attribute));
    const long points = seam::Sweep(scenario.c_str(), [&](seam::Injection& fault) {
      TavOutParams out = {};
      fault.Arm();
      // The null first argument makes the call synchronous, so the outcome is complete when it
      // returns.
      const HRESULT hr = service->SendCommand(nullptr, &out, texts.verb.Get(), texts.url.Get(),
                                              texts.attribute.Get(), texts.argument.Get());
      // Disarmed before any expectation, since building strings for the comparisons allocates too.
      if (!fault.Disarm()) {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(out.status, S_OK);
        if (c.data) {
          EXPECT_EQ(std::wstring(out.data.bstrVal), c.data);
        }
        // The caller owns the returned data; without this the string would count as a leak.
        VariantClear(&out.data);
        return;
      }
      // The failure may surface as the call's result or, when the call itself succeeds, as the
      // status in the record.
      EXPECT_TRUE(hr == E_OUTOFMEMORY || (hr == S_OK && out.status == E_OUTOFMEMORY))
          << Hex(hr) << " " << Hex(out.status);
      VariantClear(&out.data);
      // A failed save may leave the controller's folder behind, but neither the copy nor a
      // temporary file. An empty listing passes as well.
      if (wcscmp(c.attribute, L"SaveAs") == 0) {
        for (const std::wstring& name : Listing(storage_)) EXPECT_EQ(name, L"plant");
      }
    });
    // A run without a fault takes the success branch, so a sweep that never made anything fail
    // would otherwise pass unnoticed.
    EXPECT_GT(points, 1) << "the seam saw no allocation";
  }
}

TEST_F(OutOfMemory, AsynchronousRequestIsRefusedOrDeliveredOnce) {
  // Shared by all runs, so its counts add up over the whole sweep.
  FakeCallback callback;
  Texts texts(L"Get", L"TypeNames", L"");
  long accepted = 0;
  // Each run has a service of its own: letting it go waits for what it
  // queued, so every run is over, delivery included, before its counts are
  // read.
  seam::Sweep("SendCommand, asynchronous", [&](seam::Injection& fault) {
    ComPtr<ITavCommandService> service = Service(L"plant");
    TavInParams rip = callback.Request(Async, static_cast<unsigned long>(fault.K()));
    TavOutParams out = {};
    fault.Arm();
    const HRESULT hr = service->SendCommand(&rip, &out, texts.verb.Get(), texts.url.Get(),
                                            texts.attribute.Get(), texts.argument.Get());
    const bool injected = fault.Disarm();
    if (hr == S_OK) ++accepted;
    if (injected) {
      // Stricter than the synchronous case: the call itself must fail, because a refused request
      // gets no delivery that could carry the status.
      EXPECT_EQ(hr, E_OUTOFMEMORY);
    }
  });
  // Only the run without a fault is accepted, and it alone is delivered. The reference count back
  // at one shows that no request, refused or delivered, still holds the callback.
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(callback.Calls(), 1);
  EXPECT_EQ(callback.Refs(), 1);
}

TEST_F(OutOfMemory, OpeningAndBindingFailWithOutOfMemoryAtEveryAllocation) {
  ScopedBstr name, url;
  name.Assign(L"plant");
  url.Assign(L"/plant/CONFIG/Axes");
  seam::Sweep("opening a controller", [&](seam::Injection& fault) {
    ComPtr<ITavControllerObject> controller;
    ComPtr<IUnknown> bso;
    fault.Arm();
    HRESULT hr = CTavControllerObject::CreateInstance(nullptr, IID_ITavControllerObject,
                                                      controller.ReceiveVoid());
    // Each step runs only if the one before succeeded, so hr keeps the first failure.
    if (SUCCEEDED(hr)) hr = controller->InitController(name.Get());
    if (SUCCEEDED(hr)) hr = controller->CreateServiceObject(bso.Receive());
    EXPECT_EQ(Hex(hr), Hex(fault.Disarm() ? E_OUTOFMEMORY : S_OK));
  });
  seam::Sweep("binding a domain", [&](seam::Injection& fault) {
    ComPtr<ITavUrlBinder> binder;
    ComPtr<ITavDomainObject> domain;
    TavOutParams out = {};
    fault.Arm();
    HRESULT hr = CTavUrlBinder::CreateInstance(nullptr, IID_ITavUrlBinder, binder.ReceiveVoid());
    if (SUCCEEDED(hr)) hr = binder->BindUrl(0, &out, url.Get(), IID_ITavDomainObject, domain.ReceiveVoid());
    // Binding can fail inside the record while the call returns S_OK; folding the status into hr
    // lets one check cover both.
    if (SUCCEEDED(hr)) hr = out.status;
    VariantClear(&out.data);
    const bool injected = fault.Disarm();
    EXPECT_EQ(Hex(hr), Hex(injected ? E_OUTOFMEMORY : S_OK));
    // The domain pointer must be set exactly when no fault struck, so a failed bind hands out no
    // object.
    EXPECT_EQ(!injected, static_cast<bool>(domain));
  });
}

}  // namespace
