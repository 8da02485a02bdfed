// The "Offset" dialog: the scanner's image-position corrections (main and
// sub offsets of the flatbed and the two ADF sides, the page end of one
// model) and the vertical magnification, read from the settings image and
// encoded on OK into eight staging bytes that the Device Setting page
// writes to the scanner.
#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

// The staging bytes s0 ... s7, filled by the dialog's OK.
uint8_t* OffsetStagingBytes();

class CScannerCtrlDlg : public QDialog {
public:
    explicit CScannerCtrlDlg(QWidget* parent = nullptr);
    bool OnInitDialog();
    void OnOK();
    int DoModal();
    // The units: selection changes of 3002 and 3003.
    void OnOffsetUnit();
    void OnMagnificationUnit();
    QComboBox* OffsetUnits() const { return m_offsetUnits; }
    QComboBox* MagnificationUnits() const { return m_magUnits; }
    QSpinBox* Main() const { return m_main; }
    QSpinBox* Sub() const { return m_sub; }
    QSpinBox* PageEnd() const { return m_pageEnd; }
    QSlider* Magnification() const { return m_slider; }
    QLineEdit* MagnificationText() const { return m_magText; }

    // Flatbed main/sub, front main/sub, back main/sub, front and back page
    // end, flatbed and ADF magnification.
    enum Value { kFbMain, kFbSub, kFrontMain, kFrontSub, kBackMain, kBackSub, kFrontEnd, kBackEnd, kFbMag, kAdfMag };
    int m_values[10] = {};

protected:
    void accept() override { OnOK(); }

private:
    void StoreSpins();
    void ShowMagnification();
    int m_zero = 31;
    QComboBox* m_offsetUnits = nullptr;
    QComboBox* m_magUnits = nullptr;
    QLineEdit* m_magText = nullptr;
    QSpinBox* m_main = nullptr;
    QSpinBox* m_sub = nullptr;
    QSpinBox* m_pageEnd = nullptr;
    QWidget* m_pageEndRow[5] = {};
    QSlider* m_slider = nullptr;
    QLabel* m_magLabels[3] = {};
    int m_offsetUnit = -1, m_magUnit = -1;  // item data of the chosen units
};
