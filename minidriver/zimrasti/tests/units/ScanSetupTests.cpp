// The scan set-up that a window becomes: device resolutions, width, lines,
// the correction record and the firmware window.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/config/Ini.h"

#include <gtest/gtest.h>

using namespace zimrasti;

namespace {

// Reads four bytes, highest first. The top byte needs the cast because a value of 0x80 or more
// shifted by 24 does not fit an int; the other three bytes do after their shifts.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// One window and the set-up it must become: busPower to eeprom11 go in, the rest is expected.
// width counts units of three bytes in a device line, for grey as well as colour; chip and v are
// the chip width and the offset of plane 1.
struct SetupCase {
    const char* name;
    int busPower;
    uint8_t composition;
    uint16_t res;
    uint32_t length;
    uint8_t eeprom11;
    uint32_t devX, devY, width, outputLines, deviceLines;
    int factor;
    int16_t chip, v;
};

// The output lines are the window's length scaled to the device's Y resolution and corrected by
// EEPROM byte 11, plus one; the device is asked for factor + 1 lines more. So 4400 gives 4401 and
// 4402. In the grey bus-power row byte 11 is 0x01, which counts as -1: 1000 x 2 x (1 - 1/2000) =
// 1999, plus one is 2000, and two more make 2002.
TEST(ScanSetup, WindowBecomesTheDeviceScan) {
    const SetupCase cases[] = {
        // Colour 250 dpi on the adapter: lines x 1.2 x (1 - 2/2000).
        {"colour AC 250", 0, 5, 250, 2750, 0x02, 300, 300, 2400, 3297, 3298, 0, 144, 958},
        // Bus-power grey 300 dpi at 600 dpi: factor 1 and an even line count.
        {"grey BP 300", 1, 2, 300, 1000, 0x01, 300, 600, 480, 2000, 2002, 1, 144, 958},
        {"colour BP 150", 1, 5, 150, 1650, 0x00, 300, 150, 3520, 1651, 1652, 0, 144, 1518},
        {"colour BP 200", 1, 5, 200, 2200, 0x00, 300, 200, 2752, 2201, 2202, 0, 144, 1138},
        {"grey AC 400", 0, 2, 400, 4400, 0x00, 600, 400, 864, 4401, 4402, 0, 288, 978},
        {"colour AC 600", 0, 5, 600, 6600, 0x00, 600, 600, 2848, 6601, 6602, 0, 288, 978},
    };
    for (const SetupCase& c : cases) {
        CScsiConverter conv;
        conv.firm.modelId = kModelZimra;
        ReadTuningFile(conv);
        // Set after the tuning file is read, so that the set-up sees the power mode of the case
        // whatever the file holds.
        conv.firm.busPower = c.busPower;
        conv.eepromImage[11] = c.eeprom11;
        conv.window.composition = c.composition;
        conv.window.xRes = conv.window.yRes = c.res;
        // 8.5 inches in window pixels, for example 250 x 17 / 2 = 2125. The paper width is the
        // same for each case, so the differing device widths come from the mode and the
        // resolution.
        conv.window.width = c.res * 17 / 2;
        conv.window.length = c.length;
        conv.window.y = c.res / 2;
        conv.window.bytesPerLine = conv.window.width * (c.composition == 5 ? 3 : 1);
        conv.options.dropout = 7;
        ASSERT_EQ(SetupScanFromWindow(conv), 0) << c.name;
        const ScanSetup& s = conv.firm.setup;
        EXPECT_EQ(s.deviceXRes, c.devX) << c.name;
        EXPECT_EQ(s.deviceYRes, c.devY) << c.name;
        EXPECT_EQ(s.deviceWidth, c.width) << c.name;
        EXPECT_EQ(s.outputLines, c.outputLines) << c.name;
        EXPECT_EQ(s.deviceLines, c.deviceLines) << c.name;
        EXPECT_EQ(s.reductionFactor, c.factor) << c.name;
        // The chip width follows the X resolution, 144 at 300 dpi and 288 at 600, and plane 2 lies
        // twice as far out as plane 1.
        EXPECT_EQ(s.correction.chipWidth, c.chip) << c.name;
        EXPECT_EQ(s.correction.planeOffsets[1], c.v) << c.name;
        EXPECT_EQ(s.correction.planeOffsets[2], 2 * c.v) << c.name;
        EXPECT_EQ(s.correction.zebraStart, -1) << c.name;
        // As many whole lines as fit the 0x80000 byte transfer, rounded down to a multiple of
        // factor + 1 so that no block splits a group of reduced lines, and never more than the
        // scan has. A width of 2400 gives 524288 / 7200 = 72 lines; a width of 480 with factor 1
        // gives 364, already even.
        const uint32_t block = std::min(0x80000u / (c.width * 3) / (c.factor + 1) * (c.factor + 1), c.deviceLines);
        EXPECT_EQ(s.linesPerBlock, block) << c.name;

        const uint8_t* fw = s.firmwareWindow;
        EXPECT_EQ(fw[6], 0x40);
        // The firmware window holds resolutions, position and sizes high byte first, but the lines
        // per block in bytes 52 and 53 low byte first.
        EXPECT_EQ(fw[10] << 8 | fw[11], int(c.devX)) << c.name;
        EXPECT_EQ(fw[12] << 8 | fw[13], int(c.devY)) << c.name;
        EXPECT_EQ(Be32(fw + 18), c.devY / 2) << c.name;  // half an inch down
        EXPECT_EQ(Be32(fw + 22), c.width) << c.name;
        EXPECT_EQ(Be32(fw + 26), c.deviceLines) << c.name;
        EXPECT_EQ(fw[33], c.composition) << c.name;
        EXPECT_EQ(fw[34], 8);
        EXPECT_EQ(fw[49], 0x80);
        EXPECT_EQ(fw[50], 0x80);
        EXPECT_EQ(fw[51], 1);
        EXPECT_EQ(uint32_t(fw[52] | fw[53] << 8), block) << c.name;
        EXPECT_EQ(fw[54], 7);
        EXPECT_EQ(fw[56], 1);
        EXPECT_EQ(s.raw.type, 5);
        EXPECT_EQ(s.raw.bytesPerLine, c.width * 3);
        EXPECT_EQ(s.output.lines, c.outputLines);
    }
}

// In bytes 11 and 13 a clear bit 4 means negative, and the magnitude is the low four bits plus
// bits 5-7 moved down by one: 0x23 becomes 3 + 16 = 19, hence -19, while 0x12 is +2. Byte 13 as
// 0x25 gives 21, cut to -10. In byte 55 bit 3 is the sign, so 0x0B is three steps down, -35, and
// the seven steps of 0x07 stop at 35.
TEST(ScanSetup, CorrectionRecordFromTheEepromImage) {
    struct Row {
        uint8_t b0, b55, b13, b11;
        int8_t xOffset, second, xMag, yMag;
    } rows[] = {
        {0x85, 0x00, 0x00, 0x00, 0, 0, 0, 0},      // negative offsets are limited to 0
        {0x20, 0x01, 0x03, 0x23, 32, 11, -3, -19},  // bits 5-7 of byte 11 move down to 4-6
        {0x50, 0x0B, 0x25, 0x12, 61, -35, -10, 2},  // limits: 61, three steps, 10 per mille
        {0x00, 0x07, 0x14, 0x00, 0, 35, 4, 0},
    };
    for (const Row& r : rows) {
        CScsiConverter conv;
        ReadTuningFile(conv);
        conv.window.composition = 2;
        conv.window.xRes = conv.window.yRes = 300;
        conv.window.width = conv.window.bytesPerLine = conv.window.length = 1000;
        conv.eepromImage[0] = r.b0;
        conv.eepromImage[55] = r.b55;
        conv.eepromImage[13] = r.b13;
        conv.eepromImage[11] = r.b11;
        ASSERT_EQ(SetupScanFromWindow(conv), 0);
        const ImageCorrectionParams& c = conv.firm.setup.correction;
        EXPECT_EQ(c.xOffset, r.xOffset) << int(r.b0);
        EXPECT_EQ(c.secondXOffset, r.second) << int(r.b55);
        EXPECT_EQ(c.xMagnification, r.xMag) << int(r.b13);
        EXPECT_EQ(c.yMagnification, r.yMag) << int(r.b11);
        EXPECT_EQ(c.flags[0], 1);
        EXPECT_EQ(c.flags[1], 5);
    }
}

// The value lands in the tuning file, which outlives the converter and the test, so each key set
// here has to be removed again by passing null.
void SetupTune(const char* section, const char* key, const char* value) {
    plat::WritePrivateProfileString(section, key, value, TuningFilePath(kModelZimra).c_str());
}

// Bus-power grey that the tuning file takes from a colour scan: the colour
// resolutions and widths of the bus-power table, composition 5 on the
// device, and the channel chosen from the dropout value.
TEST(ScanSetup, BusPowerGreyTakenFromColour) {
    // In mode 5 the dropout value picks the channel: 9 gives 1, 7 gives 2, 11 gives 3 and 12 gives
    // 4. Mode 3 gives channel 3 even for dropout 9. Over300dpi lifts the 150 dpi scan to 300 lines
    // per inch, which also changes its width from 3520 to 2400.
    struct Case {
        const char* name;
        const char* mode;  // BPGrayFromColor Mode
        const char* over300;
        uint16_t res;
        uint8_t dropout;
        uint32_t devX, devY, width;
        int16_t chip, v;
        int32_t channel;
    } cases[] = {
        {"150 dpi", "5", "0", 150, 9, 300, 150, 3520, 144, 1518, 1},
        {"200 dpi", "5", "0", 200, 11, 300, 200, 2752, 144, 1138, 3},
        {"250 dpi", "5", "0", 250, 12, 300, 300, 2400, 144, 958, 4},
        {"400 dpi", "5", "0", 400, 7, 600, 400, 2848, 288, 978, 2},
        {"150 dpi over 300", "5", "1", 150, 7, 300, 300, 2400, 144, 958, 2},
        {"one channel kept", "3", "0", 300, 9, 300, 300, 2400, 144, 958, 3},
    };
    SetupTune("BPGrayFrom600dpiGray", "Mode", "0");
    for (const Case& c : cases) {
        // Both keys are written before ReadTuningFile, so the new converter of this case starts
        // with them.
        SetupTune("BPGrayFromColor", "Mode", c.mode);
        SetupTune("BPGrayFromColor", "Over300dpi", c.over300);
        CScsiConverter conv;
        conv.firm.modelId = kModelZimra;
        ReadTuningFile(conv);
        conv.firm.busPower = 1;
        conv.window.composition = 2;
        conv.window.xRes = conv.window.yRes = c.res;
        conv.window.width = conv.window.bytesPerLine = c.res * 8;
        conv.window.length = c.res * 11;
        conv.options.dropout = c.dropout;
        ASSERT_EQ(SetupScanFromWindow(conv), 0) << c.name;
        const ScanSetup& s = conv.firm.setup;
        EXPECT_TRUE(s.greyFromColour) << c.name;
        EXPECT_EQ(s.deviceXRes, c.devX) << c.name;
        EXPECT_EQ(s.deviceYRes, c.devY) << c.name;
        EXPECT_EQ(s.deviceWidth, c.width) << c.name;
        EXPECT_EQ(s.reductionFactor, 0) << c.name;
        EXPECT_EQ(s.correction.chipWidth, c.chip) << c.name;
        EXPECT_EQ(s.correction.planeOffsets[1], c.v) << c.name;
        EXPECT_EQ(s.grayFromColor, c.channel) << c.name;
        // The device is told colour although the window still says composition 2.
        EXPECT_EQ(s.firmwareWindow[33], 5) << c.name;
        EXPECT_EQ(s.deviceBytesPerLine, c.width * 3) << c.name;
    }
    SetupTune("BPGrayFrom600dpiGray", "Mode", nullptr);
    SetupTune("BPGrayFromColor", "Mode", nullptr);
    SetupTune("BPGrayFromColor", "Over300dpi", nullptr);
}

// NoneOffsetAndMagnification is read again at every set-up, not only with
// the rest of the tuning file.
TEST(ScanSetup, OffsetsAndMagnificationsOffFromTheTuningFile) {
    CScsiConverter conv;
    conv.firm.modelId = kModelZimra;
    ReadTuningFile(conv);
    conv.window.composition = 2;
    conv.window.xRes = conv.window.yRes = 300;
    conv.window.width = conv.window.bytesPerLine = conv.window.length = 1000;
    conv.eepromImage[0] = 0x20;
    conv.eepromImage[11] = 0x23;
    conv.eepromImage[13] = 0x03;
    conv.eepromImage[55] = 0x01;
    // Written after ReadTuningFile on purpose: the zeros below can only come from the set-up
    // reading the key itself. The EEPROM bytes above would otherwise give 32, 11, -3 and -19.
    SetupTune("NoneOffsetAndMagnification", "Mode", "1");
    ASSERT_EQ(SetupScanFromWindow(conv), 0);
    const ImageCorrectionParams& c = conv.firm.setup.correction;
    EXPECT_EQ(c.xOffset, 0);
    EXPECT_EQ(c.secondXOffset, 0);
    EXPECT_EQ(c.xMagnification, 0);
    EXPECT_EQ(c.yMagnification, 0);
    // 1000 lines plus the one extra; a magnification of -19 would have shortened the scan, as 1000
    // x (1 - 19/2000) = 990.5.
    EXPECT_EQ(conv.firm.setup.outputLines, 1001u);  // no Y magnification
    SetupTune("NoneOffsetAndMagnification", "Mode", nullptr);
    ASSERT_EQ(SetupScanFromWindow(conv), 0);
    // c refers to the record inside the converter, so it shows the values of the second set-up
    // without being fetched again.
    EXPECT_EQ(c.xOffset, 32);
    EXPECT_EQ(c.yMagnification, -19);
}

}  // namespace
