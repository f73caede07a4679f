// Each thread reads the text of its own failed call, whatever other threads'
// calls on the same object failed meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "com/ScopedBstr.h"
#include "simulator/ErrorTextSlot.h"
#include "tests/simulator/SimFixture.h"

namespace {

class ErrorTexts : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    WriteData(L"plant\\Axes", "A\n");
  }
};

TEST_F(ErrorTexts, EveryFailedCallReadsItsOwnReasonUnderLoad) {
  ComPtr<ITavCommandService> service = Service(L"plant");
  ComPtr<ITavDomainObject> domain = Bind(L"/plant/CONFIG/Axes");
  const int kThreads = 12;
  const int kCalls = 400;
  std::atomic<int> wrong(0), calls(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      IUnknown* target = t % 2 ? static_cast<IUnknown*>(domain.Get()) : service.Get();
      for (int i = 0; i < kCalls; ++i) {
        // A refused command whose text names this very call.
        const std::wstring url = L"/plant/CONFIG/x/" + std::to_wstring(t) + L"-" + std::to_wstring(i);
        const SendResult r = SimTest::Send(target, L"Get", url.c_str(), L"TypeNames", L"");
        ++calls;
        if (r.hr != E_INVALIDARG ||
            r.errorText != L"malformed URL \"" + url + L"\": expected /controller/CONFIG/domain; ") {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), kThreads * kCalls);
  EXPECT_EQ(wrong.load(), 0) << "calls that read another call's text";
}

std::wstring CopyOf(ErrorTextSlot& slot, HRESULT* hr) {
  ScopedBstr text;
  *hr = slot.CopyTo(text.Receive());
  return text ? std::wstring(text.Get()) : L"<null>";
}

TEST(ErrorTextSlotTest, KeepsOneTextPerThreadAndDropsTheOldestThreadsFirst) {
  ErrorTextSlot slot;
  HRESULT hr = S_OK;
  EXPECT_EQ(CopyOf(slot, &hr), L"<null>");
  EXPECT_EQ(hr, S_FALSE);
  ScopedBstr mine;
  mine.Assign(L"mine; ");
  slot.Store(&mine);
  EXPECT_FALSE(mine) << "taken over";
  // More threads than the slot keeps, each with a text of its own, each
  // reading back its own.
  const size_t kOthers = ErrorTextSlot::kThreads + 3;
  std::vector<std::wstring> seen(kOthers);
  for (size_t i = 0; i < kOthers; ++i) {
    std::thread([&, i] {
      ScopedBstr text;
      text.Assign((L"thread " + std::to_wstring(i) + L"; ").c_str());
      slot.Store(&text);
      HRESULT own = E_FAIL;
      seen[i] = CopyOf(slot, &own);
      EXPECT_EQ(own, S_OK);
    }).join();
  }
  for (size_t i = 0; i < kOthers; ++i) EXPECT_EQ(seen[i], L"thread " + std::to_wstring(i) + L"; ");
  // This thread failed longest ago: its text made room, and it reads none
  // rather than another thread's.
  EXPECT_EQ(CopyOf(slot, &hr), L"<null>");
  EXPECT_EQ(hr, S_FALSE);
  // A failure without text replaces the thread's text with none.
  mine.Assign(L"again; ");
  slot.Store(&mine);
  EXPECT_EQ(CopyOf(slot, &hr), L"again; ");
  ScopedBstr none;
  slot.Store(&none);
  EXPECT_EQ(CopyOf(slot, &hr), L"<null>");
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(slot.CopyTo(nullptr), E_POINTER);
}


// A string that the error object made past the allocation seam, freed the
// same way, so that the string count stays true.
std::wstring TakeSystemString(BSTR text) {
  std::wstring copy = text ? text : L"";
  auto systemFree = reinterpret_cast<void(WINAPI*)(BSTR)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"oleaut32.dll"), "SysFreeString")));
  systemFree(text);
  return copy;
}

// The thread's COM error object after a call: "source: description", or "<none>".
std::wstring ThreadErrorObject() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return L"<none>";
  BSTR source = nullptr;
  BSTR description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  return TakeSystemString(source) + L": " + TakeSystemString(description);
}

// A caller's caller (a client of Kelvane, whose Init keeps no controller
// text) reads the failure text of the call on its thread as the COM error
// object: the same text as the error source's, for every kind of failure
// that a call returns or reports in its record on the calling thread.
TEST_F(ErrorTexts, TheFailureTextIsAlsoTheThreadsErrorObject) {
  SetErrorInfo(0, nullptr);
  Controller(L"nosuch", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ThreadErrorObject(),
            L"tavsim: unknown controller \"nosuch\": the data folder \"" + data_ + L"\" has no folder of that name; ");
  SendResult bound;
  Bind(L"/plant/CONFIG/Nosuch", &bound);
  EXPECT_EQ(ThreadErrorObject(), L"tavsim: " + UnknownDomain(L"Nosuch"));
  ComPtr<ITavCommandService> service = Service(L"plant");
  SendResult refused = Send(service.Get(), L"Get", L"/plant/CONFIG/a/b", L"TypeNames", L"");
  EXPECT_EQ(refused.hr, E_INVALIDARG);
  EXPECT_EQ(ThreadErrorObject(), L"tavsim: " + refused.errorText);
  SendResult failed = Send(service.Get(), L"Get", L"/plant/CONFIG/Nosuch", L"TypeNames", L"");
  EXPECT_EQ(failed.status, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ThreadErrorObject(), L"tavsim: " + UnknownDomain(L"Nosuch"));
  // A success leaves none behind (GetErrorInfo took the last one).
  EXPECT_EQ(Send(service.Get(), L"Get", L"/plant/CONFIG/Axes", L"TypeNames", L"").status, S_OK);
  EXPECT_EQ(ThreadErrorObject(), L"<none>");
}

}  // namespace
