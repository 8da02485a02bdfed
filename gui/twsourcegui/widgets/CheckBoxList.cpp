#include "gui/twsourcegui/widgets/CheckBoxList.h"

#include <QCheckBox>

#include <algorithm>

namespace {
bool Listed(const _TW_UINT16_* values, unsigned count, _TW_UINT16_ value) {
    return values && std::find(values, values + count, value) != values + count;
}
}  // namespace

CheckBoxList::CheckBoxList(unsigned capacity)
    : QObject(nullptr), m_Capacity(capacity), m_CheckedCount(0), m_Checked(capacity, 0), m_Guard(false) {
    m_Boxes.reserve(capacity);
}

bool CheckBoxList::Add(QCheckBox* box, _TW_UINT16_ value) {
    if (m_Boxes.size() >= m_Capacity || !box) return false;
    connect(box, SIGNAL(toggled(bool)), this, SLOT(on_CheckBox_toggled(bool)));
    m_Boxes.push_back(Box{box, value, false});
    return true;
}

void CheckBoxList::SetValidValues(const _TW_UINT16_* values, unsigned count) {
    for (Box& b : m_Boxes) {
        b.valid = Listed(values, count, b.value);
        b.box->setEnabled(b.valid);
    }
}

void CheckBoxList::HideInvalidValues(const _TW_UINT16_* values, unsigned count) {
    for (Box& b : m_Boxes)
        if (!b.valid && Listed(values, count, b.value)) b.box->hide();
}

void CheckBoxList::SetCheckedValues(const _TW_UINT16_* values, unsigned count) {
    m_Guard = true;
    for (Box& b : m_Boxes) b.box->setChecked(b.valid && Listed(values, count, b.value));
    m_Guard = false;
}

QList<QCheckBox*> CheckBoxList::GetBoxes() const {
    QList<QCheckBox*> boxes;
    for (const Box& b : m_Boxes) boxes.append(b.box);
    return boxes;
}

void CheckBoxList::on_CheckBox_toggled(bool) {
    if (m_Guard) return;
    m_CheckedCount = 0;
    m_CheckedBoxes.clear();
    for (const Box& b : m_Boxes) {
        if (!b.box->isChecked()) continue;
        m_CheckedBoxes.append(b.box);
        m_Checked[m_CheckedCount++] = b.value;
    }
    emit ValueChanged(id, m_Checked.data(), m_CheckedCount);
}
