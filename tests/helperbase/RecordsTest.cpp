// CSmartStruct<TavOutParams>: zeroed when made, cleared on demand and on
// destruction, each string freed once.
#include <gtest/gtest.h>

#include "helperbase/SmartStruct.h"
#include "tests/support/AllocSeam.h"

namespace {

TEST(SmartStructTest, StartsZeroedAndClearsOnce) {
  const long live = seam::LiveBstrs();
  {
    CSmartStruct<TavOutParams> out;
    EXPECT_EQ(S_OK, out.status);
    EXPECT_EQ(VT_EMPTY, out.data.vt);
    EXPECT_EQ(0u, out.userDef);
    EXPECT_EQ(0u, out.reserved);

    out.status = E_FAIL;
    out.userDef = 7;
    out.reserved = 9;
    out.data.vt = VT_BSTR;
    out.data.bstrVal = SysAllocString(L"text");
    EXPECT_EQ(live + 1, seam::LiveBstrs());
    out.Clear();
    EXPECT_EQ(live, seam::LiveBstrs());
    EXPECT_EQ(VT_EMPTY, out.data.vt);
    EXPECT_EQ(S_OK, out.status);
    EXPECT_EQ(0u, out.userDef);
    EXPECT_EQ(0u, out.reserved);
    out.Clear();  // again: nothing left to free
    EXPECT_EQ(live, seam::LiveBstrs());

    out.data.vt = VT_BSTR;
    out.data.bstrVal = SysAllocString(L"left for the destructor");
  }
  EXPECT_EQ(live, seam::LiveBstrs());
}

}  // namespace
