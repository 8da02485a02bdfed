#include "tools/devinfoc/DevinfocApp.h"

#include "tools/devinfoc/MainDialog.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/ui/Widgets.h"

#include <cstdio>

namespace devinfoc {

namespace {

// The file-name part of a parameter, with either separator.
std::string FileNamePart(const std::string& param) {
    const std::size_t slash = param.find_last_of("\\/");
    std::string name = slash == std::string::npos ? param : param.substr(slash + 1);
    if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);  // a drive alone
    return name;
}

std::string OutputPath(const AppOptions& app, const char* extension) {
    return app.folder + "/" + app.baseName + extension;
}

}  // namespace

CMyCommandLineInfo::CMyCommandLineInfo(AppOptions& app) : app_(app) {
    app_.silent = false;
    app_.adapterOption = false;
}

void CMyCommandLineInfo::ParseParam(const std::string& param, bool flag, bool /*last*/) {
    if (flag) {
        state_ = State::Plain;
        if (plat::EqualsNoCase(param, "Silent") || plat::EqualsNoCase(param, "S")) {
            app_.silent = true;
        } else if (plat::EqualsNoCase(param, "path")) {
            state_ = State::FolderNext;
        } else if (plat::EqualsNoCase(param, "n")) {
            state_ = State::NameNext;
        } else if (plat::EqualsNoCase(param, "ow")) {
            app_.overwrite = true;
        } else if (plat::EqualsNoCase(param, "Local")) {
            app_.adapterOption = false;
        } else if (plat::EqualsNoCase(param, "Quillon")) {
            app_.adapterOption = true;
            app_.target.reset();
            state_ = State::TargetNext;
        } else if (plat::EqualsNoCase(param, "AddExtInfo")) {
            app_.extInfo = 1;
        }
        return;
    }
    switch (state_) {
        case State::FolderNext:
            app_.folder = param;
            state_ = State::Plain;
            break;
        case State::NameNext:
            app_.baseName = param;
            state_ = State::Plain;
            break;
        case State::TargetNext:
            if (!app_.target || plat::EqualsNoCase(param, "ALL")) app_.target = param;
            break;
        case State::Plain:
            if (app_.folder.empty()) app_.baseName = FileNamePart(param);
            break;
    }
}

void ParseCommandLine(const std::vector<std::string>& args, CMyCommandLineInfo& info) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "/" also begins every absolute path here: a parameter with a
        // further "/" is a path, never a flag (no flag name holds one).
        const bool flag = !a.empty() && (a[0] == '-' || (a[0] == '/' && a.find('/', 1) == std::string::npos));
        info.ParseParam(flag ? a.substr(1) : a, flag, i + 1 == args.size());
    }
}

void InitDialogData(MainDialogData& data, const AppOptions& app) {
    data.overwriteFlag = app.overwrite ? 1 : 0;
    data.reportPath = OutputPath(app, ".xml");
    data.logPath = OutputPath(app, ".log");
}

int RunDevinfoc(const std::vector<std::string>& args) {
    AppOptions app;
    CMyCommandLineInfo info(app);
    ParseCommandLine(args, info);
    app.exitCode = 0;
    // An output that names a folder, or a base name that leaves the output
    // folder, falls back to the defaults.
    const bool nameLeaves = !app.baseName.empty() && !plat::IsContainedRelativePath(app.baseName);
    if (nameLeaves || plat::DirectoryExists(OutputPath(app, ".xml")) || plat::DirectoryExists(OutputPath(app, ".log"))) {
        app.folder.clear();
        app.baseName.clear();
    }
    if (app.baseName.empty()) app.baseName = "devinfoc";
    if (app.folder.empty()) app.folder = plat::GetTempPath();

    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, "devinfoc");
    if (mutex && plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return 0;
    }
    plat::HMODULE library = plat::LoadLibraryA("RztScInfo.dll");
    if (library) {
        app.library = library;
        MainDialogData data;
        InitDialogData(data, app);
        if (app.silent) {
            Collector(app, data, nullptr).Collect(false, true);
        } else if (plat::PrepareWidgetThread()) {
            RunMainDialog(app, data);
        } else {
            std::fprintf(stderr, "devinfoc: no display for the dialog; /Silent collects without one\n");
            app.exitCode = 1;
        }
        plat::FreeLibrary(library);
    }
    if (mutex) plat::CloseHandle(mutex);
    return app.exitCode;
}

}  // namespace devinfoc
