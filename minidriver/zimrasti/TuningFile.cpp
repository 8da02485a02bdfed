// Reading the per-model tuning file of the firmware engine.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zimrasti {
namespace {

int32_t Int(const char* section, const char* key, int32_t def, const std::string& file) {
    return static_cast<int32_t>(plat::GetPrivateProfileInt(section, key, def, file.c_str()));
}

}  // namespace

// With the model code "zimra", the value "scan 3" gives the prefix "scanzimra" and the dump value
// 4, while "scan" and "scan 0" both give 1.
void ParseDumpFile(const char* value, const char* modelCode, TuningValues& t) {
    t.dumpPrefix[0] = 0;
    t.dumpValue = 0;
    if (!value || !*value) return;
    const char* blank = std::strchr(value, ' ');
    const size_t prefixLength = blank ? static_cast<size_t>(blank - value) : std::strlen(value);
    // A value that starts with a blank has no prefix, so dumps stay off even if a number follows.
    if (prefixLength == 0) return;
    const int number = blank ? std::atoi(blank + 1) : 0;
    // The prefix and the model code share one 256-byte buffer; a longer
    // prefix is cut so that the model code still fits.
    const size_t codeLength = std::strlen(modelCode);
    // With "zimra" up to 250 characters of the prefix are kept: 256 less the terminator and the
    // five letters. The subtraction is unsigned and relies on a model code of at most 255
    // characters.
    const size_t keep = std::min(prefixLength, sizeof t.dumpPrefix - 1 - codeLength);
    std::memcpy(t.dumpPrefix, value, keep);
    std::memcpy(t.dumpPrefix + keep, modelCode, codeLength + 1);
    t.dumpValue = number > 0 ? number + 1 : 1;
}

void ReadTuningFile(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    TuningValues& t = f.tuning;
    const std::string file = TuningFilePath(f.modelId);
    const bool pirnoa = f.modelId == kModelPirnoA;
    const int32_t pageNumber = t.pageNumber;
    // The reset puts back the defaults of values that are read under a condition, so a second read
    // does not keep results of the first. pageNumber does not come from the file and is carried
    // across.
    t = TuningValues{};
    t.pageNumber = pageNumber;

    char dump[256] = {};
    plat::GetPrivateProfileString("DUMPData", "File", "", dump, sizeof dump, file.c_str());
    ParseDumpFile(dump, pirnoa ? "pirnoa" : "zimra", t);
    t.dumpExecImg = Int("DUMPExecImg", "Mode", 0, file);
    t.agcGainImg = Int("AGCGainImg", "Mode", 0, file);
    t.rgbOptImg = Int("RGBOptImg", "Mode", 0, file);
    t.eeprom256AllCopy = Int("EEPROM256AllCopy", "Mode", 0, file);
    t.readRetryNum = Int("Debug", "ReadRetryNum", 0, file);
    t.scanWaitTime = Int("Debug", "ScanWaitTime", 0, file);
    t.scanDmaLine = Int("Debug", "ScanDMALine", 0, file);
    t.pellet300 = Int("Pellet", "Mode300", 0, file);
    t.pellet600 = Int("Pellet", "Mode600", 0, file);
    t.noneIrozure = Int("NoneIrozure", "Mode", 0, file);
    t.noneShading = Int("NoneShading", "Mode", 0, file);
    t.noneLut = Int("NoneLUT", "Mode", 0, file);
    t.motorOff = Int("MotorOff", "Mode", 0, file);
    t.zebra = Int("Zebra", "Mode", 0, file);
    t.whiteLevelMode = Int("WhiteLevel", "Mode", 0, file);
    // The three levels are read when the mode is exactly 1; with another mode they hold the
    // defaults set by the reset. Gain, AGC and target values below follow the same pattern.
    if (t.whiteLevelMode == 1) {
        t.whiteLevel[0] = Int("WhiteLevel", "R", 100, file);
        t.whiteLevel[1] = Int("WhiteLevel", "G", 100, file);
        t.whiteLevel[2] = Int("WhiteLevel", "B", 100, file);
    }
    t.gainValueMode = Int("GainValue", "Mode", 0, file);
    if (t.gainValueMode == 1) t.gainValueLow = Int("GainValue", "Low", 176, file);
    t.manualAgcMode = Int("ManualAGC", "Mode", 0, file);
    if (t.manualAgcMode == 1) {
        static const char* const kKeys[6] = {"OffsetR", "OffsetG", "OffsetB", "GainR", "GainG", "GainB"};
        // The key order must match the layout of manualAgc: three offsets, then three gains.
        for (int i = 0; i < 6; ++i) t.manualAgc[i] = Int("ManualAGC", kKeys[i], 0, file);
    }
    t.tgtValueMode = Int("TgtValue", "Mode", 0, file);
    if (t.tgtValueMode == 1) {
        t.tgtValue[0] = Int("TgtValue", "R", 20480, file);
        t.tgtValue[1] = Int("TgtValue", "G", 25600, file);
        t.tgtValue[2] = Int("TgtValue", "B", 25600, file);
    }
    t.remapTblCopyMode = Int("RemapTblCopyMode", "Mode", 0, file);
    t.bpGrayFromColor = Int("BPGrayFromColor", "Mode", 5, file);
    t.bpGrayOver300dpi = Int("BPGrayFromColor", "Over300dpi", 0, file);
    t.bpGrayFrom600dpiGray = Int("BPGrayFrom600dpiGray", "Mode", 1, file);
    // The grey mode wins over the colour mode read above. Its default is 1, so with both keys
    // absent bpGrayFromColor ends as 0, not 5.
    if (t.bpGrayFrom600dpiGray > 0) t.bpGrayFromColor = 0;

    DeviceScanningWidths& w = t.widths;
    const char* s = "DEVICE_SCANNING_WIDTH";
    w.c600Ac = Int(s, "C600_AC", 2848, file);
    w.c300Ac = Int(s, "C300_AC", 2400, file);
    w.g600Ac = Int(s, "G600_AC", 864, file);
    w.g300Ac = Int(s, "G300_AC", 480, file);
    w.c600Bp = Int(s, "C600_BP", 2848, file);
    w.c300Bp = Int(s, "C300_BP", 2400, file);
    w.c200Bp = Int(s, "C200_BP", 2752, file);
    w.c150Bp = Int(s, "C150_BP", 3520, file);
    w.g600Bp = Int(s, "G600_BP", 1040, file);
    w.g300Bp = Int(s, "G300_BP", 480, file);
    // The default 100 lies outside 0..3 on purpose of the next test: an absent key and an
    // out-of-range number both become -1.
    const int32_t zebraStart = Int(s, "ZebraLineStart", 100, file);
    t.zebraLineStart = (zebraStart >= 0 && zebraStart <= 3) ? zebraStart : -1;

    // Without the key, the lowest bit of the model id decides: odd ids start with 1, even ids with
    // 0.
    t.useRfid = Int("UseRFID", "Mode", static_cast<int32_t>(f.modelId & 1), file);
    const int32_t powerOff = Int("Lot6Time", "PowerOff", 10000, file);
    const int32_t notify = Int("Lot6Time", "Notify", 10000, file);
    // 10000 stands for an absent key and becomes -1, no override. A file that spells out 10000
    // gets the same result; 0 is kept as a real value.
    f.powerOffOverride = powerOff == 10000 ? -1 : powerOff;
    f.notifyOverride = notify == 10000 ? -1 : notify;
    t.noneOffsetAndMagnification = Int("NoneOffsetAndMagnification", "Mode", 0, file);
}

}  // namespace zimrasti
