// The scanner selection dialog and the start-button dialog.
#include "panel/panelapp/SelectDialogs.h"

#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/LaterParts.h"

#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

QDialogButtonBox* OkCancel(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setObjectName("1");
    box->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// True for a target item: its leading run of 'I' and 'D' is "ID" and it
// holds a colon.
bool IsTargetText(const std::string& t) {
    size_t n = 0;
    while (n < t.size() && (t[n] == 'I' || t[n] == 'D')) ++n;
    return n == 2 && t.compare(0, 2, "ID") == 0 && t.find(':') != std::string::npos;
}

}  // namespace

CSelectDlg::CSelectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Scanner");
    setObjectName("147");
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("1026");
    m_tree->setHeaderHidden(true);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLabel(this);
        m_fields[i]->setObjectName(QString::number(1027 + i));
        grid->addWidget(m_fields[i], i / 3, i % 3);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
}

bool CSelectDlg::OnInitDialog() {
    IDeviceCollection* devices = PanelDeviceCollection();
    const int count = devices ? devices->GetCount() : 0;
    if (count <= 0) return true;
    ICurrentDeviceInfo* cur = devices->GetCurrent();
    const bool hasCurrent = cur && cur->HasDevice();
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* select = nullptr;
    int previousHost = -1;
    for (int i = 0; i < count; ++i) {
        const ScannerRecord* r = devices->GetDeviceRecord(i);
        if (!r) continue;
        if (r->hostAdapterId != previousHost) {
            root = new QTreeWidgetItem(QStringList(QString::asprintf("%s %d", "ADAPTER", r->hostAdapterId)));
            m_tree->addTopLevelItem(root);
            previousHost = r->hostAdapterId;
        }
        const std::string name(r->productName, strnlen(r->productName, sizeof r->productName));
        auto* child =
            new QTreeWidgetItem(QStringList(QString::asprintf("ID %d:%s", r->targetId, name.c_str())));
        root->addChild(child);
        root->setExpanded(true);
        if (hasCurrent && r->hostAdapterId == cur->GetHostAdapterId() && r->targetId == cur->GetTargetId())
            select = child;
    }
    if (hasCurrent) {
        m_strCurName = cur->GetProductName();
        m_strCurHost = std::to_string(cur->GetHostAdapterId());
        m_strCurScsi = std::to_string(cur->GetTargetId());
    }
    if (select) m_tree->setCurrentItem(select);
    ShowFields();
    return true;
}

void CSelectDlg::OnSelChanged() {
    QTreeWidgetItem* item = m_tree->currentItem();
    const std::string text = item ? item->text(0).toStdString() : std::string();
    if (item && item->parent() && IsTargetText(text)) {
        const size_t colon = text.find(':');
        m_strSelScsi = text.substr(2, colon - 2);
        m_strSelName = text.substr(colon + 1);
        const std::string parent = item->parent()->text(0).toStdString();
        m_strSelHost = parent.size() > 7 ? parent.substr(7) : std::string();
    } else {
        m_strSelName.clear(), m_strSelHost.clear(), m_strSelScsi.clear();
    }
    ShowFields();
}

void CSelectDlg::ShowFields() {
    const std::string* texts[] = {&m_strCurName, &m_strCurHost, &m_strCurScsi,
                                  &m_strSelName, &m_strSelHost, &m_strSelScsi};
    for (int i = 0; i < 6; ++i) m_fields[i]->setText(QString::fromStdString(*texts[i]));
}

void CSelectDlg::accept() {
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent() || !IsTargetText(item->text(0).toStdString())) {
        plat::MessageBoxA(plat::OwnerHandleOfWidget(this), "Scanner is not selected. \nPlease select a scanner.",
                          "Error", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    uint8_t host = static_cast<uint8_t>(std::atoi(m_strSelHost.c_str()));
    uint8_t target = static_cast<uint8_t>(std::atoi(m_strSelScsi.c_str()));
    if (IDeviceCollection* devices = PanelDeviceCollection()) devices->SelectByAddress(host, target);
    QDialog::accept();
}

CStartButtonDlg::CStartButtonDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("The setting of the Start button");
    setObjectName("148");
    auto* group = new QGroupBox("function key", this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel("Select one function key which you want to set the START.", group));
    const int ids[] = {1034, 1038, 1039};
    const char* names[] = {"F1", "F2", "F3"};
    for (int i = 0; i < 3; ++i) {
        m_keys[i] = new QRadioButton(names[i], group);
        m_keys[i]->setObjectName(QString::number(ids[i]));
        inner->addWidget(m_keys[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
}

bool CStartButtonDlg::OnInitDialog() {
    m_nKey = 0;
    m_keys[0]->setChecked(true);
    return true;
}

void CStartButtonDlg::accept() {
    for (int i = 0; i < 3; ++i)
        if (m_keys[i]->isChecked()) m_nKey = i;
    QDialog::accept();
}

int RunSelectDlg(QWidget*) {
    CSelectDlg dlg(nullptr);
    dlg.OnInitDialog();
    return dlg.exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}
