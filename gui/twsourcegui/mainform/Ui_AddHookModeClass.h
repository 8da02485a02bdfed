// The generated form of the detailed settings window: the whole widget tree
// of the window, every widget named by its object name and reachable as a
// member of that name. The form does no setting logic: it makes the
// widgets, lays them out, fixes sizes and icons and sets the captions
// through the translator. The frame (top bar, navigation column, page stack
// and bottom bar) is built here; each page of the stack by its own part
// below, whose members the form inherits. Every widget is owned by its Qt
// parent; the structure owns nothing.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainform/FormBasicPage.h"
#include "gui/twsourcegui/mainform/FormBatchProcessingPage.h"
#include "gui/twsourcegui/mainform/FormEndorserAboutPages.h"
#include "gui/twsourcegui/mainform/FormImageProcessingPage.h"
#include "gui/twsourcegui/mainform/FormPageProcessingPage.h"
#include "gui/twsourcegui/mainform/FormRecoveryPage.h"

class AddHookModeToolButton;
class BottomButton;
class CustomLabel;
class CustomMessageLabel;
class Lv1CustomButton;
class NavigationButton;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QMainWindow;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QWidget;
class TopButton;

class TWSOURCEGUI_API Ui_AddHookModeClass : public Ui_BasicPage,
                                            public Ui_ImageProcessingPage,
                                            public Ui_PageProcessingPage,
                                            public Ui_RecoveryPage,
                                            public Ui_BatchProcessingPage,
                                            public Ui_EndorserAboutPages {
public:
    // Builds the tree on the window (once, in the window's constructor):
    // names an unnamed window "AddHookModeClass", sizes it, makes the
    // widgets, sets the focus chain and the texts, shows the Page
    // processing page and the grayscale image page, and connects the
    // window's on_<object>_<signal> slots by name.
    void setupUi(QMainWindow* window);
    // Sets the window title and every caption of the form (context
    // "AddHookModeClass").
    void retranslateUi(QMainWindow* window);

    QWidget* centralWidget = nullptr;
    QFrame* OperationFrame = nullptr;
    QFrame* TopFrame = nullptr;
    QComboBox* ProfileCombo = nullptr;
    TopButton* SaveButton = nullptr;
    TopButton* DeleteButton = nullptr;
    AddHookModeToolButton* OptionToolButton = nullptr;
    QFrame* line_2 = nullptr;
    TopButton* InitialButton = nullptr;
    TopButton* CurrentValueListButton = nullptr;
    QFrame* line_3 = nullptr;
    TopButton* EasyModeButton = nullptr;
    QFrame* line_4 = nullptr;
    TopButton* ConfigButton = nullptr;
    TopButton* HelpButton = nullptr;
    QFrame* SettingAreaFrame = nullptr;
    QFrame* LeftFrame = nullptr;
    QFrame* Lv1Frame = nullptr;
    Lv1CustomButton* BasicButton = nullptr;
    Lv1CustomButton* ImageProcessingButton = nullptr;
    Lv1CustomButton* PageProcessingButton = nullptr;
    Lv1CustomButton* RecoveryButton = nullptr;
    Lv1CustomButton* BatchProcessingButton = nullptr;
    Lv1CustomButton* Lv1EndorserButton = nullptr;
    Lv1CustomButton* AboutButton = nullptr;
    QScrollArea* MultiStreamSettingScrollArea = nullptr;
    QWidget* MultiStreamSettingContents = nullptr;
    QFrame* MultiStreamSettingFrame = nullptr;
    CustomLabel* CurrentSettingLabel = nullptr;
    QFrame* CarrierFrame = nullptr;
    QFrame* CarrierMultiFrame = nullptr;
    NavigationButton* CarrierMultiStream1Button = nullptr;
    NavigationButton* CarrierMultiStream2Button = nullptr;
    NavigationButton* CarrierMultiStream3Button = nullptr;
    QFrame* CarrierAutoFrame = nullptr;
    NavigationButton* CarrierAutoBnWButton = nullptr;
    NavigationButton* CarrierAutoGrayscaleButton = nullptr;
    NavigationButton* CarrierAutoColorButton = nullptr;
    QFrame* CarrierSingleFrame = nullptr;
    NavigationButton* CarrierSingleBnWButton = nullptr;
    NavigationButton* CarrierSingleGrayscaleButton = nullptr;
    NavigationButton* CarrierSingleColorButton = nullptr;
    QFrame* CarrierLengthFrame = nullptr;
    NavigationButton* CarrierLengthShortButton = nullptr;
    NavigationButton* CarrierLengthLongButton = nullptr;
    QFrame* FrontFrame = nullptr;
    QFrame* FrontMultiFrame = nullptr;
    NavigationButton* FrontMultiStream1Button = nullptr;
    NavigationButton* FrontMultiStream2Button = nullptr;
    NavigationButton* FrontMultiStream3Button = nullptr;
    QFrame* FrontAutoFrame = nullptr;
    NavigationButton* FrontAutoBnWButton = nullptr;
    NavigationButton* FrontAutoGrayscaleButton = nullptr;
    NavigationButton* FrontAutoColorButton = nullptr;
    QFrame* FrontSingleFrame = nullptr;
    NavigationButton* FrontSingleBnWButton = nullptr;
    NavigationButton* FrontSingleGrayscaleButton = nullptr;
    NavigationButton* FrontSingleColorButton = nullptr;
    QFrame* FrontLengthFrame = nullptr;
    NavigationButton* FrontLengthShortButton = nullptr;
    NavigationButton* FrontLengthLongButton = nullptr;
    QFrame* BackFrame = nullptr;
    QFrame* BackMultiFrame = nullptr;
    NavigationButton* BackMultiStream1Button = nullptr;
    NavigationButton* BackMultiStream2Button = nullptr;
    NavigationButton* BackMultiStream3Button = nullptr;
    QFrame* BackAutoFrame = nullptr;
    NavigationButton* BackAutoBnWButton = nullptr;
    NavigationButton* BackAutoGrayscaleButton = nullptr;
    NavigationButton* BackAutoColorButton = nullptr;
    QFrame* BackSingleFrame = nullptr;
    NavigationButton* BackSingleBnWButton = nullptr;
    NavigationButton* BackSingleGrayscaleButton = nullptr;
    NavigationButton* BackSingleColorButton = nullptr;
    QFrame* BackLengthFrame = nullptr;
    NavigationButton* BackLengthShortButton = nullptr;
    NavigationButton* BackLengthLongButton = nullptr;
    QFrame* NaviMessageFrame = nullptr;
    CustomMessageLabel* NaviMessageLabel = nullptr;
    QFrame* RightFrame = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QFrame* BottomFrame = nullptr;
    QHBoxLayout* BottomLayout = nullptr;
    // The stretch at the start of the bottom bar; null once the window has
    // removed it at start-up.
    QSpacerItem* horizontalSpacer = nullptr;
    BottomButton* ScanButton = nullptr;
    BottomButton* CloseButton = nullptr;
    BottomButton* ResetButton = nullptr;
    BottomButton* CancelButton = nullptr;
    BottomButton* PreviewButton = nullptr;

private:
    void setupTopFrame();
    void setupSettingAreaFrame();
    void setupStreamSelector(QWidget* parent);
    void setupBottomFrame();
    void setupFocusChain();
};
