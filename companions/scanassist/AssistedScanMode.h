// The assisted-scan main window "AssistedScanMode": the original scan, the
// current image and the candidate thumbnails of the page being scanned. Every
// action of the user becomes one job of the pipe thread, which talks to the
// data source; while a job runs the window's controls are disabled. The
// window also owns the program's settings (the layout orientation and the
// right to save profiles) and ends the program when it closes.
#pragma once

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>

class AssistScanThread;
class CancelDialog;
class CustomGraphicsViewAssist;
class CustomGraphicsViewSumbnail;
class CustomSettings;
class QFrame;
class QGroupBox;
class QPropertyAnimation;
class QTabBar;
struct Ui_AssistedScanMode;

class AssistedScanMode : public QMainWindow {
    Q_OBJECT
public:
    // pipeName: the data source's pipe (the program's first argument).
    // englishUi: the program runs with the English user interface.
    explicit AssistedScanMode(const QString& pipeName, bool englishUi = false);
    ~AssistedScanMode() override;

    // The effective direction of a click on thumbnail position p with the
    // thumbnail's limits h and v in the page's mode (-1: no further change).
    static int EffectiveDirection(int position, int mode, int horizontalLimit, int verticalLimit);
    // The tool-tip text of a direction for the mode and the current tab value.
    static QString CandidateTipText(int direction, int mode, int tab);

    bool IsForegroundTab() const;
    void EndAssistedScan(uint32_t status);
    void EnableControls();
    void ApplyMagnification(CustomGraphicsViewAssist* view);
    void ReapplyZoomMode();
    void PlaceCurrentGroupBox();
    void FitTopBar();
    void FitBottomButtons();
    void SizeAlternatives(int layoutOrientation);
    void AnimateSelection(int index, bool selectedOnly);

    // For tests and the program's test driver.
    Ui_AssistedScanMode& Ui() const { return *ui; }
    AssistScanThread* Thread() const { return thread; }
    QTabBar* TabBar() const { return tabBar; }
    CancelDialog* ProgressDialog() const { return progressDialog; }
    QGroupBox* CurrentGroupBox() const { return currentGroupBox; }
    QFrame* SelectionFrame() const { return selectionFrame; }
    QPropertyAnimation* SelectionAnimation() const { return selectionAnimation; }
    int ThumbnailCount() const { return thumbnailCount; }
    int Orientation() const { return orientation; }
    int DsType() const { return dsType; }
    int LanguageId() const { return languageId; }
    bool StartupError() const { return startupError; }
    bool ProfileRight() const { return profileRight; }
    bool HistoryNavigation() const { return historyNavigation; }
    bool ImageLoadFailed() const { return imageLoadFailed; }
    // No job runs and none is waiting to be reported.
    bool IsIdle() const;
    // The job whose end was reported last (-1 before the first).
    int LastFinishedJob() const { return lastFinishedJob; }

public slots:
    void AssistIndexChanged(int position);
    void AssistModeTabCurrentChanged(int index);
    void on_StepSlider_valueChanged(int value);
    void on_DefaultButton_clicked();
    void on_BackButton_clicked();
    void on_ForwardButton_clicked();
    void on_SaveButton_clicked();
    void on_SaveProfileButton_clicked();
    void on_FitAreaButton_clicked(bool checked);
    void on_FitWidthButton_clicked(bool checked);
    void on_FitHeightButton_clicked(bool checked);
    void on_AbridgeButton_clicked();
    void on_AmplifyButton_clicked();
    void MagnificationCombo_valueChanged(double factor);
    void on_CancelButton_clicked();
    void on_VerticalLayoutButton_clicked();
    void on_HorizontalLayoutButton_clicked();
    void AssistIndexChangedForHistory(int direction, int position, int isRedo);
    void SetStepSlider(int value);
    void SetAssistModeTab(int tab);
    void SetHistoryButtonVisibility(int job, bool available);
    void EndHistoryMode();
    void AssistThreadFinished();
    void GetSingleImage_Slot(int index, QString path, int horizontalLimit, int verticalLimit);
    void SetUIForColorMode();
    void SetButtons();

signals:
    // A job's end has been handled (tests and the program's test driver).
    void JobHandled(int job);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadEnvironment();
    bool CreateSettings();
    void LoadOrientation();
    void ApplyProfileSaveRight();
    void SaveOrientation();
    void CreatePlatformHandles();
    void StartJob(int job, int kind, int direction, int position);
    void StartUp();
    void ReplaceProgressDialog();
    void ApplyLayout();
    void CheckFitButton(QObject* pressed);
    void UncheckFitButtons();
    void RefreshToolTips();
    // Moves the candidates that stay valid for direction d and shows the
    // chosen one as the current image; false when a file cannot be loaded.
    bool ShiftCandidates(int direction);
    void StartChoice(int direction, int position);
    int CentrePosition() const;

    Ui_AssistedScanMode* ui;
    QTabBar* tabBar = nullptr;
    std::array<CustomGraphicsViewSumbnail*, 9> thumbnails{};
    QGroupBox* currentGroupBox = nullptr;
    QFrame* selectionFrame = nullptr;
    QPropertyAnimation* selectionAnimation = nullptr;
    int thumbnailCount = 0;
    AssistScanThread* thread = nullptr;
    CancelDialog* progressDialog = nullptr;
    int orientation = 0;
    bool historyNavigation = false;
    bool startupError = false;
    bool imageLoadFailed = false;
    bool suppressTabSignal = false;
    bool profileRight = true;
    int dsType = 0;
    int languageId = -1;
    CustomSettings* userAssistSettings = nullptr;
    CustomSettings* systemSettings = nullptr;
    // The handles the source knows the window and the progress dialog by:
    // windows of the platform layer through which it brings them forward.
    void* windowHandle = nullptr;
    void* progressHandle = nullptr;
    int startedJobs = 0;
    int finishedJobs = 0;
    int lastStartedJob = -1;
    int lastFinishedJob = -1;
};
