/*
 * Builds the save-profile dialog, in which one radio button leads to a new file and the other to
 * an existing one. Small local helpers create the frames, labels, fields and buttons with shared
 * size limits, and setupUi stacks them under the matching radio button. The form starts in the
 * "save as new" state, with the widgets of the overwrite branch disabled. Tab order, texts and
 * slot connections come last because they need the finished widgets.
 */
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"

#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Indents the row labels by 16 pixels so that they read as belonging to the radio button above
// them.
constexpr char kPadding[] = "padding-left: 16px;";

QFrame* Frame(QWidget* parent, const char* name) { return NewNamed<QFrame>(parent, name); }

// Constructing the layout on the frame installs it there and gives the frame ownership. The left
// and top margins stay 0, since the indent comes from the label's padding, and callers choose just
// the right and bottom ones.
QHBoxLayout* Row(QFrame* on, const char* name, int right, int bottom) {
    auto* l = new QHBoxLayout(on);
    l->setSpacing(6);
    l->setObjectName(name);
    l->setContentsMargins(0, 0, right, bottom);
    return l;
}

// The label may be 100 to 150 pixels wide, and the style sheet padding of 16 is taken out of that
// width.
QLabel* RowLabel(QFrame* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumSize(QSize(100, 24));
    label->setMaximumSize(QSize(150, 36));
    label->setFont(FormFont());
    label->setStyleSheet(QString::fromLatin1(kPadding));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// W must be a widget class that can be constructed from a parent alone. Equal minimum and maximum
// widths hold the field at 200 pixels, so the edits and the combo box line up; the height may vary
// from 24 to 36.
template <class W>
W* RowField(QFrame* parent, const char* name) {
    auto* field = new W(parent);
    field->setObjectName(name);
    field->setMinimumSize(QSize(200, 24));
    field->setMaximumSize(QSize(200, 36));
    field->setFont(FormFont());
    return field;
}

QPushButton* Button(QFrame* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setMinimumSize(QSize(80, 24));
    b->setMaximumSize(QSize(120, 36));
    return b;
}

// The text, also as the widget's accessible name.
template <class W>
void Text(W* widget, const char* source, const char* disambiguation = nullptr) {
    // The context literal and the source text together form the lookup key in the translation
    // files, so changing either one loses the existing translation. The disambiguation separates
    // entries that have the same source text, and null means there is none.
    const QString text = QCoreApplication::translate("SettingFileDlgEx", source, disambiguation);
    widget->setText(text);
    widget->setAccessibleName(text);
}

}  // namespace

// Widgets are added to the vertical layout in the order in which they appear on screen, so moving
// a block here also moves it in the dialog.
void Ui_SettingFileDlgEx::setupUi(QDialog* SettingFileDlgEx) {
    if (SettingFileDlgEx->objectName().isEmpty()) SettingFileDlgEx->setObjectName("SettingFileDlgEx");
    SettingFileDlgEx->setWindowModality(Qt::ApplicationModal);
    SettingFileDlgEx->resize(360, 240);
    SettingFileDlgEx->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    SettingFileDlgEx->setMinimumSize(QSize(360, 240));
    SettingFileDlgEx->setMaximumSize(QSize(540, 420));
    SettingFileDlgEx->setFont(FormFont());
    SettingFileDlgEx->setAutoFillBackground(false);
    SettingFileDlgEx->setSizeGripEnabled(false);
    SettingFileDlgEx->setModal(true);

    verticalLayout_2 = new QVBoxLayout(SettingFileDlgEx);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setContentsMargins(9, 0, 9, 0);
    SettingFileDlgFrame = Frame(SettingFileDlgEx, "SettingFileDlgFrame");
    SettingFileDlgFrame->setMinimumSize(QSize(340, 240));
    SettingFileDlgFrame->setMaximumSize(QSize(510, 420));
    verticalLayout = new QVBoxLayout(SettingFileDlgFrame);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(0, 11, 0, 0);

    SaveAsButton = new QRadioButton(SettingFileDlgFrame);
    SaveAsButton->setObjectName("SaveAsButton");
    // This initial choice has to agree with the enabled states below: the description row of this
    // branch starts enabled and the overwrite branch starts disabled. Both radio buttons share
    // SettingFileDlgFrame as parent, which is what makes them mutually exclusive; moving one into
    // a nested frame would let both be checked.
    SaveAsButton->setChecked(true);
    verticalLayout->addWidget(SaveAsButton);

    frame = Frame(SettingFileDlgFrame, "frame");
    horizontalLayout_3 = Row(frame, "horizontalLayout_3", 11, 11);
    DescriptionSaveAsLabel = RowLabel(frame, "DescriptionSaveAsLabel");
    horizontalLayout_3->addWidget(DescriptionSaveAsLabel);
    DescriptionSaveAsEdit = RowField<QLineEdit>(frame, "DescriptionSaveAsEdit");
    // The line edit cuts longer text at 128 characters, whether it is typed or set by code. The
    // overwrite description has the same limit.
    DescriptionSaveAsEdit->setMaxLength(128);
    DescriptionSaveAsEdit->setFrame(true);
    horizontalLayout_3->addWidget(DescriptionSaveAsEdit);
    horizontalLayout_3->setStretch(1, 1);
    verticalLayout->addWidget(frame);

    OverwriteButton = new QRadioButton(SettingFileDlgFrame);
    OverwriteButton->setObjectName("OverwriteButton");
    verticalLayout->addWidget(OverwriteButton);

    frame_3 = Frame(SettingFileDlgFrame, "frame_3");
    // The bottom margin is 0 here, where the other two rows use 11, because the description check
    // box follows directly and belongs with this list.
    horizontalLayout_2 = Row(frame_3, "horizontalLayout_2", 11, 0);
    SettingFileLabel = RowLabel(frame_3, "SettingFileLabel");
    // From here to DescriptionOverwriteEdit the controls of the overwrite branch start disabled.
    // setupUi never enables them, so the code that uses the form must do so when the choice
    // changes.
    SettingFileLabel->setEnabled(false);
    horizontalLayout_2->addWidget(SettingFileLabel);
    SettingFileComboBox = RowField<QComboBox>(frame_3, "SettingFileComboBox");
    SettingFileComboBox->setEnabled(false);
    horizontalLayout_2->addWidget(SettingFileComboBox);
    horizontalLayout_2->setStretch(1, 1);
    verticalLayout->addWidget(frame_3);

    DescriptionCheckBox = new QCheckBox(SettingFileDlgFrame);
    DescriptionCheckBox->setObjectName("DescriptionCheckBox");
    DescriptionCheckBox->setEnabled(false);
    // The same indent of 16 as the labels, written as a QCheckBox rule so that it applies to that
    // widget type.
    DescriptionCheckBox->setStyleSheet(QStringLiteral("QCheckBox{\npadding-left: 16px;\n}"));
    verticalLayout->addWidget(DescriptionCheckBox);

    frame_4 = Frame(SettingFileDlgFrame, "frame_4");
    horizontalLayout = Row(frame_4, "horizontalLayout", 11, 11);
    DescriptionOverwriteLabel = RowLabel(frame_4, "DescriptionOverwriteLabel");
    DescriptionOverwriteLabel->setEnabled(false);
    horizontalLayout->addWidget(DescriptionOverwriteLabel);
    DescriptionOverwriteEdit = RowField<QLineEdit>(frame_4, "DescriptionOverwriteEdit");
    DescriptionOverwriteEdit->setEnabled(false);
    DescriptionOverwriteEdit->setMaxLength(128);
    DescriptionOverwriteEdit->setFrame(true);
    horizontalLayout->addWidget(DescriptionOverwriteEdit);
    horizontalLayout->setStretch(1, 1);
    verticalLayout->addWidget(frame_4);

    BottomLine = Frame(SettingFileDlgFrame, "BottomLine");
    BottomLine->setFrameShape(QFrame::HLine);
    BottomLine->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(BottomLine);

    frame_5 = Frame(SettingFileDlgFrame, "frame_5");
    frame_5->setMinimumHeight(36);
    frame_5->setMaximumHeight(54);
    horizontalLayout_4 = new QHBoxLayout(frame_5);
    horizontalLayout_4->setSpacing(7);
    horizontalLayout_4->setObjectName("horizontalLayout_4");
    horizontalLayout_4->setContentsMargins(0, 11, 0, 11);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_4->addItem(horizontalSpacer);
    OKButton = Button(frame_5, "OKButton");
    horizontalLayout_4->addWidget(OKButton);
    CancelButton = Button(frame_5, "CancelButton");
    // OK keeps auto-default, so Enter in one of the edits triggers OK and not Cancel.
    CancelButton->setAutoDefault(false);
    horizontalLayout_4->addWidget(CancelButton);
    verticalLayout->addWidget(frame_5);
    verticalLayout_2->addWidget(SettingFileDlgFrame);

    // Qt would otherwise take the tab order from the order of creation. Here OK and Cancel come
    // first although they stand at the bottom, followed by the choices from top to bottom. The
    // pointers are read when the list is built, so the call must stay after the last widget is
    // created.
    SetTabChain({OKButton, CancelButton, SaveAsButton, DescriptionSaveAsEdit, OverwriteButton, SettingFileComboBox,
                 DescriptionCheckBox, DescriptionOverwriteEdit});

    retranslateUi(SettingFileDlgEx);
    QMetaObject::connectSlotsByName(SettingFileDlgEx);
}

// Sets texts and accessible names without touching choices, enabled states or typed descriptions,
// so it can be repeated after a language change.
void Ui_SettingFileDlgEx::retranslateUi(QDialog* SettingFileDlgEx) {
    SettingFileDlgEx->setWindowTitle(QCoreApplication::translate("SettingFileDlgEx", "Save Profile"));
    // Reads the title back, so a screen reader gets the same translated text as the title bar.
    SettingFileDlgEx->setAccessibleName(SettingFileDlgEx->windowTitle());
    Text(SaveAsButton, "Save as a new setting file.");
    Text(DescriptionSaveAsLabel, "Description:");
    Text(OverwriteButton, "Overwrite an existing setting file.");
    Text(SettingFileLabel, "Setting file:");
    Text(DescriptionCheckBox, "Change Description");
    Text(DescriptionOverwriteLabel, "Description:");
    // OK and Cancel pass a disambiguation, so their translations are looked up apart from other
    // uses of these words in the same context.
    Text(OKButton, "OK", "SettingFileDlgEx");
    Text(CancelButton, "Cancel", "SettingFileDlgEx");
}
