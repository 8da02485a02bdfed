#include "tools/fwlogtool/analysis/Formats.h"

#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"

#include <cstdio>
#include <cstring>

namespace fwlogtool {

namespace {

constexpr const char* kDash = "--------------------------------------------------------\r\n";

// "Data Name : <name> <title>" and the bytes, 16 to a line.
std::string HexTable(const char* name, const std::string& title, const std::uint8_t* data, std::size_t size) {
    std::string text = "\r\n";
    text.append(kDash).append("Data Name : ").append(name ? name : "").append(" ").append(title);
    text.append("\r\n").append(kDash);
    char cell[16];
    for (std::size_t i = 0; i < size; i += 16) {
        std::snprintf(cell, sizeof cell, "%08X", static_cast<unsigned>(i));
        text += cell;
        for (std::size_t k = i; k < i + 16 && k < size; ++k) {
            std::snprintf(cell, sizeof cell, ",%02X", data[k]);
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

std::uint32_t FormatsBE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void OutputInquiryData(const char* product, const std::uint8_t* inquiry, const std::uint8_t* vital,
                       const std::uint8_t* extended, std::string& text) {
    const bool withExtended = (inquiry[45] & 0x40) != 0;
    if (!Settings().developer) {
        char name[96];
        std::snprintf(name, sizeof name, "%s_Inquiry.bin", product);
        std::string full;
        CreateObjectFile(product, name, full);
        AppendToFile(full, inquiry, 96);
        AppendToFile(full, vital, 144);
        if (withExtended) AppendToFile(full, extended, 64);
        text = std::string("Inquiry Data were output. (file name = ") + name + ")\r\n";
        return;
    }
    text = HexTable(product, "Inquiry Data(Standard)", inquiry, 96) + HexTable(product, "Inquiry Data(Vital)", vital, 144);
    if (withExtended) text += HexTable(product, "Inquiry Data(Extended)", extended, 64);
}

void OutputHardwareStatus(const char* product, const std::uint8_t* status, const std::uint8_t* status2,
                          std::string& text) {
    if (!Settings().developer) {
        char name[96];
        std::snprintf(name, sizeof name, "%s_GetHWStatus.bin", product);
        std::string full;
        CreateObjectFile(product, name, full);
        AppendToFile(full, status, 32);
        text = std::string("Inquiry Data were output. (file name = ") + name + ")\r\n";
        return;
    }
    text = HexTable(product, "Hardware Status", status, 32);
    if (status2) text += HexTable(product, "Hardware Status2", status2, 2);
}

int FormatFirmwareUpdateTarget(const char* /*product*/, std::int32_t* runResult) {
    *runResult = COM_DeviceCheck(Settings().currentScanner);
    if (*runResult == 1) return 1;
    LoadMessageText2(5032);
    DetailText() = MessageBuffer2();
    if (*runResult == -10) {
        LoadMessageText2(5100);
        DetailText() += MessageBuffer2();
    }
    return 0;
}

int FormatBootInformation(const char* product, std::int32_t* runResult) {
    RunState& run = Run();
    run.imprinterReady = true;
    std::uint8_t record[kBootModeRecordSize] = {};
    const int rc = COM_GetBootMode(product, Settings().outputLogPath.c_str(), record, Settings().currentScanner);
    *runResult = rc;
    auto message = [](int id) {
        LoadMessageText2(id);
        return MessageBuffer2();
    };
    if (rc == 0) {
        if (record[24] == '#' || record[24] == '2') {
            DetailText() = message(5035) + message(record[24] == '#' ? 5101 : 5102);
            *runResult = -20;
            return 0;
        }
        for (int m = 0; m < kModuleCount; ++m) {
            const std::uint32_t v = FormatsBE32(record + 4 * m);
            run.presence[m] = v == 0x20202020u || v == 0xFFFFFFFFu ? 0 : v;
        }
        return 1;
    }
    if (rc == -3 || rc == -13) {
        static const char* const kPhase[] = {
            "\r\n\r\nBOOT CHECK = Command(Inquiry(Standard)) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(Inquiry(Vital)) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(GetHardwareStatus) Error.\r\n",
            "\r\n\r\nBOOT CHECK = Command(GetHardwareStatus2) Error.\r\n",
        };
        std::string line;
        if (record[24] >= 1 && record[24] <= 4) line = kPhase[record[24] - 1];
        else if (record[24] == 5)
            line = rc == -3 ? "\r\n\r\nBOOT CHECK = Command(SEND DIAGNOSTIC (GetFirmVersion)) Error.\r\n"
                            : "\r\n\r\nBOOT CHECK = Command(RECEIVE DIAGNOSTIC RESULT (GetFirmVersion)) Error.\r\n";
        else line = "\r\n\r\nBOOT CHECK = Command(unkown) Error.\r\n";
        DetailText() = message(5032) + line;
        return 0;
    }
    if (rc == -10) {
        DetailText() = message(5032) + "\r\n\r\nBOOT CHECK = Scanner not found Error.\r\n";
        return 0;
    }
    if (rc > 0) {
        const char* object = (rc & 1) ? "  Update object : Main Firm(SDC)\r\n"
                             : (rc & 2) ? "  Update object : MDC Firm\r\n"
                             : (rc & 0x10) ? "  Update object : PUC Firm\r\n"
                                           : nullptr;
        if (object) {
            DetailText() = "\r\n" + message(5036) + "\r\n" + object;
            *runResult = -30;
            return 0;
        }
        if (rc & 0x0C) {
            run.imprinterReady = false;
            DetailText() = "\r\n" + message(5037) + "\r\n" +
                           ((rc & 4) ? "  Update object : Imprinter Firm(Imp)\r\n" : "  Update object : Imprinter Firm(Imp2)\r\n");
            return 1;
        }
        *runResult = -30;
        return 0;
    }
    DetailText() = message(5032);
    return 0;
}

void FormatFirmwareVersion(const char* p, const std::uint8_t* d, std::size_t n, std::string& t) { t = HexTable(p, "Firmware Revision", d, n); }
void FormatEepromData(const char* p, const std::uint8_t* d, std::size_t n, std::string& t) { t = HexTable(p, "EEPROM Data", d, n); }
void FormatExEepromData(const char* p, const std::uint8_t* d, std::size_t n, std::string& t) { t = HexTable(p, "EX-EEPROM Data", d, n); }
void FormatEepromBackup(const char* p, const std::uint8_t* d, std::size_t n, std::string& t) { t = HexTable(p, "EEPROM Backup Data", d, n); }
void FormatImprinterEeprom(const char* p, const std::uint8_t* d, std::string& t) { t = HexTable(p, "Imprinter EEPROM Data", d, 64); }
void FormatFlashInformation(const char* p, const std::uint8_t* d, std::string& t, const char* label) {
    char head[64];
    std::snprintf(head, sizeof head, "Flash Information%s", label);
    t = HexTable(p, head, d, std::size_t(d[1]) * 16 + 2);
    std::snprintf(head, sizeof head, "All Block Count = %3d\r\n", d[1]);
    t += head;
}
void FormatFlashInformationSoc(const char* p, const std::uint8_t* d, std::string& t, const char* label) {
    const unsigned count = d[2] | d[3] << 8;
    char head[64];
    std::snprintf(head, sizeof head, "Flash Information%s", label);
    t = HexTable(p, head, d, std::size_t(count) * 16 + 4);
    std::snprintf(head, sizeof head, "All Block Count = %4d\r\n", count);
    t += head;
}
void FormatLifetimeLog(const char* h, const std::uint8_t* d, std::string& t) { t = HexTable(h, "Lifetime Log", d, 256); }
void FormatErrorLog(const char* h, const std::uint8_t* d, std::string& t, std::uint32_t count, std::uint32_t entrySize) {
    t = HexTable(h, "Error Log", d, std::size_t(count) * entrySize);
}
void FormatCalibrationData(const char* p, const std::uint8_t* d, std::string& t, const char* kind, const char* res) {
    const std::size_t n = std::strstr(kind, "AGC") ? 28 : std::strstr(res, "300") ? 15552 : 31104;
    t = HexTable(p, std::string("Calibration Data(") + kind + "_" + res + ")", d, n);
}
void FormatPrnuData(const char* p, const std::uint8_t* d, std::size_t n, std::string& t) { t = HexTable(p, "PRNU Data", d, n); }
void FormatImprinterLog(const char* p, const std::uint8_t* d, std::string& t) {
    t = HexTable(p, "Event Log", d, (std::size_t(d[0]) << 8 | d[1]) + 4);
}
void FormatMemoryDump(const char* p, const std::uint8_t* d, std::string& t, std::uint32_t number, std::uint32_t,
                      std::uint32_t size) {
    char head[32];
    std::snprintf(head, sizeof head, "Memory dump %02u", number);
    t = HexTable(p, head, d, size);
}
void FormatLastError(const char* h, const std::uint8_t* d, std::string& t) { t = HexTable(h, "Last Error", d, 16); }

}  // namespace fwlogtool
