// The found-scanner table, the model list and the current scanner.
#include "tools/fwlogtool/DeviceAccess.h"

#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fwlogtool {

namespace {

FoundScannerTable g_table;
CurrentScanner g_current;
std::string g_scannerName;
std::vector<std::string> g_models;
int g_matchedModel = -1;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

FoundScannerTable& ScannerTable() { return g_table; }
CurrentScanner& Current() { return g_current; }
std::string& ScannerNameBuffer() { return g_scannerName; }

int ReadModelList() {
    const std::string& ini = Settings().iniPath;
    g_models.clear();
    if (!plat::FileExists(ini)) {
        g_models = {"qel", "Brevik", "Nelmo Korvane"};
        return 1;
    }
    char value[31];
    if (plat::GetPrivateProfileString("SCANNER", "NAME", "", value, sizeof value, ini.c_str()) > 0) {
        g_models.emplace_back(value);
        return 1;
    }
    for (int n = 0; n < 256; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "NAME_%03d", n);
        if (plat::GetPrivateProfileString("SCANNER", key, "", value, sizeof value, ini.c_str()) == 0) break;
        g_models.emplace_back(value);
    }
    return 1;
}

int ModelCount() { return static_cast<int>(g_models.size()); }

int MatchModelName(const char* name) {
    const std::string upper = Upper(name ? name : "");
    for (std::size_t i = 0; i < g_models.size(); ++i) {
        if (upper.find(Upper(g_models[i])) != std::string::npos) {
            g_matchedModel = static_cast<int>(i);
            std::snprintf(g_current.modelEntry, sizeof g_current.modelEntry, "%s", g_models[i].c_str());
            return 1;
        }
    }
    return 0;
}

int GetScannerCount() { return g_table.count; }

void SelectScanner(int index) {
    if (index < 0 || index >= kMaxScanners) return;
    g_table.selected = index;
    std::memcpy(g_current.productName, g_table.rows[index].productName, sizeof g_current.productName);
}

void GetScannerLocalName(int index) {
    if (index < 0 || index >= kMaxScanners) return;
    const FoundScanner& row = g_table.rows[index];
    g_scannerName = (AspiMode() || BridgeMode()) ? row.productName : row.localName;
}

void SelectScannerData(int index) {
    if (index < 0 || index >= kMaxScanners) return;
    const FoundScanner& row = g_table.rows[index];
    std::memcpy(g_current.inquiry, row.inquiry, sizeof g_current.inquiry);
    std::memcpy(g_current.pageF0, row.pageF0, sizeof g_current.pageF0);
    std::memcpy(g_current.pageE0, row.pageE0, sizeof g_current.pageE0);
    std::memset(g_current.realModelName, 0, sizeof g_current.realModelName);
    if (row.inquiry[45] & 0x40) {
        for (int i = 0; i < 16 && row.pageE0[12 + i] != ' ' && row.pageE0[12 + i] != 0; ++i)
            g_current.realModelName[i] = static_cast<char>(row.pageE0[12 + i]);
    }
}

}  // namespace fwlogtool
