// The port status of the still-image pass-through control as ASPI status.
#include "panel/aspibridge/AspiBridge.h"

#include <gtest/gtest.h>

namespace {

TEST(PortStatus, MapsToAspiStatusAndAdapterAndTargetStatus) {
    struct Case {
        BYTE port, status, ha, targ;
    };
    const Case cases[] = {
        {0x01, 0x01, 0, 0},    {0x23, 0x01, 0, 0}, {0x04, 0x04, 0, 2}, {0x44, 0x04, 0, 2},  // frozen-queue bit
        {0x84, 0x04, 0, 2},    {0x05, 0x01, 0, 8}, {0x08, 0x82, 0, 0}, {0x0A, 0x04, 0x11, 0},
        {0x0B, 0x04, 0x14, 0}, {0x11, 0x81, 0, 0}, {0x16, 0xE4, 0, 0}, {0x21, 0xE0, 0, 0},
        {0x22, 0x80, 0, 0},    {0x00, 0x04, 0, 0}, {0x0C, 0x04, 0, 0}, {0x3F, 0x04, 0, 0},
    };
    for (const Case& c : cases) {
        BYTE status = 0xAA, ha = 0xAA, targ = 0xAA;
        aspibridge::MapPortStatus(c.port, &status, &ha, &targ);
        EXPECT_EQ(status, c.status) << std::hex << int(c.port);
        EXPECT_EQ(ha, c.ha) << std::hex << int(c.port);
        EXPECT_EQ(targ, c.targ) << std::hex << int(c.port);
    }
}

}  // namespace
