// The setting-item page pattern and the choice pages of this build.
#include "panel/panelapp/SettingPages.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ItemPages3.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

CDevSetPage::CDevSetPage(int dialogId, const char* caption, int itemNumber, const char* lineName, bool registersLine)
    : CPanelPage(dialogId, caption), m_itemNumber(itemNumber), m_lineName(lineName), m_registersLine(registersLine) {}

// Host, index and tree item are stored first because AddItem reports to the host with them. The
// value is shown on the row AddItem returns, which differs from index when that was out of range.
int CDevSetPage::Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) {
    m_pHost = host;
    m_nListIndex = index;
    m_hTreeItem = treeItem;
    const int line = AddItem(host->List(), index);
    ShowValue(host->List(), line);
    return line;
}

int CDevSetPage::AddItem(QTreeWidget* list, int index) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(m_lineName));
    // With 5 rows, an index of -1 or 9 becomes 5, which appends.
    if (index < 0 || index > list->topLevelItemCount()) index = list->topLevelItemCount();
    list->insertTopLevelItem(index, item);
    const int line = list->indexOfTopLevelItem(item);
    m_pHost->OnSubPageAdded(m_itemNumber, line, this, m_registersLine ? m_hTreeItem : nullptr);
    return line;
}

int CDevSetPage::ShowValue(QTreeWidget* list, int index) {
    QTreeWidgetItem* item = list ? list->topLevelItem(index) : nullptr;
    if (!item) return 0;
    item->setText(1, QString::fromStdString(ValueText()));
    item->setText(2, QString());
    return 0;
}

int CDevSetPage::Refresh() { return m_pHost ? ShowValue(m_pHost->List(), m_nListIndex) : 0; }

void CDevSetPage::UpdateLine() {
    if (m_pHost) ShowValue(m_pHost->List(), m_nListIndex);
}

// A set of radio buttons over one setting, driven by the Spec: button i stands for values[i],
// ButtonOf maps a stored value back to a button, and derived classes supply GetValue and SetValue.
// A click writes the setting, then the list line is read back from it.
CDspChoicePage::CDspChoicePage(const Spec& spec)
    : CDevSetPage(spec.dialogId, spec.caption, spec.itemNumber, spec.lineName, spec.registersLine), m_spec(spec) {}

void CDspChoicePage::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < m_spec.count; ++i) {
        m_radios[i] = new QRadioButton(this);
        m_radios[i]->setObjectName(QString::number(1066 + i));
        layout->addWidget(m_radios[i]);
        // clicked comes from the user alone, so Check can change the buttons without writing the
        // setting.
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    layout->addStretch();
}

// With values {1, 0, 2}, value 0 gives button 1 and value 2 gives button 2. An unknown value gives
// the Spec's fallback button; -1 there makes Check leave the buttons as they are.
int CDspChoicePage::ButtonOf(int value) const {
    for (int i = 0; i < m_spec.count; ++i)
        if (m_spec.values[i] == value) return i;
    return m_spec.fallbackButton;
}

void CDspChoicePage::Check(int button) {
    // m_radios[0] is null until BuildControls has run, so a call that comes earlier changes
    // nothing.
    if (button < 0 || !m_radios[0]) return;
    for (int i = 0; i < m_spec.count; ++i) {
        // An auto-exclusive button that is checked refuses to be unchecked, so exclusivity is off
        // while the state is set and back on afterwards.
        m_radios[i]->setAutoExclusive(false);
        m_radios[i]->setChecked(i == button);
        m_radios[i]->setAutoExclusive(true);
    }
}

bool CDspChoicePage::OnInitDialog() {
    CheckFromImage();
    for (int i = 0; i < m_spec.count; ++i) m_radios[i]->setText(QString::fromStdString(RadioText(i)));
    return true;
}

void CDspChoicePage::OnRadio(int i) {
    // The value has to be written first: UpdateLine builds the line from GetValue.
    SetValue(m_spec.values[i]);
    UpdateLine();
}

// Unlike ButtonOf, an unknown value gives no fallback here but an empty text.
std::string CDspChoicePage::ValueText() {
    const int v = GetValue();
    for (int i = 0; i < m_spec.count; ++i)
        if (m_spec.values[i] == v) return LineText(i);
    return "";
}

// The alternative reload message counts only for pages whose Spec handles it, and ignores wParam.
// Any other message is taken as the normal reload: 0 resets, and otherwise the Spec's reload kind
// decides whether the page resets, rereads the setting or leaves the buttons alone. Except for the
// refused message, the list line is redrawn at the end.
int CDspChoicePage::OnDevSetMessage(unsigned message, int wParam) {
    const bool alt = message == WM_DEVSET_RELOAD_ALT;
    if (alt && !m_spec.handlesAlt) return 0;
    if (alt) {
        if (m_spec.altWritesDefault) {
            SetValue(m_spec.defaultValue);
            Check(ButtonOf(m_spec.defaultValue));
        } else {
            Check(ButtonOf(GetValue()));
        }
    } else if (wParam == 0 || m_spec.reload == ChoiceReload::kSameAsReset) {
        // Also reached with a non-zero wParam when the kind is kSameAsReset, so such a page writes
        // its default on that reload as well. Without resetWrites neither the setting nor the
        // buttons change.
        if (m_spec.resetWrites) {
            SetValue(m_spec.defaultValue);
            Check(ButtonOf(m_spec.defaultValue));
        }
    } else if (m_spec.reload == ChoiceReload::kByGetter) {
        Check(ButtonOf(GetValue()));
    }
    Refresh();
    return 0;
}

std::unique_ptr<CDevSetPage> MakePanelControlPage(int item);

namespace {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

bool CurrentBehindKqv() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() && d->IsBehindKqv();
}

// A choice page over one getter and setter with fixed texts.
class CAccessorChoicePage : public CDspChoicePage {
public:
    // The texts are kept as pointers, not copied, so they must outlive the page, as string
    // literals do. The two functions are only stored here, which is why CDspPPDetectionEx can pass
    // lambdas that use its own members before those are initialised.
    CAccessorChoicePage(const Spec& spec, std::function<int()> get, std::function<void(int)> set,
                        std::initializer_list<const char*> texts)
        : CDspChoicePage(spec), m_get(std::move(get)), m_set(std::move(set)), m_texts(texts) {}

protected:
    int GetValue() override { return m_get(); }
    void SetValue(int v) override { m_set(v); }
    // An index past the texts gives an empty string; a class that passes no texts has to override
    // this.
    std::string RadioText(int i) override { return i < static_cast<int>(m_texts.size()) ? m_texts[i] : ""; }

    std::function<int()> m_get;
    std::function<void(int)> m_set;
    std::vector<const char*> m_texts;
};

#define DEVSET_CHOICE_PAGE(Class)                                                                        \
    class Class : public CAccessorChoicePage {                                                           \
    public:                                                                                              \
        using CAccessorChoicePage::CAccessorChoicePage;                                                  \
    };

DEVSET_CHOICE_PAGE(CDspEndorserOnOff)
DEVSET_CHOICE_PAGE(CDspFBFine)
DEVSET_CHOICE_PAGE(CDspInterface)
DEVSET_CHOICE_PAGE(CDspJamDetection)
DEVSET_CHOICE_PAGE(CDspJpegCompression)
DEVSET_CHOICE_PAGE(CDspKouchiMode)
DEVSET_CHOICE_PAGE(CDspPPDetection)
DEVSET_CHOICE_PAGE(CDspPrePick)
DEVSET_CHOICE_PAGE(CDspScsiBusWidth)
#undef DEVSET_CHOICE_PAGE

using R = ChoiceReload;

class CDspFeedMode : public CAccessorChoicePage {
public:
    CDspFeedMode()
        : CAccessorChoicePage({232, "Feed Mode", 455, "Feed Mode", true, 2, {0, 1}, -1, true, 0, R::kByGetter},
                              [] { return Ctrl().GetFeedMode(); }, [](int v) { Ctrl().SetFeedMode(v); },
                              {"Normal", "Thick cards (1.25 mm or more)"}) {}

protected:
    void BuildControls() override {
        // The base call has to come first, because it creates the layout the note is added to. The
        // note lands under the buttons and the stretch, at the bottom of the page.
        CAccessorChoicePage::BuildControls();
        m_note = new QLabel(this);
        m_note->setObjectName("1201");
        layout()->addWidget(m_note);
    }
    bool OnInitDialog() override {
        CAccessorChoicePage::OnInitDialog();
        m_note->setText("(the scanning speed slows down)");
        return true;
    }
    QLabel* m_note = nullptr;
};

class CDspManualFeedMF : public CAccessorChoicePage {
public:
    CDspManualFeedMF()
        : CAccessorChoicePage({190, "Multifeed detection when scanning in manual feeding mode", 402,
                               "Multifeed detection when scanning in manual feeding mode", true, 2, {0, 1}, 0, true, 0,
                               R::kByGetter},
                              [] { return Ctrl().GetManualFeedMF(); }, [](int v) { Ctrl().SetManualFeedMF(v); },
                              {"Disable", "Follow driver settings"}) {}

protected:
    // The radio names the pass-through's own multifeed settings; the line
    // keeps the driver wording on every device.
    std::string RadioText(int i) override {
        if (i == 1 && CurrentBehindKqv()) return "Follow Multifeed settings";
        return CAccessorChoicePage::RadioText(i);
    }
    // The qualified call goes past the override above, so the line does not depend on the device.
    std::string LineText(int i) override { return CAccessorChoicePage::RadioText(i); }
};

class CDspSelectInprinter : public CAccessorChoicePage {
public:
    CDspSelectInprinter()
        : CAccessorChoicePage({200, "Imprinter selection", 434, "Imprinter selection", true, 3, {0, 1, 2}, -1, true, 0,
                               R::kByGetter},
                              [] { return Ctrl().GetSelectInprinter(); }, [](int v) { Ctrl().SetSelectInprinter(v); },
                              {}) {}

protected:
    std::string RadioText(int i) override {
        const bool vemor = RztDeviceGroup().IsVemor();
        switch (i) {
        case 0: return "Normal (as the host selects)";
        case 1: return vemor ? "Forcibly select Front-Side Imprinter" : "Forcibly select Pre-imprinterr";
        default: return vemor ? "Forcibly select Back-Side Imprinter" : "Forcibly select Post-imprinter";
        }
    }
};

// Two detectors share the three radio buttons; the drop-down list chooses
// which one they show and write.
class CDspPPDetectionEx : public CAccessorChoicePage {
public:
    // Both lambdas read m_nDetector when they are called, so a new list choice redirects reading
    // and writing at once. Low writes 1, Normal 0 and High 2.
    CDspPPDetectionEx()
        : CAccessorChoicePage({238, "Paper Protection Sensitivity", 438, "Paper Protection Sensitivity", true, 3,
                               {1, 0, 2}, 1, true, 0, R::kByGetter},
                              [this] { return Ctrl().GetPPDetectionEx(m_nDetector); },
                              [this](int v) { Ctrl().SetPPDetectionEx(v, m_nDetector); }, {"Low", "Normal", "High"}) {}

    int m_nDetector = 0;

protected:
    void BuildControls() override {
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_combo = new QComboBox(this);
        m_combo->setObjectName("1110");
        CAccessorChoicePage::BuildControls();
        auto* box = static_cast<QVBoxLayout*>(layout());
        box->insertWidget(0, m_combo);
        box->insertWidget(0, m_label);
        connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) {
            // clear and addItems change the current index too; m_ready keeps those signals, and
            // the -1 of an empty list, from moving the detector while OnInitDialog fills the list.
            if (i < 0 || !m_ready) return;
            m_nDetector = i;
            Check(ButtonOf(GetValue()));
        });
    }
    bool OnInitDialog() override {
        m_ready = false;
        m_nDetector = 0;
        m_label->setText("Detect:");
        m_combo->clear();
        m_combo->addItems({"Feeding Accuracy", "Feeding Noise"});
        m_combo->setCurrentIndex(0);
        m_ready = true;
        return CAccessorChoicePage::OnInitDialog();
    }
    // The line covers both detectors, whichever the list shows: stored values 1 and 2 give the
    // texts of buttons 0 and 2 with a slash between. An unknown value falls back to button 1, so
    // LineText gets a valid index.
    std::string ValueText() override {
        auto label = [this](int v) { return LineText(ButtonOf(v)); };
        return label(Ctrl().GetPPDetectionEx(0)) + " / " + label(Ctrl().GetPPDetectionEx(1));
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message != WM_DEVSET_RELOAD) return 0;
        if (wParam == 0) {
            // The second argument is the detector, so a reset sets both to 0, though the buttons
            // show one.
            Ctrl().SetPPDetectionEx(0, 0);
            Ctrl().SetPPDetectionEx(0, 1);
            Check(ButtonOf(0));
        } else {
            // The buttons follow the detector the list shows, so a click
            // after a restore writes what the user sees.
            Check(ButtonOf(GetValue()));
        }
        Refresh();
        return 0;
    }

private:
    QLabel* m_label = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_ready = false;
};

}  // namespace

std::unique_ptr<CDevSetPage> MakeSettingPage(int item) {
    // The lambdas below keep a reference to this controller for as long as their page lives, so it
    // must outlive the pages.
    CDevSetCtrl& c = Ctrl();
    switch (item) {
    case kItemEndorserOnOff:
        // With resetWrites false and kNothing, the normal reload changes neither setting nor
        // buttons; only the list line is redrawn. Enable, the upper button, writes 1.
        return std::make_unique<CDspEndorserOnOff>(
            CDspChoicePage::Spec{165, "Enable Imprinter", 410, "Enable Imprinter", true, 2, {1, 0}, -1, false, 0,
                                 R::kNothing},
            [&c] { return c.GetEndorserOnOff(); }, [&c](int v) { c.SetEndorserOnOff(v); },
            std::initializer_list<const char*>{"Enable", "Disable"});
    case kItemFBFine:
        // The stored values are 1 for Yes and 2 for No, not 1 and 0; a stored 0 matches no button,
        // and the -1 fallback leaves the buttons unchanged.
        return std::make_unique<CDspFBFine>(
            CDspChoicePage::Spec{169, "FB Fine Mode", 405, "FB Fine Mode", true, 2, {1, 2}, -1, false, 0, R::kNothing},
            [&c] { return c.GetFBFine(); }, [&c](int v) { c.SetFBFine(v); },
            std::initializer_list<const char*>{"Yes", "No"});
    case kItemFeedMode: return std::make_unique<CDspFeedMode>();
    case kItemInterface:
        return std::make_unique<CDspInterface>(
            CDspChoicePage::Spec{181, "Interface", 427, "Interface", true, 2, {0, 1}, -1, true, 1, R::kSameAsReset},
            [&c] { return c.GetInterface(); }, [&c](int v) { c.SetInterface(v); },
            std::initializer_list<const char*>{"Priority KQV IF", "Priority Standard IF"});
    case kItemJamDetection:
        // A reset writes 1, Sensitivity-Low, while an unknown value checks button 0, Normal: the
        // default and the fallback are separate.
        return std::make_unique<CDspJamDetection>(
            CDspChoicePage::Spec{178, "Paper jam detection", 424, "Paper jam detection", false, 2, {0, 1}, 0, true, 1,
                                 R::kByGetter},
            [&c] { return c.GetJamDetection(); }, [&c](int v) { c.SetJamDetection(v); },
            std::initializer_list<const char*>{"Normal", "Sensitivity-Low"});
    case kItemJpegCompression:
        // The two last flags make the page answer the alternative reload message, and do so by
        // writing the default 0 instead of rereading.
        return std::make_unique<CDspJpegCompression>(
            CDspChoicePage::Spec{235, "Image Mode for Software Cropping", 458, "Image Mode for Software Cropping", false,
                                 2, {0, 1}, -1, true, 0, R::kByGetter, true, true},
            [&c] { return c.GetJpegCompression(); }, [&c](int v) { c.SetJpegCompression(v); },
            std::initializer_list<const char*>{"Normal (High Quality)", "Optimize"});
    case kItemKouchiMode:
        // The values run against the usual order: 0 is Enable and 1 is Disable, so the default 1
        // written by a reset selects Disable.
        return std::make_unique<CDspKouchiMode>(
            CDspChoicePage::Spec{234, "High Altitude Mode", 457, "High Altitude Mode", false, 2, {0, 1}, -1, true, 1,
                                 R::kByGetter},
            [&c] { return c.GetKouchiMode(); }, [&c](int v) { c.SetKouchiMode(v); },
            std::initializer_list<const char*>{"Enable", "Disable"});
    case kItemManualFeedMF: return std::make_unique<CDspManualFeedMF>();
    case kItemPPDetection:
        return std::make_unique<CDspPPDetection>(
            CDspChoicePage::Spec{205, "Paper Protection Sensitivity", 438, "Paper Protection Sensitivity", true, 3,
                                 {1, 0, 2}, 1, true, 0, R::kByGetter},
            [&c] { return c.GetPPDetection(); }, [&c](int v) { c.SetPPDetection(v); },
            std::initializer_list<const char*>{"Low", "Normal", "High"});
    case kItemPPDetectionEx: return std::make_unique<CDspPPDetectionEx>();
    case kItemPrePick:
        return std::make_unique<CDspPrePick>(
            CDspChoicePage::Spec{170, "Pre-Pick", 407, "Pre-Pick", true, 2, {1, 2}, -1, true, 1, R::kByGetter, true,
                                 false},
            [&c] { return c.GetPrePick(); }, [&c](int v) { c.SetPrePick(v); },
            std::initializer_list<const char*>{"Yes", "No"});
    case kItemScsiBusWidth:
        return std::make_unique<CDspScsiBusWidth>(
            CDspChoicePage::Spec{182, "SCSI Bus Width", 428, "SCSI Bus Width", true, 2, {0, 1}, -1, true, 0,
                                 R::kByGetter, true, false},
            [&c] { return c.GetScsiBusWidth(); }, [&c](int v) { c.SetScsiBusWidth(v); },
            std::initializer_list<const char*>{"16 bit (Wide)", "8 bit"});
    case kItemSelectInprinter: return std::make_unique<CDspSelectInprinter>();
    default:
        // The factories are asked in turn and the first page wins, so for an item known to two of
        // them the order decides. The last result is passed on as it is, even when null.
        if (auto page = MakePanelControlPage(item)) return page;
        if (auto page = MakeItemPage(item)) return page;
        if (auto page = MakeItemPage3(item)) return page;
        return MakeItemPage2(item);
    }
}

// Derives from CPanelPage, not CDevSetPage, so it has no list line and no value of its own; its
// buttons just start the save and the restore.
CDspSaveRestore::CDspSaveRestore() : CPanelPage(223, "Save/Restore Xqp Settings") {}

void CDspSaveRestore::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* save = new QPushButton(this);
    // OnInitDialog finds the buttons by these names, so BuildControls must run before it.
    save->setObjectName("1066");
    auto* restore = new QPushButton(this);
    restore->setObjectName("1067");
    layout->addWidget(save);
    layout->addWidget(restore);
    layout->addStretch();
    connect(save, &QPushButton::clicked, this, [] { TheDevSetCtrl().SaveSettingsFile(nullptr); });
    connect(restore, &QPushButton::clicked, this, [this] { RunRestoreCommand(this); });
}

bool CDspSaveRestore::OnInitDialog() {
    findChild<QPushButton*>("1066")->setText("Save");
    findChild<QPushButton*>("1067")->setText("Restore");
    return true;
}
