// The guide notice: the record's bytes, and a relay window that receives it.
#include "tools/errorguide/ErrorGuide.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ErrorGuideNotice, RecordHoldsTheFieldsAtTheirPlaces) {
    errorguide::DeviceNotice n;
    n.productName = "fi-7900 with a long model text";
    n.networkFlag = 1;
    n.senseKind = 3;
    n.asc = 0x80;
    n.ascq = 0x07;
    n.hardwareStatus = 0x55;
    n.jobValue = 0x01020304;
    BYTE r[errorguide::kRecordSize];
    std::memset(r, 0xEE, sizeof r);
    errorguide::BuildNoticeRecord(n, r);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r)), "fi-7900 with a ");  // 15 characters and the zero
    EXPECT_EQ(r[15], 0);
    EXPECT_EQ(r[16], 1);
    EXPECT_EQ(r[20], 0x83);
    EXPECT_EQ(r[21], 0x80);
    EXPECT_EQ(r[22], 0x07);
    EXPECT_EQ(r[23], 0x55);
    EXPECT_EQ(r[24], 4);
    EXPECT_EQ(r[27], 1);
    for (DWORD i = 28; i < errorguide::kRecordSize; ++i) ASSERT_EQ(r[i], 0) << i;
}

TEST(ErrorGuideNotice, ReachesARunningRelayOnly) {
    BYTE r[errorguide::kRecordSize];
    errorguide::BuildNoticeRecord({}, r);
    EXPECT_FALSE(errorguide::IsRelayRunning());
    EXPECT_EQ(errorguide::SendNoticeRecord(r), 0);

    std::vector<BYTE> got;
    ULONG_PTR tag = 0;
    plat::HWND relay = plat::CreateCopyDataWindow(errorguide::kRelayWindowClass, "relay",
                                                  [&](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
                                                      tag = d.dwData;
                                                      const BYTE* p = static_cast<const BYTE*>(d.lpData);
                                                      got.assign(p, p + d.cbData);
                                                      return 1;
                                                  });
    ASSERT_NE(relay, nullptr);
    EXPECT_TRUE(errorguide::IsRelayRunning());
    EXPECT_EQ(errorguide::SendNoticeRecord(r), 1);
    plat::DestroyWindow(relay);
    EXPECT_EQ(tag, errorguide::kNoticeTag);
    ASSERT_EQ(got.size(), errorguide::kRecordSize);
    EXPECT_EQ(got[20], 0x80);
}

}  // namespace
