#include "tools/fwlogtool/render/HardwareStatus.h"

#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/render/ResultText.h"

#include <cstdio>
#include <iterator>

namespace fwlogtool {

namespace hardware_status_detail {

enum List : std::uint32_t {
    kAll = 1u << 0,
    kH1 = 1u << 1, kH2 = 1u << 2, kH3 = 1u << 3, kH4 = 1u << 4, kH5 = 1u << 5, kH6 = 1u << 6, kH7 = 1u << 7,
    kH8 = 1u << 8, kH9 = 1u << 9, kH10 = 1u << 10, kH11 = 1u << 11, kH12 = 1u << 12, kH13 = 1u << 13,
    kH14 = 1u << 14, kH15 = 1u << 15, kSeries = 1u << 16,
};

struct ListRow {
    List list;
    ModelNameList names;
};
// The lists of this object; H1-H5 are disjoint, as are the groups of bytes 4
// and 5.
const ListRow kLists[] = {
    {kH1, {{"rasko", "Rasko", "xantu", "Xantu"}}},
    {kH2, {{"trivo", "Trivo"}}},
    {kH3, {{"jorva", "Jorva", "sotek", "Sotek", "vemor", "Vemor"}}},
    {kH4, {{"Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Sarno", "Pelvo", "Tamor", "Quarn", "Ulmar",
            "Fendi", "Shadra", "Uprel", "Duplo", "Eldro", "Arvo-6", "Arvo-5", "Arvo-4"}}},
    {kH5, {{"Calbo", "Compa", "Resma"}}},
    {kH6, {{"Arvo-6", "Arvo-5", "Arvo-4", "Arvo-3", "Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Sarno", "Pelvo"}}},
    {kH7, {{"Tamor", "Quarn", "Ulmar", "Fendi", "Nemba-N", "Shadra", "Uprel", "Calbo", "Compa", "Duplo"}}},
    {kH8, {{"Arvo-6", "Arvo-5", "Arvo-4", "Arvo-3", "Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Sarno",
            "Pelvo", "Tamor", "Quarn", "Ulmar"}}},
    {kH9, {{"Fendi", "Nemba-N", "Shadra"}}},
    {kH10, {{"rasko", "Rasko", "xantu", "Xantu", "trivo", "Trivo", "jorva", "Jorva", "sotek", "Sotek", "vemor", "Vemor",
             "Arvo-6", "Arvo-5", "Dulva", "Lusad", "Mirun", "Galet"}}},
    {kH11, {{"rasko", "Rasko", "xantu", "Xantu", "trivo", "Trivo", "jorva", "Jorva", "sotek", "Sotek", "vemor", "Vemor",
             "Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Sarno", "Pelvo", "Tamor", "Quarn", "Ulmar",
             "Fendi", "Nemba-N", "Shadra", "Uprel"}}},
    {kH12, {{"rasko", "Rasko", "xantu", "Xantu", "trivo", "Trivo", "jorva", "Jorva", "sotek", "Sotek", "vemor", "Vemor",
             "Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek", "Holmi", "Sarno", "Pelvo", "Tamor", "Quarn", "Ulmar"}}},
    {kH13, {{"rasko", "Rasko", "xantu", "Xantu", "trivo", "Trivo", "Dulva", "Lusad", "Mirun", "Galet", "Torel", "Varek"}}},
    {kH14, {{"trivo", "Trivo", "Dulva", "Lusad", "Sarno", "Pelvo"}}},
    {kH15, {{"Nemba-N1", "Nemba-N2", "Nemba-N3", "Nemba-N4"}}},
    {kSeries, {{"Arvo-", "arvo-"}}},
};

std::uint32_t ListsOf(const char* model) {
    std::uint32_t lists = kAll;
    for (const ListRow& row : kLists)
        if (NameMatches(model, row.names)) lists |= row.list;
    return lists;
}

struct BitRow {
    std::uint8_t byte;
    const char* label;
    std::uint8_t mask;
    std::uint32_t lists;
    const char* one;
    const char* zero;
};

// The bit lines, in the order of their bytes and, within a byte, in the
// order a model gets them.
const BitRow kBits[] = {
    {2, "TOP/SF2(bit7)", 0x80, kAll, "The TOP/SF2 sensor is paper present.", "The TOP/SF2 sensor is no paper present."},
    {2, "FEDALM(bit5)", 0x20, kH1, "Timing to prepare for replacing Feed roller.", "It is not the timing to prepare for replacing Feed roller."},
    {2, "ADJALM(bit4)", 0x10, kH1, "The scanner can not adjust vertical magnification correctly.", "The scanner can adjust vertical magnification correctly."},
    {2, "FEDALM(bit5)", 0x20, kH2, "The Assist roller cannot be corrected.", "The Assist roller can be corrected."},
    {2, "ADJALM(bit4)", 0x10, kH2, "The Feed roller cannot be corrected.", "The Feed roller can be corrected."},
    {3, "HE(bit7)", 0x80, kH1, "Paper not present.", "Paper present."},
    {3, "HE(bit7)", 0x80, kH2 | kH4 | kH5, "Hopper Empty sensor is no Paper present.", "Hopper Empty sensor is Paper present."},
    {3, "CE(bit7)", 0x80, kH3, "Paper not present.", "Paper present."},
    {3, "SF1(bit6)", 0x40, kH1, "Paper present.", "Paper not present."},
    {3, "PICK(bit6)", 0x40, kH2 | kH4, "PICK sensor is Paper present.", "PICK sensor is Paper no present."},
    {3, "ADFC(bit5)", 0x20, kH1 | kH2 | kH3 | kH4 | kH5, "ADF cover open.", "ADF cover closed."},
    {3, "SF3(bit4)", 0x10, kH1, "Paper present.", "Paper not present."},
    {3, "SF3(bit4)", 0x10, kH2, "SF3 sensor Paper present.", "SF3 sensor Paper no present."},
    {3, "IMPC(bit4)", 0x10, kH3, "Imprinter cover open.", "Imprinter cover closed."},
    {3, "SF1.5(bit3)", 0x08, kH1, "Paper present.", "Paper not present."},
    {3, "SF1.5(bit3)", 0x08, kH2, "SF1.5 sensor Paper present.", "SF1.5 sensor Paper no present."},
    {3, "FBC(bit3)", 0x08, kH3, "FB cover open.", "FB cover closed."},
    {3, "RJS(bit2)", 0x04, kH1, "Paper present.", "Paper not present."},
    {3, "RJS(bit2)", 0x04, kH2, "Reject SE sensor is Paper present.", "Reject SE sensor is Paper no present."},
    {3, "PaperE(bit2)", 0x04, kH3, "Paper End sensor ON.", "Paper End sensor OFF."},
    {3, "FBC_ON(bit1)", 0x02, kH3, "It has changed into shutting from the FB cover opening.", "FB cover open."},
    {4, "SLEP(bit7)", 0x80, kH1 | kH2 | kH3 | kH6 | kH7, "Power save.", "Active."},
    {4, "CLNRQ(bit6)", 0x40, kH1 | kH2 | kH3, "Request for the message of the cleaning.", "No Request for the message of the cleaning."},
    {4, "ST_LGSW(bit5)", 0x20, kH7, "SCAN button pressed for a long time,.", "SCAN button not pressed for a long time."},
    {4, "HPOS(bit4)", 0x10, kH1 | kH2 | kH6, "Hopper position status is Homeposion.(include moving to home position)", "Hopper position status is Reading position."},
    {4, "CP_SW(bit2)", 0x04, kH1 | kH2 | kH3 | kH6, "Send to switch pressed.", "Send to switch not pressed."},
    {4, "MFEED(bit1)", 0x02, kH1 | kH2 | kH3 | kH6, "Manual feed.", "Normal feed."},
    {4, "ST_SW(bit0)", 0x01, kH1 | kH2 | kH3 | kH6 | kH7, "Start switch pressed.", "Start switch not pressed."},
    {5, "PICALM(bit7)", 0x80, kH1 | kH2 | kH8 | kH9, "Timing to prepare for replacing Pick roller.", "It is not the timing to prepare for replacing Pick roller."},
    {5, "FADALM(bit6)", 0x40, kH1 | kH9, "Timing to prepare for replacing Pad ASSY.", "It is not the timing to prepare for replacing Pad ASSY."},
    {5, "BRKALM(bit5)", 0x20, kH1 | kH2 | kH8, "Timing to prepare for replacing Brake roller", "It is not the timing to prepare for replacing Brake roller."},
    {5, "SEPALM(bit4)", 0x10, kH1 | kH2, "Timing to prepare for replacing Separator roller.", "It is not the timing to prepare for replacing Separator roller."},
    {6, "INKE(bit7)", 0x80, kH10, "The post or pre endorser ink conditions : Ink empty.", "The post or pre endorser ink conditions : Ink not empty."},
    {6, "BEHP(bit7)", 0x80, kH7, "Paper state of Hopper during reading : Hopper empty.", "Paper state of Hopper during reading : Hopper not empty."},
    {6, "CONS(bit6)", 0x40, kH4, "consumable (ex. Pick roller unit) replacement requirement status : Replacement required", "consumable (ex. Pick roller unit) replacement requirement status : Not required"},
    {6, "LOT6(bit4)", 0x10, kH11, "Scanner goes to Off mode after Notification time.", "Scanner does not go to Off mode yet."},
    {6, "PAUSE(bit3)", 0x08, kH12, "The device is suspending the scanning operation : The device is pausing.", "The device is suspending the scanning operation : The device is not pausing."},
    {6, "INKER(bit2)", 0x04, kH1, "Pre endorser empty. *This is valid when INKE shows 1 (Ink empty).", "Post endorser empty. *This is valid when INKE shows 1 (Ink empty)."},
    {6, "INKER(bit2)", 0x04, kH2, "Front endorser empty. *This is valid when INKE shows 1 (Ink empty).", "Back endorser empty. *This is valid when INKE shows 1 (Ink empty)."},
    {6, "MFTOT(bit1)", 0x02, kSeries, "Time-out status at the manual feed scanning : Manual feed time out.", "Time-out status at the manual feed scanning : Not time out."},
    {6, "DFEED(bit0)", 0x01, kAll, "The multi feed detection status : Multi Feed Detected.", "The multi feed detection status : Multi Feed Not Detected."},
    {8, "SKW_L3_SE(bit5)", 0x20, kAll, "Paper present.", "Paper not present."},
    {8, "SKW_L2_SE(bit4)", 0x10, kAll, "Paper present.", "Paper not present."},
    {8, "SKW_L1_SE(bit3)", 0x08, kAll, "Paper present.", "Paper not present."},
    {8, "SKW_R1_SE(bit2)", 0x04, kAll, "Paper present.", "Paper not present."},
    {8, "SKW_R2_SE(bit1)", 0x02, kAll, "Paper present.", "Paper not present."},
    {8, "SKW_R3_SE(bit0)", 0x01, kAll, "Paper present.", "Paper not present."},
    {14, "ADJALM_FED(bit7)", 0x80, kH2, "The sub-scanning magnification correction to which the Feed rollers 2-8 status is reflected exceeds the boundary.", "The sub-scanning magnification correction to which the Feed rollers 2-8 status is normal."},
    {14, "EXT_SENDTO(bit2)", 0x04, kAll, "The job is already registered.", "The job is unregistered."},
    {14, "RQ_HLDIMG(bit1)", 0x02, kAll, "The button on the operator panel means \"Hold the image of the paper on which multifeed occurs and activate qMMS\" has been pressed.", "The button on the operator panel means \"Hold the image of the paper on which multifeed occurs and activate qMMS\" has not been pressed."},
    {14, "PACNT(bit0)", 0x01, kAll, "The scanner is in Paper Count mode.", "The scanner is out Paper Count mode."},
    {16, "WIFI_SW(bit7)", 0x80, kAll, "Wi-Fi switch is ON.", "Wi-Fi switch is OFF."},
    {16, "W_USE(bit6)", 0x40, kAll, "A terminal via network occupies this device.", "A terminal via network does not occupy this device."},
};

struct ByteBlock {
    std::uint8_t byte;
    const char* label;
    std::uint32_t lists;  // the lists that get the block
};
const ByteBlock kBlocks[] = {
    {2, "Sensor status 1 (byte2)", kAll},
    {3, "Sensor status 2 (byte3)", kAll},
    {4, "Control panel status 1 (byte4)", kAll},
    {5, "Control panel status 2 (byte5)", kAll},
    {6, "Hardware status (byte6)", kAll},
    {7, "Device error code (byte7)", kAll},
    {8, "Skew sensor status (byte8)", kH1 | kH2},
    {10, "Ink Remain (byte10)", kH13},
    {12, nullptr, kH14},  // the language code of bytes 12 and 13
    {14, "Control panel status 3 (byte14)", kH14},
    {15, nullptr, kH14},  // the extended function number
    {16, "Network status (byte16)", kH15},
};

void ByteLine(std::string& out, const char* label, std::uint8_t value) {
    AppendFormat(out, "%-34s= 0x%02X\r\n", label, value);
}

const char* LanguageWord(std::uint8_t b12, std::uint8_t b13) {
    if (b12 == 4) {
        switch (b13) {
            case 7: return "German";
            case 9: return "English";
            case 10: return "Spanish";
            case 12: return "French";
            case 16: return "Italian";
            case 17: return "Japanese";
            case 25: return "Russian";
            default: return "Unkown";
        }
    }
    if (b12 == 8 && b13 == 4) return "Chinese";
    return "Unkown";
}

}  // namespace hardware_status_detail

void RenderHardwareStatus(const char* model, const std::uint8_t* status, std::size_t size, std::string& text) {
    using namespace hardware_status_detail;
    SectionHeader(text, model, "Get Harsware Status Data");
    text += kHexColumnHeader;
    const std::size_t dumped = size < kHardwareStatusSize ? size : kHardwareStatusSize;
    for (std::size_t row = 0; row + 16 <= dumped; row += 16) {
        AppendFormat(text, "%04zX", row);
        for (std::size_t k = 0; k < 16; ++k) AppendFormat(text, ",%02X", status[row + k]);
        text += "    \r\n";
    }
    if (dumped % 16) AppendPartialRow(text, status, dumped - dumped % 16, dumped % 16);
    const std::uint32_t lists = ListsOf(model);
    std::string body = "\r\n";
    for (const ByteBlock& block : kBlocks) {
        if (!(lists & block.lists)) continue;
        const std::size_t last = block.byte == 12 ? 13 : block.byte == 15 ? 5 : block.byte;
        if (last >= size || block.byte >= size) continue;  // past the end of a short object
        const std::uint8_t b = status[block.byte];
        if (block.byte == 12) {
            AppendFormat(body, "Language Code(byte12,13)          = 0x%02X%02X(%s)\r\n", b, status[13], LanguageWord(b, status[13]));
        } else if (block.byte == 15) {
            if ((status[5] & 0x0F) == 0) AppendFormat(body, "Extended Function Number (byte15) = 0x%02X\r\n", b);
        } else {
            ByteLine(body, block.label, b);
        }
        for (const BitRow& bit : kBits) {
            if (bit.byte != block.byte || !(lists & bit.lists)) continue;
            const bool set = (b & bit.mask) != 0;
            AppendFormat(body, "  %-17s= %s : %s\r\n", bit.label, set ? "1" : "0", set ? bit.one : bit.zero);
        }
        if (block.byte == 5 && (lists & (kH1 | kH2 | kH8 | kH9))) {
            const int n = b & 0x0F;
            if (n == 0x0A) body += "  FCNO(bit3-0)     = FUNCTION number C selected.\r\n";
            else AppendFormat(body, "  FCNO(bit3-0)     = FUNCTION number %d selected.\r\n", n);
        }
        if (block.byte != 16) body += "\r\n";
    }
    text += body;
    text += "\r\n";
    if (size < kHardwareStatusSize) AppendDamaged(text, size, kHardwareStatusSize);
}

void OutputHardwareStatus(const char* model, const std::uint8_t* status, const std::uint8_t*, std::string& text) {
    using namespace hardware_status_detail;
    if (RenderTextMode()) {
        RenderHardwareStatus(model, status, kHardwareStatusSize, text);
        return;
    }
    char name[96];
    std::snprintf(name, sizeof name, "%s_GetHWStatus.bin", model);
    std::string full;
    CreateObjectFile(model, name, full);
    AppendToFile(full, status, kHardwareStatusSize);
    text.clear();
    AppendFormat(text, "Inquiry Data were output. (file name = %s)\r\n", name);
}

}  // namespace fwlogtool
