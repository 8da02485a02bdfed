/*
 * Builds a window of three rows: check boxes and a combo box on top, a read-only text view and
 * three tables side by side in the middle, and the save, copy and close buttons below. Small
 * helpers create the repeated widgets with their object names. setupUi makes and arranges the
 * widgets, then has retranslateUi set the texts, and finally connects the dialog's slots by those
 * names. It puts no data into the views and no items into the combo box.
 */
#include "gui/twsourcegui/dialogs/Ui_GuiCurrentValueDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The line belongs to the given parent but isn't placed; the caller must add it to a layout, as
// with the other helpers here.
QFrame* VerticalLine(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The box starts ticked, matching the views, which setupUi doesn't hide. Slots are connected by
// name only at the end of setupUi, so this setChecked doesn't trigger them.
QCheckBox* ViewBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setCheckable(true);
    box->setChecked(true);
    return box;
}

// The cells can't be edited and the rows start 20 pixels high. With stretchLast the last column
// takes up the width left over in the view.
QTableView* Table(QWidget* parent, const char* name, bool stretchLast) {
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(stretchLast);
    return view;
}

QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

void Ui_GuiCurrentValueDialog::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("GuiCurrentValueDialog"));
    dialog->resize(614, 434);
    QFont font;
    // The family name is not ASCII, so the literal has to be encoded as UTF-8 for fromUtf8 to read
    // it. Set on the dialog, the font is inherited by the child widgets.
    font.setFamilies({QString::fromUtf8("メイリオ")});
    dialog->setFont(font);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(2);
    verticalLayout->setContentsMargins(2, 2, 2, 2);

    DevFrame = new QFrame(dialog);
    DevFrame->setObjectName(QStringLiteral("DevFrame"));
    horizontalLayout = new QHBoxLayout(DevFrame);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    checkBox_Text = ViewBox(DevFrame, "checkBox_Text");
    line_3 = VerticalLine(DevFrame, "line_3");
    checkBox_GUI = ViewBox(DevFrame, "checkBox_GUI");
    line_2 = VerticalLine(DevFrame, "line_2");
    checkBox_CAP = ViewBox(DevFrame, "checkBox_CAP");
    line = VerticalLine(DevFrame, "line");
    checkBox_Modified = ViewBox(DevFrame, "checkBox_Modified");
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    comboBox = new QComboBox(DevFrame);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // The width is settled by the contents at the first show; items added after that don't widen
    // the box.
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    // The order of this list is the order on screen, from left to right. The casts give the
    // elements one common type, which the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(checkBox_Text), static_cast<QWidget*>(line_3),
                       static_cast<QWidget*>(checkBox_GUI), static_cast<QWidget*>(line_2),
                       static_cast<QWidget*>(checkBox_CAP), static_cast<QWidget*>(line),
                       static_cast<QWidget*>(checkBox_Modified)})
        horizontalLayout->addWidget(w);
    // The expanding spacer between the boxes and the combo box pushes the latter to the right
    // edge.
    horizontalLayout->addItem(horizontalSpacer);
    horizontalLayout->addWidget(comboBox);
    verticalLayout->addWidget(DevFrame);

    // Made without a parent because it is nested: addLayout below hands it to verticalLayout. Its
    // widgets get the dialog as their parent directly.
    horizontalLayout_2 = new QHBoxLayout();
    textEdit = new QPlainTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Long lines stay whole and are scrolled sideways instead of being wrapped.
    textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    textEdit->setReadOnly(true);
    // Only this table keeps its last column at its own width; the two after it stretch theirs.
    tableView = Table(dialog, "tableView", false);
    tableView_CAP = Table(dialog, "tableView_CAP", true);
    tableView_Modified = Table(dialog, "tableView_Modified", true);
    horizontalLayout_2->addWidget(textEdit);
    horizontalLayout_2->addWidget(tableView);
    horizontalLayout_2->addWidget(tableView_CAP);
    horizontalLayout_2->addWidget(tableView_Modified);
    verticalLayout->addLayout(horizontalLayout_2);

    BottomFrame = new QFrame(dialog);
    BottomFrame->setObjectName(QStringLiteral("BottomFrame"));
    BottomFrame->setFrameShape(QFrame::StyledPanel);
    BottomFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = new QHBoxLayout(BottomFrame);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    SaveTextButton = Button(BottomFrame, "SaveTextButton");
    line_4 = VerticalLine(BottomFrame, "line_4");
    SaveTableButton = Button(BottomFrame, "SaveTableButton");
    CopyToClipboardButton = Button(BottomFrame, "CopyToClipboardButton");
    // Takes up the spare width, so the close button sits at the right and the others at the left.
    horizontalSpacer_2 = new QSpacerItem(278, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    CloseButton = Button(BottomFrame, "CloseButton");
    horizontalLayout_3->addWidget(SaveTextButton);
    horizontalLayout_3->addWidget(line_4);
    horizontalLayout_3->addWidget(SaveTableButton);
    horizontalLayout_3->addWidget(CopyToClipboardButton);
    horizontalLayout_3->addItem(horizontalSpacer_2);
    horizontalLayout_3->addWidget(CloseButton);
    verticalLayout->addWidget(BottomFrame);

    // The texts need the finished widgets, and the connection by name needs both the widgets and
    // their object names, so these two calls stay last.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_GuiCurrentValueDialog::retranslateUi(QDialog* dialog) {
    // Looks the texts up in the context "GuiCurrentValueDialog"; a text without a translation is
    // shown as written here.
    const auto tr = [](const char* text) { return QCoreApplication::translate("GuiCurrentValueDialog", text); };
    dialog->setWindowTitle(tr("Scan Setting"));
    checkBox_Text->setText(tr("Text(GUI)"));
    checkBox_GUI->setText(tr("Table(GUI)"));
    checkBox_CAP->setText(tr("Table(CAP) all"));
    checkBox_Modified->setText(tr("Table(CAP-Modified)"));
    SaveTextButton->setText(tr("Save(Text)"));
    SaveTableButton->setText(tr("Save(Table)"));
    CopyToClipboardButton->setText(tr("Copy to Clipboard"));
    CloseButton->setText(tr("Close"));
}
