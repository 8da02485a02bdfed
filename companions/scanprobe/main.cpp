// scanprobe: a small TWAIN application that scans through the data source
// manager and saves every page as a numbered file.
#include "companions/scanprobe/ScanError.h"
#include "companions/scanprobe/ScanProbeDialog.h"
#include "companions/scanprobe/ScanProbeLog.h"
#include "companions/scanprobe/ScanProbeSettings.h"

#include "platform/base/Locale.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <QApplication>

#include <string>

using namespace scanprobe;

namespace {

// Loads trans/scanprobe_XXXX.dll beside the program; its resources then
// serve the program, else the program's own stay in use.
plat::HMODULE LoadLanguageLibrary(const std::string& programPath, unsigned requested) {
    unsigned id = requested;
    if (id == 0) {
        id = plat::GetUserDefaultLangID();
        WriteLogLine(kLogProgress, "%s GetUserDefaultLangID %04X", "LoadLanguageLibrary", id);
    }
    id = GetLangId(id);
    WriteLogLine(kLogProgress, "%s %04X", "LoadLanguageLibrary", id);
    if (programPath.size() <= 3) {
        WriteLogLine(kLogFailure, "%s len=%d", "LoadLanguageLibrary", static_cast<int>(programPath.size()));
        return nullptr;
    }
    plat::HMODULE library = plat::LoadLibraryA(LanguageLibraryPath(programPath, id).c_str());
    if (!library)
        WriteLogLine(kLogFailure, "%s LastError=%d", "LoadLanguageLibrary", static_cast<int>(plat::GetLastError()));
    return library;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zorq LIMITED");

    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i) commandLine += ' ';
        commandLine += argv[i];
    }
    const CommandLineOptions options = ParseCommandLine(commandLine);
    if (options.log) {
        const std::uint32_t before = LogMask();
        SetLogMask(7);
        WriteLogLine(kLogProgress, "%s mask=0x%08X->0x%08X", "SetMask", before, LogMask());
    }
    WriteLogLine(kLogProgress, "%s cmd-line=%s", "CScanProbeApp::InitInstance", commandLine.c_str());
    const std::string program = plat::ProgramFolder().empty() ? std::string(argv[0])
                                                              : plat::JoinPath(plat::ProgramFolder(), plat::BaseName(argv[0]));
    plat::HMODULE language = LoadLanguageLibrary(program, options.lang);
    SetLanguageLibrary(language);

    ScanProbeSettings settings(!options.noIniFile);
    settings.Apply(options);
    const struct {
        bool on;
        const char* name;
    } logged[] = {{options.noIniFile, "/no-ini-file"}, {options.native, "/native"},   {options.noSave, "/no-save"},
                  {options.bmp, "/bmp"},                {options.jpg, "/jpg"},         {options.tif, "/tif"},
                  {options.ccittg4, "/ccittg4"},        {options.jpeg, "/jpeg"},       {options.twaindsm, "/twaindsm"}};
    for (const auto& l : logged)
        if (l.on) WriteLogLine(kLogProgress, "%s cmd-line %s", "CScanProbeApp::InitInstance", l.name);
    if (options.hasPageLimit)
        WriteLogLine(kLogProgress, "%s cmd-line /page-count-limit=%d", "CScanProbeApp::InitInstance", settings.pageLimit);

    int result = 0;
    {
        ScanProbeDialog dialog(settings);
        WriteLogLine(kLogProgress, "%s DoModal", "CScanProbeApp::InitInstance");
        result = dialog.exec();
        WriteLogLine(kLogProgress, "%s DoModal result=%d", "CScanProbeApp::InitInstance", result);
    }
    SetLanguageLibrary(nullptr);
    if (language) plat::FreeLibrary(language);
    return 0;
}
