// Scan set-up from the SCSI window: the device resolutions, scanning width
// and line count, the correction record and the firmware scan window.
#include "minidriver/zimrasti/ImageCorrector.h"
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/config/Ini.h"

#include <algorithm>
#include <cstring>

namespace zimrasti {
namespace {

// Keeps just the low 16 bits of v, which SetupPutBe32 relies on for its lower half: 0x00012345 is
// stored as 00 01 23 45.
void SetupPutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void SetupPutBe32(uint8_t* p, uint32_t v) {
    SetupPutBe16(p, v >> 16);
    SetupPutBe16(p + 2, v);
}

// Decodes bytes 0, 11, 13 and 55 of the EEPROM image, which hold a magnitude with a separate sign
// bit, into the signed fields of the correction record.
void BuildCorrection(const uint8_t* image, const TuningValues& t, ImageCorrectionParams& c) {
    c = ImageCorrectionParams{};
    int x = image[0] & 0x7F;
    if (image[0] & 0x80) x = -x;
    c.xOffset = static_cast<int8_t>(std::clamp(x, 0, 61));
    const int steps = std::min(image[55] & 0x07, 3);
    // Half-millimetre steps become pixels at 600 dpi, truncated: 1 step gives 11 and the maximum
    // of 3 gives 35, so the value fits int8_t with either sign.
    int second = static_cast<int>(steps * 0.5 * 600 / 25.4);
    if (image[55] & 0x08) second = -second;
    c.secondXOffset = static_cast<int8_t>(second);
    // Bit 0x10 is the sign, so bit 0x20 supplies the 16 of the magnitude, which is then capped at
    // 10. The stored value has the opposite sign: 0x13 reads as -3 and is kept as 3.
    int xm = std::min((image[13] & 0x0F) + ((image[13] & 0x20) ? 16 : 0), 10);
    if (image[13] & 0x10) xm = -xm;
    c.xMagnification = static_cast<int8_t>(-xm);
    // The magnitude has seven bits split round the sign bit 0x10: bits 5 to 7 move down one place
    // to join the low four. For 0x35 that is 0x10 | 0x05 = 21; the sign bit makes it -21, stored
    // as 21.
    int ym = (image[11] & 0x0F) | ((image[11] >> 1) & 0x70);
    if (image[11] & 0x10) ym = -ym;
    c.yMagnification = static_cast<int8_t>(-ym);
    if (t.noneOffsetAndMagnification == 1) c.xOffset = c.secondXOffset = c.xMagnification = c.yMagnification = 0;
    c.zebraStart = t.zebraLineStart;
}

}  // namespace

// Derives the page's set-up from conv.window, the options, the tuning values and the EEPROM image.
// The window's resolutions must not be zero, as they are divisors below. The correction record
// comes before the sizes because yMagnification stretches the line count.
HRESULT SetupScanFromWindow(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    ScanSetup& s = f.setup;
    TuningValues& t = f.tuning;
    // Has to be read before BuildCorrection, which clears the offsets and magnifications when it
    // is 1.
    t.noneOffsetAndMagnification = static_cast<int32_t>(plat::GetPrivateProfileInt(
        "NoneOffsetAndMagnification", "Mode", 0, TuningFilePath(f.modelId).c_str()));

    // The window record.
    const ConverterWindow& w = conv.window;
    s.window = ScanImageDesc{};
    s.window.type = w.composition;
    s.window.xres = w.xRes;
    s.window.yres = w.yRes;
    s.window.width = w.width;
    s.window.lines = w.length;
    s.window.left = w.x;
    s.window.top = w.y;
    s.window.bits = w.bitsPerPixel;
    s.window.bytesPerLine = w.bytesPerLine;

    const bool bp = f.busPower != 0;
    const bool colour = w.composition == 5;
    const bool over300 = t.bpGrayOver300dpi != 0;
    s.grayFromColor = t.bpGrayFromColor;
    // The route through 600-dpi grey takes precedence: when bpGrayFrom600dpiGray is positive,
    // bus-power grey is not taken from colour.
    s.greyFromColour = bp && !colour && t.bpGrayFromColor > 0 && t.bpGrayFrom600dpiGray <= 0;
    // A setting above 4 leaves the channel to the dropout option: 9 selects 1, 11 selects 3, 12
    // selects 4 and the rest select 2.
    if (s.greyFromColour && s.grayFromColor > 4) {
        switch (conv.options.dropout) {
        case 9: s.grayFromColor = 1; break;
        case 11: s.grayFromColor = 3; break;
        case 12: s.grayFromColor = 4; break;
        default: s.grayFromColor = 2; break;
        }
    }

    // The correction record.
    ImageCorrectionParams& c = s.correction;
    BuildCorrection(conv.eepromImage, t, c);
    const uint32_t wx = w.xRes, wy = w.yRes;
    int v = 958;
    c.chipWidth = 144;
    if (bp && (colour || s.greyFromColour)) {
        // Grey taken from colour loses the 150 and 200 dpi cases when over300 is set, and then
        // keeps the defaults up to 300 dpi.
        const bool lowAllowed = colour || !over300;
        if (wx <= 150 && lowAllowed) v = 1518;
        else if (wx <= 200 && lowAllowed) v = 1138;
        else if (wx > 300) c.chipWidth = 288, v = 978;
    } else if (wx > 300) {
        c.chipWidth = 288, v = 978;
    }
    c.planeOffsets[0] = 0;
    // The planes are evenly spaced: bus-power colour at 200 dpi has v = 1138, giving offsets 0,
    // 1138 and 2276.
    c.planeOffsets[1] = static_cast<int16_t>(v);
    c.planeOffsets[2] = static_cast<int16_t>(2 * v);

    // Resolutions.
    s.reductionFactor = 0;
    s.deviceXRes = wx > 300 ? 600 : 300;
    if (colour) {
        static const uint32_t kSteps[] = {150, 200, 300, 400, 600};
        // Picks the first step not below the request, so 250 dpi scans at 300; 600 stands if no
        // step matches.
        s.deviceYRes = 600;
        for (uint32_t r : kSteps)
            if (r >= wy) {
                s.deviceYRes = r;
                break;
            }
    } else if (bp && !s.greyFromColour) {
        s.deviceYRes = 600;
        // The device scans 600 lines per inch here, and the factor tells how they are merged: 1
        // for requests up to 300 dpi, 2 up to 400, 0 for no merging.
        if (t.bpGrayFrom600dpiGray > 0) s.reductionFactor = wy <= 300 ? 1 : (wy <= 400 ? 2 : 0);
    } else if (bp) {
        if (wy <= 150 && !over300) s.deviceYRes = 150;
        else if (wy > 200 || over300) s.deviceYRes = wy <= 300 ? 300 : (wy <= 400 ? 400 : 600);
        else s.deviceYRes = 200;
    } else {
        s.deviceYRes = wy <= 300 ? 300 : (wy > 400 ? 600 : 400);
    }

    // Device scanning width.
    const DeviceScanningWidths& dw = t.widths;
    int32_t width;
    if (!bp) {
        width = colour ? (s.deviceXRes == 600 ? dw.c600Ac : dw.c300Ac) : (s.deviceXRes == 600 ? dw.g600Ac : dw.g300Ac);
    } else if (s.greyFromColour) {
        if (wx <= 150 && !over300) width = dw.c150Bp;
        else if (wx > 200 || over300) width = wx > 300 ? dw.c600Bp : dw.c300Bp;
        else width = dw.c200Bp;
    } else if (wx <= 150) {
        width = colour ? dw.c150Bp : dw.g300Bp;
    } else if (wx <= 200) {
        width = colour ? dw.c200Bp : dw.g300Bp;
    } else if (wx <= 300) {
        width = colour ? dw.c300Bp : dw.g300Bp;
    } else {
        width = colour ? dw.c600Bp : dw.g600Bp;
    }
    // A width of zero or less in the tuning values becomes 1, which keeps the division by
    // deviceBytesPerLine below from dividing by zero.
    s.deviceWidth = static_cast<uint32_t>(std::max(width, 1));

    // Sizes.
    const double x = static_cast<double>(w.length) * (static_cast<double>(s.deviceYRes) / wy) *
                     (1.0 + c.yMagnification / 2000.0);
    // For 3300 lines at 300 dpi with yMagnification 10, x is 3300 * 1.005 = 3316.5, so the output
    // has 3317 lines and the device scans 3318.
    const uint32_t whole = static_cast<uint32_t>(x);
    s.outputLines = whole + 1;
    s.deviceLines = whole + 2;
    const uint32_t group = static_cast<uint32_t>(s.reductionFactor) + 1;
    // Rounded up so that the last group to be merged is full: with factor 2 the group is 3, and
    // 3320 lines become 3321.
    if (s.reductionFactor > 0) s.deviceLines = (s.deviceLines + group - 1) / group * group;
    // Three bytes a pixel for grey as well, matching raw.type 5 below.
    s.deviceBytesPerLine = s.deviceWidth * 3 * (w.bitsPerPixel / 8u);
    // Counts the whole lines that fit one transfer; the cap is there because the firmware window
    // has two bytes for it. With 65536 bytes and lines of 15552 bytes 4 fit, and a group of 3
    // lowers that to 3.
    uint32_t block = std::min<uint32_t>(f.transferSize / s.deviceBytesPerLine, 0xFFFF);
    if (s.reductionFactor > 0) block = block / group * group;
    s.linesPerBlock = std::min(std::max(block, 1u), s.deviceLines);

    s.output = s.window;
    s.output.lines = s.outputLines;
    // The vertical start is sent to the firmware in bytes 18 to 21 instead.
    s.output.top = 0;
    s.raw = ScanImageDesc{};
    s.raw.type = 5;
    s.raw.xres = static_cast<uint16_t>(s.deviceXRes);
    s.raw.yres = static_cast<uint16_t>(s.deviceYRes);
    s.raw.width = s.deviceWidth;
    s.raw.bytesPerLine = s.deviceBytesPerLine;

    // Options: deskew and crop stays on only when its filter library loads.
    s.windowId = conv.options.windowId;
    s.dropout = conv.options.dropout;
    s.reverse = conv.options.reverse;
    s.emphasis = conv.options.emphasis;
    s.deskewCrop = conv.options.deskewCrop && f.corrector.LoadDnCFilter() ? 1 : 0;
    c.deskewCrop = s.deskewCrop;
    f.corrector.filterLevel = s.emphasis;
    f.corrector.polarity = s.reverse;

    // The firmware window of 1B D1.
    uint8_t* fw = s.firmwareWindow;
    // Clears what an earlier window left, since the lines below write only some of the bytes.
    std::memset(fw, 0, kFirmwareWindowBytes);
    fw[6] = 0x40;
    fw[8] = s.windowId;
    SetupPutBe16(fw + 10, s.deviceXRes);
    SetupPutBe16(fw + 12, s.deviceYRes);
    // The window's y is in its own resolution and is rescaled to the device's: 100 at 200 dpi
    // becomes 150 at 300. The product is formed in 64 bits to avoid overflow.
    SetupPutBe32(fw + 18, static_cast<uint32_t>(static_cast<uint64_t>(s.deviceYRes) * w.y / wy));
    SetupPutBe32(fw + 22, s.deviceWidth);
    SetupPutBe32(fw + 26, s.deviceLines);
    fw[33] = s.greyFromColour ? 5 : w.composition;
    fw[34] = 8;
    fw[49] = 0x80;
    fw[50] = 0x80;
    fw[51] = 1;
    // This count goes low byte first, unlike the big-endian fields above: 300 is stored as 2C 01.
    fw[52] = static_cast<uint8_t>(s.linesPerBlock);
    fw[53] = static_cast<uint8_t>(s.linesPerBlock >> 8);
    fw[54] = s.dropout;
    fw[55] = s.deskewCrop;
    fw[56] = 1;
    s.valid = true;
    return 0;
}

}  // namespace zimrasti
