// The sensor-position page (dialog 160): the multifeed check areas Left,
// Middle and Right, each a mode and a range in millimetres, edited with
// lists and spins or in the graph, and written to the setting image at once.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/SensorController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace sensor_position_page {

CDevSetCtrl& Ctrl() { return TheDevSetCtrl(); }

// The control ids of one area. BuildControls gives each control its id as object name, and the
// lookups below find it by that name.
struct Column {
    int header, list, startEdit, startSpin, endEdit, endSpin;
};
constexpr Column kColumns[3] = {
    {62205, 1224, 1225, 1226, 1227, 1228},
    {62206, 1229, 1230, 1231, 1232, 1233},
    {62207, 1234, 1235, 1236, 1237, 1238},
};
const char* const kHeaders[3] = {"Left", "Middle", "Right"};

// On these device groups the page uses area 1 (Middle) alone. The answer is worked out afresh at
// each call and decides the number of list rows, the columns edited and the bars shown, so these
// have to agree on it.
bool SingleSensor() {
    const RztDeviceGroup g;
    return g.IsDulvaDjGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsHesko() || g.IsGalet() ||
           g.IsEntryGroup();
}

// Keeps three holders of each area in step: the setting image behind Ctrl(), the graph, and the
// column's list, edits and spins. A graph drag arrives in OnSensorAreaChanged, a spin in
// OnApplySpinPositions and a mode choice in OnModeChange; each writes the image, updates the other
// holder and calls Refresh for the lines in the host's list. Reload messages go the other way,
// from the image or from zeros to the controls.
class CDspSensorPosi : public CDevSetPage, public ISensorAreaChanged {
public:
    CDspSensorPosi()
        : CDevSetPage(160, "Document check area setting for Multifeed Detection", 415,
                      "Document check area setting for Multifeed Detection", true),
          m_graph(new SensorController()) {
        m_graph->AddObserver(this);
    }
    ~CDspSensorPosi() override {
        // The page unregisters before deleting the graph. Deleting a child widget takes it out of
        // its parent, so the base destructor does not delete it a second time.
        m_graph->DeleteObserver(this);
        delete m_graph;  // once made a child, the page's window took it
    }

    int Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) override {
        m_pHost = host;
        m_nListIndex = index;
        m_hTreeItem = treeItem;
        const int title = AddItem(host->List(), index);
        ShowValue(host->List(), title);
        // Returns the last row taken, not the title row: with the title at row 4 this is 6 for one
        // area (mode and range) or 13 for three areas of three rows.
        return title + (SingleSensor() ? 2 : 9);
    }
    int AddItem(QTreeWidget* list, int row) override {
        std::vector<std::string> rows = {"Document check area setting for Multifeed Detection"};
        if (SingleSensor()) {
            rows.push_back(" - Modes of Selection");
            rows.push_back(" - Specify area");
        } else {
            for (const char* h : kHeaders) {
                rows.push_back(h);
                rows.push_back(" - Modes of Selection");
                rows.push_back(" - Specify area");
            }
        }
        if (row < 0 || row > list->topLevelItemCount()) row = list->topLevelItemCount();
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, QString::fromStdString(rows[i]));
            list->insertTopLevelItem(row + static_cast<int>(i), item);
        }
        // Only the title row is announced to the host, once for the whole block. m_pHost must be
        // set by then, which Attach does first.
        m_pHost->OnSubPageAdded(415, row, this, m_hTreeItem);
        return row;
    }
    int ShowValue(QTreeWidget* list, int row) override {
        auto set = [list](int r, const QString& one) {
            if (QTreeWidgetItem* item = list ? list->topLevelItem(r) : nullptr) {
                item->setText(1, one);
                item->setText(2, QString());
            }
        };
        auto area = [&](int r, int i) {
            set(r, Ctrl().GetSensorPosiEnabled(i) == 1 ? "Specify detection area" : "Specify non-detection area");
            char text[32];
            std::snprintf(text, sizeof text, "%d - %d mm", Ctrl().GetSensorPosiStart(i), Ctrl().GetSensorPosiEnd(i));
            set(r + 1, text);
        };
        if (SingleSensor()) {
            area(row + 1, 1);
        } else {
            for (int i = 0; i < 3; ++i) {
                if (QTreeWidgetItem* item = list ? list->topLevelItem(row + 1 + 3 * i) : nullptr)
                    item->setText(0, kHeaders[i]), item->setText(1, QString()), item->setText(2, QString());
                // With the title at row 0 the headers are rows 1, 4 and 7, and the mode rows 2, 5
                // and 8, each with its range one row further down.
                area(row + 2 + 3 * i, i);
            }
        }
        return 0;
    }
    int Refresh() override { return m_pHost ? ShowValue(m_pHost->List(), m_nListIndex) : 0; }

    bool OnInitDialog() override {
        // While this is set, EnableRangeControls(false) clears the controls but leaves the image
        // and the list lines alone, so opening the page writes no setting.
        m_initialising = 1;
        // setParent hides the widget, hence the show() below. Activating the layout first gives
        // the frame its geometry before PlaceGraph copies it.
        m_graph->setParent(this);
        m_graph->setObjectName("100");
        if (layout()) layout()->activate();
        PlaceGraph();
        m_graph->show();
        for (int i = 0; i < 3; ++i) Label(kColumns[i].header)->setText(kHeaders[i]);
        m_selected->setText("Selected range");
        Label(1086)->setText("Start");
        Label(1087)->setText("End");
        Label(1081)->setText("mm");
        Label(1082)->setText("mm");
        const bool single = SingleSensor();
        for (int i = 0; i < 3; ++i) {
            if (single && i != 1) {
                EnableColumn(i, false);
                Label(kColumns[i].header)->setEnabled(false);
                ShowBar(i, 0);
                continue;
            }
            LoadColumn(i);
            ShowBar(i, 1);
        }
        if (single) Label(kColumns[1].header)->setEnabled(false);
        // Runs after the columns are loaded, since the answer is read from the spins. setChecked
        // does not emit clicked, so the controls have to be enabled or cleared by the explicit
        // call.
        m_selected->setChecked(AnyRangeBySpins());
        EnableRangeControls(m_selected->isChecked());
        m_initialising = 0;
        return true;
    }
    int OnDevSetMessage(unsigned message, int wParam) override {
        if (message == WM_DEVSET_RELOAD) OnDevSetSync(wParam);
        else if (message == WM_DEVSET_RELOAD_ALT) OnDevSetRefresh();
        return 0;
    }
    // The graph's callback: the areas as the user set them there.
    void OnSensorAreaChanged() override {
        // The graph is the source here, so it is not written back. Start goes to the image before
        // end because the image keeps the end relative to the start.
        for (int i : ShownColumns()) {
            const int mode = GraphMode(i), start = GraphStart(i), end = GraphEnd(i);
            Ctrl().SetSensorPosiEnabled(i, mode == 1 ? 1 : 0);
            Ctrl().SetSensorPosiStart(i, start);
            Ctrl().SetSensorPosiEnd(i, end);
            ShowColumn(i, mode, start, end);
        }
        Refresh();
    }
    SensorController* Graph() const { return m_graph; }
    // SensorSpin declares no meta-object of its own, so the search matches any widget with this
    // name; the ids must not be shared between controls.
    SensorSpin* Spin(int id) const { return findChild<SensorSpin*>(QString::number(id)); }

protected:
    void BuildControls() override {
        auto* grid = new QGridLayout(this);
        m_frame = new QLabel(this);
        m_frame->setObjectName("3039");
        m_frame->setMinimumHeight(130);
        m_frame->setVisible(false);
        // The hidden frame keeps its place in the layout: it marks where
        // the graph goes.
        QSizePolicy keep = m_frame->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_frame->setSizePolicy(keep);
        grid->addWidget(m_frame, 0, 1, 1, 6);
        grid->setRowMinimumHeight(0, 130);
        auto label = [this, grid](int id, int row, int column) {
            auto* l = new QLabel(this);
            l->setObjectName(QString::number(id));
            grid->addWidget(l, row, column);
        };
        label(1086, 3, 0);
        label(1087, 4, 0);
        label(1081, 3, 7);
        label(1082, 4, 7);
        for (int i = 0; i < 3; ++i) {
            const Column& c = kColumns[i];
            // Area i takes grid columns 1 + 2 * i for the edits and 2 + 2 * i for the spins: 1 and
            // 2, 3 and 4, 5 and 6. Columns 0 and 7 hold the Start, End and mm labels.
            label(c.header, 1, 1 + 2 * i);
            auto* list = new QComboBox(this);
            list->setObjectName(QString::number(c.list));
            grid->addWidget(list, 2, 1 + 2 * i, 1, 2);
            // activated comes from a user's choice only, so the setCurrentIndex in ShowColumn does
            // not write the setting.
            connect(list, &QComboBox::activated, this, [this, i](int entry) { OnModeChange(i, entry); });
            for (int id : {c.startEdit, c.endEdit}) {
                auto* e = new QLineEdit(this);
                e->setObjectName(QString::number(id));
                e->setReadOnly(true);
                e->setMaximumWidth(48);
                grid->addWidget(e, id == c.startEdit ? 3 : 4, 1 + 2 * i);
            }
            for (int id : {c.startSpin, c.endSpin}) {
                auto* s = new SensorSpin(this, id, [this] { OnSpinDeltaPos(); });
                grid->addWidget(s, id == c.startSpin ? 3 : 4, 2 + 2 * i);
            }
        }
        m_selected = new QCheckBox(this);
        m_selected->setObjectName("1247");
        grid->addWidget(m_selected, 5, 1, 1, 6);
        connect(m_selected, &QCheckBox::clicked, this, [this] { EnableRangeControls(m_selected->isChecked()); });
    }
    std::string ValueText() override { return ""; }

    void resizeEvent(QResizeEvent* e) override {
        CDevSetPage::resizeEvent(e);
        PlaceGraph();
    }

private:
    // The graph lies over frame 3039, wherever the layout put it.
    void PlaceGraph() {
        // A resize may come before OnInitDialog has made the graph a child or BuildControls has
        // made the frame; then there is nothing to place.
        if (m_frame && m_graph->parentWidget() == this) m_graph->setGeometry(m_frame->geometry());
    }
    QLabel* Label(int id) const { return findChild<QLabel*>(QString::number(id)); }
    QComboBox* List(int i) const { return findChild<QComboBox*>(QString::number(kColumns[i].list)); }
    QLineEdit* Edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }
    std::vector<int> ShownColumns() const { return SingleSensor() ? std::vector<int>{1} : std::vector<int>{0, 1, 2}; }

    void ShowBar(int i, int show) {
        if (i == 0) m_graph->ShowLeftBar(show);
        else if (i == 1) m_graph->ShowCenterBar(show);
        else m_graph->ShowRightBar(show);
    }
    void SetGraph(int i, int mode, int start, int end) {
        ISensorAreaValues* v = m_graph;
        if (i == 0) v->SetLeftMode(mode), v->SetLeftStart(start), v->SetLeftEnd(end);
        else if (i == 1) v->SetCenterMode(mode), v->SetCenterStart(start), v->SetCenterEnd(end);
        else v->SetRightMode(mode), v->SetRightStart(start), v->SetRightEnd(end);
    }
    int GraphMode(int i) { return i == 0 ? m_graph->GetLeftMode() : i == 1 ? m_graph->GetCenterMode() : m_graph->GetRightMode(); }
    int GraphStart(int i) { return i == 0 ? m_graph->GetLeftStart() : i == 1 ? m_graph->GetCenterStart() : m_graph->GetRightStart(); }
    int GraphEnd(int i) { return i == 0 ? m_graph->GetLeftEnd() : i == 1 ? m_graph->GetCenterEnd() : m_graph->GetRightEnd(); }

    // The column's list, edits and spins show the values.
    void ShowColumn(int i, int mode, int start, int end) {
        const Column& c = kColumns[i];
        // The mode doubles as the list index, 0 Disable and 1 Enable, so the list needs its
        // entries before this call.
        List(i)->setCurrentIndex(mode);
        Edit(c.startEdit)->setText(QString::number(start));
        Edit(c.endEdit)->setText(QString::number(end));
        Spin(c.startSpin)->SetPos(start);
        Spin(c.endSpin)->SetPos(end);
    }
    void LoadColumn(int i) {
        QComboBox* list = List(i);
        list->clear();
        list->addItems({"Disable", "Enable"});
        const int mode = Ctrl().GetSensorPosiEnabled(i) == 1 ? 1 : 0;
        const int start = Ctrl().GetSensorPosiStart(i), end = Ctrl().GetSensorPosiEnd(i);
        ShowColumn(i, mode, start, end);
        SetGraph(i, mode, start, end);
    }
    void EnableColumn(int i, bool on) {
        const Column& c = kColumns[i];
        List(i)->setEnabled(on);
        for (int id : {c.startEdit, c.endEdit}) Edit(id)->setEnabled(on);
        for (int id : {c.startSpin, c.endSpin}) Spin(id)->setEnabled(on);
    }
    bool AnyRangeBySpins() const {
        // An area counts as a range when its start and end differ; 0 - 0 in all columns gives
        // false.
        for (const Column& c : kColumns)
            if (Spin(c.startSpin)->Pos() != Spin(c.endSpin)->Pos()) return true;
        return false;
    }

    // Ticking the box only unlocks the controls and keeps the values. Clearing it locks them and
    // resets the range of the shown areas to 0 - 0 in the controls, the graph and, outside
    // initialisation, the image; the earlier range is not kept.
    void EnableRangeControls(bool checked) {
        if (checked) {
            for (int i : ShownColumns()) EnableColumn(i, true);
            m_graph->SetSelectedRange(1);
            return;
        }
        for (int i : ShownColumns()) {
            EnableColumn(i, false);
            if (List(i)->count() < 2) List(i)->addItems({"Disable", "Enable"});
            ShowColumn(i, 1, 0, 0);
            SetGraph(i, 1, 0, 0);
            if (!m_initialising) {
                Ctrl().SetSensorPosiStart(i, 0);
                Ctrl().SetSensorPosiEnd(i, 0);
            }
        }
        m_graph->SetSelectedRange(0);
        if (!m_initialising) Refresh();
    }

    void OnModeChange(int i, int entry) {
        const int mode = entry == 1 ? 1 : 0;
        Ctrl().SetSensorPosiEnabled(i, mode);
        if (i == 0) m_graph->SetLeftMode(mode);
        else if (i == 1) m_graph->SetCenterMode(mode);
        else m_graph->SetRightMode(mode);
        Refresh();
    }

    // The spin moved: its position is read once this event has returned.
    void OnSpinDeltaPos() {
        QMetaObject::invokeMethod(this, [this] { OnApplySpinPositions(); }, Qt::QueuedConnection);
    }
    void OnApplySpinPositions() {
        // The stored values are read for all columns before anything is written. Writing a start
        // shifts the end in the image, so an end read later would no longer be the one the user
        // had.
        int starts[3], ends[3], s[3], e[3];
        for (int i = 0; i < 3; ++i) {
            s[i] = Spin(kColumns[i].startSpin)->Pos();
            e[i] = Spin(kColumns[i].endSpin)->Pos();
            starts[i] = Ctrl().GetSensorPosiStart(i);
            ends[i] = Ctrl().GetSensorPosiEnd(i);
        }
        for (int i : ShownColumns()) {
            const Column& c = kColumns[i];
            ISensorAreaValues* v = m_graph;
            bool startWritten = false;
            // A start may move up to the stored end. With 100 - 200 stored and the start spin at
            // 102, 102 <= 200 holds and 102 is written; the end spin, still 200, then passes 100
            // <= 200 and is written again, which keeps the end at 200.
            if (s[i] <= ends[i]) {
                Ctrl().SetSensorPosiStart(i, s[i]);
                startWritten = true;
                i == 0 ? v->SetLeftStart(s[i]) : i == 1 ? v->SetCenterStart(s[i]) : v->SetRightStart(s[i]);
                Edit(c.startEdit)->setText(QString::number(s[i]));
            } else {
                Spin(c.startSpin)->SetPos(ends[i]);
            }
            if (starts[i] <= e[i] && e[i] <= SensorController::kMaxMm) {
                Ctrl().SetSensorPosiEnd(i, e[i]);
                i == 0 ? v->SetLeftEnd(e[i]) : i == 1 ? v->SetCenterEnd(e[i]) : v->SetRightEnd(e[i]);
                Edit(c.endEdit)->setText(QString::number(e[i]));
            } else {
                Spin(c.endSpin)->SetPos(starts[i]);
                // The image holds the end as a length after the start: a
                // start written alone would move the end the user kept.
                if (startWritten) Ctrl().SetSensorPosiEnd(i, ends[i]);
            }
        }
        Refresh();
    }

    void OnDevSetSync(int wParam) {
        // A zero wParam resets: mode, start and end go to 0 in the image and the controls, and the
        // controls are locked.
        if (wParam == 0) {
            for (int i : ShownColumns()) {
                Ctrl().SetSensorPosiEnabled(i, 0);
                Ctrl().SetSensorPosiStart(i, 0);
                Ctrl().SetSensorPosiEnd(i, 0);
                ShowColumn(i, 0, 0, 0);
                EnableColumn(i, false);
                SetGraph(i, 0, 0, 0);
            }
            m_graph->SetSelectedRange(0);
            // setChecked does not run EnableRangeControls, which would show mode 1 in place of the
            // 0 just set.
            m_selected->setChecked(false);
            Refresh();
            return;
        }
        bool anyRange = false;
        std::vector<int> order = SingleSensor() ? std::vector<int>{1} : std::vector<int>{1, 0, 2};
        for (int i : order) {
            const int start = Ctrl().GetSensorPosiStart(i), end = Ctrl().GetSensorPosiEnd(i);
            const int mode = Ctrl().GetSensorPosiEnabled(i) == 1 ? 1 : 0;
            SetGraph(i, mode, start, end);
            ShowColumn(i, mode, start, end);
            anyRange = anyRange || start != end;
        }
        // Areas whose start equals their end do not count as ranges. If no area has one, the call
        // below also writes 0 to start and end: a stored 50 - 50 becomes 0 - 0.
        m_selected->setChecked(anyRange);
        EnableRangeControls(anyRange);
        Refresh();
    }

    // Rereads the middle area only; the other columns keep what they show, but their spins still
    // count for the check box.
    void OnDevSetRefresh() {
        if (SingleSensor()) Label(kColumns[1].header)->setEnabled(false);
        const int mode = Ctrl().GetSensorPosiEnabled(1) == 1 ? 1 : 0;
        const int start = Ctrl().GetSensorPosiStart(1), end = Ctrl().GetSensorPosiEnd(1);
        ShowColumn(1, mode, start, end);
        SetGraph(1, mode, start, end);
        m_graph->ShowCenterBar(1);
        m_selected->setChecked(AnyRangeBySpins());
        EnableRangeControls(m_selected->isChecked());
        m_initialising = 0;
        Refresh();
    }

    SensorController* m_graph;
    QLabel* m_frame = nullptr;
    QCheckBox* m_selected = nullptr;
    int m_initialising = 0;
};

}  // namespace sensor_position_page

std::unique_ptr<CDevSetPage> MakeSensorPositionPage() {
    return std::make_unique<sensor_position_page::CDspSensorPosi>();
}
