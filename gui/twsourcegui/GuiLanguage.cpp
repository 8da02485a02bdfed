#include "gui/twsourcegui/GuiLanguage.h"

#include "gui/twsourcegui/CommonLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace twsourcegui {
namespace {

// Where the catalogues lie and how their files are named.
class TranslatorFile {
public:
    explicit TranslatorFile(const char* prefix) : m_Prefix(prefix) {}
    QString FileName(const std::string& folder, const std::string& code) const {
        return QString::fromLocal8Bit(folder + "/" + m_Prefix + code + ".qm");
    }

private:
    const char* m_Prefix;
};

class CustomTranslator : public QTranslator, public TranslatorFile {
public:
    explicit CustomTranslator(const char* prefix) : TranslatorFile(prefix) {}
    // Loads exactly the file of the code; false when it is missing or unreadable.
    bool LoadCode(const std::string& folder, const std::string& code) {
        const QString file = FileName(folder, code);
        return QFile::exists(file) && load(file);
    }
};

CustomTranslator g_driver("qeldriver_");
CustomTranslator g_toolkit("QtLib_");
CustomTranslator g_toolTips("ToolTip_");
bool g_english = false;
char g_moduleText[261] = {};

}  // namespace

std::string LanguageCode(uint32_t number) {
    switch (number & 0xFFFF) {
    case 1: return "0401";
    case 7: return "0407";
    case 10: return "040A";
    case 12: return "040C";
    case 16: return "0410";
    case 17: return "0411";
    case 18: return "0412";
    case 22: return "0416";
    case 25: return "0419";
    case 31: return "041F";
    case 1028: return "0404";
    case 2052: return "0804";
    default: return "0409";
    }
}

int InstallCatalogues(const std::string& folder, uint32_t number) {
    int installed = 0;
    for (CustomTranslator* t : {&g_driver, &g_toolkit, &g_toolTips}) {
        QCoreApplication::removeTranslator(t);
        if (t->LoadCode(folder, LanguageCode(number)) || t->LoadCode(folder, LanguageCode(9))) {
            QCoreApplication::installTranslator(t);
            ++installed;
        }
    }
    g_english = number == 9;
    return installed;
}

void InitGuiLanguage() {
    std::string folder;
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
    if (path.size() >= sizeof g_moduleText) {
        g_moduleText[0] = '\0';
        return;
    }
    std::memcpy(g_moduleText, path.c_str(), path.size() + 1);
}

void GetStoredModuleText(char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const size_t n = std::min(std::strlen(g_moduleText), size - 1);
    std::memcpy(buffer, g_moduleText, n);
    buffer[n] = '\0';
}

}  // namespace twsourcegui
