// The "Device Setting" page: the scanner's sheet counters, the counters of
// its consumables with their replacement cycles, the imprinter ink levels,
// and the clear buttons that reset them in the settings image.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QMouseEvent;
class QSlider;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 1 when count >= limit, 2 when count >= 0.95 x limit, else 0.
int CounterLimitCheck(uint32_t count, uint32_t limit);

class CPelandraInfo : public CPanelPage {
public:
    // The rows of the page: 0 ADF total, 1 FB total, then rows 1 to 8.
    enum Row { kAdf, kFb, kRow1, kRow2, kRow3, kRow4, kRow5, kRow6, kRow7, kRow8, kRowCount };
    struct Counter {
        uint32_t count = 0;
        uint32_t limit = 0;
    };

    CPelandraInfo();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // 0 shown; -1 no EEPROM data, -2 the driver runs, -3 no current scanner.
    int FillPage();
    void ShowCounters(const uint8_t* buffer);
    void CacheLimits();
    // The highlight of edit `row`: 0 none, 1 the limit colour, 2 the warning colour.
    int HighlightOf(int row);
    void UpdateHighlights();
    // The clear button of a row (kRow1 to kRow8).
    void OnClear(int row);

    QLineEdit* Edit(int row) const { return m_edit[row]; }
    QLabel* Label(int row) const { return m_label[row]; }
    QPushButton* ClearButton(int row) const { return m_clear[row]; }
    // The counter record of rows 1 to 6.
    Counter& CounterOf(int row) { return m_counters[row - kRow1]; }
    int32_t ScalingMode() const { return m_scalingMode; }
    // The scaling radios of the legacy models (1084-1086, always hidden).
    QRadioButton* ScalingRadio(int i) const { return m_scalingRadio[i]; }
    // Hides the scaling group and its radios and the power-saving controls.
    void HideScalingAndPowerSaving();
    // Legacy models: writes the radio group's scaling mode to "ScalingMode"
    // of the product's section of the driver's INI file (none without it).
    void SaveScalingMode();
    // After a settings restore: the power-saving minutes and slider from the
    // image (the device is not read), sent back to the scanner for the
    // models that take them, and the power-off controls refreshed.
    void RefreshPowerSettings();
    // WM_DEVSET_RELOAD / WM_DEVSET_RELOAD_ALT: wParam 1 refreshes the power
    // settings; always 0.
    int OnDevSetMessage(unsigned message, int wParam) override;
    // "&Power Control" and "&Multi feed": their dialogs, run modally.
    void OnPowerControl();
    // "&Offset...": the offset dialog, then the offset bytes written to the scanner at once.
    void OnOffset();
    QPushButton* OffsetButton() const { return m_offset; }
    // The hidden EEPROM restore: a left click outside the controls with Shift
    // and Ctrl held writes the backup file's bytes back after a question.
    void OnLButtonDown(bool shift, bool ctrl);
    // The power-off timer: supported models, its controls and handlers.
    bool IsPowerOffSupported();
    bool IsPowerOffFirmware();
    void OnPowerOffCheck();
    void OnPowerOffPeriod(int entry);
    QCheckBox* PowerOffCheck() const { return m_powerOffCheck; }
    QComboBox* PowerOffPeriod() const { return m_powerOffPeriod; }
    uint8_t PowerOffByte() const { return m_powerOffByte; }
    // Power saving: the slider's minutes, the device command of the value
    // (vendor mode page 0x34) and its image byte.
    void OnPowerSavingSliderDraw();
    void StorePowerSaving();
    int WritePowerSaving(uint16_t handle, int minutes);
    QSlider* PowerSavingSlider() const { return m_powerSlider; }
    int PowerSavingMinutes() const { return m_powerMinutes; }
    void OnMultiFeed();
    QPushButton* PowerControlButton() const { return m_powerControl; }
    QPushButton* MultiFeedButton() const { return m_multiFeed; }

protected:
    void BuildControls() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The oldest models: 96 bytes of EEPROM, plain counts, a backup file.
    int FillLegacy(const char* backupPrefix);
    void EnableRow(int row, bool on);
    void SetValue(int row, uint32_t value);
    int32_t m_scalingMode = -1;  // shown by the scaling radio group
    QWidget* m_scalingGroup = nullptr;
    QRadioButton* m_scalingRadio[3] = {};
    void ShowScalingMode();
    bool m_imprinter = false;
    uint8_t m_vpd92 = 0, m_vpd93 = 0;
    Counter m_counters[6];
    QLabel* m_label[kRowCount] = {};
    QLineEdit* m_edit[kRowCount] = {};
    QLabel* m_unit[kRowCount] = {};
    QPushButton* m_clear[kRowCount] = {};
    void BuildPowerOffControls(QGridLayout* grid, int row);
    void FillPowerSaving();
    void PowerSavingOnOK();
    QSlider* m_powerSlider = nullptr;
    QLineEdit* m_powerMinutesEdit = nullptr;
    QWidget* m_powerSavingGroup = nullptr;
    int m_powerMinutes = 0;
    bool m_sliderDrawn = false;
    bool m_optionRules = false;
    void FillPowerOff();
    void StorePowerOff();
    QPushButton* m_offset = nullptr;
    QCheckBox* m_powerOffCheck = nullptr;
    QComboBox* m_powerOffPeriod = nullptr;
    QWidget* m_powerOffGroup = nullptr;
    uint8_t m_powerOffByte = 0;
    int m_powerOffKnown = 0;  // 0 not asked yet, 1 supported, 2 not supported
    QPushButton* m_powerControl = nullptr;
    QPushButton* m_multiFeed = nullptr;
};
