#pragma once
// RunInApartment(model, work): runs `work` on a new thread in an apartment
// of the given kind (COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED) and
// waits for it, at most kApartmentThreadWaitMs. A caller in an apartment
// waits pumping, so that an STA keeps serving the calls into it meanwhile; a
// caller outside COM just waits.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <functional>
#include <utility>

#include "com/ComApartment.h"
#include "com/ScopedHandle.h"

constexpr DWORD kApartmentThreadWaitMs = 15000;

inline void RunInApartment(DWORD model, std::function<void()> work) {
  struct Start {
    DWORD model;
    std::function<void()> work;
    static DWORD WINAPI Main(void* p) {
      Start* self = static_cast<Start*>(p);
      ComApartment apartment(self->model);
      EXPECT_EQ(S_OK, apartment.Result());
      self->work();
      return 0;
    }
  } start{model, std::move(work)};
  ScopedHandle thread(CreateThread(nullptr, 0, &Start::Main, &start, 0, nullptr));
  ASSERT_TRUE(thread);
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (CoGetApartmentType(&type, &qualifier) == S_OK) {
    DWORD index = 0;
    HANDLE handles[] = {thread.Get()};
    ASSERT_EQ(S_OK, CoWaitForMultipleHandles(0, kApartmentThreadWaitMs, 1, handles, &index))
        << "the thread hangs";
  } else {
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.Get(), kApartmentThreadWaitMs))
        << "the thread hangs";
  }
}
