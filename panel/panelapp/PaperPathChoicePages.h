// The radio-button pages of the paper path: multifeed pattern memory and
// detection retries, the paper stop position after a multifeed, the
// retained paper thickness, the two paper-protection pages, pausing, pick
// pressure, soft pick and the two pick-speed pages. Each is one row of a
// table read by one page class.
#pragma once

#include "panel/panelapp/SettingPages.h"

class QRadioButton;

class CPaperPathChoicePage : public CDevSetPage {
public:
    static constexpr int kMaxRadios = 4;
    // A radio that stands for no value: its click writes nothing.
    static constexpr int kNoValue = -1000;

    struct Spec {
        int item;
        int dialogId;
        const char* caption;
        int itemNumber;
        const char* lineName;
        int count;                      // radios of the template (1066...)
        int values[kMaxRadios];         // value each radio writes, or kNoValue
        const char* texts[kMaxRadios];  // nullptr: the radio is not in the row (hidden)
        int initFallback;               // radio checked at start for a value outside the row (-1: none)
        int reloadFallback;             // the same on a reload from the image (-1: radios kept)
        int lineFallback;               // text shown for a value outside the row (-1: empty)
        int (*resetValue)();            // the default a reset writes; null: a reset writes nothing
        bool resetRereads;              // after the reset, the radio of the value read back
        bool keepsRadios;               // reset and reload leave the radios as they are
        bool handlesAlt;                // answers WM_DEVSET_RELOAD_ALT (re-read, whatever wParam)
        int altFallback;                // radio for a value outside the row there (-1: radios kept)
        int (*get)();
        void (*set)(int);
    };

    explicit CPaperPathChoicePage(const Spec& spec);
    QRadioButton* Radio(int i) const { return i >= 0 && i < m_spec.count ? m_radios[i] : nullptr; }
    // A click on radio i (0 for 1066).
    void OnRadio(int i);
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;

protected:
    void BuildControls() override;
    std::string ValueText() override;

private:
    // The radio of a value in the row, or `fallback`.
    int RadioOf(int value, int fallback) const;
    // Checks radio `button` and clears the others; -1 leaves them as they are.
    void Check(int button);

    Spec m_spec;
    QRadioButton* m_radios[kMaxRadios] = {};
};

// The page of an item among these; null for any other item.
std::unique_ptr<CDevSetPage> MakePaperPathChoicePage(int item);
