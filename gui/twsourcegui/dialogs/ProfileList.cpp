/*
 * Turns the raw records of a store enumeration into list entries, writes and reads the text of
 * such an entry, and loads profiles through the GUI object. The text is what links a list row to
 * its profile: ProfileItemText puts the id in front and LoadChosenProfile gets it back through
 * ParseProfileItem, so both must be given the same separator. Both load functions make a profile
 * current only after its load returned 0.
 */
#include "gui/twsourcegui/dialogs/ProfileList.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/QtUi.h"
#include "source/engine/ScanSetting.h"

#include "platform/base/Text.h"

#include <QCoreApplication>

// The names are copied into the entries, so the caller may free the list as soon as this returns.
std::vector<GuiProfileEntry> ReadProfileList(const void* list, uint32_t count, uint16_t language) {
    std::vector<GuiProfileEntry> entries;
    if (!list) return entries;
    const bool cp932 = twsourcegui::common::CodePage(language) == 932;
    const auto* records = static_cast<const SettingEnumRecord*>(list);
    for (uint32_t i = 0; i < count; ++i) {
        // A null name becomes an empty one. Code page 932 names are converted to UTF-8 first; for
        // other languages the bytes are read as UTF-8 as they stand.
        const char* name = static_cast<const char*>(records[i].name);
        const std::string text = !name ? std::string() : cp932 ? plat::Cp932ToUtf8(name) : std::string(name);
        entries.push_back({records[i].id, records[i].current, QString::fromUtf8(text.c_str())});
    }
    return entries;
}

// With the separator " : ", id 7 and name Photo give "007 : Photo"; id 1000 keeps its four digits.
QString ProfileItemText(uint32_t id, const QString& name, const QString& separator) {
    return QString::asprintf("%03d", static_cast<int>(id)) + separator + name;
}

bool ParseProfileItem(const QString& text, const QString& separator, int32_t* id, QString* name) {
    // The first separator counts, so a name may contain it: "007 : A : B" gives id 7 and name "A :
    // B". The number is read in base 10, so the leading zeros don't matter.
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return false;
    *id = text.left(at).toInt(nullptr, 10);
    *name = text.mid(at + separator.size());
    return true;
}

// Error 120, for example, ends the message with "0x00000078".
QString ProfileFailureText(const char* text, uint32_t error) {
    return QCoreApplication::translate("QObject", text) + QCoreApplication::translate("QObject", "\nDetail code: ") +
           QString::asprintf("0x%08x", error);
}

namespace {
constexpr uint32_t kWarning = 2, kOk = 0x400;
}  // namespace

bool LoadChosenProfile(QT_UI* ui, QWidget* parent, const QString& entryText, const QString& separator) {
    int32_t id = 0;
    QString name;
    ParseProfileItem(entryText, separator, &id, &name);
    if (const uint32_t error = ui->LoadProfile(static_cast<uint32_t>(id))) {
        ui->MessageBoxA(parent, kWarning, ui->GetMessageTitle(), ProfileFailureText("Failed to load the profile.", error),
                        kOk);
        return false;
    }
    ui->SetCurrentProfileIndex(id);
    return true;
}

bool ReloadInitialProfile(QT_UI* ui, QWidget* parent) {
    const int32_t initial = ui->GetInitialProfileIndex();
    if (ui->LoadProfile(static_cast<uint32_t>(initial)) != 0) {
        ui->MessageBoxA(parent, kWarning, ui->GetMessageTitle(), QCoreApplication::translate("QObject", "Failed to reset."),
                        kOk);
        return false;
    }
    // Reached only after a successful load; a failed one returns before the current index, the
    // stored settings or the lists are touched here.
    ui->SetCurrentProfileIndex(initial);
    ui->SaveCurrentSetting();
    ui->UpdateProfileList();
    return true;
}
