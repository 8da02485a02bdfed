// The overscan control page (on/off, on some models with a frame level on
// a slider) and the slider pages of the sheet interval and of the
// over/undercrop length.
#pragma once

#include "panel/panelapp/ItemPageParts.h"
#include "panel/panelapp/SettingPages.h"

#include <QPixmap>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

// Dialog 227 "Overscan Control", one of the related pages.
class CDspOverscanControl : public COnOffLevelPage {
public:
    CDspOverscanControl();
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    int ForceOff() override;
    void OnNormal();
    void OnOn();
    void OnSlider();

    static constexpr int kDefaultLevel = 1;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    enum class Family { kLevel, kXantu, kJorva, kOther };
    static Family CurrentFamily();
    // The six level controls shown or hidden.
    void ShowLevelControls(bool on);
    void SetSliderSilently(int position);

    QLabel* m_caption = nullptr;
    QLabel* m_thin = nullptr;
    QLabel* m_thick = nullptr;
    QLabel* m_default = nullptr;
};

// Dialog 196 "Set the interval for feeding sheets": steps "1" to "4".
class CDspOverscanPlus : public CDevSetPage {
public:
    CDspOverscanPlus();
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnSlider();
    QSlider* Slider() const { return m_slider; }
    QLineEdit* StepText() const { return m_stepText; }

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    void ShowPosition(int position);

    QSlider* m_slider = nullptr;
    QLineEdit* m_stepText = nullptr;
    QLabel* m_short = nullptr;
    QLabel* m_long = nullptr;
    QLabel* m_default = nullptr;
};

// Dialogs 212 and 224 "Overcrop/Undercrop": -3..+3 mm or -5..+5 mm in
// millimetre steps, with an illustration that follows the sign.
class CDspOverUnderCropBase : public CDevSetPage {
public:
    // wide: the -5..+5 mm page (dialog 224).
    explicit CDspOverUnderCropBase(bool wide);
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;
    void OnSlider();
    QSlider* Slider() const { return m_slider; }
    QLineEdit* StepText() const { return m_stepText; }
    // The illustration the picture control shows (null: none).
    const QPixmap* ShownPicture() const { return m_shown; }
    int TopPosition() const { return m_top; }
    int DefaultPosition() const { return m_top / 2 + 1; }

    QPixmap m_bmpOver;
    QPixmap m_bmpZero;
    QPixmap m_bmpUnder;
    std::vector<const QPixmap*> m_apPositionPicture;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    // The millimetre text of a position ("" for 0 or beyond the top).
    std::string PositionText(int position) const;
    // The slider position, its text and its picture together.
    void ShowPosition(int position);
    void ShowTextAndPicture(int position);

    bool m_wide;
    int m_top;
    QLineEdit* m_stepText = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_under = nullptr;
    QLabel* m_over = nullptr;
    QLabel* m_picture = nullptr;
    const QPixmap* m_shown = nullptr;
};

class CDspOverUnderCrop : public CDspOverUnderCropBase {
public:
    CDspOverUnderCrop() : CDspOverUnderCropBase(false) {}
};

class CDspOverUnderCrop2 : public CDspOverUnderCropBase {
public:
    CDspOverUnderCrop2() : CDspOverUnderCropBase(true) {}
};

std::unique_ptr<CDevSetPage> MakeOverscanSliderPage(int item);
