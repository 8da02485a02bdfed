#include "tools/fwlogtool/CollectionSteps.h"

#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/MultiPartReaders.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/render/Renderers.h"

#include "platform/config/Ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fwlogtool {

namespace {

const char* LogPath() { return Settings().outputLogPath.c_str(); }
int Slot() { return Settings().currentScanner; }
bool Developer() { return Settings().developer; }

std::string Message(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}

std::string Format(const char* format, const char* a) {
    char line[512];
    std::snprintf(line, sizeof line, format, a);
    return line;
}

// The failure line of a step for a reader result: the send, receive or
// scanner-not-found form; empty for any other result.
std::string Line(const std::string& step, const std::string& command, int rc, const std::string& tail = "") {
    switch (rc) {
        case -3: return step + " = SEND DIAGNOSTIC (" + command + ") Command Error." + tail + "\r\n";
        case -13: return step + " = RECEIVE DIAGNOSTIC RESULT (" + command + ") Command Error." + tail + "\r\n";
        case -10: return step + " = Scanner not found Error.\r\n";
        default: return "";
    }
}

// Failure kind R: the detail text starts again with message 5032, the object
// text is the failure line and is added to the detail text.
int FailR(std::string& text, const std::string& line) {
    DetailText() = Message(5032) + "\r\n\r\n";
    text = line;
    DetailText() += text;
    return 0;
}
// Failure kind A: the object text is message 5032 with the lines behind it,
// added to the detail text.
int FailA(std::string& text, const std::string& lines) {
    text = Message(5032) + lines;
    DetailText() += text;
    return 0;
}

// Creates the .bin object with its header and data; returns the file name.
std::string WriteObject(const char* header, const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string full;
    CreateObjectFile(header, name, full);
    AppendToFile(full, data, size);
    return name;
}

std::string Name(const char* format, const char* product) { return Format(format, product); }

bool IsSocScanner(const char* p) { return InList(p, Models::SocModels) || ConfiguredSocName(p); }
// The most entries a 16-bit count announces (error log, last error).
constexpr std::size_t kMaxLogEntries = 0xFFFF;

bool CalibrationOrCompact(const char* p) { return Has(p, kCalibrationModel) || Has(p, kCompactModel); }
std::uint32_t BE16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

}  // namespace

std::string MemoryDumpSection(const char* product, const char* realModel) {
    std::string section = realModel && realModel[0] ? realModel : product;
    if (const auto hash = section.find('#'); hash != std::string::npos) section.resize(hash > 0 ? hash - 1 : 0);
    return section;
}

int GetFirmVL(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    std::uint8_t answer[128] = {};
    *rr = COM_GetFirmVersion(p, LogPath(), answer, Slot());
    if (*rr != 1) return FailR(text, Line("GetFirmVL", "GET FIRMWARE VERSION", *rr));
    const std::size_t size = InBothForms(p, Models::RaskoPair)                  ? 24
                             : InList(p, Models::CapitalRaskoVemor) || InList(p, Models::CapitalJorva) ? 72
                             : IsSocScanner(p)                                   ? 64
                                                                                 : 16;
    if (Developer()) FormatFirmwareVersion(p, answer, size, text);
    else text = Format("Firmware Version logs were output. (file name = %s)\r\n",
                       WriteObject(p, Name("%s_FirmVL.bin", p), answer, size).c_str());
    return 1;
}

int GetE2P(const char* p, std::int32_t* rr, std::string& text) {
    RunState& run = Run();
    text.clear();
    std::uint8_t e[1024] = {};
    int type = 1;
    std::size_t size = 512;
    if (Has(p, kPirno) || Has(p, kZimra) || Has(p, kResma) || Has(p, kOstivHesko) || CalibrationOrCompact(p)) {
        type = 0;
        size = 256;
    } else if (Has(p, kKemlo)) {
        type = 6;
        size = 128;
    }
    std::uint8_t phase = 0, length[2] = {};
    *rr = COM_GetEEPROM(p, LogPath(), e, type, &phase, length, Slot());
    if (*rr != 1)
        return FailR(text, Line("GetE2P", type == 0 ? "DEBUG,E2T,RED   " : "DEBUG,E2T,RED  W", *rr));
    if (run.eepromRead) {
        if (Developer()) FormatEepromData(p, e, size, text);
        else text = Format("EEPROM datas were output. (file name = %s)\r\n",
                           WriteObject(p, Name("%s_EEPROM.bin", p), e, size).c_str());
    }
    auto serial = [&](int chars, int suffix) {
        std::memcpy(run.serialChars, e + chars, 3);
        run.serialSuffix = e[suffix];
    };
    const bool capitalRV = InList(p, Models::CapitalRaskoVemor), capitalJ = InList(p, Models::CapitalJorva);
    if ((Has(p, kRasko) && !Has(p, kXantu)) || Has(p, kVemorName)) serial(0x1AE, 0x71);
    else if (InList(p, Models::JorvaTrio)) serial(0x1AE, 0x6B);
    else if (capitalRV || capitalJ) {
        serial(0x1AE, capitalRV ? 0x71 : 0x6B);
        const std::uint8_t high[4] = {0, e[0x5C], e[0x5D], e[0x5E]};
        std::memcpy(run.serialHigh, high, 4);
        run.serialHighSet = true;
    } else if (InList(p, Models::DulvaFamily) || InList(p, Models::SecondSeries)) serial(0x114, 0x117);
    else if (Has(p, kOstivHesko)) serial(0xEC, 0xEB);
    else if (Has(p, kCompactIVariant)) serial(0x9E, 0x99);
    else if (Has(p, kZimra)) serial(0xA5, 0x71);
    // The dates where every EEPROM layout keeps them (bytes 53h-55h and
    // 60h-62h, as its field text shows them); 4Bh and 58h, eight bytes
    // earlier, put a wrong date in the result log's header.
    std::memcpy(run.shipment, e + 0x53, 3);
    std::memcpy(run.useStart, e + 0x60, 3);
    if (InBothForms(p, Models::RaskoPair) || InBothForms(p, Models::JorvaTrio)) {
        // An index that points past the bytes read gives no last error.
        const std::size_t at = 0x167u + e[0x167];
        run.lastError = at < size ? e[at] : 0;
    } else if (InList(p, Models::DulvaFamily) || Has(p, kNobraSibling) || Has(p, kNobra) || Has(p, kOstivHesko) ||
               Has(p, kResma) || Has(p, kPirno) || Has(p, kZimra) || Has(p, kDuplexModel) ||
               InList(p, Models::SecondSeries)) {
        run.lastError = e[0x5B];
    } else if (CalibrationOrCompact(p)) {
        run.lastError = e[0xB7];
    } else {
        run.lastError = 0;
    }
    return 1;
}

int GetE2PEX(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (Has(p, kPirno) && !Has(p, kPirnoVariant)) return 1;
    std::uint8_t e[1024] = {};
    int type = 2;
    std::size_t size = 1024;
    if (Has(p, kPirnoVariant) || Has(p, kZimra)) size = 512;
    else if (CalibrationOrCompact(p)) {
        type = 3;
        size = 128;
    }
    std::uint8_t phase = 0, length[2] = {};
    *rr = COM_GetEEPROM(p, LogPath(), e, type, &phase, length, Slot());
    if (*rr != 1) {
        const std::string tail = type == 3 ? " " : phase <= 1 ? " (first half read)" : " (latter half read)";
        return FailR(text, Line("GetE2PEX", type == 3 ? "DEBUG,E2P1K,RED " : "DEBUG,E2T,RED  X", *rr, tail));
    }
    if (Developer()) FormatExEepromData(p, e, size, text);
    else text = Format("EX-EEPROM datas were output. (file name = %s)\r\n",
                       WriteObject(p, Name("%s_EEPROMEX.bin", p), e, size).c_str());
    return 1;
}

int GetE2PBkup(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    std::uint8_t sub = 0;
    if (InBothForms(p, Models::RaskoPair) || InList(p, Models::TamorFamily) || InList(p, Models::UprightPersonal) ||
        InList(p, Models::NetworkPersonal) || InBothForms(p, Models::JorvaTrio) || InBothForms(p, Models::Vemor))
        sub = 21;
    else if (InList(p, Models::DulvaFamily) || InList(p, Models::SecondSeries))
        sub = 27;
    if (!sub) {
        text = Format("This model(%s) does not have EEPROM Backup data.\r\n", p);
        return 1;
    }
    std::vector<std::uint8_t> e(65536 + 16, 0);
    std::uint8_t phase = sub, length[2] = {0x02, 0x00};
    *rr = COM_GetEEPROM(p, LogPath(), e.data(), 4, &phase, length, Slot());
    if (*rr != 1) {
        static const char* const kCommand[] = {"", "DIAG START      ", "TEST LENGTH     ", "TEST MODE       ", "DIAG END        "};
        std::string line;
        if (phase >= 1 && phase <= 4 && (phase == 2 || phase == 3 || *rr != -13))
            line = Line("GetE2PBkup", kCommand[phase], *rr, phase == 2 || phase == 3 ? " " : "");
        if (*rr == -10) line = Line("GetE2PBkup", "", -10);
        return FailR(text, line);
    }
    const std::size_t size = BE16(length);
    if (Developer()) FormatEepromBackup(p, e.data(), size, text);
    else text = Format("EEPROM Backup datas were output. (file name = %s)\r\n",
                       WriteObject(p, Name("%s_EEPROMBkup.bin", p), e.data(), size).c_str());
    return 1;
}

int GetE2PImp(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    const RunState& run = Run();
    struct Imp {
        int module;
        std::uint8_t sub;
        const char* file;
        const char* note;
    } const imps[] = {{kModuleImp, 0, "%s_EEPROMImp.bin", "EEPROM Imp datas were output. (file name = %s)\r\n"},
                      {kModuleImp2, 2, "%s_EEPROMImp2.bin", "EEPROM Imp2 datas were output. (file name = %s)\r\n"}};
    for (const Imp& imp : imps) {
        if (!run.presence[imp.module]) continue;
        std::uint8_t e[64] = {};
        std::uint8_t phase = imp.sub, length[2] = {};
        *rr = COM_GetEEPROM(p, LogPath(), e, 5, &phase, length, Slot());
        if (*rr != 1) return FailR(text, Line("GetE2PImp", "GET IMP-EEPROM  ", *rr, " "));
        if (Developer()) FormatImprinterEeprom(p, e, sizeof e, text);
        else text = Format(imp.note, WriteObject(p, Name(imp.file, p), e, 64).c_str());
    }
    return 1;
}

int GetFlashInformation(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (Has(p, kCalibrationModel) || Has(p, kCompactModel) || Has(p, kOlderModel) || Has(p, kPirno) || Has(p, kZimra)) {
        text = Format("This model(%s) does not have Flash Information.\r\n", p);
        return 1;
    }
    const RunState& run = Run();
    auto failLine = [&](const char* what, const char* label, int rc) {
        const std::string command = std::string("FLASH INFORMATION READ(") + what + ")";
        if (rc == -10) return std::string("GetFlashInformation = Scanner not found Error.\r\n");
        const std::string form = rc == -3 ? " = SEND DIAGNOSTIC (" : " = RECEIVE DIAGNOSTIC RESULT (";
        if (rc != -3 && rc != -13) return std::string();
        return "GetFlashInformation" + form + command + ") Command Error" + label + ".\r\n";
    };
    auto note = [&](const char* label, const std::string& file) {
        char line[512];
        std::snprintf(line, sizeof line, "Flash Information%s were output. (file name = %s)\r\n", label, file.c_str());
        return std::string(line);
    };
    // One module of the module path: count, then the block table.
    auto module = [&](const char* label, std::uint8_t code) {
        // Room for the largest table a one-byte count announces (255 blocks).
        std::vector<std::uint8_t> b(255 * 16 + 2, 0);
        *rr = COM_GetFlashInformation(p, LogPath(), b.data(), code, 2, Slot());
        if (*rr != 1) return FailR(text, failLine("Block Count", label, *rr));
        const std::uint32_t count = b[1];
        if (count == 0) return 1;
        const std::uint32_t size = count * 16 + 2;
        std::fill(b.begin(), b.end(), 0);
        *rr = COM_GetFlashInformation(p, LogPath(), b.data(), code, static_cast<std::uint16_t>(size), Slot());
        if (*rr != 1) return FailR(text, failLine("Data", label, *rr));
        if (Developer()) {
            std::string part;
            FormatFlashInformation(p, b.data(), size, part, label);
            text += part;
        } else {
            const std::string file = std::string(p) + "_FlashInfo" + label + ".bin";
            text += note(label, WriteObject(p, file, b.data(), size));
        }
        return 1;
    };
    const std::uint8_t option = Current().pageF0[32];
    if (IsSocScanner(p)) {
        std::vector<std::uint8_t> b(17378, 0);
        *rr = COM_GetFlashInformationSOC(p, LogPath(), b.data(), 250, 4, Slot());
        if (*rr != 1) return FailR(text, failLine("Block Count", "", *rr));
        const std::uint32_t count = BE16(b.data() + 2);
        if (count) {
            const std::uint32_t size = count * 16 + 4;
            std::fill(b.begin(), b.end(), 0);
            if (size > b.size()) {  // more blocks than the table holds: not read
                *rr = -13;
                return FailR(text, failLine("Data", "(SOC)", -13));
            }
            *rr = COM_GetFlashInformationSOC(p, LogPath(), b.data(), 250, static_cast<std::uint16_t>(size), Slot());
            if (*rr != 1) return FailR(text, failLine("Data", "(SOC)", *rr));
            b[2] = static_cast<std::uint8_t>(count);
            b[3] = static_cast<std::uint8_t>(count >> 8);
            if (Developer()) {
                std::string part;
                FormatFlashInformationSoc(p, b.data(), size, part, "(SOC)");
                text += part;
            } else {
                text += Format("Flash Information were output. (file name = %s)\r\n",
                               WriteObject(p, std::string(p) + "_FlashInfo(SOC).bin", b.data(), size).c_str());
            }
        }
        if (option & 0x08) {
            if (run.presence[kModuleImp] && !module("(IMP)", 252)) return 0;
        } else if (option & 0x01) {
            if (run.presence[kModuleImp2] && !module("(IMP2)", 255)) return 0;
        }
        return 1;
    }
    const bool sdc = InBothForms(p, Models::RaskoPair) || InBothForms(p, Models::JorvaTrio) || InBothForms(p, Models::Vemor);
    const struct {
        int module;
        const char* label;
        std::uint8_t code;
    } modules[] = {{kModuleMain, sdc ? "(SDC)" : "(Main)", 251}, {kModuleImp, "(IMP)", 252}, {kModuleMdc, "(MDC)", 254},
                   {kModulePuc, "(PUC)", 253}, {kModuleImp2, "(IMP2)", 255}};
    for (const auto& m : modules)
        if (run.presence[m.module] && !module(m.label, m.code)) return 0;
    return 1;
}

int GetLLOG(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    const bool listed = Has(p, kVemorName) || Has(p, kRasko) || Has(p, kGalet) || Has(p, kPirnoVariant) ||
                        Has(p, kZimra) || InList(p, Models::ZVariants) || InList(p, Models::TamorFamily) ||
                        Has(p, kCalibrationModel) || InList(p, Models::UprightPersonal) ||
                        InList(p, Models::NetworkPersonal) || InList(p, Models::SecondSeries) || RealModelInTamor() ||
                        ConfiguredSocName(p);
    if (!listed) {
        text = Format("This model(%s) does not have Lifetime Log.\r\n", p);
        return 1;
    }
    std::vector<std::uint8_t> b(65536, 0);
    std::uint8_t phase = 0;
    *rr = COM_GetLifetimeLog(p, LogPath(), b.data(), &phase, Slot());
    if (*rr != 1)
        return FailR(text, Line("GetLLOG", "LIFE TIME LOG   ", *rr, phase == 1 ? " (Get Log Count)" : " (Get Log Data)"));
    const char* header = HeaderName(p);
    if (Developer()) FormatLifetimeLog(header, b.data(), kLifetimeLogSize, text);
    else {
        WriteObject(header, Name("%s_LIFETIME.bin", p), b.data(), 256);
        text = Format("LIFETIME LOG were output(%s).\r\n", Name("%s_LIFETIME.bin", p).c_str());
    }
    return 1;
}

int GetELOG(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    const bool listed = Has(p, kXantu) || Has(p, kRasko) || Has(p, kVemorName) || InList(p, Models::TamorFamily) ||
                        InList(p, Models::UprightPersonal) || RealModelInTamor() || ConfiguredSocName(p);
    if (!listed) {
        text = Format("This model(%s) does not have Error Log.\r\n", p);
        return 1;
    }
    // Room for every entry a 16-bit count can announce, at 16 bytes each.
    std::vector<std::uint8_t> b(kMaxLogEntries * 16, 0);
    std::uint8_t count[2] = {}, phase = 0;
    *rr = COM_GetErrorLog(p, LogPath(), b.data(), count, &phase, Slot());
    if (*rr != 1)
        return FailR(text, Line("GetELOG", "ERROR LOG       ", *rr, phase == 1 ? " (Get Log Count)" : " (Get Log Data)"));
    const std::uint32_t entries = BE16(count);
    const char* header = HeaderName(p);
    const bool vemorReal = (Current().inquiry[45] & 0x40) && Has(Current().realModelName, "Vemor");
    const std::uint32_t entrySize = InBothForms(p, Models::RaskoPair) && !vemorReal ? 8 : 16;
    if (Developer()) {
        FormatErrorLog(header, b.data(), std::size_t(entries) * entrySize, text, static_cast<std::uint16_t>(entries));
        return 1;
    }
    const std::string name = Name("%s_ERRORLOG.bin", p);
    std::string full;
    CreateObjectFile(header, name, full);
    AppendToFile(full, count, 2);
    AppendToFile(full, b.data(), std::size_t(entries) * entrySize);
    text = Format("ERROR LOG were output. (file name = %s)\r\n", name.c_str());
    return 1;
}

int GetCalibration(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (!Has(p, kCalibrationModel)) {
        text = Format("This model(%s) does not have Calibration Data.\r\n", p);
        return 1;
    }
    static const char* const kKinds[] = {"AGC", "ShadingBlack", "ShadingWhite", "ShadingBase"};
    std::vector<std::uint8_t> b(31104, 0);
    for (std::uint16_t kind = 1; kind <= 4; ++kind) {
        for (std::uint16_t resolution : {300, 600}) {
            std::fill(b.begin(), b.end(), 0);
            *rr = COM_GetCalibration(p, LogPath(), b.data(), kind, resolution, Slot());
            if (*rr != 1) return FailA(text, Line("GetCalibration", "GET FACTORY CLB ", *rr));
            const char* res = resolution == 300 ? "300" : "600";
            const std::size_t size = kind == 1 ? 28 : resolution == 300 ? 15552 : 31104;
            if (Developer()) {
                std::string part;
                FormatCalibrationData(p, b.data(), size, part, kKinds[kind - 1], res);
                text += part;
            } else {
                const std::string name = std::string(p) + "_Calibration(" + kKinds[kind - 1] + "_" + res + ").bin";
                text += Format("Calibration Data were output. (file name = %s)\r\n", WriteObject(p, name, b.data(), size).c_str());
            }
        }
    }
    return 1;
}

int GetPRNU(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (Has(p, kPirno) || Has(p, kZimra)) {
        text = Format("This model(%s) does not have PRNU Data.\r\n", p);
        return 1;
    }
    const bool type2 = CalibrationOrCompact(p);
    std::vector<std::uint8_t> b(4096, 0);
    std::uint8_t phase = 0;
    *rr = COM_GetPRNU(p, LogPath(), b.data(), &phase, Slot());
    if (*rr != 1) {
        // The raw form's command lines follow message 5032; the two-step
        // form's lines and the not-found line take its place.
        if (!type2 && *rr != -10) return FailA(text, Line("GetPRNU", "0xF0800900", *rr));
        text = Line("GetPRNU", phase == 1 ? "GET PRNU INFO   " : "GET PRNU POINT  ", *rr);
        DetailText() += text;
        return 0;
    }
    const std::size_t size = type2 ? 296 : 2304;
    if (Developer()) FormatPrnuData(p, b.data(), size, text);
    else text = Format("PRNU Data were output. (file name = %s)\r\n", WriteObject(p, Name("%s_PRNU.bin", p), b.data(), size).c_str());
    return 1;
}

int GetEvent(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    const bool listed = Has(p, kXantu) || Has(p, kRasko) || InList(p, Models::JorvaTrio) || Has(p, kVemorName) ||
                        InList(p, Models::ZVariants) || InList(p, Models::NetworkPersonal) ||
                        InList(p, Models::UprightPersonal) || InList(p, Models::TamorFamily) || Has(p, kGalet) ||
                        InList(p, Models::SecondSeries);
    if (!listed) {
        text = Format("This model(%s) does not have Event Log.\r\n", p);
        return 1;
    }
    std::vector<std::uint8_t> b(65536 + 1024, 0);
    std::uint8_t phase = 0;
    *rr = COM_GetEvent(p, LogPath(), b.data(), &phase, Slot());
    if (*rr == 0) {
        text = Format("This model(%s) does not have Event Log.\r\n", p);
        return 1;
    }
    if (*rr != 1) {
        static const char* const kCommand[] = {"", "", "DEBUG_E2T_RED  W", "GET DEV LOG LEN ", "GET DEV LOG DAT "};
        std::string line;
        if (phase >= 2 && phase <= 4) line = Line("GetEvent", kCommand[phase], *rr);
        else if (*rr == -3 || *rr == -13) line = "GetEvent = Inquiry Command Error.\r\n";
        else line = Line("GetEvent", "", *rr);
        text = line;
        DetailText() += text;
        return 0;
    }
    const std::size_t size = BE16(b.data()) + 4;
    if (Developer()) FormatImprinterLog(p, b.data(), size, text);
    else text = Format("Event Data were output. (file name = %s)\r\n", WriteObject(p, Name("%s_Event.bin", p), b.data(), size).c_str());
    return 1;
}

int GetLError(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    RunState& run = Run();
    // The reader receives every entry the scanner announces (up to 65535 of
    // 16 bytes); the object is the first.
    std::vector<std::uint8_t> entries(kMaxLogEntries * 16, 0);
    std::uint8_t* record = entries.data();
    if (Current().pageF0[120] & 0x08) {  // the scanner has the last-error command
        std::uint8_t phase = 0;
        *rr = COM_GetLError(p, LogPath(), record, &phase, Slot());
        if (*rr != 1)
            return FailR(text, Line("GetLError", "ERROR LOG       ", *rr, phase == 1 ? " (Get Count)" : " (Get Data)"));
        run.lastError = record[7];
    } else {
        const bool listed = Has(p, kRasko) || Has(p, kXantu) || InList(p, Models::JorvaTrio) || Has(p, kOstivHesko) ||
                            InList(p, Models::DulvaFamily) || Has(p, kResma) || Has(p, kPirno) || Has(p, kZimra) ||
                            InList(p, Models::SecondSeries) || Has(p, kDuplexModel) || CalibrationOrCompact(p);
        if (!listed) {
            text = Format("This model(%s) does not have Last Error.\r\n", p);
            return 1;
        }
        if (!run.eepromRead) {
            std::int32_t discarded = 0;
            std::string ignored;
            GetE2P(p, &discarded, ignored);
        }
        record[7] = run.lastError;
        *rr = 1;
    }
    if (run.lastError == 0) {
        text = Format("A hard error does not occur with this model.(%s)\r\n", p);
        return 1;
    }
    const char* header = HeaderName(p);
    if (Developer()) FormatLastError(header, record, kLastErrorSize, text);
    else text = Format("Last Error were output. (file name = %s)\r\n",
                       WriteObject(header, Name("%s_LastError.bin", p), record, 16).c_str());
    return 1;
}

namespace {

bool FlashLogModel(const char* p) {
    return InList(p, Models::UprightPersonal) || InList(p, Models::NetworkPersonal) ||
           InList(p, Models::TamorFamily) || RealModelInTamor() || ConfiguredSocName(p);
}

int FlashStep(const char* p, std::int32_t* rr, std::string& text, int type, bool dump) {
    text.clear();
    if (!FlashLogModel(p)) {
        text = Format(dump ? "This model(%s) does not have Flash Dump.\r\n" : "This model(%s) does not have Flash Log.\r\n", p);
        return 1;
    }
    std::uint8_t parts = 0, phase = static_cast<std::uint8_t>(type);
    *rr = (dump ? COM_GetFlashDump : COM_GetFlashLog)(p, LogPath(), &parts, &phase, Slot());
    if (*rr == 0) {
        text = dump ? "The flash Dump does not exist.\r\n" : "The flash log does not exist.\r\n";
        *rr = 1;
        return 1;
    }
    if (*rr == 1) {
        char line[256];
        const char* word = type == 1 ? "Scf" : "Acf";
        std::snprintf(line, sizeof line, dump ? "%d flash dumps were output(%s_%sDumpXXX.bin).\r\n"
                                              : "%d flash logs were output(%s_%sLogXXX.bin).\r\n",
                      parts, p, word);
        text = line;
        return 1;
    }
    static const char* const kTail[] = {"", " (Get Log Start)", " (Get Log Number)", " (Get Log Length)",
                                        " (Get Log Data)", " (Get Log End)"};
    char step[32];
    std::snprintf(step, sizeof step, dump ? "GetFDump(Type=%d)" : "GetFLog(Type=%d)", type);
    std::string line;
    if (*rr == -10) line = dump ? "GetFDump = Scanner not found Error.\r\n" : "GetFLog = Scanner not found Error.\r\n";
    else if (phase >= 1 && phase <= 5) {
        line = Line(step, "FLASH LOG       ", *rr, kTail[phase]);
        if (dump && phase == 3 && *rr == -13) {
            char fixed[160];
            std::snprintf(fixed, sizeof fixed,
                          "GetFDump (Type=%d)= RECEIVE DIAGNOSTIC RESULT (FLASH LOG       ) Command Error. (Get Log Length)\r\n", type);
            line = fixed;
        }
    }
    return FailA(text, line);
}

}  // namespace

int GetFLog(const char* p, std::int32_t* rr, std::string& text, int type) { return FlashStep(p, rr, text, type, false); }
int GetFDump(const char* p, std::int32_t* rr, std::string& text, int type) { return FlashStep(p, rr, text, type, true); }

int GetLinuxLog(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (!InList(p, Models::NetworkPersonal) && !ConfiguredSocName(p)) {
        text = Format("This model(%s) does not have Linux Log.\r\n", p);
        return 1;
    }
    std::uint8_t status[64] = {};
    *rr = COM_GetHardwareStatus(p, status, 32, Slot());
    if (*rr != 1) {
        if (*rr == -3) text += "GetLinuxLog = GET HARDWARE STATUS Command Error.\r\n";
        else if (*rr == -10) text += "GetLinuxLog = GET HARDWARE STATUS Command Scanner not found Error.\r\n";
        DetailText() += text;
        return 0;
    }
    if (!(status[16] & 0x80)) {
        text = "Linux logs were not output. (Wi-Fi switch is Off)\r\n";
        return 1;
    }
    std::uint8_t phase = 0;
    *rr = COM_GetLinuxLog(p, LogPath(), &phase, Slot());
    if (*rr == 1) {
        text = Format("Linux logs were output(%s_LinuxLog.bin).\r\n", p);
        return 1;
    }
    static const char* const kCommand[] = {"", "SETUP NET START ", "SETUP NET CMD   ", "SETUP NET CMD   ",
                                           "SETUP NET CMD   ", "", "", "SETUP NET CMD   ", "SETUP NET END   "};
    static const char* const kTail[] = {"", "", " (LINUXLOG_OPDATA_SETCOMMAND)",
                                        " (/usr/local/scanner/bin/app/appgettrc -c data)",
                                        " (/var/scanner/app/log/data.tgz)", "", "", " (LINUXLOG_OPDATA_SETNORMAL)", ""};
    std::string line;
    if (phase == 5) line = "GetLinuxLog = ( dwRcvSize > LINUXLOG_INSIDEDATA_RCVMAXSIZE ) Error.\r\n";
    else if (phase == 6) line = "GetLinuxLog = ( nLoopCount > LINUXLOG_RCVMAXCOUNT ) Error.\r\n";
    else if (phase >= 1 && phase <= 8) {
        if (*rr == -4) line = std::string("GetLinuxLog = (") + kCommand[phase] + ") Return Code Error." + kTail[phase] + "\r\n";
        else line = Line("GetLinuxLog", kCommand[phase], *rr, kTail[phase]);
    }
    return FailA(text, line);
}

int GetShade(const char* p, std::int32_t* rr, std::string& text) {
    text.clear();
    if (!Has(p, kShadingModel)) {
        text = Format("This model(%s) does not have Shading Data.\r\n", p);
        return 1;
    }
    std::uint8_t phase = 0;
    *rr = COM_GetShading(p, LogPath(), &phase, Slot());
    if (*rr == 0) {
        text = "The shadeing data does not exist.\r\n";
        *rr = 1;
        return 1;
    }
    if (*rr == 1) {
        text = Format("Shadeing data were output(%s_Shading.bin).\r\n", p);
        return 1;
    }
    return FailA(text, Line("GetShade", "SHADE LOG       ", *rr, phase == 1 ? " (Get Shade Length)" : " (Get Shade Data)"));
}

int GetMDump(const char* p, std::int32_t* rr, std::string& text, const std::string& iniPath) {
    const CurrentScanner& c = Current();
    const std::uint32_t block = Has(p, kVemorName) || CalibrationOrCompact(p) || InList(p, Models::UprightPersonal) ? 1024
                                : Has(p, kResma) || Has(p, kOstivHesko)                                             ? 256
                                                                                                                    : 512;
    const std::string section = MemoryDumpSection(p, (c.inquiry[45] & 0x40) ? c.realModelName : "");
    const char* ini = iniPath.c_str();
    static const char* const kDash = "--------------------------------------------------------\r\n";
    bool failed = false;
    for (int nn = 0; nn < 64; ++nn) {
        char key[32];
        std::snprintf(key, sizeof key, "GetMem%02d", nn);
        if (plat::GetPrivateProfileInt(section.c_str(), key, 0, ini) == 0) continue;
        if (failed) {
            text += "\r\n";
            continue;
        }
        char value[256];
        std::snprintf(key, sizeof key, "AdrLabel%02d", nn);
        plat::GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, ini);
        const std::string label = value;
        std::snprintf(key, sizeof key, "StAdr%02d", nn);
        plat::GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, ini);
        const std::uint32_t start = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16));
        std::snprintf(key, sizeof key, "ReadBytes%02d", nn);
        plat::GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, ini);
        const std::uint32_t size = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16));

        std::string entry = Settings().toolMode ? "\r\nDEBUG,RAM,RED=\r\n" : "\r\n";
        entry.append(kDash).append("Data Name : ").append(p).append(" ").append(label).append("\r\n").append(kDash);
        entry += "         00    02    04    06    08    0A    0C    0E\r\n";
        char name[128];
        std::snprintf(name, sizeof name, "%s_MemDump%02d.bin", p, nn);
        std::string binFile, txtFile;
        if (!Developer()) {
            CreateObjectFile(p, name, binFile);
            const std::uint32_t head[3] = {std::uint32_t(nn), start, size};
            std::uint8_t le[12];
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 4; ++k) le[i * 4 + k] = std::uint8_t(head[i] >> (8 * k));
            AppendToFile(binFile, le, sizeof le);
        } else if (!Settings().toolMode) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_MemDump%02d.txt", nn);
            CreateSuffixedOutputFile(Settings().outputLogPath, suffix, txtFile);
        }
        std::string dump;
        const std::uint32_t blocks = size / block + (size % block ? 1 : 0);
        for (std::uint32_t k = 0; k < blocks; ++k) {
            const std::uint32_t length = k + 1 == blocks && size % block ? size % block : block;
            const std::uint32_t address = start + k * block;
            std::uint8_t buffer[1024] = {};
            *rr = COM_GetMemoryDump(p, LogPath(), address, static_cast<std::uint16_t>(length), buffer, Slot());
            --Run().stepCounter;
            ReportProgress();
            if (*rr != 1) break;
            char cell[16];
            for (std::uint32_t i = 0; i < length; i += 16) {
                std::snprintf(cell, sizeof cell, "%08X,", address + i);
                std::string row = cell;
                for (std::uint32_t j = i; j < i + 16 && j < length; ++j) {
                    std::snprintf(cell, sizeof cell, "%02X,", buffer[j]);
                    row += cell;
                }
                row.pop_back();
                dump += row + "\r\n";
            }
            if (!Developer()) AppendToFile(binFile, buffer, length);
        }
        entry += dump;
        char done[256];
        if (*rr != 1) {
            failed = true;
        } else if (!Developer()) {
            std::snprintf(done, sizeof done, "Memory Dump %02d (StAdr=0x%08x/Size=0x%04x) were output. (file name = %s)",
                          nn, start, size, name);
            entry = done;
        } else if (!Settings().toolMode) {
            AppendStringToFile(txtFile, entry);
            char txtName[32];
            std::snprintf(txtName, sizeof txtName, "_MemDump%02d.txt", nn);
            std::snprintf(done, sizeof done, "Memory Dump %02d (StAdr=0x%08x/Size=0x%04x) were output. (file name = %s)\r\n",
                          nn, start, size, txtName);
            entry = std::string("\r\n") + kDash + "Data Name : " + p + " " + label + "\r\n" + kDash + done;
        }
        text += entry + "\r\n";
    }
    if (*rr == 1) return 1;
    DetailText() = Message(5032) + "\r\n\r\n";
    if (*rr == -3) DetailText() += "GetMDump = SEND DIAGNOSTIC (DEBUG,RAM,RED   ) Command Error.\r\n";
    else if (*rr == -13) DetailText() += "GetMDump = RECEIVE DIAGNOSTIC RESULT (DEBUG,RAM,RED   ) Command Error.\r\n";
    else if (*rr == -10) DetailText() += "GetMDump = Scanner not found Error.\r\n";
    return 0;
}

int GetDeviceIdStep(const char* p, std::int32_t* result, std::uint8_t* record) {
    std::memset(record, 0, 32);
    *result = COM_GetDeviceID(p, record, Slot());
    if (*result != 1) {
        DetailText() = Message(5032);
        if (*result == -3) DetailText() += "\r\n\r\nSEND DIAGNOSTIC (GET DEVICE ID   ) Command Error.\r\n";
        else if (*result == -13) DetailText() += "\r\n\r\nRECEIVE DIAGNOSTIC RESULT (GET DEVICE ID   ) Command Error.\r\n";
        else if (*result == -10) DetailText() += "\r\n\r\nGET DEVICE ID = Scanner not found Error.\r\n";
        return 0;
    }
    if (record[6] || record[7] || record[8] || record[9]) return 1;
    const bool listed = InList(p, Models::RaskoPair) || InList(p, Models::JorvaTrio) || Has(p, kVemorName) ||
                        InList(p, Models::DulvaFamily) || Has(p, kOstivHesko) || Has(p, kCompactIVariant) ||
                        Has(p, kZimra) || InList(p, Models::SecondSeries);
    const bool capital = InList(p, Models::CapitalRaskoVemor) || InList(p, Models::CapitalJorva);
    if (!listed && !capital) return 1;
    RunState& run = Run();
    if (!run.eepromRead) {
        std::int32_t discarded = 0;
        std::string ignored;
        GetE2P(p, &discarded, ignored);
    }
    std::memcpy(record + 6, run.serialChars, 3);
    record[9] = run.serialSuffix;
    if (capital) std::memcpy(record, run.serialHigh, 4);
    return 1;
}

}  // namespace fwlogtool
