// The maintenance and inspection cycle page and the two manual-feed
// time-out pages: a reminder cycle of 1 to 12 months, and how long the
// scanner waits for the next sheet, chosen from a list of times whose
// length follows the model, its firmware and the options file.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/UpDownBuddy.h"

#include "platform/config/Ini.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace maintenance_timeout_pages {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

ICurrentDeviceInfo* CurrentDevice() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

bool BehindKqv() {
    ICurrentDeviceInfo* d = CurrentDevice();
    return d && d->IsBehindKqv();
}

// The manual-feed times in seconds (the last is 1999, not 2000).
constexpr int kTimes[] = {5,   10,  20,  30,  40,  50,  60,  70,  80,  90,   100,  110,  120,
                          180, 240, 300, 360, 420, 480, 540, 600, 900, 1200, 1500, 1800, 1999};
constexpr int kTimeCount = static_cast<int>(std::size(kTimes));

// "%d seconds" with the time at `index`; "" outside the table.
std::string SecondsText(int index) {
    if (index < 0 || index >= kTimeCount) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%d seconds", kTimes[index]);
    return text;
}

// Checks one radio of a pair, or neither for -1.
void CheckPair(QRadioButton* const* radios, int on) {
    for (int i = 0; i < 2; ++i) {
        radios[i]->setAutoExclusive(false);
        radios[i]->setChecked(i == on);
        radios[i]->setAutoExclusive(true);
    }
}

// Selects list entry `index`, or nothing when the list has no such entry.
void SelectEntry(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

// ---- Maintenance and inspection cycle ----

std::string MonthsText(int months) { return std::to_string(months) + (months == 1 ? " month" : " months"); }

class CDspMaintenanceTerm : public CDevSetPage {
public:
    CDspMaintenanceTerm()
        : CDevSetPage(220, "Maintenance and Inspection Cycle", 449, "Maintenance and Inspection Cycle", true) {}

    bool OnInitDialog() override {
        const int enabled = Ctrl().GetMaintenanceTermEnabled();
        if (enabled == 1) {
            CheckPair(m_radio, 1);
        } else if (enabled == 0) {
            CheckPair(m_radio, 0);
            m_combo->setEnabled(false);
        }
        m_radio[0]->setText("Disable");
        m_radio[1]->setText("Enable");
        m_updown->SetRangeSilently(1, 12);
        // The panel makes its pages when it builds the tree; the write that
        // positioning causes waits until the user first shows the page.
        m_updown->SetPosSilently(Ctrl().GetMaintenanceTerm());
        m_updown->hide();
        m_combo->clear();
        for (int m = 1; m <= 12; ++m) m_combo->addItem(QString::fromStdString(MonthsText(m)));
        ShowCycle(Ctrl().GetMaintenanceTerm());
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Ctrl().SetMaintenanceTermEnabled(0);
            CheckPair(m_radio, 0);
            m_combo->setEnabled(false);
            m_updown->SetPosSilently(12);
            OnEditChange();  // the buddy's change writes the 12-month cycle
            m_combo->setCurrentIndex(11);
            m_combo->setEditText(QString::fromStdString(MonthsText(12)));
        } else if (message == WM_DEVSET_RELOAD) {
            const bool on = Ctrl().GetMaintenanceTermEnabled() == 1;
            CheckPair(m_radio, on ? 1 : 0);
            m_combo->setEnabled(on);
            ShowCycle(Ctrl().GetMaintenanceTerm());
        } else if (message == WM_DEVSET_RELOAD_ALT) {
            CheckPair(m_radio, Ctrl().GetMaintenanceTermEnabled() == 1 ? 1 : 0);
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

protected:
    // The first showing of the page positions the hidden up-down at the
    // stored cycle, and its buddy's change writes that cycle (a stored 0,
    // read as 12, becomes 12). A cycle above 12 months, which the up-down
    // cannot hold, is left as stored.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShowToParent && IsCreated() && !m_shown) {
            m_shown = true;
            const int months = Ctrl().GetMaintenanceTerm();
            if (months >= 1 && months <= 12) {
                m_updown->SetPosSilently(months);
                OnEditChange();
            }
        }
        return CDevSetPage::event(e);
    }

    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        for (int i = 0; i < 2; ++i) {
            m_radio[i] = new QRadioButton(this);
            m_radio[i]->setObjectName(QString::number(1066 + i));
            grid->addWidget(m_radio[i], i, 0, 1, 2);
        }
        m_combo = new QComboBox(this);
        m_combo->setObjectName("1274");
        m_combo->setEditable(true);
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        grid->addWidget(m_combo, 2, 1);
        m_updown = new CUpDownBuddy(this, 1263, 1264);
        grid->addWidget(m_updown, 3, 1);
        grid->setColumnMinimumWidth(0, 20);
        grid->setRowStretch(4, 1);
        connect(m_radio[0], &QRadioButton::clicked, this, [this] { OnSwitch(0); });
        connect(m_radio[1], &QRadioButton::clicked, this, [this] { OnSwitch(1); });
        connect(m_combo, &QComboBox::activated, this, [this](int i) { OnSelect(i); });
        connect(m_updown, &QSpinBox::valueChanged, this, [this] { OnEditChange(); });
    }

    std::string ValueText() override {
        switch (Ctrl().GetMaintenanceTermEnabled()) {
        case 0: return "Disable";
        case 1: return "Enable";
        default: return "";
        }
    }

private:
    void OnSwitch(int on) {
        Ctrl().SetMaintenanceTermEnabled(on);
        m_combo->setEnabled(on == 1);
        UpdateLine();
    }
    // The line shows only whether the reminder is on, so it stays.
    void OnSelect(int index) {
        if (index >= 0) Ctrl().SetMaintenanceTerm(index + 1);
    }
    void OnEditChange() {
        if (m_updown) Ctrl().SetMaintenanceTerm(m_updown->Pos());
    }
    // The combo item of a cycle; a cycle above 12 months has none.
    void ShowCycle(int months) {
        SelectEntry(m_combo, months - 1);
        if (m_combo->currentIndex() < 0) m_combo->setEditText(QString());
    }

    QRadioButton* m_radio[2] = {};
    CUpDownBuddy* m_updown = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_shown = false;
};

// ---- Manual-feed time-out ----

// The list length of the time-out page before the options file speaks.
int DefaultTimeoutListMax() {
    ICurrentDeviceInfo* d = CurrentDevice();
    const bool kqv = d && d->IsBehindKqv();
    const RztDeviceGroup g;
    if (!g.IsXantuGroup()) return kqv ? 4 : 26;
    if (g.Id().IsModel(model::Xantu)) {
        const char* fw = d ? d->GetFirmwareVersion() : "";
        fw = fw ? fw : "";
        if (std::strcmp(fw, "0H01") < 0) return 12;
        if (std::strcmp(fw, "0J01") <= 0) return 26;
        return kqv ? 4 : 26;
    }
    if (g.Id().IsModel(model::Rasko)) return kqv ? 4 : 26;
    return 12;
}

class CDspManualTimeout : public CDevSetPage {
public:
    CDspManualTimeout() : CDevSetPage(201, "Timeout for manual feeding", 435, "Timeout for manual feeding", true) {}

    bool OnInitDialog() override {
        m_list->clear();
        const int configured = static_cast<int>(plat::GetPrivateProfileIntA(
            "ENV", "DEVSET_MANUAL_TIMEOUT_LISTMAX", DefaultTimeoutListMax(),
            (ProgramFolderWithSlash() + "panelapp.ini").c_str()));
        // The list cannot be longer than the table nor empty.
        m_nListMax = std::clamp(configured, 1, kTimeCount);
        for (int i = 0; i < m_nListMax; ++i) m_list->addItem(QString::fromStdString(SecondsText(i)));
        m_list->setCurrentIndex(-1);
        SelectEntry(m_list, Ctrl().GetManualTimeout(m_nListMax));
        m_label->setText("Timeout for manual feeding");
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message != WM_DEVSET_RELOAD) return 0;
        if (wParam == 0) {
            Ctrl().SetManualTimeout(1);
            SelectEntry(m_list, 1);
        } else {
            SelectEntry(m_list, Ctrl().GetManualTimeout(m_nListMax));
        }
        Refresh();
        return 0;
    }

    int m_nListMax = 26;

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_list = new QComboBox(this);
        m_list->setObjectName("1098");
        grid->addWidget(m_label, 0, 0);
        grid->addWidget(m_list, 1, 0);
        grid->setRowStretch(2, 1);
        connect(m_list, &QComboBox::activated, this, [this](int i) {
            if (i < 0) return;
            Ctrl().SetManualTimeout(i);
            UpdateLine();
        });
    }

    // A stored index past the list shows its table time; past the table, nothing.
    std::string ValueText() override {
        return SecondsText(std::min(m_nListMax, Ctrl().GetManualTimeout(m_nListMax)));
    }

private:
    QLabel* m_label = nullptr;
    QComboBox* m_list = nullptr;
};

// ---- Manual-feed time-out that can be switched off ----

class CDspManualTimeoutTovren : public CDevSetPage {
public:
    CDspManualTimeoutTovren() : CDevSetPage(206, "Manual-feed timeout", 435, "Manual-feed timeout", true) {}

    bool OnInitDialog() override {
        m_list->clear();
        if (RztDeviceGroup().IsJorvaGroup()) m_nListMax = BehindKqv() ? 5 : 27;
        for (int position = 1; position < m_nListMax; ++position)
            m_list->addItem(QString::fromStdString(SecondsText(position - 1)));
        m_list->setCurrentIndex(-1);
        const int n = Ctrl().GetManualTimeoutTovren(m_nListMax);
        m_label->setText("Paper-out detection time");
        if (n != 0) {
            SelectEntry(m_list, n - 1);
            CheckPair(m_radio, 1);
        } else {
            EnableTime(false);
            CheckPair(m_radio, 0);
        }
        m_radio[0]->setText("Disable");
        m_radio[1]->setText("Enable");
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            Ctrl().SetManualTimeoutTovren(0);
            CheckPair(m_radio, 0);
            EnableTime(false);
        } else if (message == WM_DEVSET_RELOAD || message == WM_DEVSET_RELOAD_ALT) {
            const int n = Ctrl().GetManualTimeoutTovren(m_nListMax);
            if (n != 0) {
                CheckPair(m_radio, 1);
                EnableTime(true);
                SelectEntry(m_list, n - 1);
            } else {
                CheckPair(m_radio, 0);
                EnableTime(false);
            }
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

    int m_nListMax = 13;

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        for (int i = 0; i < 2; ++i) {
            m_radio[i] = new QRadioButton(this);
            m_radio[i]->setObjectName(QString::number(1066 + i));
            grid->addWidget(m_radio[i], i, 0, 1, 2);
        }
        m_label = new QLabel(this);
        m_label->setObjectName("1083");
        m_list = new QComboBox(this);
        m_list->setObjectName("1098");
        grid->addWidget(m_label, 2, 1);
        grid->addWidget(m_list, 3, 1);
        grid->setColumnMinimumWidth(0, 20);
        grid->setRowStretch(4, 1);
        connect(m_radio[0], &QRadioButton::clicked, this, [this] {
            EnableTime(false);
            Ctrl().SetManualTimeoutTovren(0);
            UpdateLine();
        });
        connect(m_radio[1], &QRadioButton::clicked, this, [this] {
            int index = m_list->currentIndex();
            if (index < 0) {
                SelectEntry(m_list, 1);
                index = 1;
            }
            Ctrl().SetManualTimeoutTovren(index + 1);
            EnableTime(true);
            UpdateLine();
        });
        connect(m_list, &QComboBox::activated, this, [this](int i) {
            if (i < 0) return;
            Ctrl().SetManualTimeoutTovren(i + 1);
            UpdateLine();
        });
    }

    // Position 0 is off; positions 1 to 26 hold the times; beyond, nothing.
    std::string ValueText() override {
        const int position = std::min(m_nListMax, Ctrl().GetManualTimeoutTovren(m_nListMax));
        if (position == 0) return "Disable";
        return SecondsText(position - 1);
    }

private:
    void EnableTime(bool on) {
        m_label->setEnabled(on);
        m_list->setEnabled(on);
    }

    QLabel* m_label = nullptr;
    QComboBox* m_list = nullptr;
    QRadioButton* m_radio[2] = {};
};

}  // namespace maintenance_timeout_pages

std::unique_ptr<CDevSetPage> MakeMaintenanceTimeoutPage(int item) {
    switch (item) {
    case kItemMaintenanceTerm: return std::make_unique<maintenance_timeout_pages::CDspMaintenanceTerm>();
    case kItemManualTimeout: return std::make_unique<maintenance_timeout_pages::CDspManualTimeout>();
    case kItemManualTimeoutTovren: return std::make_unique<maintenance_timeout_pages::CDspManualTimeoutTovren>();
    default: return nullptr;
    }
}
