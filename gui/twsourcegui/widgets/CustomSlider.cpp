#include "gui/twsourcegui/widgets/CustomSlider.h"

#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"
#include "gui/twsourcegui/widgets/QDoubleSlider.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CustomSlider", text); }

QBoxLayout* Bare(QBoxLayout* layout, const char* name) {
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QFrame* Frame(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    return frame;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int points) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(FormFont(points));
    return label;
}

void SizeSpinBox(QAbstractSpinBox* box) {
    box->setMinimumSize(45, 20);
    box->setMaximumSize(68, 30);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setKeyboardTracking(false);
}

}  // namespace

CustomSlider::CustomSlider(QWidget* parent) : SettingStyleSheetWidget(parent), m_Guard(false) {
    setObjectName(QStringLiteral("CustomSlider"));
    resize(487, 70);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setFont(FormFont());
    setWindowTitle(Tr("CustomSlider"));
    auto* outer = Bare(new QVBoxLayout(this), "verticalLayout_2");
    m_Main = Frame(this, "frame_Main", QFrame::StyledPanel, QFrame::Sunken);
    m_Main->setLineWidth(3);
    auto* mainLayout = Bare(new QVBoxLayout(m_Main), "verticalLayout");
    m_Pages = new QStackedWidget(m_Main);
    m_Pages->setObjectName(QStringLiteral("stackedWidget"));
    m_Pages->setAutoFillBackground(false);

    // Page 0: real numbers (gamma).
    m_DoublePage = new QWidget();
    m_DoublePage->setObjectName(QStringLiteral("DoublePage"));
    auto* doubleRow = Bare(new QHBoxLayout(m_DoublePage), "horizontalLayout_2");
    QFrame* doubleFrame = Frame(m_DoublePage, "Doubleframe", QFrame::StyledPanel, QFrame::Raised);
    auto* doubleColumn = Bare(new QVBoxLayout(doubleFrame), "verticalLayout_3");
    QFrame* doubleTitle = Frame(doubleFrame, "DoubleTitleFrame", QFrame::NoFrame, QFrame::Plain);
    doubleTitle->setFixedHeight(22);
    auto* doubleTitleRow = Bare(new QHBoxLayout(doubleTitle), "horizontalLayout_6");
    QLabel* gamma = Label(doubleTitle, "label_Title_Gamma", Tr("Gamma"), 8);
    gamma->setMinimumHeight(20);
    gamma->setMaximumHeight(30);
    m_DoubleSpinBox = new QDoubleSpinBox(doubleTitle);
    m_DoubleSpinBox->setObjectName(QStringLiteral("DoubleSpinBox"));
    SizeSpinBox(m_DoubleSpinBox);
    m_DoubleSpinBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_DoubleSpinBox->setDecimals(2);
    m_DoubleSpinBox->setRange(0.1, 10);
    m_DoubleSpinBox->setSingleStep(0.01);
    doubleTitleRow->addWidget(gamma);
    doubleTitleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    doubleTitleRow->addWidget(m_DoubleSpinBox);
    m_DoubleSlider = new QDoubleSlider(doubleFrame);
    m_DoubleSlider->setObjectName(QStringLiteral("verticalSliderDouble"));
    m_DoubleSlider->setMaximumHeight(25);
    m_DoubleSlider->setRange(10, 1000);
    m_DoubleSlider->setPageStep(100);
    m_DoubleSlider->setSliderPosition(160);
    m_DoubleSlider->setTracking(true);
    m_DoubleSlider->setOrientation(Qt::Horizontal);
    m_DoubleSlider->setTickPosition(QSlider::TicksAbove);
    m_DoubleSlider->setTickInterval(100);
    QFrame* doubleLabels = Frame(doubleFrame, "frame_2", QFrame::StyledPanel, QFrame::Raised);
    doubleLabels->setFixedHeight(16);
    auto* doubleLabelRow = Bare(new QHBoxLayout(doubleLabels), "horizontalLayout_8");
    doubleLabelRow->addWidget(Label(doubleLabels, "LeftLabel_2", Tr("low"), 8));
    doubleLabelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    doubleLabelRow->addWidget(Label(doubleLabels, "RightLabel_2", Tr("high"), 8));
    doubleColumn->addWidget(doubleTitle);
    doubleColumn->addWidget(m_DoubleSlider);
    doubleColumn->addWidget(doubleLabels);
    doubleRow->addWidget(doubleFrame);
    m_Pages->addWidget(m_DoublePage);

    // Page 1: integers.
    m_IntPage = new QWidget();
    m_IntPage->setObjectName(QStringLiteral("IntPage"));
    auto* intRow = Bare(new QHBoxLayout(m_IntPage), "horizontalLayout_3");
    QFrame* intFrame = Frame(m_IntPage, "Intframe", QFrame::StyledPanel, QFrame::Raised);
    auto* intColumn = Bare(new QVBoxLayout(intFrame), "verticalLayout_4");
    QFrame* intTitle = Frame(intFrame, "IntTitleFrame", QFrame::NoFrame, QFrame::Plain);
    intTitle->setFixedHeight(22);
    auto* intTitleRow = Bare(new QHBoxLayout(intTitle), "horizontalLayout_5");
    m_Title = Label(intTitle, "label_Title", Tr("Title"), 8);
    m_Title->setMinimumHeight(20);
    m_Title->setMaximumHeight(30);
    m_IntSpinBox = new QSpinBox(intTitle);
    m_IntSpinBox->setObjectName(QStringLiteral("IntSpinBox"));
    SizeSpinBox(m_IntSpinBox);
    m_IntSpinBox->setRange(1, 255);
    m_IntSpinBox->setValue(128);
    intTitleRow->addWidget(m_Title);
    intTitleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    intTitleRow->addWidget(m_IntSpinBox);
    m_IntSlider = new QIntSlider(intFrame);
    m_IntSlider->setObjectName(QStringLiteral("verticalSliderInt"));
    m_IntSlider->setMaximumHeight(25);
    m_IntSlider->setRange(1, 255);
    m_IntSlider->setValue(128);
    m_IntSlider->setSliderPosition(128);
    m_IntSlider->setTracking(true);
    m_IntSlider->setOrientation(Qt::Horizontal);
    m_IntSlider->setInvertedAppearance(false);
    m_IntSlider->setTickPosition(QSlider::TicksAbove);
    m_IntSlider->setTickInterval(128);
    QFrame* intLabels = Frame(intFrame, "frame", QFrame::StyledPanel, QFrame::Raised);
    intLabels->setMinimumHeight(16);
    auto* intLabelRow = Bare(new QHBoxLayout(intLabels), "horizontalLayout_7");
    m_Left = Label(intLabels, "LeftLabel", Tr("TextLabel"), 8);
    m_Centre = Label(intLabels, "CenterLabel", Tr("TextLabel"), 8);
    m_Right = Label(intLabels, "RightLabel", Tr("TextLabel"), 8);
    intLabelRow->addWidget(m_Left);
    intLabelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    intLabelRow->addWidget(m_Centre);
    intLabelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    intLabelRow->addWidget(m_Right);
    intColumn->addWidget(intTitle);
    intColumn->addWidget(m_IntSlider);
    intColumn->addWidget(intLabels);
    intRow->addWidget(intFrame);
    m_Pages->addWidget(m_IntPage);

    mainLayout->addWidget(m_Pages);
    outer->addWidget(m_Main);
    m_Pages->setCurrentIndex(1);

    // The spin boxes drive their sliders; the sliders drive nothing back.
    connect(m_DoubleSpinBox, SIGNAL(valueChanged(double)), m_DoubleSlider, SLOT(setValue(double)));
    connect(m_IntSpinBox, SIGNAL(valueChanged(int)), m_IntSlider, SLOT(setValue(int)));
    QMetaObject::connectSlotsByName(this);

    adjustSize();
    setFixedSize(size());
    for (QWidget* w : {static_cast<QWidget*>(m_IntSpinBox), static_cast<QWidget*>(m_IntSlider),
                       static_cast<QWidget*>(m_DoubleSpinBox), static_cast<QWidget*>(m_DoubleSlider)}) {
        w->installEventFilter(this);
        w->setFocusPolicy(Qt::StrongFocus);
    }
    twsourcegui::ApplyEnglishLocale(m_IntSpinBox);
    twsourcegui::ApplyEnglishLocale(m_DoubleSpinBox);
}

void CustomSlider::ApplyStyleSheet() {
    m_Main->setStyleSheet(StyleSheet(layoutDirection() == Qt::RightToLeft ? StyleSheetId::SliderRtlStyleSheet
                                                                          : StyleSheetId::SliderStyleSheet));
}

void CustomSlider::SetLabels(const QString& caption, const QString& left, const QString& centre,
                             const QString& right) {
    m_Title->setText(caption);
    m_Left->setText(left);
    m_Centre->setText(centre);
    m_Right->setText(right);
}

QString CustomSlider::GetCaption() const { return m_Title->text(); }

bool CustomSlider::IsIntPage() const { return m_Pages->currentWidget() == m_IntPage; }

QString CustomSlider::GetValueText() const { return IsIntPage() ? m_IntSpinBox->text() : m_DoubleSpinBox->text(); }

void CustomSlider::SetIntRange(int minimum, int maximum, int singleStep, int pageStep, int tickInterval, int value) {
    m_Guard = true;
    m_Pages->setCurrentWidget(m_IntPage);
    m_IntSlider->setMinimum(minimum);
    m_IntSlider->setMaximum(maximum);
    m_IntSlider->setValue(value);
    m_IntSlider->setPageStep(pageStep);
    m_IntSlider->setTickInterval(tickInterval);
    m_IntSlider->setSingleStep(singleStep);
    m_IntSpinBox->setMinimum(minimum);
    m_IntSpinBox->setMaximum(maximum);
    m_IntSpinBox->setValue(value);
    m_Guard = false;
}

void CustomSlider::SetIntValue(int value) {
    m_Guard = true;
    m_Pages->setCurrentWidget(m_IntPage);
    m_IntSlider->setValue(value);
    m_IntSpinBox->setValue(value);
    m_Guard = false;
}

void CustomSlider::SetDoubleValue(double value) {
    m_Guard = true;
    m_Pages->setCurrentWidget(m_DoublePage);
    m_DoubleSlider->setValue(value);
    m_DoubleSpinBox->setValue(value);
    m_Guard = false;
}

void CustomSlider::on_verticalSliderInt_valueChanged(int position) {
    if (!m_Guard) emit ValueChanged(id, position);
}

void CustomSlider::on_verticalSliderDouble_valueChanged(double value) {
    if (!m_Guard) emit ValueChanged(id, value);
}

void CustomSlider::Focus(QWidget* target, Qt::FocusReason reason) {
    target->setFocus(reason);
    target->setAttribute(Qt::WA_KeyboardFocusChange);
}

void CustomSlider::focusInEvent(QFocusEvent* event) {
    const bool intPage = IsIntPage();
    if (event->reason() == Qt::TabFocusReason) {
        Focus(intPage ? static_cast<QWidget*>(m_IntSpinBox) : m_DoubleSpinBox, Qt::TabFocusReason);
        return;
    }
    if (event->reason() == Qt::BacktabFocusReason) {
        Focus(intPage ? static_cast<QWidget*>(m_IntSlider) : m_DoubleSlider, Qt::BacktabFocusReason);
        return;
    }
    SettingStyleSheetWidget::focusInEvent(event);
}

// Keys the inner controls pass up (Return after typing a number) end here,
// so they never reach the window's default button.
void CustomSlider::keyPressEvent(QKeyEvent* event) { event->accept(); }

bool CustomSlider::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        if (m_IntSpinBox->hasFocus() || m_IntSlider->hasFocus() || m_DoubleSpinBox->hasFocus() ||
            m_DoubleSlider->hasFocus())
            return false;
        if (parentWidget()) QCoreApplication::sendEvent(parentWidget(), event);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    const bool forward = key == Qt::Key_Tab;
    QWidget* target = nullptr;
    if (watched == m_IntSpinBox)
        target = forward ? static_cast<QWidget*>(m_IntSlider) : FindFocusTarget(this, false, false);
    else if (watched == m_IntSlider)
        target = forward ? FindFocusTarget(this, true, false) : m_IntSpinBox;
    else if (watched == m_DoubleSpinBox)
        target = forward ? static_cast<QWidget*>(m_DoubleSlider) : FindFocusTarget(this, false, false);
    else if (watched == m_DoubleSlider)
        target = forward ? FindFocusTarget(this, true, false) : m_DoubleSpinBox;
    if (!target) return false;
    Focus(target, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
