#include "gui/twsourcegui/dialogs/VersionDialog.h"

#include "gui/twsourcegui/CommonLibrary.h"

#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/module/VersionInfo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Key "Version1" of section "Version" of ProductInfo.ini in the
// installation folder; empty when there is none.
std::string ProductVersion(const std::string& folder) {
    char text[261] = {};
    plat::GetPrivateProfileString("Version", "Version1", "", text, sizeof text, (folder + "/ProductInfo.ini").c_str());
    return text;
}

// The FileVersion of twsource in the installation folder, by the first
// translation of its version block; empty without one.
std::string FileVersion(const std::string& folder) {
    const std::u16string file = plat::Utf8ToUtf16(folder + "/twsource.dll");
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(reinterpret_cast<const plat::WCHAR*>(file.c_str()), nullptr);
    if (size == 0) return "";
    std::vector<unsigned char> block(size);
    if (!plat::GetFileVersionInfoW(reinterpret_cast<const plat::WCHAR*>(file.c_str()), 0, size, block.data())) return "";
    void* value = nullptr;
    plat::UINT length = 0;
    const std::u16string translation = u"\\VarFileInfo\\Translation";
    if (!plat::VerQueryValueW(block.data(), reinterpret_cast<const plat::WCHAR*>(translation.c_str()), &value, &length) ||
        length < 4)
        return "";
    const auto* pair = static_cast<const uint16_t*>(value);
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    const std::u16string wide = plat::Utf8ToUtf16(query);
    if (!plat::VerQueryValueW(block.data(), reinterpret_cast<const plat::WCHAR*>(wide.c_str()), &value, &length) ||
        length == 0)
        return "";
    return plat::Utf16ToUtf8(std::u16string(static_cast<const char16_t*>(value)));
}

}  // namespace

VersionDialog::VersionDialog(QWidget* parent)
    : QWidget(parent), m_Product(new QLabel(this)), m_VersionRow(new QWidget(this)), m_Version(new QLabel),
      m_Legal(new QLabel(this)) {
    m_Product->setObjectName(QStringLiteral("label_ProductName"));
    m_Product->setWordWrap(true);
    auto* row = new QHBoxLayout(m_VersionRow);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(new QLabel(QCoreApplication::translate("VersionDialog", "Version"), m_VersionRow));
    m_Version->setObjectName(QStringLiteral("label_Version"));
    row->addWidget(m_Version, 1);
    m_Legal->setObjectName(QStringLiteral("label_Legal"));
    m_Legal->setWordWrap(true);
    m_Legal->setText(QStringLiteral("Korvane scanner software"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_Product);
    layout->addWidget(m_VersionRow);
    layout->addWidget(m_Legal);
    layout->addStretch();
}

void VersionDialog::SetProductText(const QString& text) { m_Product->setText(text); }

void VersionDialog::Update(int dsType, const char*, int) {
    const bool twain = dsType == 0;
    m_VersionRow->setVisible(twain);
    m_Legal->setVisible(twain);
    if (!twain) return;
    if (layoutDirection() == Qt::RightToLeft) {
        m_Product->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_Legal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder)) folder.clear();
    std::string version = folder.empty() ? std::string() : ProductVersion(folder);
    if (version.empty() && !folder.empty()) version = FileVersion(folder);
    m_Version->setText(FormatVersion(version.c_str()));
}

QString VersionDialog::FormatVersion(const char* text) {
    const QString decoded = QString::fromLocal8Bit(text ? text : "");
    const QStringList parts = decoded.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4) return decoded;
    return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2] + QStringLiteral(" (") +
           QCoreApplication::translate("VersionDialog", "Build") + QLatin1Char(' ') + parts[3] + QLatin1Char(')');
}
