// Setting-item pages with controls of their own: the page-edge filler
// margins, the dark-background scan, multifeed detection, the dropout
// colour and the three imprinter counter pages.
#pragma once

#include "panel/panelapp/ItemPageParts.h"
#include "panel/panelapp/SettingPages.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The page of `item` among these, or null.
std::unique_ptr<CDevSetPage> MakeItemPage(int item);

// An up-down control with its read-only buddy edit: the value changes only
// through the buttons and the arrow keys.
class CUpDownEdit;

// Page-edge filler margins (ADF: dialog 163, FB: dialog 164).
class CDspDelFrame : public CDevSetPage {
public:
    enum Edge { kTop, kBottom, kRight, kLeft };
    enum Picture { kBase, kTopMarked, kBottomMarked, kRightMarked, kLeftMarked };
    explicit CDspDelFrame(bool adf);
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    // The up-down control of an edge.
    QSpinBox* UpDown(int edge) const;
    // The picture the page shows.
    int ShownPicture() const { return m_shown; }

    bool m_bUpdating = false;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    void OnEditChange(int edge);
    void ReadPositions(int* v) const;
    void SetPositions(const int* v);
    void ShowPicture(int picture);
    void Get(int* v);
    void Set(const int* v);

    bool m_adf;
    CUpDownEdit* m_updown[4] = {};
    QLabel* m_label[4] = {};
    QLabel* m_unit[4] = {};
    QLabel* m_picture = nullptr;
    int m_shown = kBase;
};

// Dark-background scan (dialog 211), one of the related pages.
class CDspDenseBackground : public COnOffLevelPage {
public:
    CDspDenseBackground();
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    int ForceOff() override;
    void OnDisable();
    void OnEnable();
    void OnSlider();

    static constexpr int kDefaultLevel = 3;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    void ShowLevelControls(bool on);
    QLabel* m_density = nullptr;
    QLabel* m_icon[3] = {};
};

// Multifeed detection (dialog 162).
class CDspDoubleFeed : public CDevSetPage {
public:
    CDspDoubleFeed();
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnRadio(int i);
    QRadioButton* Radio(int i) const { return m_radio[i]; }
    QSpinBox* Length() const;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    void CheckMethod(int method);
    void SetLengthPosition(int length);
    void OnLengthChange();
    CUpDownEdit* m_updown = nullptr;
    QRadioButton* m_radio[4] = {};
    QLabel* m_lengthLabel = nullptr;
    QLabel* m_mm = nullptr;
    bool m_ready = false;
};

// Dropout colour (dialog 171).
class CDspDropoutColor : public CDevSetPage {
public:
    CDspDropoutColor();
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnRadio(int i);
    QRadioButton* Radio(int i) const { return m_radio[i]; }

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    void CheckValue(int v, int fallback);
    QRadioButton* m_radio[4] = {};
};

// The imprinter counter pages (dialogs 166, 167, 168): the same controls,
// each with its own line.
class CDspEndorserCounter : public CDevSetPage {
public:
    enum Kind { kDigit, kInitial, kEmptyReset };
    explicit CDspEndorserCounter(Kind kind);
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnCounterEdited();
    void OnReset();
    void OnDigitSelected(int index);
    void OnEmptyResetSelected(int index);
    QLineEdit* Counter() const { return m_counter; }
    QPushButton* ResetButton() const { return m_reset; }
    QComboBox* Digits() const { return m_digits; }
    QComboBox* EmptyReset() const { return m_emptyReset; }

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    Kind m_kind;
    QComboBox* m_digits = nullptr;
    QComboBox* m_emptyReset = nullptr;
    QLineEdit* m_counter = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_label[3] = {};
    bool m_ready = false;
};
