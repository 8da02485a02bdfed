/*
 * Builds the modal question dialog that offers a plain scan, an assisted scan or cancelling.
 * setupUi stacks an upper text frame, a separator and a button frame in one outer layout, then
 * fills in the texts through retranslateUi and connects slots by object name. Widgets are created
 * with the dialog or one of its frames as parent, so Qt deletes them with the dialog and the
 * public pointers own nothing. retranslateUi uses those pointers, so it must not run before
 * setupUi has created the widgets.
 */
#include "gui/twsourcegui/dialogs/Ui_SelectingScanMode.h"

#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_SelectingScanMode::setupUi(QDialog* SelectingScanMode) {
    // A name already set by the caller is kept. The translation context is a separate literal, so
    // renaming the dialog does not affect the texts.
    if (SelectingScanMode->objectName().isEmpty()) SelectingScanMode->setObjectName("SelectingScanMode");
    SelectingScanMode->setWindowModality(Qt::ApplicationModal);
    SelectingScanMode->resize(420, 270);
    SelectingScanMode->setFont(FormFont());
    SelectingScanMode->setWindowIcon(QIcon(QStringLiteral(":/AddHookMode/Resources/qel.png")));
    SelectingScanMode->setStyleSheet(QStringLiteral("background-color:rgb(230, 230, 230);\n"));
    SelectingScanMode->setModal(true);

    verticalLayout_2 = new QVBoxLayout(SelectingScanMode);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setObjectName("verticalLayout_2");
    // Zero margins and spacing let the separator run from edge to edge; the inner layouts supply
    // the padding of 11 instead.
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    frame_2 = new QFrame(SelectingScanMode);
    frame_2->setObjectName("frame_2");
    verticalLayout = new QVBoxLayout(frame_2);
    verticalLayout->setSpacing(6);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    TitleLabel = new QLabel(frame_2);
    TitleLabel->setObjectName("TitleLabel");
    TitleLabel->setFont(FormFont(11));
    TitleLabel->setStyleSheet(QStringLiteral("color:rgb(1,30,245);"));
    verticalLayout->addWidget(TitleLabel);
    MessageLabel = new QLabel(frame_2);
    MessageLabel->setObjectName("MessageLabel");
    // Ignored drops the text's own width from the layout calculation, so a long translation wraps
    // inside the dialog instead of widening it.
    MessageLabel->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred));
    MessageLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    MessageLabel->setWordWrap(true);
    verticalLayout->addWidget(MessageLabel);
    verticalLayout->setStretch(0, 1);
    verticalLayout->setStretch(1, 3);
    verticalLayout_2->addWidget(frame_2);

    line = new QFrame(SelectingScanMode);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout_2->addWidget(line);

    frame = new QFrame(SelectingScanMode);
    frame->setObjectName("frame");
    // Equal minimum and maximum pin the button row at 45 pixels, which leaves 15 spare around a
    // button 30 high.
    frame->setMinimumHeight(45);
    frame->setMaximumHeight(45);
    horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setContentsMargins(11, 0, 11, 0);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    ScanButton = new QPushButton(frame);
    ScanButton->setObjectName("ScanButton");
    ScanButton->setMinimumHeight(30);
    horizontalLayout->addWidget(ScanButton);
    AssistedScanButton = new QPushButton(frame);
    AssistedScanButton->setObjectName("AssistedScanButton");
    AssistedScanButton->setMinimumHeight(30);
    // Assisted Scan and Cancel give up auto-default while Scan keeps it, so Enter triggers Scan
    // even when the focus is on one of the other two.
    AssistedScanButton->setAutoDefault(false);
    horizontalLayout->addWidget(AssistedScanButton);
    CancelButton = new QPushButton(frame);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setMinimumHeight(30);
    CancelButton->setAutoDefault(false);
    horizontalLayout->addWidget(CancelButton);
    // Index 0 is the spacer, and the equal factors on 1 to 3 share width evenly among the buttons.
    horizontalLayout->setStretch(0, 0);
    horizontalLayout->setStretch(1, 1);
    horizontalLayout->setStretch(2, 1);
    horizontalLayout->setStretch(3, 1);
    verticalLayout_2->addWidget(frame);
    // The button frame cannot grow past 45, so in a dialog 270 high the upper frame takes nearly
    // all the rest despite the 2 to 1 ratio.
    verticalLayout_2->setStretch(0, 2);
    verticalLayout_2->setStretch(1, 0);
    verticalLayout_2->setStretch(2, 1);

    retranslateUi(SelectingScanMode);
    // Matching slots are found through the children's object names, so this must follow the
    // creation and naming of the widgets.
    QMetaObject::connectSlotsByName(SelectingScanMode);
}

void Ui_SelectingScanMode::retranslateUi(QDialog* SelectingScanMode) {
    SelectingScanMode->setWindowTitle(QCoreApplication::translate("SelectingScanMode", "qel scanner driver"));
    TitleLabel->setText(QCoreApplication::translate("SelectingScanMode", "Select scan mode."));
    MessageLabel->setText(QCoreApplication::translate(
        "SelectingScanMode",
        "Click [Scan] button to scan all pages continuously.Click [Assisted Scan] to scan and adjusts image "
        "quality page by page."));
    ScanButton->setText(QCoreApplication::translate("SelectingScanMode", "Scan"));
    AssistedScanButton->setText(QCoreApplication::translate("SelectingScanMode", "Assisted Scan"));
    CancelButton->setText(QCoreApplication::translate("SelectingScanMode", "Cancel"));
}
