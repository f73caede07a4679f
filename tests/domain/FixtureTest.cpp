// The shared fixtures themselves: the fake controller is found by the real
// CoCreateInstance in both apartment kinds, and the debugger capture sees
// each OutputDebugStringW call as one piece.
#include <gtest/gtest.h>

#include "com/ComPtr.h"
#include "kelvane.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/FakeController.h"

namespace {

// The DWORD parameter is the COINIT value given to the fake controller, so one test body covers
// both apartment kinds. It creates two objects by CLSID, lets a scope release them, then checks
// the counts and the order of events. The debug capture test shares no state with it.
class FixtureApartment : public testing::TestWithParam<DWORD> {};

TEST_P(FixtureApartment, CoCreateInstanceWithContext23FindsTheFakes) {
  FakeController fake(GetParam());
  ASSERT_TRUE(fake.Registered());
  {
    // Locals go in reverse order of declaration, so the binder is released first, as the expected
    // events list it.
    ComPtr<ITavControllerObject> ob;
    // 23 is CLSCTX_ALL: 1 + 2 + 4 + 16.
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TavControllerObject, nullptr, 23,
                                     IID_ITavControllerObject, ob.ReceiveVoid()));
    ComPtr<ITavUrlBinder> binder;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TavUrlBinder, nullptr, 23, IID_ITavUrlBinder,
                                     binder.ReceiveVoid()));
    EXPECT_EQ(2, fake.LiveObjects());
  }
  EXPECT_EQ(0, fake.LiveObjects());
  EXPECT_EQ(0, fake.OverReleases());
  EXPECT_EQ((std::vector<std::wstring>{L"OB created", L"Binder created", L"Binder freed",
                                       L"OB freed"}),
            fake.Events());
}

INSTANTIATE_TEST_SUITE_P(Apartments, FixtureApartment,
                         testing::Values(COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED));

TEST(DebugOutputCaptureTest, OnePiecePerCall) {
  DebugOutputCapture capture;
  OutputDebugStringW(L"first\n");
  // Without a line end, this text shows that pieces follow calls, not lines.
  OutputDebugStringW(L".\\KelvaneImpl");
  EXPECT_EQ((std::vector<std::wstring>{L"first\n", L".\\KelvaneImpl"}), capture.Pieces());
}

}  // namespace
