/*
 * Keeps one setting's value buttons in step: SetValidList stores which are offered and which index
 * is selected, then sets visibility, check marks, focus policy, value text and arrow-key links
 * from that. Offered and enabled are two separate lists indexed by position in m_Buttons, and a
 * position past the end of a list counts as false. The buttons are held by plain pointer and not
 * deleted here.
 */
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QGridLayout>
#include <QLayout>

namespace {
constexpr int kMostLaidOut = 50;
// Button texts write a literal ampersand as "&&", because a single one marks a shortcut key.
QString Shown(QString text) { return text.replace("&&", "&"); }
}  // namespace

PushButtonList::PushButtonList(unsigned capacity)
    : m_ValueButton(nullptr), m_Capacity(capacity), m_Selected(0), m_Caption(QStringLiteral("???")), m_Cursor(0) {
    m_Buttons.reserve(capacity);
}

bool PushButtonList::SetValueButton(Lv2CustomButton* button) {
    m_ValueButton = button;
    return true;
}

bool PushButtonList::Add(Lv3CustomButton* button) {
    if (m_Buttons.size() >= m_Capacity) return false;
    m_Buttons.push_back(button);
    return true;
}

QString PushButtonList::GetSelectedText() const {
    // An index outside the list, such as -1, means no selection and gives an empty text.
    if (m_Selected < 0 || static_cast<size_t>(m_Selected) >= m_Buttons.size()) return QString();
    return Shown(m_Buttons[static_cast<size_t>(m_Selected)]->GetText());
}

void PushButtonList::SetValidList(const QList<bool>& valid, int selected) {
    m_Valid = valid;
    m_Selected = selected;
    // Needs m_Selected already stored, since GetSelectedText reads it.
    if (m_ValueButton) m_ValueButton->SetValueText(GetSelectedText());
    for (unsigned i = 0; i < Count(); ++i) {
        Lv3CustomButton* b = m_Buttons[i];
        b->setVisible(Valid(i));
        b->SetChecked(static_cast<int>(i) == selected);
        b->setFocusPolicy(static_cast<int>(i) == selected ? Qt::StrongFocus : Qt::NoFocus);
    }
    LinkNeighbours();
}

void PushButtonList::Refresh() { SetValidList(m_Valid, m_Selected); }

// The links use the enabled flags of this moment, so after SetEnabledList they follow at the next
// SetValidList or Refresh. The ends link to themselves: with A, C and D kept, Up on A stays on A
// and Down on D stays on D.
void PushButtonList::LinkNeighbours() {
    std::vector<Lv3CustomButton*> kept;
    for (unsigned i = 0; i < Count(); ++i)
        if (m_Buttons[i]->IsEnabledFlag() && Valid(i)) kept.push_back(m_Buttons[i]);
    for (size_t k = 0; k < kept.size(); ++k) kept[k]->SetUpNeighbour(k == 0 ? kept[k] : kept[k - 1]);
    for (size_t k = kept.size(); k-- > 0;) kept[k]->SetDownNeighbour(k + 1 == kept.size() ? kept[k] : kept[k + 1]);
}

void PushButtonList::SetValidListAndLayout(const QList<bool>& valid, int selected) {
    SetValidList(valid, selected);
    std::vector<Lv3CustomButton*> shown;
    for (unsigned i = 0; i < Count() && static_cast<int>(shown.size()) < kMostLaidOut; ++i)
        if (Valid(i)) shown.push_back(m_Buttons[i]);
    if (m_Buttons.empty()) return;
    QWidget* parent = m_Buttons[0]->parentWidget();
    if (!parent) return;
    auto* grid = new QGridLayout();
    // A widget holds one layout, so the old one must be gone before setLayout.
    if (QLayout* old = parent->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) delete item;  // the widgets stay children of the parent
        delete old;
    }
    const int n = static_cast<int>(shown.size());
    // With 5 buttons m is 2: buttons 0 and 1 fill the left column, 2 and 3 the right, and 4 goes
    // below them in row 2.
    const int m = n / 2;
    for (int k = 0; k < m; ++k) grid->addWidget(shown[static_cast<size_t>(k)], k, 0);
    for (int k = 0; k < m; ++k) grid->addWidget(shown[static_cast<size_t>(m + k)], k, 1);
    if (n % 2) grid->addWidget(shown[static_cast<size_t>(n - 1)], m, 1);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(5);
    grid->setContentsMargins(0, 0, 0, 0);
    parent->setContentsMargins(0, 0, 0, 0);
    parent->setLayout(grid);
}

void PushButtonList::SetEnabledList(const QList<bool>& enabled) {
    m_Enabled = enabled;
    ApplyEnabledList();
}

void PushButtonList::ApplyEnabledList() {
    for (unsigned i = 0; i < Count(); ++i)
        m_Buttons[i]->SetEnabled(static_cast<int>(i) < m_Enabled.size() && m_Enabled[static_cast<int>(i)]);
}

int PushButtonList::CountValid() const {
    int n = 0;
    for (unsigned i = 0; i < Count(); ++i) n += Valid(i) ? 1 : 0;
    return n;
}

// isEnabled() also depends on the parents, so under a disabled page this gives 0.
int PushButtonList::CountEnabledValid() const {
    int n = 0;
    for (unsigned i = 0; i < Count(); ++i)
        if (Valid(i) && static_cast<int>(i) < m_Enabled.size() && m_Enabled[static_cast<int>(i)] &&
            m_Buttons[i]->isEnabled())
            ++n;
    return n;
}

void PushButtonList::SkipInvalid() {
    while (m_Cursor < Count() && !Valid(m_Cursor)) ++m_Cursor;
}

void PushButtonList::First() {
    m_Cursor = 0;
    SkipInvalid();
}

void PushButtonList::Next() {
    // Stops at Count(), so Next at the end changes nothing.
    if (m_Cursor < Count()) ++m_Cursor;
    SkipInvalid();
}

bool PushButtonList::AtEnd() const { return m_Cursor >= Count(); }

Lv3CustomButton* PushButtonList::Current() const { return AtEnd() ? nullptr : m_Buttons[m_Cursor]; }

QStringList PushButtonList::CollectValueRows() const {
    QStringList rows;
    for (unsigned i = 0; i < Count(); ++i)
        if (Valid(i)) rows << Shown(m_Buttons[i]->GetText());
    return rows;
}
