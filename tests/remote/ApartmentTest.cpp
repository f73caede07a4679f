// The component handed from the apartment that made it to another one: every
// method answers there as it does in process.
#include "tests/remote/RemoteSupport.h"

#include "com/ScopedBstr.h"

namespace {

TEST(ApartmentTest, AnObjectOfAnStaWorksInTheMta) {
  ComApartment sta(COINIT_APARTMENTTHREADED);
  ComPtr<IKelvane> kelvane = CreateKelvane();
  ASSERT_TRUE(kelvane);
  RunHandedOver(kelvane.Get(), COINIT_MULTITHREADED, [&](IKelvane* remote) {
    ScopedBstr url;
    url.Assign(L"/demo/CONFIG/Axes");
    EXPECT_EQ(S_OK, remote->Init(url.Get()));
    long count = -1;
    EXPECT_EQ(S_OK, remote->GetNoOfTypes(nullptr, &count));
    EXPECT_EQ(35, count);
  });
}

}  // namespace
