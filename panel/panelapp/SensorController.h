// The multifeed check-area graph that the sensor-position page shows: the
// three areas (Left, Middle, Right) across the paper path as bars over
// 0-510 mm from the top of the document. The user drags along a column to
// set its area; observers hear of each change the user made. Its setters
// change what it shows and tell nobody.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class ISensorAreaChanged {
public:
    virtual ~ISensorAreaChanged() = default;
    virtual void OnSensorAreaChanged() = 0;
};

class ISensorAreaValues {
public:
    virtual ~ISensorAreaValues() = default;
    virtual int GetLeftMode() = 0;
    virtual void SetLeftMode(int v) = 0;
    virtual int GetLeftStart() = 0;
    virtual void SetLeftStart(int v) = 0;
    virtual int GetLeftEnd() = 0;
    virtual void SetLeftEnd(int v) = 0;
    virtual int GetCenterMode() = 0;
    virtual void SetCenterMode(int v) = 0;
    virtual int GetCenterStart() = 0;
    virtual void SetCenterStart(int v) = 0;
    virtual int GetCenterEnd() = 0;
    virtual void SetCenterEnd(int v) = 0;
    virtual int GetRightMode() = 0;
    virtual void SetRightMode(int v) = 0;
    virtual int GetRightStart() = 0;
    virtual void SetRightStart(int v) = 0;
    virtual int GetRightEnd() = 0;
    virtual void SetRightEnd(int v) = 0;
    virtual void SetSelectedRange(int checked) = 0;
};

class SensorController : public QWidget, public ISensorAreaValues {
public:
    static constexpr int kMaxMm = 510;
    explicit SensorController(QWidget* parent = nullptr);
    ~SensorController() override;

    void AddObserver(ISensorAreaChanged* o);
    void DeleteObserver(ISensorAreaChanged* o);
    void ShowLeftBar(int show) { Show(0, show); }
    void ShowCenterBar(int show) { Show(1, show); }
    void ShowRightBar(int show) { Show(2, show); }
    bool BarShown(int column) const { return m_areas[column].shown; }

    int GetLeftMode() override { return m_areas[0].mode; }
    void SetLeftMode(int v) override { SetMode(0, v); }
    int GetLeftStart() override { return m_areas[0].start; }
    void SetLeftStart(int v) override { SetStart(0, v); }
    int GetLeftEnd() override { return m_areas[0].end; }
    void SetLeftEnd(int v) override { SetEnd(0, v); }
    int GetCenterMode() override { return m_areas[1].mode; }
    void SetCenterMode(int v) override { SetMode(1, v); }
    int GetCenterStart() override { return m_areas[1].start; }
    void SetCenterStart(int v) override { SetStart(1, v); }
    int GetCenterEnd() override { return m_areas[1].end; }
    void SetCenterEnd(int v) override { SetEnd(1, v); }
    int GetRightMode() override { return m_areas[2].mode; }
    void SetRightMode(int v) override { SetMode(2, v); }
    int GetRightStart() override { return m_areas[2].start; }
    void SetRightStart(int v) override { SetStart(2, v); }
    int GetRightEnd() override { return m_areas[2].end; }
    void SetRightEnd(int v) override { SetEnd(2, v); }
    void SetSelectedRange(int checked) override;

    // The user's drag in a column from one position to another (mm): the
    // area becomes that range, and the observers hear of it.
    void DragArea(int column, int fromMm, int toMm);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Area {
        int mode = 0;
        int start = 0;
        int end = 0;
        bool shown = true;
    };
    void Show(int column, int show);
    void SetMode(int column, int v);
    void SetStart(int column, int v);
    void SetEnd(int column, int v);
    int ColumnAt(int x) const;
    int MmAt(int y) const;
    void Notify();

    Area m_areas[3];
    bool m_selectedRange = true;
    std::vector<ISensorAreaChanged*> m_observers;
    int m_pressColumn = -1;
    int m_pressMm = 0;
};

// A spin button of the sensor-position page: a position from 0 to 510
// moved by its arrows; it writes no edit of its own. A held arrow steps by
// the acceleration table: +2 at first, +4 after 1 s, +8 after 2 s, +16
// after 8 s.
class SensorSpin : public QWidget {
public:
    SensorSpin(QWidget* parent, int id, std::function<void()> moved);
    int Pos() const { return m_pos & 0xFFFF; }
    void SetPos(int v);
    // One move by `delta`: the position changes, then the page hears.
    void Press(int delta);

private:
    int StepNow();
    int m_pos = 0;
    int m_repeats = 0;
    std::function<void()> m_moved;
};
