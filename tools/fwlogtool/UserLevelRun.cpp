#include "tools/fwlogtool/UserLevelRun.h"

#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/CollectionSteps.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fwlogtool {

namespace {

// The model table: patterns in test order (a variant before its base model).
constexpr ModelTableRow kModelTable[] = {
    // group 1
    {"rasko", 1, 1024, false, false}, {"xantu", 1, 512, false, false},
    // group 2
    {"vemor", 2, 512, false, false},
    // group 3
    {"jorva", 3, 512, false, false}, {"sotek", 3, 512, false, false}, {"trivo", 3, 512, false, false},
    // group 4: the capital forms and two older models
    {"Rasko", 4, 512, false, false}, {"Xantu", 4, 512, false, false}, {"Vemor", 4, 512, false, false},
    {"Jorva", 4, 512, false, false}, {"Sotek", 4, 512, false, false}, {"Trivo", 4, 512, false, false},
    {"Eldro", 4, 512, false, false}, {"Kemlo", 4, 512, false, false},
    // group 5
    {"DulvaZ", 5, 512, false, false}, {"LusadZ", 5, 512, false, false}, {"MirunZ", 5, 512, false, false},
    {"TorelZ", 5, 512, false, false}, {"Galet", 5, 512, false, false}, {"Sarno", 5, 512, false, false},
    {"Pelvo", 5, 512, false, false},
    // group 6
    {"Tamor", 6, 512, false, false}, {"Quarn", 6, 512, false, false}, {"Ulmar", 6, 512, false, false},
    {"Fendi", 6, 512, false, false},
    // group 7
    {"Nemba-N1", 7, 512, false, false}, {"Nemba-N2", 7, 512, false, false}, {"Nemba-N3", 7, 512, false, false},
    {"Nemba-N4", 7, 512, false, false},
    // group 8
    {"Shadra", 8, 1024, false, false}, {"Uprel", 8, 1024, false, false},
    // group 9
    {"Calbo", 9, 1024, false, false},
    // group 10
    {"Compa-i", 10, 512, false, false}, {"Compa", 10, 1024, false, false}, {"Duplo", 10, 512, false, false},
    {"Dulva", 10, 512, false, false}, {"Lusad", 10, 512, false, false},
    // group 11
    {"Pirno-V", 11, 512, false, false}, {"Zimra", 11, 512, false, false},
    // group 12
    {"Pirno", 12, 256, true, false}, {"KH ", 12, 256, true, false}, {"Resma", 12, 512, false, true},
};
static_assert(sizeof kModelTable / sizeof kModelTable[0] == 42, "42 model patterns");

struct GroupObjects {
    int group;
    std::initializer_list<int> objects;
    std::initializer_list<int> nonToolObjects;  // added unless in tool mode
    bool imprinter;                             // 4 with an imprinter
    bool imprinterNotInToolMode;
};
const GroupObjects kGroupObjects[] = {
    {1, {0, 1, 2, 5, 6, 13}, {3, 14}, false, true},
    {2, {0, 1, 2, 3, 6, 13, 14}, {}, true, false},
    {3, {0, 1, 2, 3, 13, 14}, {}, true, false},
    {4, {0, 1}, {}, false, false},
    {5, {0, 1, 2, 3, 5, 13, 14}, {}, true, false},
    {6, {0, 1, 2, 3, 5, 6, 8, 9, 13, 14, 19}, {}, true, false},
    {7, {0, 1, 2, 3, 5, 8, 9, 10, 11, 13, 14, 15, 19}, {}, false, false},
    {8, {0, 1, 2, 3, 5, 8, 9, 13, 14, 19}, {}, false, false},
    {9, {0, 1, 2, 5, 13}, {}, false, false},
    {10, {0, 1, 2, 13}, {}, false, false},
    {11, {0, 1, 2, 5}, {}, false, false},
    {12, {0, 1, 2, 13, 14}, {}, true, false},
};

// [USERMODE_NOLOGSELECT] keys by object index; null for reserved objects.
constexpr const char* kNoLogKeys[kObjectFlagCount] = {
    "FirmVL", "EEPROM", "ExEEPROM", "BkupEEPROM", "ImpEEPROM", "Lifetime", "ErrorLog", nullptr,
    "ScfFlashLog", "ScfFlashDump", "AcfFlashLog", "AcfFlashDump", "Memory", "MemoryIni", "FlashInfo", "LinuxLog",
    nullptr, nullptr, "Calibration", "PRNUdata", "ExErrorLog", "1Batch", "Shading", nullptr, nullptr, nullptr};

bool Emulates(const FoundScanner& row) { return (row.inquiry[45] & 0x40) != 0; }

std::string RealModelOf(const FoundScanner& row) {
    std::string name;
    for (int i = 0; i < 16 && row.pageE0[12 + i] != ' ' && row.pageE0[12 + i] != 0; ++i)
        name += static_cast<char>(row.pageE0[12 + i]);
    return name;
}

// The product name as a 16-character blank-padded text.
std::string Padded(const char* product) {
    std::string name = product ? product : "";
    if (name.size() < 16) name.append(16 - name.size(), ' ');
    return name;
}

}  // namespace

const ModelTableRow* FindModelRow(const char* product) {
    const std::string name = Padded(product);
    for (const ModelTableRow& row : kModelTable)
        if (name.find(row.pattern) != std::string::npos) return &row;
    return nullptr;
}
int ModelGroup(const char* product) {
    const ModelTableRow* row = FindModelRow(product);
    return row ? row->group : 12;
}
unsigned MemoryReadUnit(const char* product) {
    const ModelTableRow* row = FindModelRow(product);
    return row ? row->unit : 512;
}
bool HasImprinter(int index) {
    return index >= 0 && index < kMaxScanners && (ScannerTable().rows[index].pageF0[32] & 0x09) != 0;
}

int ConfirmCollection() {
    RunSettings& s = Settings();
    if (!s.interactive) return plat::IDYES;
    std::string names;
    for (int i = 0; i < GetScannerCount(); ++i) {
        if (i) names += "/";
        names += ScannerTable().rows[i].productName;
    }
    LoadMessageText(kCaptionMessage);
    LoadMessageText2(5040);
    char text[1024];
    std::snprintf(text, sizeof text, MessageBuffer2().c_str(), names.c_str());
    return plat::MessageBoxA(nullptr, text, MessageBuffer1().c_str(),
                             plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}

void SetUserModeObjects() {
    const RunSettings& s = Settings();
    ClearSelection();
    std::int32_t* f = Selection().flags;
    const int index = s.currentScanner;
    const FoundScanner& scanner = ScannerTable().rows[index];
    const ModelTableRow* row = FindModelRow(scanner.productName);
    const int group = row ? row->group : 12;
    for (const GroupObjects& g : kGroupObjects) {
        if (g.group != group) continue;
        for (int o : g.objects) f[o] = 1;
        if (!s.toolMode)
            for (int o : g.nonToolObjects) f[o] = 1;
        if (HasImprinter(index) && (g.imprinter || (g.imprinterNotInToolMode && !s.toolMode))) f[4] = 1;
    }
    if (group == 12 && row && row->noExEeprom) f[2] = 0;
    if (Emulates(scanner) && ModelGroup(RealModelOf(scanner).c_str()) == 6 && FindModelRow(RealModelOf(scanner).c_str()))
        for (int o : {5, 6, 8, 9}) f[o] = 1;
    for (int o = 0; o < kObjectFlagCount; ++o) {
        if (kNoLogKeys[o] && plat::GetPrivateProfileInt("USERMODE_NOLOGSELECT", kNoLogKeys[o], 0, s.iniPath.c_str()) == 1)
            f[o] = 0;
    }
}

int ComputeMemoryDumpSteps(int index) {
    RunSettings& s = Settings();
    s.memoryDumpSteps = 0;
    if (index < 0 || index >= kMaxScanners) return 1;
    const FoundScanner& scanner = ScannerTable().rows[index];
    const std::string section = MemoryDumpSection(scanner.productName, Emulates(scanner) ? RealModelOf(scanner).c_str() : "");
    std::uint64_t total = 0;
    for (int nn = 0; nn < 64; ++nn) {
        char key[32], value[256];
        std::snprintf(key, sizeof key, "GetMem%02d", nn);
        if (plat::GetPrivateProfileInt(section.c_str(), key, 0, s.iniPath.c_str()) == 0) continue;
        std::snprintf(key, sizeof key, "ReadBytes%02d", nn);
        plat::GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, s.iniPath.c_str());
        total += std::strtoull(value, nullptr, 16);
    }
    s.memoryDumpSteps = total / MemoryReadUnit(scanner.productName);
    return 1;
}

int CollectionWorker() {
    RunSettings& s = Settings();
    const int count = GetScannerCount();
    std::uint64_t steps = 0;
    for (int i = 0; i < count; ++i) {
        ComputeMemoryDumpSteps(i);
        steps += s.memoryDumpSteps;
    }
    s.memoryDumpSteps = steps;
    const bool named = (s.commandLineFlags & kFlagLogName) != 0;
    std::string folder = plat::DirName(s.outputLogPath);
    std::string baseName = plat::BaseName(s.outputLogPath), extension;
    if (const auto dot = baseName.rfind('.'); dot != std::string::npos) {
        extension = baseName.substr(dot);
        baseName.resize(dot);
    }
    if (!s.toolMode) folder = plat::JoinPath(folder, "log");
    bool oneSucceeded = false;
    for (int i = 0; i < count; ++i) {
        s.runResult = 0;
        SelectScanner(i);
        SelectScannerData(i);
        const FoundScanner& scanner = ScannerTable().rows[i];
        s.executionScannerName = scanner.productName;
        s.currentScanner = i;
        SetUserModeObjects();
        char name[128];
        if (named && count > 1) std::snprintf(name, sizeof name, "%s_%02d", baseName.c_str(), i);
        else if (named) std::snprintf(name, sizeof name, "%s", baseName.c_str());
        else {
            const plat::SYSTEMTIME& t = s.startTime;
            std::snprintf(name, sizeof name, Emulates(scanner) ? "%s#Emu_%04d%02d%02d_%02d%02d%02d" : "%s_%04d%02d%02d_%02d%02d%02d",
                          scanner.productName, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        }
        s.outputLogPath = plat::JoinPath(folder, name + extension);
        RunCollection(scanner.productName, &s.runResult);
        if (s.runResult < 0) {
            s.executionScannerName = std::string(scanner.productName).substr(0, 32);
            if (s.runResult == -1000) {
                WriteErrorReport(-1000);
                s.exitCode = -1000;
            } else if (!WriteErrorReport(s.runResult)) {
                s.exitCode -= 1000;
            }
        }
        if (!s.toolMode) {
            GatherLogFiles();
            PackLogFolder();
            DeleteLogFolder();
            // A cabinet or gathered file that could not be written fails
            // the scanner's run; its log folder is kept.
            if (s.runResult > 0 && RunWriteFailed()) {
                s.runResult = -1000;
                WriteErrorReport(-1000);
                s.exitCode = -1000;
            }
        }
        if (s.runResult >= 0) oneSucceeded = true;
    }
    if (!s.toolMode && plat::BaseName(plat::DirName(s.outputLogPath)) == "log")
        s.outputLogPath = plat::JoinPath(plat::DirName(plat::DirName(s.outputLogPath)), plat::BaseName(s.outputLogPath));
    s.workerFinished = true;
    if (count > 1 && oneSucceeded) {
        s.runResult = 1;
        s.exitCode = 0;
    }
    return 1;
}

}  // namespace fwlogtool
