/*
 * Holds three areas as millimetre ranges, paints them as bars and turns a mouse drag into a new
 * range. A press records the column and position, the release passes them to DragArea, and
 * DragArea stores the range and calls Notify. The plain setters just store and request a repaint,
 * so an observer may write values back without being called again. SensorSpin shares only the 510
 * mm limit: it keeps its own position and reports through its callback.
 */
#include "panel/panelapp/SensorController.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QPainter>

#include <algorithm>

namespace {
int ClampMm(int v) { return std::clamp(v, 0, SensorController::kMaxMm); }
}  // namespace

SensorController::SensorController(QWidget* parent) : QWidget(parent) { setMinimumSize(180, 120); }
SensorController::~SensorController() = default;

void SensorController::AddObserver(ISensorAreaChanged* o) {
    // Null and an observer already listed are ignored, so one change calls an observer once. The
    // pointers are not owned; an observer has to remove itself before it dies.
    if (o && std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end()) m_observers.push_back(o);
}
void SensorController::DeleteObserver(ISensorAreaChanged* o) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

void SensorController::SetSelectedRange(int checked) {
    m_selectedRange = checked != 0;
    update();
}

void SensorController::Show(int column, int show) {
    m_areas[column].shown = show != 0;
    update();
}
void SensorController::SetMode(int column, int v) {
    m_areas[column].mode = v == 1 ? 1 : 0;
    update();
}
void SensorController::SetStart(int column, int v) {
    m_areas[column].start = ClampMm(v);
    update();
}
void SensorController::SetEnd(int column, int v) {
    m_areas[column].end = ClampMm(v);
    update();
}

void SensorController::Notify() {
    // The loop runs over a copy, so an observer that adds or removes entries during its callback
    // cannot break the iteration.
    const std::vector<ISensorAreaChanged*> observers = m_observers;
    for (ISensorAreaChanged* o : observers) o->OnSensorAreaChanged();
}

void SensorController::DragArea(int column, int fromMm, int toMm) {
    if (column < 0 || column > 2 || !m_areas[column].shown || !m_selectedRange) return;
    Area& a = m_areas[column];
    // Sorting the two ends lets the user drag upwards too: from 300 to 120 gives start 120 and end
    // 300.
    a.start = ClampMm(std::min(fromMm, toMm));
    a.end = ClampMm(std::max(fromMm, toMm));
    update();
    Notify();
}

int SensorController::ColumnAt(int x) const {
    const int w = std::max(1, width());
    // At width 180, x 59 gives column 0 and x 60 gives column 1; the clamp covers a position
    // outside the widget.
    return std::clamp(x * 3 / w, 0, 2);
}
int SensorController::MmAt(int y) const {
    const int h = std::max(1, height() - 20);
    // Undoes the scaling of paintEvent with its 10 pixel margins: at height 120, y 60 gives 50 *
    // 510 / 100 = 255 mm.
    return ClampMm((y - 10) * kMaxMm / h);
}

void SensorController::mousePressEvent(QMouseEvent* e) {
    m_pressColumn = ColumnAt(static_cast<int>(e->position().x()));
    m_pressMm = MmAt(static_cast<int>(e->position().y()));
}
void SensorController::mouseReleaseEvent(QMouseEvent* e) {
    if (m_pressColumn < 0) return;
    DragArea(m_pressColumn, m_pressMm, MmAt(static_cast<int>(e->position().y())));
    m_pressColumn = -1;
}

void SensorController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int h = std::max(1, height() - 20);
    const int columnWidth = width() / 3;
    p.setPen(Qt::gray);
    p.drawRect(0, 10, width() - 1, h);
    for (int c = 0; c < 3; ++c) {
        const Area& a = m_areas[c];
        if (!a.shown) continue;
        const int x = c * columnWidth + columnWidth / 3;
        const int y0 = 10 + a.start * h / kMaxMm, y1 = 10 + a.end * h / kMaxMm;
        // A detection area is drawn filled, a non-detection area hatched.
        const QColor colour = m_selectedRange ? QColor(0, 90, 200) : QColor(160, 160, 160);
        // An empty range is still drawn, one pixel high.
        p.fillRect(x, y0, columnWidth / 3, std::max(1, y1 - y0), a.mode ? QBrush(colour) : QBrush(colour, Qt::BDiagPattern));
    }
}

SensorSpin::SensorSpin(QWidget* parent, int id, std::function<void()> moved)
    : QWidget(parent), m_moved(std::move(moved)) {
    setObjectName(QString::number(id));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int d : {1, -1}) {
        auto* b = new QToolButton(this);
        b->setArrowType(d > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setAutoRepeatInterval(100);
        b->setFixedSize(16, 11);
        grid->addWidget(b, d > 0 ? 0 : 1, 0);
        connect(b, &QToolButton::pressed, this, [this] { m_repeats = 0; });
        connect(b, &QToolButton::clicked, this, [this, d] { Press(d * StepNow()); });
    }
}

void SensorSpin::SetPos(int v) { m_pos = std::clamp(v, 0, SensorController::kMaxMm); }

void SensorSpin::Press(int delta) {
    SetPos(m_pos + delta);
    if (m_moved) m_moved();
}

int SensorSpin::StepNow() {
    const int held = m_repeats++ * 100;  // the repeat interval
    return held >= 8000 ? 16 : held >= 2000 ? 8 : held >= 1000 ? 4 : 2;
}
