#include "gui/twsourcegui/widgets/CustomMessageLabel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr char kInformationIcon[] = ":/AddHookMode/Resources/Vondra Icons/Header Icon/infomation.png";

QString KindText(int kind) {
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("CustomMessageLabel", "Some items are disabled when the following items are selected."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "Disabled when the following items are selected."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "The scanning speed will slow down when [On (Advanced)] is selected."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "The scanning speed will slow down when [On] is selected."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "This setting may not valid."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "No effect when scanning with flatbed."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "Some items may have no effect when scanning with flatbed."),
        QT_TRANSLATE_NOOP("CustomMessageLabel",
                          "The same settings will be applied to both carrier sheet and standard paper."),
        QT_TRANSLATE_NOOP("CustomMessageLabel", "Disabled when detecting multifeed with different paper lengths."),
    };
    return QCoreApplication::translate("CustomMessageLabel", texts[kind - 1]);
}

}  // namespace

CustomMessageLabel::CustomMessageLabel(QWidget* parent) : SettingStyleSheetWidget(parent), m_Kind(0) {
    setObjectName(QStringLiteral("CustomMessageLabel"));
    resize(369, 52);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowTitle(QStringLiteral("CustomMessageLabel"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("MainFrame"));
    auto* horizontal = new QHBoxLayout(frame);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(5);
    horizontal->setContentsMargins(5, 0, 5, 0);
    m_Icon = new QLabel(frame);
    m_Icon->setObjectName(QStringLiteral("IconLabel"));
    m_Icon->setFixedWidth(18);
    m_Icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Text = new QLabel(frame);
    m_Text->setObjectName(QStringLiteral("TextLabel"));
    QFont font = m_Text->font();
    font.setFamily(QString::fromUtf8("メイリオ"));
    m_Text->setFont(font);
    m_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Text->setWordWrap(true);
    horizontal->addWidget(m_Icon);
    horizontal->addWidget(m_Text);
    vertical->addWidget(frame);
}

void CustomMessageLabel::ApplyStyleSheet() {
    setStyleSheet(QStringLiteral("border-style: solid; border-width: 1px; border-radius: 4px; border-color: rgb(122,122,122);"));
    m_Icon->setStyleSheet(QStringLiteral("border-style: none; image-position: top; padding-top: 6px;"));
    m_Text->setStyleSheet(QStringLiteral("border-style: none; \ncolor: rgb(0,0,0);"));
    m_Text->setContentsMargins(5, 5, 5, 5);
}

void CustomMessageLabel::SetMessageKind(int kind) {
    m_Kind = kind;
    if (kind < 1 || kind > 10) return;
    SetIcon(kInformationIcon);
    if (kind <= 9) SetText(KindText(kind));
}

void CustomMessageLabel::SetText(const QString& text) { m_Text->setText(text); }

QString CustomMessageLabel::Text() const { return m_Text->text(); }

void CustomMessageLabel::SetIcon(const QString& resourcePath) { m_Icon->setPixmap(QPixmap(resourcePath)); }

void CustomMessageLabel::SwitchToKind2() {
    if (m_Kind == 1) SetMessageKind(2);
}

void CustomMessageLabel::AppendText(const QString& text) {
    if (m_Kind == 1 || m_Kind == 2 || m_Kind == 5) m_Text->setText(m_Text->text() + text);
}
