/*
 * Builds the buttons of the settings window from labels laid out inside a push button, so caption,
 * value and check mark are coloured separately from the button's own style sheet. SetChecked sets
 * the checked state and the label colours together, and toggled is connected to it so that both
 * stay in step. A level 3 button reports a choice with ValueChanged, from a left press or from
 * focus handed over by an arrow key, and leaves its checked state to whoever calls SetChecked.
 * Event filters on levels 2 and 3 catch Tab and Backtab before Qt's own focus handling.
 */
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr char kCheckMark[] = ":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/check_blue.png";
constexpr char kFocusRule[] =
    "QPushButton:focus{outline-style:dotted;outline-width:1px;outline-offset:-1px;outline-color:rgb(20,20,20);}";

// The %1 takes a complete rgb() text. The disabled grey is fixed, so a disabled label looks the
// same whether checked or not.
QString LabelColour(const char* rgb) {
    return QString("QLabel{color:%1;}QLabel:disabled{color:rgb(120,120,120);}").arg(rgb);
}

// The caption colour of a level's label: [checked][theme].
QString Lv1Colour(bool checked) {
    // Only theme index 1 is told apart; any other index takes the second value. An unchecked label
    // is rgb(25,25,25) in theme 0 and white in theme 1.
    if (checked) return LabelColour(ColorThemeIndex == 1 ? "rgb(0,0,0)" : "rgb(255,255,255)");
    return LabelColour(ColorThemeIndex == 1 ? "rgb(255,255,255)" : "rgb(25,25,25)");
}
QString Lv2Colour(bool checked) {
    if (checked) return LabelColour(ColorThemeIndex == 1 ? "rgb(0,0,0)" : "rgb(255,255,255)");
    return LabelColour(ColorThemeIndex == 1 ? "rgb(255,255,255)" : "rgb(0,0,0)");
}
// The level 3 sheet gives a checked button a light background, not a blue one, so the choice shows
// as coloured text: orange in theme 1, blue otherwise.
QString Lv3Colour(bool checked) {
    if (checked)
        return ColorThemeIndex == 1
                   ? QStringLiteral("QLabel{color: rgb(254, 160, 25);}QLabel:disabled{color:rgb(120,120,120);}")
                   : LabelColour("rgb(1,30,245)");
    return LabelColour(ColorThemeIndex == 1 ? "rgb(255,255,255)" : "rgb(0,0,0)");
}

// The target must not be null. The attribute marks the focus change as one made by keyboard.
void MoveFocus(QWidget* target, Qt::FocusReason reason) {
    target->setFocus(reason);
    target->setAttribute(Qt::WA_KeyboardFocusChange);
}

// Tab and Backtab leave the button for the next stop of the window.
bool TabAway(QWidget* button, QEvent* event, bool stopAtGroupBox) {
    // Called from event filters, which see the key before QWidget::event, where Qt would move the
    // focus itself. Returning true consumes the key, so the focus moves once; other events return
    // false and go on as usual.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    const bool forward = key == Qt::Key_Tab;
    MoveFocus(FindFocusTarget(button, forward, stopAtGroupBox), forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace

// ---- level 1 ----

Lv1CustomButton::Lv1CustomButton(QWidget* parent) : SettingStyleSheetPushButton(parent) {
    setObjectName(QStringLiteral("Lv1CustomButton"));
    setWindowModality(Qt::NonModal);
    resize(226, 30);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFixedHeight(30);
    setAutoFillBackground(false);
    setStyleSheet(QString());
    setIconSize(QSize(25, 20));
    setWindowTitle(QStringLiteral("Lv1CustomButton"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(6);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    frame->setFixedHeight(30);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    auto* padding = new QFrame(frame);
    padding->setObjectName(QStringLiteral("PaddingFrame"));
    padding->setMinimumWidth(10);
    // The text lives in this label and not in the button, so QPushButton::text() does not return
    // it; use SetText and GetText.
    m_Label = new QLabel(frame);
    m_Label->setObjectName(QStringLiteral("Lv1Label"));
    m_Label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_Label->setFixedHeight(30);
    m_Label->setFont(FormFont(9));
    m_Label->setTextFormat(Qt::AutoText);
    m_Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(padding);
    row->addWidget(m_Label);
    frameLayout->addLayout(row);
    outer->addWidget(frame);
    setCheckable(true);
    outer->setContentsMargins(5, 0, 5, 0);
}

void Lv1CustomButton::ApplyStyleSheet() {
    // Runs at the first show, so the layout direction must be set before then. Until the
    // connection below is made, a plain setChecked leaves the label colour as it was and only
    // SetChecked changes it. Calling this method a second time would connect the slot twice.
    setStyleSheet(layoutDirection() == Qt::RightToLeft ? StyleSheet(StyleSheetId::Lv1ButtonRtlStyleSheet)
                                                       : StyleSheet(StyleSheetId::Lv1ButtonStyleSheet));
    connect(this, SIGNAL(toggled(bool)), this, SLOT(SetChecked(bool)));
}

void Lv1CustomButton::SetChecked(bool checked) {
    // When toggled leads here the state is already equal, so setChecked emits nothing and the
    // chain ends. A direct call with a new state emits toggled, which enters here once more and
    // sets the same colour.
    setChecked(checked);
    m_Label->setStyleSheet(Lv1Colour(checked));
}

void Lv1CustomButton::SetText(const QString& text) { m_Label->setText(text); }
QString Lv1CustomButton::GetText() const { return m_Label->text(); }

// ---- level 2 ----

Lv2CustomButton::Lv2CustomButton(QWidget* parent) : SettingStyleSheetPushButton(parent) {
    setObjectName(QStringLiteral("Lv2CustomButton"));
    setWindowModality(Qt::NonModal);
    resize(369, 55);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumHeight(50);
    setFont(FormFont());
    setWindowTitle(QStringLiteral("Lv2CustomButton"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(6);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    m_Icon = new QLabel(frame);
    m_Icon->setObjectName(QStringLiteral("label_Lv2Icon"));
    m_Icon->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_Icon->setMinimumSize(32, 32);
    m_Icon->setMaximumWidth(32);
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, column->contentsMargins().top(), column->contentsMargins().right(),
                               column->contentsMargins().bottom());
    m_Caption = new QLabel(frame);
    m_Caption->setObjectName(QStringLiteral("Lv2Label"));
    m_Caption->setMinimumHeight(14);
    m_Caption->setMaximumHeight(21);
    m_Caption->setFont(FormFont(9));
    m_Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Caption->setWordWrap(false);
    m_Value = new QLabel(frame);
    m_Value->setObjectName(QStringLiteral("Lv3Label"));
    m_Value->setMinimumHeight(14);
    m_Value->setMaximumHeight(21);
    QFont valueFont = FormFont(8);
    valueFont.setBold(false);
    m_Value->setFont(valueFont);
    m_Value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Value->setMargin(0);
    column->addWidget(m_Caption);
    column->addWidget(m_Value);
    row->addWidget(m_Icon);
    row->addLayout(column);
    frameLayout->addLayout(row);
    outer->addWidget(frame);
    // The button filters its own events, so that eventFilter gets Tab before QWidget::event acts
    // on it.
    installEventFilter(this);
    outer->setContentsMargins(10, 0, 10, 0);
}

void Lv2CustomButton::ApplyStyleSheet() {
    setStyleSheet(StyleSheet(StyleSheetId::Lv2ButtonStyleSheet));
    connect(this, SIGNAL(toggled(bool)), this, SLOT(SetChecked(bool)));
}

// setChecked works only on a checkable button, and the constructor does not make it one, so the
// creator must call setCheckable for the state to be kept. The label colours follow the argument
// either way.
void Lv2CustomButton::SetChecked(bool checked) {
    setChecked(checked);
    m_Caption->setStyleSheet(Lv2Colour(checked));
    m_Value->setStyleSheet(Lv2Colour(checked));
}

void Lv2CustomButton::SetCaption(const QString& text) { m_Caption->setText(text); }
QString Lv2CustomButton::GetTitle() const { return m_Caption->text(); }
void Lv2CustomButton::SetValueText(const QString& text) { m_Value->setText(text); }
QString Lv2CustomButton::GetValueText() const { return m_Value->text(); }
// Greys the value label alone; the button itself can still be used.
void Lv2CustomButton::SetValueEnabled(bool enabled) { m_Value->setEnabled(enabled); }
// The section icons are drawn larger than the 32-pixel place they take:
// scaled to it whole, not cut at its right edge.
void Lv2CustomButton::SetIcon(const QString& resourcePath) {
    // A 64 by 40 picture becomes 32 by 20, while a 24 by 24 one is shown as it is, since small
    // icons are not enlarged. The limit comes from the label's maximum width. A path that cannot
    // be loaded gives a null pixmap of size 0, which skips the scaling and clears the icon.
    const QPixmap icon(resourcePath);
    const int side = m_Icon->maximumWidth();
    m_Icon->setPixmap(icon.width() > side || icon.height() > side
                          ? icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : icon);
    m_Icon->setAlignment(Qt::AlignCenter);
}

bool Lv2CustomButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && TabAway(this, event, false)) return true;
    return SettingStyleSheetPushButton::eventFilter(watched, event);
}

// ---- level 3 ----

Lv3CustomButton::Lv3CustomButton(QWidget* parent)
    : SettingStyleSheetPushButton(parent), m_Up(this), m_Down(this), m_EnabledFlag(true) {
    // m_Up and m_Down start as the button itself, so an arrow key on a button not yet linked stays
    // there and has no null pointer to follow.
    setObjectName(QStringLiteral("Lv3CustomButton"));
    resize(267, 26);
    setFixedHeight(26);
    setFont(FormFont());
    setAutoFillBackground(true);
    setCheckable(true);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_Label = new QLabel(this);
    m_Label->setObjectName(QStringLiteral("Lv3Label"));
    m_Label->setFixedHeight(21);
    m_Label->setFont(font());
    m_Check = new QLabel(this);
    m_Check->setObjectName(QStringLiteral("Lv3CheckLabel"));
    m_Check->setFixedSize(16, 21);
    m_Check->setAlignment(Qt::AlignCenter);
    row->addWidget(m_Label);
    row->addWidget(m_Check);
    installEventFilter(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    // Connected here and not in ApplyStyleSheet, so the label colour and check mark follow the
    // state even before the first show.
    connect(this, SIGNAL(toggled(bool)), this, SLOT(SetChecked(bool)));
}

void Lv3CustomButton::ApplyStyleSheet() { setStyleSheet(StyleSheet(StyleSheetId::Lv3ButtonStyleSheet)); }

void Lv3CustomButton::SetChecked(bool checked) {
    setChecked(checked);
    m_Label->setStyleSheet(Lv3Colour(checked));
    m_Check->setPixmap(checked ? QPixmap(kCheckMark) : QPixmap());
}

void Lv3CustomButton::SetText(const QString& text) {
    m_Label->setText(text);
    // The text sits in a child label, so the button needs this name for screen readers to announce
    // it.
    setAccessibleName(text);
}

QString Lv3CustomButton::GetText() const { return m_Label->text(); }

void Lv3CustomButton::SetEnabled(bool enabled) {
    // The flag keeps what was asked of this button alone, whereas isEnabled() also turns false
    // when a parent is disabled. PushButtonList links neighbours by the flag.
    m_EnabledFlag = enabled;
    setEnabled(enabled);
}

bool Lv3CustomButton::event(QEvent* event) {
    // The wheel scrolls the page instead of stopping at the button.
    if (event->type() == QEvent::Wheel)
        return parentWidget() ? QCoreApplication::sendEvent(parentWidget(), event) : false;
    return SettingStyleSheetPushButton::event(event);
}

void Lv3CustomButton::mousePressEvent(QMouseEvent* event) {
    // The base handler is not called, so a click neither presses nor toggles the button. Focus
    // with the mouse reason reports nothing in focusInEvent, which leaves the one ValueChanged
    // below.
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    emit ValueChanged(id);
}

void Lv3CustomButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // The base class would press and toggle the button on Space without sending ValueChanged.
    case Qt::Key_Space: event->ignore(); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QWidget* next = event->key() == Qt::Key_Up ? m_Up : m_Down;
        // The order matters at the ends of the list, where next is this button: NoFocus first and
        // StrongFocus second keep it reachable by Tab. Otherwise the pair moves the Tab stop along
        // with the focus. setFocus then gives the neighbour OtherFocusReason, and its focusInEvent
        // reports the choice; on a button that already has the focus it does nothing, so no value
        // is reported.
        setFocusPolicy(Qt::NoFocus);
        next->setFocusPolicy(Qt::StrongFocus);
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    default: SettingStyleSheetPushButton::keyPressEvent(event);
    }
}

void Lv3CustomButton::focusInEvent(QFocusEvent* event) {
    // The reason decides whether focus means a choice. Tab and Backtab only add the dotted
    // outline, OtherFocusReason reports the value, and the rest, such as mouse or window
    // activation, report nothing. A plain setFocus() without an argument uses OtherFocusReason
    // too, so calling it on this button can send ValueChanged.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        setStyleSheet(styleSheet() + kFocusRule);
        setFocus(event->reason());
        setAttribute(Qt::WA_KeyboardFocusChange);
        event->accept();
        return;
    case Qt::OtherFocusReason:
        emit ValueChanged(id);
        event->accept();
        return;
    default: event->ignore(); return;
    }
}

bool Lv3CustomButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && TabAway(this, event, true)) return true;
    return SettingStyleSheetPushButton::eventFilter(watched, event);
}

NavigationButton::NavigationButton(QWidget* parent) : Lv3CustomButton(parent) {
    setCheckable(true);
    // Keeps the 5-pixel margin only where reading starts: left normally, right in a mirrored
    // layout (QMargins takes left, top, right, bottom). The direction is read once, at
    // construction.
    if (layout())
        layout()->setContentsMargins(layoutDirection() == Qt::RightToLeft ? QMargins(0, 0, 5, 0) : QMargins(5, 0, 0, 0));
}

TopButton::TopButton(QWidget* parent) : QPushButton(parent) { setStyleSheet(StyleSheet(StyleSheetId::FlatButtonStyleSheet)); }

void BottomButton::ApplyStyleSheet() {
    setFont(GuiFont());
    setStyleSheet(StyleSheet(StyleSheetId::BottomButtonStyleSheet));
}
