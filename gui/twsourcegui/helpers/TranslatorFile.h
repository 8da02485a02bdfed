// The translation helpers that the settings GUI's companions compile too:
// language codes and the translation files of the installation's "trans"
// folder, and a translator that loads one catalogue with the English
// fallback.
#pragma once

#include <QString>
#include <QTranslator>

#include <cstdint>

class QCoreApplication;

class TranslatorFile {
public:
    // "0401", "0407", ... for the languages with catalogues, "0409" for
    // every other Windows language id.
    static QString LanguageCode(uint32_t languageId);
    // The installation folder + "/trans"; empty when the folder is unknown.
    static QString TranslationFolder();
    // base name + language code + ".qm".
    static QString TranslationFileName(const QString& baseName, uint32_t languageId);
    // True when the user interface language is English (id 9).
    static bool IsEnglishLanguage();
    // The user interface language id (the common library's answer for the
    // user's locale; English 9 when it cannot be asked).
    static uint32_t UiLanguageId();
};

class CustomTranslator : public QTranslator, public TranslatorFile {
public:
    CustomTranslator() : QTranslator(nullptr) {}
    // Loads base name's catalogue of the user's language, else its English
    // one, from the translation folder and installs it into the application;
    // false (nothing installed, nothing reported) when neither loads.
    bool LoadTranslation(QCoreApplication* application, const QString& baseName);
    // The same from a given folder for a given language.
    bool LoadTranslationFrom(QCoreApplication* application, const QString& folder, const QString& baseName,
                             uint32_t languageId);
};
