// The window in which the preview shows the processed preview page: the
// canvas between its rulers, the tool bar (operation modes, zoom and fit,
// magnification, create area, display options), a notice over the canvas
// and a status bar. It forwards the canvas's changes to the rulers and the
// magnification control, hands a scanning area the user drew or edited on,
// keeps its geometry and places itself beside the normal settings window
// the first time it is shown.
#pragma once

#include "gui/preview/PreviewTypes.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/CustomToolButton.h"

#include <QByteArray>
#include <QMainWindow>
#include <QRectF>

class CustomGraphicsRectItem;
class QLabel;
class QSettings;
class Ui_PreviewWindow;

class TWSOURCEGUI_API PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    Ui_PreviewWindow* GetUi() const { return ui; }
    QLabel* GetNoticeLabel() const { return noticeLabel; }
    bool IsRectEditingDisabled() const { return rectEditingDisabled; }
    QByteArray GetSavedGeometry() const { return savedGeometry; }

    void SetAreaRect(const QRectF& rect, RectType type);
    void HideAreaRect(RectType type);
    void ShowAreaRect(RectType type);
    void SetAreaLimits(const QRectF& minimum, const QRectF& maximum, RectType type);
    void Relayout();
    void SetNoticeVisible(bool visible);
    void ShowNotice(const QString& text);
    // Loads the preview image into the canvas (fitting the page when asked);
    // false when the file cannot be loaded, the window then unchanged.
    bool LoadPreviewImage(const QString& file, int rotation, double resolution, int unit, bool fitPage);
    // The create and edit tools refused (and edit mode left) or allowed.
    void SetRectEditingDisabled(bool disabled);
    // The first time: the normal window at the work area's top left and this
    // window to its right, both as high as the screen; later the geometry
    // the user left.
    void PlaceBeside(QWidget* normalWindow);
    void ShowWindow() { show(); }
    void HideForScan();
    // Clears the image and the rulers; a visible window keeps its geometry and hides.
    void Dismiss();

    // Display options, kept under Preview/* of the per-user settings.
    void SetSettings(QSettings* settings);
    void ApplySettings();
    void RestoreDefaultSettings();
    void UpdateOptionMenu();
    void SetRulersVisible(bool visible);
    void SetGridVisible(bool visible);
    void HideBarcodeRegion();
    int GetRulerUnits() const;
    void SetRulerUnits(int unit);
    // One colour of an area rectangle chosen in the colour dialog.
    void ChooseAreaColor(CustomGraphicsRectItem* item, int role, ToolButtonID id, int entry);

signals:
    void RectChanged(QRectF rect, RectType type);
    void PreviewClosed();
    void ColorDialogOpenSignal(bool open);

public slots:
    void ChangeRect(QRectF rect, RectType type);
    void on_AbridgeButton_clicked();
    void on_AmplifyButton_clicked();
    void on_FitAreaButton_clicked(bool checked);
    void on_FitWidthButton_clicked(bool checked);
    void on_FitHeightButton_clicked(bool checked);
    void on_HandToolButton_clicked();
    void on_MarqueeZoomButton_clicked();
    void on_CreateRectButton_clicked();
    void on_EditRectButton_clicked();
    void MagnificationCombo_valueChanged(double value);
    void ChangeScaleToMagnificationCombo(double value);
    void ChangeScaleToMagnificationComboByResizeEvent(double value);
    void ChangeSceneRect(QRectF rectf, double scale);
    void ChangeScrollBarValue(double x, double y);
    void ChangeMousePosition(QPointF position);
    void setUncheckedButtons(PreviewOperationMode mode);
    void ChangeOption(ToolButtonID id, bool checked);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The colour dialog: true and the colour when it was accepted. Tests
    // replace it to answer without a modal run.
    virtual bool RunColorDialog(const QColor& initial, QColor* chosen);

private:
    void CreateNoticeLabel();
    void PlaceNotice();
    void ApplyStyleSheets();
    void ApplyLayoutDirection();
    void CheckModeButton(PreviewOperationMode mode);
    void SelectMode(PreviewOperationMode mode);
    void UncheckFitButtons(bool area, bool width, bool height);
    // Runs a colour dialog and reports its opening and closing.
    bool ChooseColor(const QColor& initial, QColor* chosen);
    QColor ColorSetting(int entry) const;

    Ui_PreviewWindow* ui;
    QByteArray savedGeometry;  // what saveGeometry gave last
    bool rectEditingDisabled = true;
    bool settingButtons = false;
    QLabel* noticeLabel = nullptr;
    QSettings* settings = nullptr;
    QString imageFile;
};
