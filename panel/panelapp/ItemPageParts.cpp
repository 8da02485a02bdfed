// The parts several setting-item pages share.
#include "panel/panelapp/ItemPageParts.h"

#include <QPainter>
#include <QRadioButton>
#include <QSlider>

// Sets radio groups from code, tells whether a page's level controls are shown, and draws the page
// outline with one margin line marked.
void CheckItemRadio(QRadioButton* const* radios, int count, int button) {
    for (int i = 0; i < count; ++i) {
        // Qt refuses to uncheck the checked radio of an auto-exclusive group, so clearing all of
        // them needs the flag off.
        radios[i]->setAutoExclusive(false);
        radios[i]->setChecked(i == button);
        radios[i]->setAutoExclusive(true);
    }
}

// isHidden reads the slider's own flag; isVisible would also be false while the page itself is not
// shown.
bool COnOffLevelPage::LevelControlsShown() const { return !m_slider->isHidden(); }

QRadioButton* COnOffLevelPage::NewOnOffRadio(int i) {
    auto* radio = new QRadioButton(this);
    radio->setObjectName(QString::number(1066 + i));
    return radio;
}

QPixmap EdgeMarginPicture(const QLine (&lines)[4], int marked, Qt::GlobalColor markColour) {
    QPixmap pm(96, 120);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(16, 12, 64, 96);
    for (int e = 0; e < 4; ++e) {
        const bool isMarked = e + 1 == marked;
        p.setPen(QPen(isMarked ? markColour : Qt::gray, isMarked ? 3 : 1, Qt::DashLine));
        p.drawLine(lines[e]);
    }
    return pm;
}
