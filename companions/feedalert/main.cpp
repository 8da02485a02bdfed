// feedalert: the double-feed window. Command line: the launcher's window
// (decimal), a device text (not used), the names of the front and the back
// image mappings. It ends with the user's answer as its exit code (1001 OK,
// 1002 Rescan, 1003 Cancel, 0 when the launcher ended) or a failure (101
// no memory, 102 an image that cannot be shown, 103 any other).
#include "companions/feedalert/DummyDlg.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/Widgets.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The language resource library "KVRTW" + the default language in four
// hexadecimal digits + ".DLL" from the program's folder, else the first
// "KVRTW*" + its last two digits + ".DLL" there; null when there is none.
plat::HMODULE LoadLanguageLibrary(const std::string& folder) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X", unsigned{plat::GetUserDefaultLangID()});
    if (plat::HMODULE m = plat::LoadLibraryA(plat::JoinPath(folder, plat::MapModuleName(std::string("KVRTW") + code + ".DLL")).c_str()))
        return m;
    const std::string pattern = plat::MapModuleName(std::string("KVRTW*") + (code + 2) + ".DLL");
    const std::string head = pattern.substr(0, pattern.find('*')), tail = pattern.substr(pattern.find('*') + 1);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
            name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            return plat::LoadLibraryA(e.path().string().c_str());
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string folder = std::filesystem::path(argv[0]).parent_path().string();
    plat::HMODULE language = LoadLanguageLibrary(folder.empty() ? "." : folder);
    int result;
    {
        plat::PrepareWidgetProcess();
        QApplication app(argc, argv);
        result = CDummyDlg(std::move(args)).Run();
    }
    if (language) plat::FreeLibrary(language);
    return result;
}
