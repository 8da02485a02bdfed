/*
 * Shows the about page for either a TWAIN or an ISIS data source. Update picks the view from the
 * source type, shows the matching frames and fills them: the TWAIN view takes its version from
 * ProductInfo.ini or else from the library's version resource, and the ISIS view is filled from
 * component records through AboutIsis. Certified ISIS data also creates a logo animation, which
 * the show and hide events start and stop and which the page deletes itself.
 */
#include "gui/twsourcegui/dialogs/VersionDialog.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/dialogs/AboutIsis.h"
#include "gui/twsourcegui/dialogs/Ui_VersionDialog.h"

#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/module/VersionInfo.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHideEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QLabel>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Key "Version1" of section "Version" of ProductInfo.ini in the
// installation folder; empty when there is none.
std::string ProductVersion(const std::string& folder) {
    // Room for 260 characters and the terminator. Zero filling makes the result an empty string if
    // nothing is written.
    char text[261] = {};
    plat::GetPrivateProfileString("Version", "Version1", "", text, sizeof text, (folder + "/ProductInfo.ini").c_str());
    return text;
}

// The FileVersion of twsource in the installation folder by the first
// translation of its version block: 0 without a version resource, -1 when
// the block cannot be read or queried, else 1 with the text.
int FileVersion(const std::string& folder, std::string* text) {
    const std::u16string file = plat::Utf8ToUtf16(folder + "/twsource.dll");
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(reinterpret_cast<const plat::WCHAR*>(file.c_str()), nullptr);
    if (size == 0) return 0;
    // VerQueryValueW returns pointers into this block, so it must stay alive until the text has
    // been copied out below.
    std::vector<unsigned char> block(size);
    if (!plat::GetFileVersionInfoW(reinterpret_cast<const plat::WCHAR*>(file.c_str()), 0, size, block.data())) return -1;
    void* value = nullptr;
    plat::UINT length = 0;
    const std::u16string translation = u"\\VarFileInfo\\Translation";
    if (!plat::VerQueryValueW(block.data(), reinterpret_cast<const plat::WCHAR*>(translation.c_str()), &value, &length) ||
        length < 4)
        return -1;
    // The translation entry is a pair of 16-bit words, language and code page. The check for 4
    // bytes above guarantees that both can be read.
    const auto* pair = static_cast<const uint16_t*>(value);
    char query[64];
    // The words become eight hex digits: 0x0411 and 0x04b0 give
    // \StringFileInfo\041104b0\FileVersion. That path is always 36 characters long and fits the
    // buffer.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    const std::u16string wide = plat::Utf8ToUtf16(query);
    if (!plat::VerQueryValueW(block.data(), reinterpret_cast<const plat::WCHAR*>(wide.c_str()), &value, &length) ||
        length == 0)
        return -1;
    *text = plat::Utf16ToUtf8(std::u16string(static_cast<const char16_t*>(value)));
    return 1;
}

}  // namespace

VersionDialog::VersionDialog(QWidget* parent)
    : SettingStyleSheetWidget(parent), logo(nullptr), isisRecords(nullptr), isisRecordCount(0),
      ui(std::make_unique<Ui_VersionDialog>()) {
    ui->setupUi(this);
}

// logo is a plain owning pointer and stays null unless a certified ISIS page was filled; deleting
// null does nothing.
VersionDialog::~VersionDialog() { delete logo; }

void VersionDialog::SetProductText(const QString& text) { ui->label_ProductName->setText(text); }

// Layout direction does not move these labels' explicit alignment by itself in the wanted way for
// wrapped product and ISIS texts, so it is set here; in a left-to-right layout nothing is touched.
void VersionDialog::ApplyRightToLeft() {
    if (layoutDirection() != Qt::RightToLeft) return;
    for (QLabel* label : {ui->label_ProductName, ui->label_IsisVersionL1, ui->label_IsisVersionL2,
                          ui->label_NotCerfified, ui->label_IsisNotice, ui->label_Legal})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The two groups are exact opposites: true shows the three TWAIN parts and hides the seven ISIS
// parts, false does the reverse. The lines switch together with their frames so that none is left
// standing between hidden blocks.
void VersionDialog::ShowTwainParts(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(ui->AboutTwainVersionFrame), static_cast<QWidget*>(ui->line_Twain),
                       static_cast<QWidget*>(ui->AboutTwainLogoFrame)})
        w->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(ui->AboutIsisVersionFrame), static_cast<QWidget*>(ui->line_IsisLogo),
                       static_cast<QWidget*>(ui->AboutIsisLogoFrame), static_cast<QWidget*>(ui->line_IsisComponents),
                       static_cast<QWidget*>(ui->AboutIsisComponentFrame), static_cast<QWidget*>(ui->line_IsisNotice),
                       static_cast<QWidget*>(ui->AboutIsisNoticeFrame)})
        w->setVisible(!on);
}

// Type 0 selects TWAIN and ignores the records; type 1 selects ISIS. Another value leaves the
// visible parts and their texts as they were.
void VersionDialog::Update(int dsType, const char* records, int count) {
    ApplyRightToLeft();
    if (dsType == 0) {
        ShowTwainParts(true);
        if (!ReadProductVersion()) ReadFileVersion();
    } else if (dsType == 1) {
        // Stored first, because FillIsisPage takes no arguments and reads these members.
        isisRecords = records;
        isisRecordCount = count;
        ShowTwainParts(false);
        FillIsisPage();
    }
    ui->label_BuildTime->hide();
}

// Writes the label only on success. An unknown folder or an empty entry returns false with the
// label unchanged, and Update then falls back to ReadFileVersion.
bool VersionDialog::ReadProductVersion() {
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder) || folder.empty()) return false;
    const std::string version = ProductVersion(folder);
    if (version.empty()) return false;
    ui->label_Version->setText(FormatVersion(version.c_str()));
    return true;
}

void VersionDialog::ReadFileVersion() {
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder)) folder.clear();
    std::string version;
    // An unknown folder counts as having no version resource, so both cases clear the label. A
    // result of -1 matches neither branch below and leaves the earlier text in place.
    const int found = folder.empty() ? 0 : FileVersion(folder, &version);
    if (found == 0) ui->label_Version->setText(QString());
    else if (found > 0) ui->label_Version->setText(FormatVersion(version.c_str()));
}

void VersionDialog::FillIsisPage() {
    AboutIsis about(isisRecords, isisRecordCount);
    ui->label_IsisVersionL1->setText(about.GetVersionLine(0));
    ui->label_IsisVersionL2->setText(about.GetVersionLine(1));
    // Filling again replaces the earlier animation.
    delete logo;
    // The uncertified branch creates no animation, and the show and hide events and the destructor
    // test or delete this pointer, so it must not keep the old address.
    logo = nullptr;
    if (about.IsCertified()) {
        ui->label_NotCerfified->setVisible(true);
        ui->label_NotCerfified->setText(QString());
        // The animation is only prepared here, with its four frames and the target label;
        // showEvent starts it.
        logo = new AboutIsisLogo;
        for (const char* frame : {":/AddHookMode/Resources/Isis/Logo/cert1.png", ":/AddHookMode/Resources/Isis/Logo/cert2.png",
                                  ":/AddHookMode/Resources/Isis/Logo/cert3.png", ":/AddHookMode/Resources/Isis/Logo/cert4.png"})
            logo->AddFrame(QPixmap(QLatin1String(frame)));
        logo->AddLabel(ui->label_IsisLogo);
        logo->SetInterval(500);
    } else {
        ui->label_NotCerfified->setVisible(true);
        ui->label_NotCerfified->setText(AboutIsis::NotCertifiedText());
        ui->label_IsisLogo->setPixmap(QPixmap(QStringLiteral(":/AddHookMode/Resources/Isis/Logo/not-cert.png")));
    }
    QTableWidget* table = ui->tableWidget_ComponentsInformation;
    // Clearing removes the items but keeps the table's dimensions, so the row and column counts
    // are set again afterwards.
    table->clear();
    IsisComponentInformationTableList* components = about.GetComponents();
    table->setRowCount(components->Count());
    table->setColumnCount(2);
    QFont font = table->font();
    font.setFamilies({QStringLiteral("Meiryo")});
    for (int i = 0; i < components->Count(); ++i) {
        const char* texts[2] = {components->GetName(i), components->GetValue(i)};
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(QString::fromLocal8Bit(texts[c]));
            item->setFont(font);
            // The table takes ownership of the item and deletes it on the next clear or with the
            // table.
            table->setItem(i, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Caps the table at the height of its rows, taking the first row as the measure: five rows of
    // 20 pixels give 100. It must follow resizeRowsToContents, which can change the row height,
    // and without components there is no row 0 to measure.
    if (components->Count() > 0) table->setMaximumHeight(table->rowHeight(0) * components->Count());
    table->adjustSize();
    ui->label_IsisNotice->setText(AboutIsis::LegalNoticeText());
    ui->label_IsisNotice->adjustSize();
}

void VersionDialog::ApplyStyleSheet() {
    ui->tableWidget_ComponentsInformation->setStyleSheet(QStringLiteral("QFrame{background-color: rgb(200,200,200);}"));
}

void VersionDialog::showEvent(QShowEvent* event) {
    // logo is null on the TWAIN page and on an uncertified ISIS page, so there may be nothing to
    // start.
    if (logo) logo->Start();
    SettingStyleSheetWidget::showEvent(event);
}

void VersionDialog::hideEvent(QHideEvent* event) {
    // Keeps the animation from running on while the page is hidden; the next showEvent starts it
    // again.
    if (logo) logo->Stop();
    QWidget::hideEvent(event);
}

QString VersionDialog::FormatVersion(const char* text) {
    const QString decoded = QString::fromLocal8Bit(text ? text : "");
    const QStringList parts = decoded.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4) return decoded;
    return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2] + QStringLiteral(" (") +
           QCoreApplication::translate("VersionDialog", "Build") + QLatin1Char(' ') + parts[3] + QLatin1Char(')');
}
