// The Endorser and About pages of the detailed settings window's form
// (pages 5 and 6 of stackedWidget): the imprinter section (printing on the
// paper) and the digital endorser section (text stamped into the image),
// each with its string field and input-assistance menu button, and the
// version panel. What is visible and every value are the window's business
// at run time.
#pragma once

// Forward declarations are enough here because the struct holds nothing but pointers to these
// classes. A source file that creates one of the widgets or calls a method on it has to include
// the full header.
class CustomLabel;
class CustomMessageLabel;
class CustomSpinBox;
class EndorserInputAssistanceToolButton;
class Lv2CustomButton;
class Lv3CustomButton;
class QFrame;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class VersionDialog;

// The pointers are plain and start out null, so code that dereferences a field has to run after
// the field has been assigned. The struct declares no destructor and deletes nothing itself; a
// copy of it would point at the same widgets.
struct Ui_EndorserAboutPages {
    QWidget* EndorserPage = nullptr;

    Lv2CustomButton* ImprinterButton = nullptr;
    QScrollArea* ImprinterScrollArea = nullptr;
    QWidget* ImprinterContents = nullptr;
    CustomMessageLabel* ImprinterMessageLabel = nullptr;
    QFrame* ImprinterFrame = nullptr;
    // The numbers of the frame_N members follow no order, so find them by full name. None of the
    // numbers used here recurs among those the image processing page fills in, which would matter
    // to a class that inherited both structs, since a shared name would be ambiguous there.
    QFrame* frame_38 = nullptr;
    Lv3CustomButton* ImprinterDisableButton = nullptr;
    Lv3CustomButton* ImprinterEnableButton = nullptr;
    Lv3CustomButton* ImprinterEnablePreButton = nullptr;
    Lv3CustomButton* ImprinterEnablePostButton = nullptr;
    Lv3CustomButton* ImprinterEnableFrontButton = nullptr;
    Lv3CustomButton* ImprinterEnableBackButton = nullptr;
    QFrame* ImprinterEnableFrame = nullptr;
    QFrame* frame_14 = nullptr;
    CustomLabel* SynchronizeLabel = nullptr;
    Lv3CustomButton* SynchronizeDisableButton = nullptr;
    Lv3CustomButton* SynchronizeEnableButton = nullptr;
    QFrame* StartPositionFrame = nullptr;
    // The label is named after a Y offset, but the spin box declared next to it is
    // StartPositionWidget. The digital endorser has a matching pair instead, EndorserYOffsetLabel
    // and EndorserYOffsetWidget, so code cannot be carried over by swapping the prefix.
    CustomLabel* ImprinterYOffsetLabel = nullptr;
    CustomSpinBox* StartPositionWidget = nullptr;
    QFrame* ImprinterStringFrame = nullptr;
    CustomLabel* ImprinterStringLabel = nullptr;
    QFrame* frame_17 = nullptr;
    // Typed as CustomSpinBox like the counter fields, although it is the string field. Code that
    // reads or writes its text has to go through that class and not treat it as a QLineEdit.
    CustomSpinBox* ImprinterStringEdit = nullptr;
    EndorserInputAssistanceToolButton* ImprinterInputAssistanceToolButton = nullptr;
    CustomLabel* label_ImprinterStringSample = nullptr;
    QFrame* frame_26 = nullptr;
    QFrame* ImprinterCounterFrame = nullptr;
    CustomLabel* ImprinterInitialValueLabel = nullptr;
    CustomSpinBox* ImprinterCounterWidget = nullptr;
    QFrame* frame_30 = nullptr;
    QFrame* ImprinterStepFrame = nullptr;
    CustomLabel* ImprinterCounterStepLabel = nullptr;
    CustomSpinBox* ImprinterCounterStep = nullptr;
    QFrame* frame_40 = nullptr;
    CustomLabel* ImprinterFontTypeLabel = nullptr;
    // There are three horizontal choices but two vertical ones, so a mapping from direction and
    // weight to a button has five valid results, not six: vertical with narrow has no member.
    Lv3CustomButton* ImprinterFontHorizontalNormal = nullptr;
    Lv3CustomButton* ImprinterFontHorizontalBold = nullptr;
    Lv3CustomButton* ImprinterFontHorizontalNarrow = nullptr;
    Lv3CustomButton* ImprinterFontVerticalNormal = nullptr;
    Lv3CustomButton* ImprinterFontVerticalBold = nullptr;
    QFrame* DirectionFrame = nullptr;
    CustomLabel* ImprinterDirectionLabel = nullptr;
    Lv3CustomButton* ImprinterTopToBottom = nullptr;
    Lv3CustomButton* ImprinterBottomToTop = nullptr;

    Lv2CustomButton* EndorserButton = nullptr;
    QScrollArea* EndorserScrollArea = nullptr;
    QWidget* EndorserContents = nullptr;
    CustomMessageLabel* EndorserMessageLabel = nullptr;
    QFrame* EndorserFrame = nullptr;
    QFrame* frame_16 = nullptr;
    Lv3CustomButton* EndorserDisableButton = nullptr;
    Lv3CustomButton* EndorserEnableButton = nullptr;
    QFrame* EndorserEnableFrame = nullptr;
    QFrame* EndorserStartPositionFrame = nullptr;
    QFrame* frame_61 = nullptr;
    CustomLabel* EndorserXOffsetLabel = nullptr;
    CustomSpinBox* EndorserXOffsetWidget = nullptr;
    CustomLabel* EndorserYOffsetLabel = nullptr;
    CustomSpinBox* EndorserYOffsetWidget = nullptr;
    // Declared among the digital endorser's fields in spite of its Imprinter prefix.
    QFrame* ImprinterSynchronizeFrame = nullptr;
    QFrame* EndorserStringFrame = nullptr;
    CustomLabel* EndorserStringLabel = nullptr;
    QFrame* frame_4 = nullptr;
    CustomSpinBox* EndorserStringEdit = nullptr;
    EndorserInputAssistanceToolButton* DigitalEndorserInputAssistanceToolButton = nullptr;
    CustomLabel* label_EndorserStringSample = nullptr;
    QFrame* frame_37 = nullptr;
    QFrame* EndorserCounterFrame = nullptr;
    CustomLabel* EndorserInitialValueLabel = nullptr;
    CustomSpinBox* EndorserCounterWidget = nullptr;
    QFrame* frame_32 = nullptr;
    QFrame* EndorserStepFrame = nullptr;
    CustomLabel* EndorserCounterStepLabel = nullptr;
    CustomSpinBox* EndorserCounterStep = nullptr;

    QWidget* AboutPage = nullptr;
    VersionDialog* VersionWidget = nullptr;

    // Builds both pages and adds them to the window's page stack.
    void setupEndorserAboutPages(QStackedWidget* stackedWidget);
    // Sets the pages' captions (context "AddHookModeClass").
    void retranslateEndorserAboutPages(QWidget* window);

private:
    // Both section builders take the page's vertical layout. Widgets appended to a QVBoxLayout
    // appear from top to bottom in the order they were added, so the order of the calls matters
    // when both work on one layout.
    void setupImprinterSection(QVBoxLayout* page);
    void setupEndorserSection(QVBoxLayout* page);
};
