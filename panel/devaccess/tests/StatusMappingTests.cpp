// The status record of the models that report status by REQUEST SENSE.
#include "panel/devaccess/DeviceCommand.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DeviceStatusMapping, SenseBytesBecomeTheStatusRecord) {
    struct Case {
        uint8_t key, asc, ascq, specific;
        uint8_t record[8];
    } cases[] = {
        {0, 0, 0x81, 0x5C, {0, 0, 0, 0xA0, 0, 0x5C, 0, 0}},
        {0, 0, 0x36, 0, {0, 0, 0x80, 0, 0x0D, 0, 0, 0}},
        {3, 0x3A, 0x01, 0x77, {0, 0, 0, 0, 0, 0, 0, 0xA1}},
    };
    for (const Case& c : cases) {
        uint8_t sense[18] = {0x70};
        sense[2] = c.key;
        sense[12] = c.asc;
        sense[13] = c.ascq;
        sense[15] = c.specific;
        uint8_t record[8];
        devaccess::MapSenseToStatus(sense, record);
        EXPECT_EQ(std::memcmp(record, c.record, 8), 0) << int(c.ascq);
    }
}

}  // namespace
