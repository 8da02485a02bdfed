/*
 * Maps language ids to four-digit codes, builds catalogue file names from them and loads a
 * catalogue with English as the second choice. LoadTranslation finds the folder and the user's
 * language, then leaves the work to LoadTranslationFrom.
 */
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#include "gui/twsourcegui/CommonLibrary.h"

#include <QCoreApplication>
#include <QFile>

namespace {

struct Code {
    uint32_t id;
    const char* code;
};
// Ids are compared whole, not by primary language, so 1028 and 2052 get different codes.
constexpr Code kCodes[] = {{1, "0401"},  {7, "0407"},  {10, "040A"}, {12, "040C"},   {16, "0410"},   {17, "0411"},
                           {18, "0412"}, {22, "0416"}, {25, "0419"}, {31, "041F"}, {1028, "0404"}, {2052, "0804"}};

}  // namespace

QString TranslatorFile::LanguageCode(uint32_t languageId) {
    for (const Code& c : kCodes) {
        // Bits above the low 16 are ignored.
        if (c.id == (languageId & 0xFFFF)) return QString::fromLatin1(c.code);
    }
    return QStringLiteral("0409");
}

QString TranslatorFile::TranslationFolder() {
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder)) return {};
    return QString::fromStdString(folder) + QStringLiteral("/trans");
}

QString TranslatorFile::TranslationFileName(const QString& baseName, uint32_t languageId) {
    return baseName + LanguageCode(languageId) + QStringLiteral(".qm");
}

uint32_t TranslatorFile::UiLanguageId() { return twsourcegui::common::LanguageNumber(0xFFFF); }

bool TranslatorFile::IsEnglishLanguage() { return UiLanguageId() == 9; }

bool CustomTranslator::LoadTranslationFrom(QCoreApplication* application, const QString& folder,
                                           const QString& baseName, uint32_t languageId) {
    auto loadExact = [&](uint32_t id) {
        const QString file = folder + QLatin1Char('/') + TranslationFileName(baseName, id);
        return QFile::exists(file) && load(file);
    };
    // A catalogue that exists but does not load also leads to the English try. Id 9 is not in
    // kCodes and so takes the default code "0409".
    if (!loadExact(languageId) && !loadExact(9)) return false;
    // Without an application the catalogue is loaded but not installed, and the result is still
    // true. Installing does not transfer ownership, so this object must live as long as its texts
    // are needed.
    if (application) application->installTranslator(this);
    return true;
}

bool CustomTranslator::LoadTranslation(QCoreApplication* application, const QString& baseName) {
    return LoadTranslationFrom(application, TranslationFolder(), baseName, UiLanguageId());
}
