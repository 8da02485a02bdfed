// The Paper feeding page of the detailed settings window's form (page 3 of
// stackedWidget, RecoveryPage): the multifeed detection, paper protection,
// over-skew detection and pre-pick sections. What is visible and every
// value are the window's business at run time.
#pragma once

// Forward declarations are enough because the struct holds only pointers to these classes; a
// source that calls their methods includes the real headers.
class CustomGroupBox;
class CustomLabel;
class CustomMessageLabel;
class CustomSpinBox;
class Lv2CustomButton;
class Lv3CustomButton;
class QFrame;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// Holds pointers without owning the widgets: they are created under Qt parents, and the struct
// deletes nothing. The fields are public so that the choice tables in the source can form pointers
// to them.
struct Ui_RecoveryPage {
    // Null until setupRecoveryPage has run, like the fields below; it is the parent handed to the
    // section builders.
    QWidget* RecoveryPage = nullptr;

    Lv2CustomButton* MultifeedButton = nullptr;
    QScrollArea* MultifeedScrollArea = nullptr;
    QWidget* MultifeedContents = nullptr;
    CustomMessageLabel* MultifeedMessageLabel = nullptr;
    CustomMessageLabel* MultifeedNoEffectLabel = nullptr;
    QFrame* MultifeedFrame = nullptr;
    QFrame* frame_19 = nullptr;
    // Choice buttons share the type Lv3CustomButton* because a choice table stores pointers to
    // members of one type.
    Lv3CustomButton* MultifeedNotDetectButton = nullptr;
    Lv3CustomButton* MultifeedDetectButton = nullptr;
    Lv3CustomButton* MultifeedDetectOverlappingButton = nullptr;
    // Parent of the action, condition and paper length frames, but not of frame_19.
    QFrame* MultifeedEnableFrame = nullptr;
    QFrame* MultifeedActionFrame = nullptr;
    CustomLabel* MultifeedActionLabel = nullptr;
    Lv3CustomButton* MultifeedActionStop = nullptr;
    Lv3CustomButton* MultifeedActionStopAndShowImage = nullptr;
    Lv3CustomButton* MultifeedActionDoNotStop = nullptr;
    QFrame* MultifeedConditionFrame = nullptr;
    CustomLabel* MultifeedConditionLabel = nullptr;
    Lv3CustomButton* MultifeedHardwareSetting = nullptr;
    Lv3CustomButton* MultifeedCheckOverlapping = nullptr;
    Lv3CustomButton* MultifeedCheckLength = nullptr;
    Lv3CustomButton* MultifeedCheckOverlappingAndLength = nullptr;
    QFrame* MultifeedModeChangeFrame = nullptr;
    CustomGroupBox* MultifeedModeChangeGroupBox = nullptr;
    QFrame* MultifeedModeChangeSizeFrame = nullptr;
    CustomLabel* MultifeedModeChangeSizeLabel = nullptr;
    CustomSpinBox* MultifeedModeChangeSize = nullptr;
    CustomMessageLabel* MultifeedModeChangeMessageLabel = nullptr;

    // The three sections from here on follow one pattern. Their first seven fields stand in the
    // order in which ColumnSection is filled: header, scroll area, contents, message, no-effect
    // label, frame, column. The choice buttons after them are filled through the tables.
    Lv2CustomButton* PaperProtectionButton = nullptr;
    QScrollArea* PaperProtectionScrollArea = nullptr;
    QWidget* PaperProtectionContents = nullptr;
    CustomMessageLabel* PaperProtectionMessageLabel = nullptr;
    CustomMessageLabel* PaperProtectionNoEffectLabel = nullptr;
    QFrame* PaperProtectionFrame = nullptr;
    QFrame* frame_43 = nullptr;
    Lv3CustomButton* PaperProtectionOff = nullptr;
    Lv3CustomButton* PaperProtectionOn = nullptr;
    Lv3CustomButton* PaperProtectionHardwareSetting = nullptr;

    Lv2CustomButton* OverSkewDetectionButton = nullptr;
    QScrollArea* OverSkewDetectionScrollArea = nullptr;
    QWidget* OverSkewDetectionContents = nullptr;
    CustomMessageLabel* OverSkewDetectionMessageLabel = nullptr;
    CustomMessageLabel* OverSkewDetectionNoEffectLabel = nullptr;
    QFrame* OverSkewDetectionFrame = nullptr;
    QFrame* frame_44 = nullptr;
    Lv3CustomButton* OverSkewDetectionOff = nullptr;
    Lv3CustomButton* OverSkewDetectionOn = nullptr;

    Lv2CustomButton* PrePickButton = nullptr;
    QScrollArea* PrePickScrollArea = nullptr;
    QWidget* PrePickContents = nullptr;
    CustomMessageLabel* PrePickMessageLabel = nullptr;
    CustomMessageLabel* PrePickNoEffectLabel = nullptr;
    QFrame* PrePickFrame = nullptr;
    QFrame* frame_45 = nullptr;
    Lv3CustomButton* PrePickOff = nullptr;
    Lv3CustomButton* PrePickOn = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupRecoveryPage(QStackedWidget* stackedWidget);
    // Sets the page's captions (context "AddHookModeClass").
    void retranslateRecoveryPage(QWidget* window);

private:
    // Needs RecoveryPage and its layout to exist, since it parents the section to the one and
    // appends it to the other; setupRecoveryPage calls it only after creating both.
    void setupMultifeedSection(QVBoxLayout* page);
};
