// The zoom control of the preview window's tool bar: a percentage spin box
// with a drop-down of eleven zoom presets. It shows the canvas's scale and
// reports a scale the user picks or types with setValue(double).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QWidget>

class QAction;
class QActionGroup;
class QDoubleSpinBox;
class QMenu;
class QToolButton;

class TWSOURCEGUI_API MagnificationComboBox : public QWidget {
    Q_OBJECT
public:
    explicit MagnificationComboBox(QWidget* parent = nullptr);
    ~MagnificationComboBox() override;

    // Shows the factor (checking its preset, if any) without reporting it.
    void SetScale(double factor);
    // The next larger or smaller preset, reported; nothing past the last.
    void ZoomIn();
    void ZoomOut();

    QToolButton* GetToolButton() const { return m_ToolButton; }
    QDoubleSpinBox* GetSpinBox() const { return m_SpinBox; }
    // The preset actions in ascending order.
    QList<QAction*> GetPresets() const;

signals:
    void setValue(double factor);

public slots:
    void on_MagnificationSpinBox_editingFinished();
    void on_Action_triggered(QAction* action);

private:
    void SetupUi();
    void RetranslateUi();
    void BuildPresets(bool rightToLeft);
    void UncheckPreset();
    void CheckMatchingPreset();
    void TakePreset(QAction* action);

    QToolButton* m_ToolButton = nullptr;
    QDoubleSpinBox* m_SpinBox = nullptr;
    QAction* m_Presets[20] = {};
    int m_Count = 0;  // with the null entry that ends the list
    QActionGroup* m_Group = nullptr;
    QMenu* m_Menu = nullptr;
};
