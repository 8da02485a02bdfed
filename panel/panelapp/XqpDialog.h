// The main tree dialog of the settings tool: the page tree on the left, the
// selected page on the right, and OK, Cancel and Apply below.
#pragma once

#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"

#include <QDialog>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class QFontMetrics;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class CDevSetPage;
class CDspSaveRestore;
class CXqpDialog;

// The layout of the dialog's template, measured once: the client size and
// the rectangles of the page tree, the page area and the three button
// frames in the dialog's font. The page area holds the largest page that
// was inserted. For a new client size the buttons move with the bottom
// right corner, the page area moves right and grows downwards (keeping its
// width), and the tree takes the rest.
class CXqpDialogShadow {
public:
    explicit CXqpDialogShadow(const QFontMetrics& font);
    // The template's client size (the dialog's least size).
    QSize ReadLayout() const { return QSize(m_cx0, m_cy0); }
    // Widens and lengthens the page area (and the template) to hold a page
    // of that least size; true when the template grew.
    bool FitPage(QSize page);
    QRect TreeRect(QSize client) const;
    QRect PageAreaRect(QSize client) const;
    QRect OkRect(QSize client) const { return Moved(m_okRect, client); }
    QRect CancelRect(QSize client) const { return Moved(m_cancelRect, client); }
    QRect ApplyRect(QSize client) const { return Moved(m_applyRect, client); }

private:
    QRect Moved(const QRect& r, QSize client) const {
        return r.translated(client.width() - m_cx0, client.height() - m_cy0);
    }
    int m_cx0 = 0, m_cy0 = 0;
    QRect m_treeRect, m_pageAreaRect, m_okRect, m_cancelRect, m_applyRect;
};

// Hosts the inserted pages: each page's window is made on insertion.
class PropertyPageHolder {
public:
    void InsertPage(int index, CPanelPage* page);
    bool DestroyWindow();
    void ReloadAll(int wParam);
    // May throw panelappException from a page; the pages after it are not asked.
    void ApplyAll();
    void CancelAll();
    const std::vector<CPanelPage*>& Pages() const { return m_pages; }

    QStackedWidget* m_area = nullptr;

private:
    std::vector<CPanelPage*> m_pages;
};

// Enables Apply while the settings image is modified.
class DevSetMonitor : public _tIModFlagObserver<int> {
public:
    explicit DevSetMonitor(CXqpDialog* owner) : m_owner(owner) {}
    void OnChanged(int value) override;
    CXqpDialog* m_owner;
};

class CXqpDialog : public QDialog {
public:
    // toolRole: the settings tool's dialog (else the launcher's).
    explicit CXqpDialog(QWidget* parent, bool toolRole = true);
    ~CXqpDialog() override;

    // Inserts `page` into the holder and a tree item with its caption under
    // `parent` (null: the root); returns the item.
    HTREEITEM AddTreeItem(CPanelPage* page, HTREEITEM parent);
    // Runs the initialisation; false when the dialog closed itself.
    bool OnInitDialog();
    // WM_DEVSET_SHOW_ITEM: selects page or item `number`.
    void ShowItem(int number);
    // WM_DEVSET_RELOAD from the host: relays to every page.
    void Reload(int wParam);
    void OnOK();
    void OnApply();
    void OnCancel();
    // WM_DEVSET_RESTORE_SIZE: the size chosen at an earlier opening in this run.
    void RestoreSize();

    bool IsViewOnly() const;
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* ApplyButton() const { return m_apply; }
    QStackedWidget* PageArea() const { return m_area; }
    const CXqpDialogShadow& Shadow() const { return *m_shadow; }
    CDevSet2Base* Host() const { return m_host.get(); }
    CPanelPage* DeviceSettingPage() const { return m_devSetting.get(); }
    CPanelPage* OptionPage() const { return m_option.get(); }
    HTREEITEM HostItem() const { return m_item400; }
    CPanelPage* CurrentPage() const { return m_current; }
    PropertyPageHolder& Holder() { return m_holder; }
    // The setting-item page of an item (null when this build has none).
    CDevSetPage* SettingPage(int item) const;
    int m_nPageCount = 0;
    std::string m_strProduct;

protected:
    void reject() override { OnCancel(); }
    void resizeEvent(QResizeEvent* e) override;
    void accept() override { OnOK(); }

private:
    void CreatePageSet();
    void Teardown();
    void BuildDeviceTree();
    void ChangeScanner();
    void ReduceToDiagnosis();
    void OnSelectionChanged();
    void LayOut();

    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_area = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    PropertyPageHolder m_holder;
    std::unique_ptr<DevSetMonitor> m_monitor;
    std::unique_ptr<CXqpDialogShadow> m_shadow;
    bool m_toolRole;
    CPanelPage* m_current = nullptr;
    HTREEITEM m_item100 = nullptr, m_item200 = nullptr, m_item300 = nullptr, m_item400 = nullptr;
    std::unique_ptr<CPanelPage> m_diagnosis, m_devInfo, m_devSetting;
    std::unique_ptr<CPanelPage> m_option;  // the launcher's "Common" page
    void BuildLauncherTree();
    std::unique_ptr<CDevSet2Base> m_host;
    std::vector<std::unique_ptr<CDevSetPage>> m_pages;  // by item, null where not built
    std::unique_ptr<CDspSaveRestore> m_saveRestore;
};

// The open main dialog (null when none).
CXqpDialog* OpenMainDialog();
