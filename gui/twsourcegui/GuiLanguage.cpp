/*
 * Swaps the process's translation catalogues for a language number and keeps the English flag and
 * the module path in file-level globals for later callers. InitGuiLanguage finds the installation
 * folder and the language number and hands both to InstallCatalogues, which also sets the flag.
 * Until that has run, IsEnglish answers false and ApplyEnglishLocale changes nothing.
 */
#include "gui/twsourcegui/GuiLanguage.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace twsourcegui {
namespace {

// The three catalogues of the process, each with its file prefix.
struct Catalogue {
    const char* prefix;
    CustomTranslator translator;
};
Catalogue g_catalogues[] = {{"qeldriver_", {}}, {"QtLib_", {}}, {"ToolTip_", {}}};
bool g_english = false;
char g_moduleText[261] = {};

}  // namespace

std::string LanguageCode(uint32_t number) { return TranslatorFile::LanguageCode(number).toStdString(); }

int InstallCatalogues(const std::string& folder, uint32_t number) {
    int installed = 0;
    const QString from = QString::fromLocal8Bit(folder);
    for (Catalogue& c : g_catalogues) {
        // Taken out before the reload, so a repeated call does not install one translator twice
        // and a catalogue that fails to load stays out.
        QCoreApplication::removeTranslator(&c.translator);
        if (c.translator.LoadTranslationFrom(QCoreApplication::instance(), from, QString::fromLatin1(c.prefix), number))
            ++installed;
    }
    // Follows the number asked for, not the files found: 9 sets the flag even when nothing was
    // installed.
    g_english = number == 9;
    return installed;
}

void InitGuiLanguage() {
    std::string folder;
    // Without an installation folder the call below still runs, so the English flag is set either
    // way.
    const std::string trans = common::InstallFolder(&folder) ? folder + "/trans" : std::string();
    InstallCatalogues(trans, common::LanguageNumber(0xFFFF));
}

bool IsEnglish() { return g_english; }

QString ToRichText(const QString& text) { return QStringLiteral("<qt/>") + text; }

void ApplyEnglishLocale(QWidget* widget) {
    if (widget && g_english) widget->setLocale(QLocale(QLocale::English, QLocale::AnyTerritory));
}

void StoreModuleText(const std::string& installFolder) {
    const std::string path = installFolder.empty() ? std::string() : installFolder + "/twsource.dll";
    // A path that does not fit with its terminator is dropped whole, not cut. The suffix takes 13
    // characters, so a folder of 247 characters still fits (260 + 1 = 261) and one of 248 leaves
    // the text empty.
    if (path.size() >= sizeof g_moduleText) {
        g_moduleText[0] = '\0';
        return;
    }
    std::memcpy(g_moduleText, path.c_str(), path.size() + 1);
}

void GetStoredModuleText(char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // Cuts to the caller's buffer: a size of 5 gives at most four characters and the terminator.
    const size_t n = std::min(std::strlen(g_moduleText), size - 1);
    std::memcpy(buffer, g_moduleText, n);
    buffer[n] = '\0';
}

namespace {
// The notice functions return pointers into these strings, so callers must not free them.
const std::string g_isisCompatibility =
    "This driver was written\nto be compatible with\nISIS(R) but has not\nbeen certified by\nEMC Coporation.";
const std::string g_isisLegal =
    "ISIS(R) is a registered trademark of its owner.\n"
    "The ISIS standard and its documents are protected by copyright.\n"
    "All rights in the standard are reserved by its owner.\n"
    "Other product and company names are trademarks of their owners.\n"
    "No licence is granted by this notice.";
}  // namespace

const char* IsisCompatibilityNotice() { return g_isisCompatibility.c_str(); }
const char* IsisLegalNotice() { return g_isisLegal.c_str(); }

}  // namespace twsourcegui
