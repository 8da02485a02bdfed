// Setting-item pages: the common pattern (a line in the host's list, a page
// in the tree, controls written through the image's setters) and the
// choice pages built on it.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <memory>
#include <string>

class QRadioButton;
class QComboBox;
class QLabel;

// The pattern every setting-item page follows.
class CDevSetPage : public CPanelPage, public IDevSet2SubPage {
public:
    CDevSetPage(int dialogId, const char* caption, int itemNumber, const char* lineName, bool registersLine);
    int Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) override;
    int AddItem(QTreeWidget* list, int index) override;
    int ShowValue(QTreeWidget* list, int index) override;
    int Refresh() override;
    int ItemNumber() const { return m_itemNumber; }

    CDevSet2Base* m_pHost = nullptr;
    int m_nListIndex = -1;
    HTREEITEM m_hTreeItem = nullptr;

protected:
    // The value text of column 1 ("" for a value without one).
    virtual std::string ValueText() = 0;
    // Updates the page's own line when attached.
    void UpdateLine();

private:
    int m_itemNumber;
    std::string m_lineName;
    bool m_registersLine;
};

// What a choice page does on a reset (wParam 0) or reload (wParam 1).
enum class ChoiceReload {
    kNothing,            // only the list line follows the image
    kByGetter,           // check the radio of the getter's value
    kSameAsReset,        // write the default again
};

// A page of two or three radio buttons (1066...), each standing for one
// value of the item.
class CDspChoicePage : public CDevSetPage {
public:
    struct Spec {
        int dialogId;
        const char* caption;
        int itemNumber;
        const char* lineName;
        bool registersLine;
        int count;             // 2 or 3 radio buttons
        int values[3];         // value of radio 1066, 1067, 1068
        int fallbackButton;    // radio checked for a value of no radio (-1: none)
        bool resetWrites;      // wParam 0 writes `defaultValue`
        int defaultValue;
        ChoiceReload reload;   // wParam 1
        bool handlesAlt = false;        // also answers WM_DEVSET_RELOAD_ALT
        bool altWritesDefault = false;  // ALT writes the default (else reads the getter)
    };
    explicit CDspChoicePage(const Spec& spec);

    QRadioButton* Radio(int i) const { return m_radios[i]; }
    // A click on radio i (0 for 1066).
    void OnRadio(int i);
    bool OnInitDialog() override;
    int OnDevSetMessage(unsigned message, int wParam) override;

protected:
    void BuildControls() override;
    std::string ValueText() override;
    virtual int GetValue() = 0;
    virtual void SetValue(int v) = 0;
    // The text of radio i on the page and in the line.
    virtual std::string RadioText(int i) = 0;
    virtual std::string LineText(int i) { return RadioText(i); }
    // The radio of a value: its button, the fallback or -1.
    int ButtonOf(int value) const;
    void Check(int button);
    // Initial check of OnInitDialog (the getter's radio).
    virtual void CheckFromImage() { Check(ButtonOf(GetValue())); }

    Spec m_spec;
    QRadioButton* m_radios[3] = {};
};

// The pages of this build by class name; null for a class it does not carry.
std::unique_ptr<CDevSetPage> MakeSettingPage(int item);

// The save-and-restore page (dialog 223): never given a line.
class CDspSaveRestore : public CPanelPage, public IDevSet2SubPage {
public:
    CDspSaveRestore();
    int Attach(CDevSet2Base*, int, HTREEITEM) override { return 0; }
    int AddItem(QTreeWidget*, int) override { return 0; }
    int ShowValue(QTreeWidget*, int) override { return 0; }
    int Refresh() override { return 0; }
    bool OnInitDialog() override;

protected:
    void BuildControls() override;
};
