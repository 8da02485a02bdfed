// The setting-item pages of the scanner's own controls: the operator
// panel's scan and send-to/pause buttons, the power switch, and the number
// of paper feeding retries.
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/SettingPages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <string>

namespace panel_control_pages {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

constexpr int kScanButton = 0;
constexpr int kSendToButton = 5;

// Checks `on` and clears `off`, without the pair's exclusivity getting in
// the way of a programmatic change.
void CheckPair(QRadioButton* on, QRadioButton* off) {
    for (QRadioButton* r : {on, off}) r->setAutoExclusive(false);
    on->setChecked(true);
    off->setChecked(false);
    for (QRadioButton* r : {on, off}) r->setAutoExclusive(true);
}

void SetLineText(QTreeWidget* list, int index, const char* value) {
    QTreeWidgetItem* item = list ? list->topLevelItem(index) : nullptr;
    if (!item) return;
    item->setText(1, value);
    item->setText(2, QString());
}

const char* EnableText(int enabled) { return enabled ? "Enable" : "Disable"; }

// Two buttons of the operator panel, each enabled or disabled; the page
// shows a title line and one line per button in the host's list.
class CDspPanelButton : public CDevSetPage {
public:
    CDspPanelButton() : CDevSetPage(231, "Panel Button Setting", 454, "Panel Button Setting", true) {}

    int Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) override {
        return CDevSetPage::Attach(host, index, treeItem) + 2;
    }

    int AddItem(QTreeWidget* list, int index) override {
        if (index < 0 || index > list->topLevelItemCount()) index = list->topLevelItemCount();
        const char* names[3] = {"Panel Button Setting", "Scan Button", "Send to/Pause Button"};
        QTreeWidgetItem* first = nullptr;
        for (int i = 0; i < 3; ++i) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, names[i]);
            list->insertTopLevelItem(index + i, item);
            if (i == 0) first = item;
        }
        const int line = list->indexOfTopLevelItem(first);
        m_pHost->OnSubPageAdded(454, line, this, m_hTreeItem);
        return line;
    }

    int ShowValue(QTreeWidget* list, int index) override {
        SetLineText(list, index + 1, EnableText(Ctrl().IsPanelButtonEnabled(kScanButton)));
        SetLineText(list, index + 2, EnableText(Ctrl().IsPanelButtonEnabled(kSendToButton)));
        return 0;
    }

    bool OnInitDialog() override {
        CheckFromImage();
        m_title[0]->setText("Scan Button");
        m_title[1]->setText("Send to/Pause Button");
        for (int i = 0; i < 4; ++i) m_radio[i]->setText(i % 2 == 0 ? "Enable" : "Disable");
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message != WM_DEVSET_RELOAD && message != WM_DEVSET_RELOAD_ALT) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Ctrl().SetPanelButtonEnabled(kScanButton, 1);
            Ctrl().SetPanelButtonEnabled(kSendToButton, 1);
        }
        CheckFromImage();
        Refresh();
        return 0;
    }

    QRadioButton* Radio(int i) const { return m_radio[i]; }

protected:
    std::string ValueText() override { return ""; }

    void BuildControls() override {
        auto* layout = new QVBoxLayout(this);
        for (int g = 0; g < 2; ++g) {
            m_group[g] = new QGroupBox(this);
            m_group[g]->setObjectName(QString::number(1266 + g));
            auto* box = new QVBoxLayout(m_group[g]);
            m_title[g] = new QLabel(m_group[g]);
            m_title[g]->setObjectName(QString::number(1200 + g));
            box->addWidget(m_title[g]);
            for (int k = 0; k < 2; ++k) {
                const int i = g * 2 + k;
                m_radio[i] = new QRadioButton(m_group[g]);
                m_radio[i]->setObjectName(QString::number(1066 + i));
                box->addWidget(m_radio[i]);
                connect(m_radio[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
            }
            layout->addWidget(m_group[g]);
        }
        layout->addStretch();
    }

private:
    void OnRadio(int i) {
        Ctrl().SetPanelButtonEnabled(i < 2 ? kScanButton : kSendToButton, i % 2 == 0 ? 1 : 0);
        UpdateLine();
    }
    void CheckFromImage() {
        if (!m_radio[0]) return;
        if (Ctrl().IsPanelButtonEnabled(kScanButton))
            CheckPair(m_radio[0], m_radio[1]);
        else
            CheckPair(m_radio[1], m_radio[0]);
        if (Ctrl().IsPanelButtonEnabled(kSendToButton))
            CheckPair(m_radio[2], m_radio[3]);
        else
            CheckPair(m_radio[3], m_radio[2]);
    }

    QGroupBox* m_group[2] = {};
    QLabel* m_title[2] = {};
    QRadioButton* m_radio[4] = {};
};

// Whether the power-switch page offers the USB power-feeding choice.
bool PowerSwOffersUsbFeeding() {
    const RztDeviceGroup g;
    if (g.IsDulvaDjGroup() || g.IsGalet() || g.IsEntryGroup()) {
        const RztDeviceID& id = g.Id();
        const char* fw = FirmwareRevisionShort().c_str();
        // The longer names first: DranelT and ElvikT begin like Dranel and Elvik.
        if (id.IsModel(model::DranelT) || id.IsModel(model::ElvikT) || id.IsModel(model::DulvaDj) ||
            id.IsModel(model::CorvinDj))
            return !RevisionBelow(fw, "0C30");
        if (id.IsModel(model::DranelDj) || id.IsModel(model::ElvikDj)) return !RevisionBelow(fw, "0A30");
        return true;
    }
    return g.IsTamorGroup() != 0;
}

const char* const kPowerSwTexts[3] = {"Enable power switch", "Disable power switch", "Enable USB power feeding"};

class CDspPowerSW : public CDspChoicePage {
public:
    CDspPowerSW()
        : CDspChoicePage({203, "Power SW Control", 436, "Power SW Control", true, 3, {0, 1, 2}, 0, true, 0,
                          ChoiceReload::kByGetter}) {
        for (const char* t : kPowerSwTexts) m_strChoiceText.emplace_back(t);
    }

    bool OnInitDialog() override {
        CDspChoicePage::OnInitDialog();
        m_note->setText("(Factory default)");
        m_radios[2]->setVisible(PowerSwOffersUsbFeeding());
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        const int v = Ctrl().GetPowerSW();
        if (message == WM_DEVSET_RELOAD_ALT) {
            Check(v == 1 ? 1 : 0);
        } else if (message != WM_DEVSET_RELOAD) {
            return 0;
        } else if (wParam == 0) {
            SetValue(0);
            Check(0);
        } else if (RztDeviceGroup().IsJorvaGroup() || v == 0) {
            Check(v == 1 ? 1 : 0);
        } else if (v == 1 || v == 2) {
            Check(v);
        }
        Refresh();
        return 0;
    }

    std::vector<std::string> m_strChoiceText;

protected:
    void BuildControls() override {
        CDspChoicePage::BuildControls();
        m_note = new QLabel(this);
        m_note->setObjectName("1200");
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_note);
    }
    int GetValue() override {
        const int v = Ctrl().GetPowerSW();
        return v == 1 || v == 2 ? v : 0;
    }
    void SetValue(int v) override { Ctrl().SetPowerSW(v); }
    std::string RadioText(int i) override { return m_strChoiceText[i]; }

private:
    QLabel* m_note = nullptr;
};

// The list length of the feeding retries: 8 entries on the Jorva family.
int PickRetryMaximum() { return RztDeviceGroup().IsJorvaGroup() ? 8 : 12; }

std::string PickRetryText(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d times", count);
    return text;
}

class CDspPickRetry : public CDevSetPage {
public:
    CDspPickRetry()
        : CDevSetPage(202, "Number of paper feeding retries", 417, "Number of paper feeding retries", true) {}

    bool OnInitDialog() override {
        m_ready = false;
        const int maximum = PickRetryMaximum();
        m_list->clear();
        for (int count = 1; count <= maximum; ++count) m_list->addItem(QString::fromStdString(PickRetryText(count)));
        m_list->setCurrentIndex(Ctrl().GetPickRetry(maximum));
        m_label->setText("Number of paper feeding retries");
        m_ready = true;
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            const RztDeviceGroup g;
            int index = -1;
            if (g.IsVemor() || g.IsTamorGroup())
                index = 2;
            else if (g.IsDulvaDjGroup() || g.IsEntryGroup())
                index = 6;
            else if (g.IsXantuGroup())
                index = 12;
            Ctrl().SetPickRetry(index);
            Select(Ctrl().GetPickRetry(12));
        } else if (message == WM_DEVSET_RELOAD || message == WM_DEVSET_RELOAD_ALT) {
            const int maximum = message == WM_DEVSET_RELOAD_ALT ? 8 : PickRetryMaximum();
            const int index = std::min(Ctrl().GetPickRetry(maximum), maximum);
            Ctrl().SetPickRetry(index);
            Select(index);
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

    QComboBox* List() const { return m_list; }

protected:
    void BuildControls() override {
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_list = new QComboBox(this);
        m_list->setObjectName("1098");
        layout->addWidget(m_label);
        layout->addWidget(m_list);
        layout->addStretch();
        connect(m_list, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (!m_ready || i < 0) return;
            Ctrl().SetPickRetry(i);
            UpdateLine();
        });
    }
    std::string ValueText() override {
        const int maximum = PickRetryMaximum();
        return PickRetryText(std::min(Ctrl().GetPickRetry(maximum), maximum) + 1);
    }

private:
    void Select(int index) {
        if (!m_list) return;
        m_ready = false;
        m_list->setCurrentIndex(index);
        m_ready = true;
    }

    QComboBox* m_list = nullptr;
    QLabel* m_label = nullptr;
    bool m_ready = false;
};

}  // namespace panel_control_pages

// The page of the panel button, power switch or feeding retry item; null
// for any other item.
std::unique_ptr<CDevSetPage> MakePanelControlPage(int item) {
    switch (item) {
    case kItemPanelButton: return std::make_unique<panel_control_pages::CDspPanelButton>();
    case kItemPowerSW: return std::make_unique<panel_control_pages::CDspPowerSW>();
    case kItemPickRetry: return std::make_unique<panel_control_pages::CDspPickRetry>();
    default: return nullptr;
    }
}
