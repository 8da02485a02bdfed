// The power-control and multifeed dialogs of the older models: each reads
// the scanner's EEPROM directly, changes a few bits and writes it back on OK.
#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QRadioButton;
class QSpinBox;

// Dialog 116: whether the scanner's power switch works (EEPROM byte 220 bit 7).
class CPowerMode : public QDialog {
public:
    explicit CPowerMode(QWidget* parent = nullptr);
    // False after a read failure (with its message).
    bool OnInitDialog();
    // Writes the choice; the dialog stays open after a read failure.
    void OnOK();
    // OnInitDialog, then the modal run: IDOK or IDCANCEL.
    int DoModal();
    QRadioButton* Radio(int i) const { return m_radio[i]; }

    int m_nChoice = -1;  // 0 enabled, 1 disabled

protected:
    void accept() override { OnOK(); }

private:
    QRadioButton* m_radio[2] = {};
};

// Dialog 117: the document area, from the top of the document, in which
// multifeed detection is applied or not applied (EEPROM bytes 224, 225, 227).
class CMFeed : public QDialog {
public:
    explicit CMFeed(QWidget* parent = nullptr);
    bool OnInitDialog();
    void OnOK();
    int DoModal();
    void OnEnable();
    QCheckBox* Enable() const { return m_enable; }
    QRadioButton* Radio(int i) const { return m_radio[i]; }
    QSpinBox* Start() const { return m_start; }
    QSpinBox* End() const { return m_end; }
    // The area controls are enabled.
    bool AreaEnabled() const;

    int m_bEnable = 0;
    int m_nAreaMode = -1;  // 0 applying, 1 not applying
    unsigned m_nStart = 0, m_nEnd = 0;  // millimetres

protected:
    void accept() override { OnOK(); }

private:
    void ReadControls();
    void ShowMembers();
    void EnableArea(bool on);
    QCheckBox* m_enable = nullptr;
    QRadioButton* m_radio[2] = {};
    QSpinBox* m_start = nullptr;
    QSpinBox* m_end = nullptr;
    QWidget* m_area[12] = {};
};
