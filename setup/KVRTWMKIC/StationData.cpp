// The station's options, model table, product names and messages.
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "setup/KVRTWMKIC/Station.h"
#include "setup/common/ModuleSettings.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdlib>
#include <cstring>

namespace kvrtwmkic {

Options ReadOptions(const std::vector<std::string>& args, const std::string& settingsFile) {
    Options o;
    std::string line;
    for (const std::string& a : args) line += a + " ";
    const std::vector<std::string> tokens = kvrsetup::SplitFields(line, " /-");
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        auto is = [&](const char* name) { return plat::EqualsNoCase(t, name); };
        if (is("Reconstruct")) o.reconstruct = true;
        else if (is("Station")) o.station = true;
        else if (is("Logging")) o.logging = true;
        else if (is("Message")) o.messages = true;
        else if (is("UninstZorq")) o.uninstZorq = true;
        else if (is("UninstKVR")) o.uninstKvr = true;
        else if (is("Devnodes")) o.devnodes = true;
        else if (is("Classic")) o.classic = true;
        else if (is("Delay") && i + 1 < tokens.size()) o.delaySeconds = static_cast<uint32_t>(std::strtoul(tokens[++i].c_str(), nullptr, 10));
    }
    const char* ini = settingsFile.c_str();
    if (o.delaySeconds == 0) o.delaySeconds = plat::GetPrivateProfileInt("Env", "Delay", 0, ini);
    if (!o.classic) {
        const uint32_t polling = plat::GetPrivateProfileInt("Env", "PollingTime", 65535, ini);
        o.pollingMs = polling == 65535 ? 1000 : polling < 10 ? 10 : polling;
    }
    o.dsMask = plat::GetPrivateProfileInt("Env", "DSMask", 20, ini);
    o.nameMode = plat::GetPrivateProfileInt("Name", "mode", 0, ini);
    o.stiMode = plat::GetPrivateProfileInt("Sti", "mode", 0, ini);
    return o;
}

std::string SettingsFileOf(const std::string& modulePath) { return kvrsetup::SettingsFileOf(modulePath); }

std::vector<ModelRow> ReadModelTable(const std::string& folder) {
    std::vector<ModelRow> rows;
    std::string text;
    if (plat::config::ReadWholeFile(kvrsetup::ResolveBelow(folder, "vdScannerEx.id"), text, 1 << 20) != 0 &&
        plat::config::ReadWholeFile(kvrsetup::ResolveBelow(folder, "vdScanner.id"), text, 1 << 20) != 0)
        return rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const std::vector<std::string> fields = kvrsetup::SplitFields(line, ",");
        if (fields.size() < 2) continue;
        ModelRow row;
        row.number = static_cast<uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10));
        row.name = fields[1];
        if (fields.size() > 2) row.groups = kvrsetup::SplitFields(fields[2], ";");
        rows.push_back(std::move(row));
    }
    return rows;
}

const ModelRow* FindModel(const std::vector<ModelRow>& table, const std::string& description) {
    for (const ModelRow& r : table)
        if (plat::EqualsNoCase(r.name, description)) return &r;
    return nullptr;
}

bool GroupOf(const ModelRow& row, const std::string& driverFolder, std::string& group) {
    group.clear();
    if (row.groups.empty()) return true;
    bool found = false;
    for (const std::string& g : row.groups) {
        const std::string file = kvrsetup::ResolveBelow(driverFolder, "KvrScanner_" + g + ".ini");
        char value[8] = {};
        plat::GetPrivateProfileString("SupportScanner", row.name.c_str(), "0", value, sizeof value, file.c_str());
        if (std::strcmp(value, "1") == 0) {
            group = g;
            found = true;
        }
    }
    return found;
}

bool ProductName(uint32_t mode, const std::string& local, bool setupRunning, std::string& name) {
    auto startsWith = [&](const char* p) { return local.rfind(p, 0) == 0; };
    // The family word and the blank after it.
    const std::string withoutFamily = local.size() > 7 ? local.substr(7) : std::string();
    switch (mode) {
        case 1: name = "Drevin IP " + (startsWith("Brevik") ? withoutFamily : local); return true;
        case 2: name = "Korvane " + local; return true;
        case 3: return false;
        default:
            if (startsWith("QZ") || startsWith("qel-7"))
                name = "Drevin IP " + local;
            else if (startsWith("Brevik"))
                name = "Drevin IP " + withoutFamily;
            else
                name = (setupRunning ? "Korvane " : "Drevin IP ") + local;
            return true;
    }
}

std::string Message(int number, bool japanese) {
    struct Text {
        int number;
        const char* english;
        const char* japanese;
    };
    static const Text kTexts[] = {
        {1000, "The device construction has completed.", "デバイスの構築が完了しました。"},
        {1001, "There is no connected device.", "接続されているデバイスがありません。"},
        {1003, "Are you sure you want to completely uninstall the STI Scanner Driver and all of its components?",
         "STI スキャナドライバとそのすべてのコンポーネントを完全にアンインストールしますか?"},
        {1004, "You must restart your computer before the new settings will take effect.",
         "新しい設定を有効にするには、コンピュータを再起動する必要があります。"},
        {2003,
         "Can not execute the device construction\nbecause there is no authority to write in the kvrscan32 folder.\nYou "
         "need to have Administrator authority to execute this command.",
         "kvrscan32 フォルダへの書き込み権限がないため、\nデバイスの構築を実行できません。\nこのコマンドを実行するには"
         "管理者権限が必要です。"},
        {2004, "KvrtwSetup.exe is already running.", "KvrtwSetup.exe はすでに実行中です。"},
        {2005, "There is no Korvane TWAIN configuration module (VDSCANNER.ID).\nPlease set it up again.",
         "Korvane TWAIN 構成モジュール (VDSCANNER.ID) がありません。\nもう一度セットアップしてください。"},
        {2006, "Korvane TWAIN32 is already running.", "Korvane TWAIN32 はすでに実行中です。"},
    };
    for (const Text& t : kTexts)
        if (t.number == number) return japanese ? t.japanese : t.english;
    return {};
}

}  // namespace kvrtwmkic
