/*
 * Starts either profile tool and decides between its window and a single command. ToolMain sets up
 * the application and its translators, reads the data-source type, takes the tool mutex and then
 * hands any arguments to the import or export command. A command returns its result code, or
 * kOpenWindow when it was given no archive path, which sends control on to RunToolWindow. Both
 * commands share ParseCommand for reading the options and RunChecked for the permission check, the
 * run and the result box.
 */
#include "companions/profiletools/ToolMain.h"

#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ProfileExportUI.h"
#include "companions/profiletools/ProfileImportUI.h"
#include "companions/profiletools/ProfileRuns.h"
#include "companions/profiletools/ToolOptions.h"
#include "companions/profiletools/ToolSettings.h"
#include "companions/profiletools/ToolWidgets.h"
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QFont>
#include <QToolTip>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace profiletools {

namespace {

std::u16string U16(const QString& text) { return text.toStdU16String(); }

void Box(ToolKind kind, const QString& text, plat::UINT icon) {
    plat::MessageBoxW(nullptr, U16(text).c_str(), U16(TypedToolTitle(kind)).c_str(), plat::MB_OK | icon);
}

// The options of a command line; a parse error always shows its box, even
// when -m came before it.
template <class Options, class Parse>
int ParseCommand(ToolKind kind, int argc, const char* const* argv, Parse parse, Options& options) {
    // These texts live only until this function returns; the options hold strings of their own and
    // so outlast them.
    const WideArguments args(argc, argv);
    const int rc = parse(args.count(), args.pointers.data(), options);
    if (rc != PTR_SUCCESS) ShowResultBox(kind, rc, false);
    return rc;
}

// The permission check of a command, then its run, and the result box.
template <class Options, class Run>
int RunChecked(ToolKind kind, const Options& options, Run run) {
    int rc = PTR_SUCCESS;
    bool allowed = true;
    // A failed check leaves its own code in rc and the run is skipped, while a check that works
    // but refuses gives PTR_NO_PERMISSION. With -z, allowed keeps its starting value and the run
    // follows.
    if (options.permissionCheck) rc = CheckProfilePermission(options.password, allowed);
    if (rc == PTR_SUCCESS) rc = allowed ? run() : PTR_NO_PERMISSION;
    if (options.messageBoxes) ShowResultBox(kind, rc, false);
    return rc;
}

// Without a display a command still runs (its boxes go to the ui log); the
// window cannot, so a tool started that way that would open it stops.
bool PrepareHeadless() {
    // A platform already set in the environment is left alone and does not count as headless, so
    // the window may open on it.
    if (plat::DisplayReachable() || std::getenv("QT_QPA_PLATFORM")) return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

}  // namespace

void ShowResultBox(ToolKind kind, int code, bool messageAlone) {
    if (code == PTR_SUCCESS) {
        Box(kind, ResultText(code, kind), plat::MB_ICONINFORMATION);
        return;
    }
    const QString message = ResultText(code, kind);
    Box(kind, messageAlone ? message : TrText(FailureText(kind)) + QLatin1Char('\n') + message, plat::MB_ICONERROR);
}

int RunImportCommand(int argc, const char* const* argv) {
    constexpr ToolKind kind = ToolKind::Importer;
    ImportOptions options;
    if (const int rc = ParseCommand(kind, argc, argv, ParseImportOptions, options)) return rc;
    // Other options do not change this: -i or -l without -f opens the window, which is not told of
    // them.
    if (!options.archivePath) return kOpenWindow;
    // With -i nothing is imported, so the command goes past RunChecked and its permission check,
    // and past the type and version tests of ImportProfiles.
    if (!options.information)
        return RunChecked(kind, options, [&] { return ImportProfiles(*options.archivePath, options.mode); });
    ArchiveInfo info;
    // The message stands alone here, because "Failed to import profiles." would not suit a command
    // that only reads.
    if (const int rc = ReadArchiveInfo(*options.archivePath, info)) {
        if (options.messageBoxes) ShowResultBox(kind, rc, true);
        return rc;
    }
    const QString indent = QStringLiteral("\n     ");
    // The version heading appears even when the archive names no version, with nothing after the
    // indent; the description heading is left out when there is no description.
    QString text = TrText("Archive Information") + QLatin1Char('\n') + TrText("Driver Version :") + indent +
                   QString::fromStdU16String(info.driverVersion.value_or(u""));
    if (info.description)
        text += QLatin1Char('\n') + TrText("Description :") + indent + QString::fromStdU16String(*info.description);
    // Shown even with -m: it is what was asked for.
    plat::MessageBoxW(nullptr, U16(text).c_str(), U16(TrText(ToolTitle(kind))).c_str(),
                      plat::MB_OK | plat::MB_ICONINFORMATION);
    return PTR_SUCCESS;
}

int RunExportCommand(int argc, const char* const* argv, std::u16string& description) {
    constexpr ToolKind kind = ToolKind::Exporter;
    ExportOptions options;
    if (const int rc = ParseCommand(kind, argc, argv, ParseExportOptions, options)) return rc;
    if (!options.archivePath) {
        // Of the options only the description reaches the window. A missing one becomes an empty
        // text, which RunToolWindow does not pass on.
        description = options.description.value_or(u"");
        return kOpenWindow;
    }
    return RunChecked(kind, options, [&] { return ExportProfiles(options); });
}

int RunToolWindow(ToolKind kind, const std::u16string& description) {
    const QString japanese = QStringLiteral("メイリオ");
    // Text that asks for the font by its Japanese name gets Meiryo where no family of that name is
    // found.
    QFont::insertSubstitution(japanese, QStringLiteral("Meiryo"));
    QFont tipFont;
    tipFont.setFamilies({QStringLiteral("Meiryo")});
    QToolTip::setFont(tipFont);
    // Owns the window and destroys it on return, while the QApplication in ToolMain still exists,
    // as Qt widgets need.
    std::unique_ptr<QMainWindow> window;
    bool built = false;
    if (kind == ToolKind::Importer) {
        // A failed allocation of the window object gives null instead of an exception and ends
        // like a window that could not build itself, with PTR_OUT_OF_MEMORY.
        auto* importer = new (std::nothrow) ProfileImportUI;
        built = importer && importer->IsBuilt();
        window.reset(importer);
    } else {
        auto* exporter = new (std::nothrow) ProfileExportUI;
        built = exporter && exporter->IsBuilt();
        window.reset(exporter);
        const QString text = QString::fromStdU16String(description);
        // Trimming only decides whether there is anything to show; the text is handed over with
        // its spaces.
        if (built && !text.trimmed().isEmpty()) exporter->SetDescription(text);
    }
    if (!built) return PTR_OUT_OF_MEMORY;
    window->show();
    // The value of exec is dropped, so the exit code says nothing about imports or exports made in
    // the window.
    QApplication::exec();
    return PTR_SUCCESS;
}

int ToolMain(int argc, char** argv, ToolKind kind) {
    if (argc < 1) return PTR_BAD_COMMAND_PARAMETER;
    // Has to come before the QApplication, which reads QT_QPA_PLATFORM while it is constructed.
    const bool headless = PrepareHeadless();
    QApplication app(argc, argv);
    // The command reads a copy of the arguments (the toolkit took its own
    // out of them): a -p password is blanked where other users' process
    // lists read the command line.
    const std::vector<std::string> words(argv, argv + argc);
    std::vector<const char*> arguments;
    // The pointers lead into words, which is const and lives until ToolMain returns, so they stay
    // valid for the commands.
    for (const std::string& w : words) arguments.push_back(w.c_str());
    // Has to follow the copy above, or the command would read an empty password.
    HidePasswordArguments(argc, argv, kind == ToolKind::Importer ? kImportOptionString : kExportOptionString);
    CustomTranslator toolTranslator;
    CustomTranslator libraryTranslator;
    // Both translators are loaded before the first box can appear, so that its texts can be
    // translated too.
    toolTranslator.LoadTranslation(&app, QStringLiteral("pfimex_"));
    libraryTranslator.LoadTranslation(&app, QStringLiteral("QtLib_"));

    bool isis = false;
    if (const std::uint32_t e = ReadDsType(isis)) {
        const int rc = MapWin32Error(e);
        ShowResultBox(kind, rc, true);
        return rc;
    }
    if (!AcquireToolMutex(isis)) {
        ShowResultBox(kind, PTR_OTHER_TOOL_RUNNING, true);
        return PTR_OTHER_TOOL_RUNNING;
    }
    std::u16string description;
    int rc = kOpenWindow;
    // Without arguments rc keeps kOpenWindow and the window opens.
    if (argc > 1)
        rc = kind == ToolKind::Importer ? RunImportCommand(argc, arguments.data())
                                        : RunExportCommand(argc, arguments.data(), description);
    if (rc != kOpenWindow) return rc;
    // Tested only now, because a command that ran to its end needed no display.
    if (headless) {
        ShowResultBox(kind, PTR_ENVIRONMENT_INCORRECT, true);
        return PTR_ENVIRONMENT_INCORRECT;
    }
    return RunToolWindow(kind, description);
}

}  // namespace profiletools
