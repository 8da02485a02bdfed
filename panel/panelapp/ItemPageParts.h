// What several setting-item pages share: the on/off page with a level on a
// slider, the radio check, and the four edge rows and picture of the
// page-edge filler pages.
#pragma once

#include "panel/panelapp/SettingPages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLine>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>

class QLineEdit;
class QSlider;

// Checks radio `button` of `count` (none for any other), also among radios
// that do not uncheck each other by themselves.
void CheckItemRadio(QRadioButton* const* radios, int count, int button);

// A page whose setting is switched off and on by two radio buttons (1066,
// 1067), with a level on a slider (1242) and its text (1246) while on. It is
// one of two related pages, of which one turns the other off.
class COnOffLevelPage : public CDevSetPage, public IRelatedPage {
public:
    using CDevSetPage::CDevSetPage;
    void SetRelatedPage(IRelatedPage* other) override { m_pRelatedPage = other; }
    QRadioButton* Radio(int i) const { return m_radio[i]; }
    QSlider* Slider() const { return m_slider; }
    QLineEdit* LevelText() const { return m_levelText; }
    // The level controls are shown.
    bool LevelControlsShown() const;

    IRelatedPage* m_pRelatedPage = nullptr;

protected:
    // The two radios in rows 0 and 1 of the grid, `span` columns wide:
    // clicking the first calls onOff, the second onOn.
    template <class OnOff, class OnOn>
    void AddOnOffRadios(QGridLayout* grid, int span, OnOff onOff, OnOn onOn) {
        for (int i = 0; i < 2; ++i) {
            m_radio[i] = NewOnOffRadio(i);
            grid->addWidget(m_radio[i], i, 0, 1, span);
        }
        connect(m_radio[0], &QAbstractButton::clicked, this, onOff);
        connect(m_radio[1], &QAbstractButton::clicked, this, onOn);
    }
    void CheckOn(bool on) { CheckItemRadio(m_radio, 2, on ? 1 : 0); }

    QSlider* m_slider = nullptr;
    QLineEdit* m_levelText = nullptr;
    QRadioButton* m_radio[2] = {};

private:
    QRadioButton* NewOnOffRadio(int i);
};

// A page outline with its four margin lines, dashed, the line `marked - 1`
// drawn wider in `markColour` (none marked for 0).
QPixmap EdgeMarginPicture(const QLine (&lines)[4], int marked, Qt::GlobalColor markColour);

// The four edge rows of a page-edge filler page (top, bottom, right, left):
// label, up-down control and unit, with the picture to their right; a
// changed value calls onEdit(edge). The picture's label.
template <class UpDown, class OnEdit>
QLabel* BuildEdgeMarginControls(QWidget* page, QLabel* (&label)[4], UpDown* (&updown)[4], QLabel* (&unit)[4],
                                OnEdit onEdit) {
    static constexpr int kEdit[4] = {1072, 1073, 1074, 1075}, kUpDown[4] = {1090, 1091, 1092, 1093},
                         kLabel[4] = {1083, 1084, 1085, 1086}, kUnit[4] = {1078, 1079, 1080, 1081};
    auto* grid = new QGridLayout(page);
    for (int e = 0; e < 4; ++e) {
        label[e] = new QLabel(page);
        label[e]->setObjectName(QString::number(kLabel[e]));
        updown[e] = new UpDown(page, kEdit[e], kUpDown[e]);
        unit[e] = new QLabel(page);
        unit[e]->setObjectName(QString::number(kUnit[e]));
        grid->addWidget(label[e], e, 0);
        grid->addWidget(updown[e], e, 1);
        grid->addWidget(unit[e], e, 2);
        QObject::connect(updown[e], &QSpinBox::valueChanged, page, [onEdit, e] { onEdit(e); });
    }
    auto* picture = new QLabel(page);
    picture->setObjectName("1250");
    grid->addWidget(picture, 0, 3, 4, 1);
    grid->setRowStretch(4, 1);
    return picture;
}
