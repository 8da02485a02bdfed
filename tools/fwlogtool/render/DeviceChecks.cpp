#include "tools/fwlogtool/render/DeviceChecks.h"

#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace device_checks_detail {

// Main firmware called SDC, with an MDC.
const ModelNameList kV1{{"rasko", "Rasko", "xantu", "Xantu", "jorva", "Jorva", "sotek", "Sotek", "trivo", "Trivo", "vemor", "Vemor"}};
// SCF/ACF sub-firmware.
const ModelNameList kV2{{"Tamor", "Quarn", "Ulmar", "Fendi", "Nemba-N1", "Nemba-N2", "Nemba-N3", "Nemba-N4"}};
// A second imprinter.
const ModelNameList kV3{{"rasko", "Rasko", "jorva", "Jorva", "trivo", "Trivo"}};
// A PUC.
const ModelNameList kV4{{"rasko", "Rasko", "xantu", "Xantu"}};
// Controller-board revisions: the six series of list V1, in their
// capitalised forms only.
const ModelNameList kV5{{"Rasko", "Xantu", "Jorva", "Sotek", "Trivo", "Vemor"}};

std::string Message(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}

std::uint32_t BE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
bool EmptyWord(std::uint32_t v) { return v == 0 || v == 0x20202020u || v == 0xFFFFFFFFu; }

// A "%-N.Ns" field: the characters up to the first zero byte, padded with
// blanks to n.
void AppendPadded(std::string& text, const std::uint8_t* p, std::size_t n) {
    std::size_t k = 0;
    for (; k < n && p[k]; ++k) text += static_cast<char>(p[k]);
    text.append(n - k, ' ');
}

}  // namespace device_checks_detail

int FormatFirmwareUpdateTarget(const char*, std::int32_t* result) {
    using namespace device_checks_detail;
    *result = COM_DeviceCheck(Settings().currentScanner);
    if (*result == 1) return 1;
    DetailText() = Message(5032);
    if (*result == -10) DetailText() += Message(5100);
    return 0;
}

int FormatBootInformation(const char* model, std::int32_t* result) {
    using namespace device_checks_detail;
    RunState& run = Run();
    run.imprinterReady = true;
    std::uint8_t record[kBootModeRecordSize] = {};
    const int rc = COM_GetBootMode(model, Settings().outputLogPath.c_str(), record, Settings().currentScanner);
    *result = rc;
    if (rc == 0) {
        if (record[24] == '#' || record[24] == '2') {
            DetailText() = Message(5035) + Message(record[24] == '#' ? 5101 : 5102);
            *result = -20;
            return 0;
        }
        for (int m = 0; m < kModuleCount; ++m) {
            const std::uint32_t v = BE32(record + 4 * m);
            run.presence[m] = EmptyWord(v) ? 0 : v;
        }
        return 1;
    }
    if (rc == -3 || rc == -13) {
        static const char* const kStage[] = {
            "\r\n\r\nBOOT CHECK = Command(Inquiry(Standard)) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(Inquiry(Vital)) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(GetHardwareStatus) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(GetHardwareStatus2) Error.\r\n",
        };
        std::string line;
        if (record[24] >= 1 && record[24] <= 4) line = kStage[record[24] - 1];
        else if (record[24] == 5)
            line = rc == -3 ? "\r\n\r\nBOOT CHECK = Command(SEND DIAGNOSTIC (GetFirmVersion)) Error.\r\n"
                            : "\r\n\r\nBOOT CHECK = Command(RECEIVE DIAGNOSTIC RESULT (GetFirmVersion)) Error.\r\n";
        else line = "\r\n\r\nBOOT CHECK = Command(unkown) Error.\r\n";
        DetailText() = Message(5032) + line;
        return 0;
    }
    if (rc == -10) {
        DetailText() = Message(5032) + "\r\n\r\nBOOT CHECK = Scanner not found Error.\r\n";
        return 0;
    }
    if (rc < 0) return 0;
    // Update requests: the first set bit decides.
    if (rc & 0x01) {
        DetailText() = Message(5036) + "\r\n" + "  Update object : Main Firm(SDC)\r\n";
    } else if (rc & 0x02) {
        DetailText() = Message(5036) + "\r\n" + "  Update object : MDC Firm\r\n";
    } else if (rc & 0x0C) {
        run.imprinterReady = false;
        DetailText() = "\r\n" + Message(5037) +
                       ((rc & 0x04) ? "  Update object : Imprinter Firm(Imp)\r\n" : "  Update object : Imprinter Firm(Imp2)\r\n");
        return 1;
    } else if (rc & 0x10) {
        DetailText() = Message(5036) + "\r\n" + "  Update object : PUC Firm\r\n";
    }
    *result = -30;
    return 0;
}

std::size_t FirmwareVersionSize(const char* model) {
    using namespace device_checks_detail;
    // A model of lists V4 and V5 needs the longer answer, which holds both.
    if (NameMatches(model, kV5)) return 72;
    if (NameMatches(model, kV4)) return 24;
    if (NameMatches(model, kV2)) return 64;
    return 16;
}

void FormatFirmwareVersion(const char* model, const std::uint8_t* data, std::size_t size, std::string& text) {
    using namespace device_checks_detail;
    const bool terse = RenderTerse();
    SectionHeader(text, model, "Firmware Revision", terse ? "GET FIRMWARE VERSION" : nullptr);
    std::size_t need = 0;
    // A field is read only when it lies wholly inside the object.
    auto whole = [&](std::size_t at, std::size_t length) {
        if (at + length <= size) return true;
        if (at + length > need) need = at + length;
        return false;
    };
    auto chars = [&](const char* format, std::size_t at) {
        AppendChosen(text, format, data[at], data[at + 1], data[at + 2], data[at + 3]);
    };
    const bool v1 = NameMatches(model, kV1);
    if (whole(0, 4)) {
        if (EmptyWord(BE32(data))) text += terse ? "SDC=****\r\n" : "SDC = ****\r\n";
        else chars(v1 ? (terse ? "SDC=%c%c%c%c\r\n" : "SDC = %c%c%c%c\r\n") : "Main= %c%c%c%c\r\n", 0);
    }
    if (v1) {
        if (whole(4, 4)) {
            if (EmptyWord(BE32(data + 4))) text += terse ? "MDC=****\r\n" : "MDC = ****\r\n";
            else chars(terse ? "MDC=%c%c%c%c\r\n" : "MDC = %c%c%c%c\r\n", 4);
        }
    } else if (NameMatches(model, kV2)) {
        static const char* const kSub[] = {"SCF BOOT(SUB)  = ", "SCF MAIN(SUB)  = ", "ACF BOOT(SUB)  = ",
                                           "ACF IMAGE(SUB) = ", "ACF ROOT(SUB)  = "};
        for (std::size_t i = 0; i < 5; ++i) {
            const std::size_t at = 24 + 8 * i;
            if (!whole(at, 8)) continue;
            text += kSub[i];
            bool allFF = true;
            for (std::size_t k = 0; k < 8; ++k) allFF = allFF && data[at + k] == 0xFF;
            if (!allFF) AppendPadded(text, data + at, 8);
            text += "\r\n";
        }
    }
    if (whole(8, 4) && !EmptyWord(BE32(data + 8))) chars(terse ? "IMP=%c%c%c%c\r\n" : "IMP = %c%c%c%c\r\n", 8);
    if (NameMatches(model, kV3) && whole(12, 4) && !EmptyWord(BE32(data + 12)))
        chars(terse ? "IMP=%c%c%c%c\r\n" : "IMP2 = %c%c%c%c\r\n", 12);
    if (NameMatches(model, kV4) && whole(16, 4)) {
        if (EmptyWord(BE32(data + 16))) text += "PUC = ****\r\n";
        else chars("PUC = %c%c%c%c\r\n", 16);
    }
    if (NameMatches(model, kV5)) {
        static const char* const kRevision[] = {"KQV Firmware Rev. = ", "KQV FPGA IP Rev. = ", "KQV FPGA Host Rev. = ",
                                                "KQV CPLD Rev. = "};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = 24 + 12 * i;
            if (!whole(at, 12)) continue;
            text += kRevision[i];
            if (EmptyWord(BE32(data + at))) text += "************";
            else AppendPadded(text, data + at, 12);
            text += "\r\n";
        }
    }
    text += "\r\n";
    if (need) AppendDamaged(text, size, need);
}

}  // namespace fwlogtool
