/*
 * Builds the dialog's widgets in code: a column holding the icon and message side by side, a page
 * line, and a centred button. setupUi creates and names everything first, then sets the texts
 * through retranslateUi, and connects the slots last. The widgets are children of the dialog or
 * its frames, so Qt deletes them with it.
 */
#include "gui/twsourcegui/dialogs/Ui_CancelDialog.h"

#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_CancelDialog::setupUi(QDialog* CancelDialog) {
    // A name the caller has already given the dialog is kept.
    if (CancelDialog->objectName().isEmpty()) CancelDialog->setObjectName("CancelDialog");
    CancelDialog->resize(250, 150);
    CancelDialog->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));

    verticalLayout = new QVBoxLayout(CancelDialog);
    verticalLayout->setSpacing(5);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(5, 5, 5, 5);

    frame = new QFrame(CancelDialog);
    frame->setObjectName("frame");
    horizontalLayout_2 = new QHBoxLayout(frame);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    BusyIconLabel = new QLabel(frame);
    BusyIconLabel->setObjectName("BusyIconLabel");
    // Equal minimum and maximum sizes fix the label, so the message beside it doesn't move when
    // the icon changes.
    BusyIconLabel->setMinimumSize(QSize(60, 32));
    BusyIconLabel->setMaximumSize(QSize(60, 32));
    BusyIconLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout_2->addWidget(BusyIconLabel);
    label_Message = new QLabel(frame);
    label_Message->setObjectName("label_Message");
    label_Message->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    label_Message->setFont(FormFont(10));
    horizontalLayout_2->addWidget(label_Message);
    verticalLayout->addWidget(frame);

    label_PageNo = new QLabel(CancelDialog);
    label_PageNo->setObjectName("label_PageNo");
    label_PageNo->setMinimumSize(QSize(0, 30));
    // 16777215 is Qt's largest widget size, meaning no limit: the height is fixed at 30 while the
    // width follows the dialog.
    label_PageNo->setMaximumSize(QSize(16777215, 30));
    label_PageNo->setFont(FormFont(0));
    label_PageNo->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(label_PageNo);

    CancelButtonFrame = new QFrame(CancelDialog);
    CancelButtonFrame->setObjectName("CancelButtonFrame");
    horizontalLayout = new QHBoxLayout(CancelButtonFrame);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // This spacer and its twin after the button expand equally, which keeps the button in the
    // middle.
    horizontalSpacer = new QSpacerItem(67, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    CancelScanButton = new QPushButton(CancelButtonFrame);
    CancelScanButton->setObjectName("CancelScanButton");
    CancelScanButton->setMinimumSize(QSize(100, 30));
    CancelScanButton->setMaximumSize(QSize(150, 30));
    CancelScanButton->setFont(FormFont(10));
    CancelScanButton->setFocusPolicy(Qt::StrongFocus);
    horizontalLayout->addWidget(CancelScanButton);
    horizontalSpacer_2 = new QSpacerItem(67, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);
    verticalLayout->addWidget(CancelButtonFrame);

    retranslateUi(CancelDialog);
    // Must come after the children exist and have their names, because slots are matched by the
    // pattern on_<object name>_<signal>. Renaming CancelScanButton would silently drop its
    // connection.
    QMetaObject::connectSlotsByName(CancelDialog);
}

void Ui_CancelDialog::retranslateUi(QDialog*) {
    label_Message->setText(QCoreApplication::translate("CancelDialog", "Now Scanning"));
    // The page line starts empty, but its fixed height keeps its place in the layout.
    label_PageNo->setText(QString());
    CancelScanButton->setText(QCoreApplication::translate("CancelDialog", "Cancel"));
}
