#include "gui/twsourcegui/DriverTitleName.h"

#include "gui/twsourcegui/SourceAccess.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "platform/twain/TwainTypes.h"

#include <cstring>

namespace {
const TW_IDENTITY* Identity() {
    const SourceFunctions& s = twsourcegui::Source();
    return s.sourceIdentity ? s.sourceIdentity() : nullptr;
}
bool IsIsis(CTWAINDS_Vondra* source) {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getDsType && s.getDsType(source) == 1;
}
QString Text(const char* field, size_t size) { return QString::fromLocal8Bit(field, static_cast<qsizetype>(strnlen(field, size))); }
}  // namespace

DriverTitleName::DriverTitleName(CTWAINDS_Vondra* source) : m_Source(source), m_ModelText{} {}

QString DriverTitleName::GetMessageTitle() const {
    const TW_IDENTITY* id = Identity();
    return id ? Text(id->ProductFamily, sizeof id->ProductFamily) : QString();
}

QString DriverTitleName::GetDriverTitle() {
    if (m_DriverTitle.isEmpty()) {
        const QString personality = IsIsis(m_Source)            ? QStringLiteral("ISIS")
                                    : twsourcegui::common::Is64BitTwain() ? QStringLiteral("TWAIN x64")
                                                                : QStringLiteral("TWAIN");
        m_DriverTitle = QStringLiteral("%1 (%2)").arg(GetMessageTitle(), personality);
    }
    return m_DriverTitle;
}

QString DriverTitleName::GetWindowTitle() {
    if (m_WindowTitle.isEmpty()) {
        const TW_IDENTITY* id = Identity();
        char product[sizeof(TW_STR32) + 1] = {};
        if (id) std::memcpy(product, id->ProductName, sizeof id->ProductName);
        if (!id || twsourcegui::common::ModelText(product, 32, IsIsis(m_Source), m_ModelText) != 1) m_ModelText[0] = '\0';
        m_WindowTitle = GetDriverTitle() + QStringLiteral(" - ") + Text(m_ModelText, sizeof m_ModelText);
    }
    return m_WindowTitle;
}

QIcon DriverTitleName::GetWindowIcon() { return QIcon(QStringLiteral(":/AddHookMode/Resources/qel.png")); }
