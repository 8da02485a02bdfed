// The life counter alarm page: after how many sheets (in units of 10,000)
// the scanner warns that a consumable is worn, for up to four consumables.
// Its list entry is a heading and one line per consumable.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/UpDownBuddy.h"

#include <QGridLayout>
#include <QLabel>
#include <QTreeWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace life_counter_alarm_page {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

// The models that keep rows 1 and 2 only.
bool ShortFamilies() {
    const RztDeviceGroup g;
    return g.IsDulvaDjGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsGalet() || g.IsEntryGroup();
}

// Row k's getter and setter: C (pick rollers), D (brake rollers or pad),
// A (pad), B (separator rollers).
int GetRow(int row) {
    switch (row) {
    case 0: return Ctrl().GetRollerCycleC();
    case 1: return Ctrl().GetRollerCycleD();
    case 2: return Ctrl().GetRollerCycleA();
    default: return Ctrl().GetRollerCycleB();
    }
}
void SetRow(int row, int v) {
    switch (row) {
    case 0: Ctrl().SetRollerCycleC(v); break;
    case 1: Ctrl().SetRollerCycleD(v); break;
    case 2: Ctrl().SetRollerCycleA(v); break;
    default: Ctrl().SetRollerCycleB(v); break;
    }
}

std::string SheetsText(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d0000 Sheets", count);
    return text;
}

class CDspAddrSet : public CDevSetPage {
public:
    CDspAddrSet() : CDevSetPage(191, "Life Counter Alarm Setting", 419, "Life Counter Alarm Setting", true) {}

    int Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) override {
        m_pHost = host;
        m_nListIndex = index;
        m_hTreeItem = treeItem;
        const int heading = AddItem(host->List(), index);
        ShowValue(host->List(), heading);
        return heading + (ShortFamilies() ? 2 : 4);
    }

    int AddItem(QTreeWidget* list, int index) override {
        std::vector<const char*> rows = {"Life Counter Alarm Setting", "- Pick Rollers",
                                         RztDeviceGroup().IsGalet() ? " - Pad" : " - Brake Rollers"};
        if (!ShortFamilies()) {
            rows.push_back(" - Pad");
            rows.push_back("- Separator Rollers");
        }
        if (index < 0 || index > list->topLevelItemCount()) index = list->topLevelItemCount();
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, rows[i]);
            list->insertTopLevelItem(index + static_cast<int>(i), item);
        }
        m_pHost->OnSubPageAdded(419, index, this, m_hTreeItem);
        return index;
    }

    int ShowValue(QTreeWidget* list, int heading) override {
        const int rows = ShortFamilies() ? 2 : 4;
        for (int r = 0; r < rows; ++r) {
            QTreeWidgetItem* item = list ? list->topLevelItem(heading + 1 + r) : nullptr;
            if (!item) continue;
            item->setText(1, QString::fromStdString(SheetsText(GetRow(r))));
            item->setText(2, QString());
        }
        return 0;
    }

    bool OnInitDialog() override {
        for (CUpDownBuddy* u : m_updown) u->SetRangeSilently(1, 255);
        int v[4];
        for (int r = 0; r < 4; ++r) v[r] = GetRow(r);
        m_guard = 1;
        for (int r = 0; r < 4; ++r) Position(r, v[r]);
        m_guard = 0;
        const bool galet = RztDeviceGroup().IsGalet() != 0;
        const char* const labels[4] = {"Pick Rollers", galet ? "Pad" : "Brake Rollers", "Pad", "Separator Rollers"};
        for (int r = 0; r < 4; ++r) {
            m_unit[r]->setText("x10000");
            m_label[r]->setText(labels[r]);
        }
        if (ShortFamilies()) {
            for (int r = 2; r < 4; ++r)
                for (QWidget* w : RowWidgets(r)) w->hide();
        }
        if (RztDeviceGroup().IsVemor())
            for (QWidget* w : RowWidgets(2)) w->setEnabled(false);
        return true;
    }

    int OnDevSetMessage(unsigned message, int wParam) override {
        if (!IsCreated()) return 0;
        if (message == WM_DEVSET_RELOAD && wParam == 0) {
            const int count = DefaultCount();
            for (int r : {0, 1, 2, 3}) SetRow(r, count);
            // Each positioning writes the shown value back, so the image
            // holds the counts shown rather than a stored 0.
            for (int r = 0; r < 4; ++r) Position(r, GetRow(r));
        } else if (message == WM_DEVSET_RELOAD) {
            Position(0, GetRow(0));
            Position(1, GetRow(1));
            const RztDeviceGroup g;
            if (g.IsVemor() || g.IsXantuGroup()) {
                Position(2, GetRow(2));
                Position(3, GetRow(3));
            }
        } else if (message == WM_DEVSET_RELOAD_ALT) {
            int v[4];
            for (int r = 0; r < 4; ++r) v[r] = GetRow(r);
            m_guard = 1;
            for (int r = 0; r < 4; ++r) Position(r, v[r]);
            m_guard = 0;
        } else {
            return 0;
        }
        Refresh();
        return 0;
    }

    int m_guard = 0;

protected:
    void BuildControls() override {
        static constexpr int kEdit[4] = {1072, 1073, 1074, 1075}, kUpDown[4] = {1090, 1091, 1092, 1093},
                             kLabel[4] = {1083, 1084, 1085, 1086}, kUnit[4] = {1078, 1079, 1080, 1081};
        auto* grid = new QGridLayout(this);
        for (int r = 0; r < 4; ++r) {
            m_label[r] = new QLabel(this);
            m_label[r]->setObjectName(QString::number(kLabel[r]));
            m_updown[r] = new CUpDownBuddy(this, kEdit[r], kUpDown[r]);
            m_unit[r] = new QLabel(this);
            m_unit[r]->setObjectName(QString::number(kUnit[r]));
            grid->addWidget(m_label[r], r, 0);
            grid->addWidget(m_updown[r], r, 1);
            grid->addWidget(m_unit[r], r, 2);
            connect(m_updown[r], &QSpinBox::valueChanged, this, [this, r] { OnEditChange(r); });
        }
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(4, 1);
    }

    std::string ValueText() override { return ""; }

private:
    static int DefaultCount() {
        const RztDeviceGroup g;
        if (g.IsDulvaDjGroup() || g.IsTamorGroup() || g.IsEntryGroup()) return 20;
        if (g.IsJorvaGroup()) return 25;
        if (g.IsXantuGroup()) return 60;
        return 0;  // a stored 0 stands for the model's own default
    }
    std::vector<QWidget*> RowWidgets(int r) const { return {m_label[r], m_updown[r], m_unit[r]}; }
    // Positions row r's up-down control; its buddy's change runs the
    // edit-change handler as on the device's own dialog.
    void Position(int r, int v) {
        m_updown[r]->SetPosSilently(v);
        OnEditChange(r);
    }
    void OnEditChange(int r) {
        if (!m_updown[r]) return;
        if (!m_guard) SetRow(r, m_updown[r]->Pos());
        if (m_pHost) ShowValue(m_pHost->List(), m_nListIndex);
    }

    CUpDownBuddy* m_updown[4] = {};
    QLabel* m_label[4] = {};
    QLabel* m_unit[4] = {};
};

}  // namespace life_counter_alarm_page

std::unique_ptr<CDevSetPage> MakeLifeCounterAlarmPage(int item) {
    if (item == kItemAddrSet) return std::make_unique<life_counter_alarm_page::CDspAddrSet>();
    return nullptr;
}
