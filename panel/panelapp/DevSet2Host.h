// "Device Setting 2": the host page with its item list, the interfaces of
// the setting-item pages, and the builder that attaches one page per item
// the current scanner offers.
#pragma once

#include "panel/panelapp/DevSetItems.h"

#include <QWidget>

#include <memory>
#include <vector>

class CDevSet2Base;
class CXqpDialog;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A tree item of the main dialog (null: not in the tree).
using HTREEITEM = QTreeWidgetItem*;

inline constexpr unsigned WM_DEVSET_RELOAD = 1126;
inline constexpr unsigned WM_DEVSET_RELOAD_ALT = 1130;

// Every setting-item page.
class IDevSet2SubPage {
public:
    virtual ~IDevSet2SubPage() = default;
    // Takes line `index` of the host's list; returns the line it took.
    virtual int Attach(CDevSet2Base* host, int index, HTREEITEM treeItem) = 0;
    virtual int AddItem(QTreeWidget* list, int index) = 0;
    virtual int ShowValue(QTreeWidget* list, int index) = 0;
    virtual int Refresh() = 0;
};

// Pages of which at most one of a pair may be on.
class IRelatedPage {
public:
    virtual ~IRelatedPage() = default;
    virtual void SetRelatedPage(IRelatedPage* other) = 0;
    virtual int ForceOff() = 0;
};

class IDevSet2Observer {
public:
    virtual ~IDevSet2Observer() = default;
    virtual void OnSubPageAdded(int itemNumber, int listIndex, IDevSet2SubPage* page, HTREEITEM treeItem) = 0;
};

// One registered line of the host's list.
class CSubPageInfo {
public:
    CSubPageInfo(int item, int index, IDevSet2SubPage* page, HTREEITEM tree)
        : m_nItemNumber(item), m_nListIndex(index), m_pPage(page), m_hTreeItem(tree) {}
    virtual ~CSubPageInfo() = default;
    int m_nItemNumber;
    int m_nListIndex;
    IDevSet2SubPage* m_pPage;
    HTREEITEM m_hTreeItem;
};

// A page of the main dialog's holder: its window is made on insertion
// (OnInitDialog), its OnOK and OnCancel run on OK, Apply and Cancel, and the
// reload messages reach it through OnDevSetMessage.
class CPanelPage : public QWidget {
public:
    CPanelPage(int dialogId, const char* caption);
    ~CPanelPage() override = default;
    int DialogId() const { return m_dialogId; }
    // Makes the page's controls once and runs OnInitDialog; false when the
    // initialisation failed.
    bool CreatePage();
    bool IsCreated() const { return m_created; }
    void DestroyPage();
    virtual bool OnInitDialog() { return true; }
    // The page becomes the shown page / stops being it (the property-page
    // notifications); the dialog ignores the results.
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    // May throw panelappException.
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // WM_DEVSET_RELOAD or WM_DEVSET_RELOAD_ALT with its wParam; 0 handled.
    virtual int OnDevSetMessage(unsigned message, int wParam) {
        (void)message;
        (void)wParam;
        return 0;
    }

protected:
    // Builds the controls of the page's template.
    virtual void BuildControls() {}

private:
    int m_dialogId;
    bool m_created = false;
};

// The host page, dialog 161.
class CDevSet2Base : public CPanelPage, public IDevSet2Observer {
public:
    explicit CDevSet2Base(CXqpDialog* owner);
    ~CDevSet2Base() override;

    QTreeWidget* List() const { return m_list; }
    HTREEITEM FindSubPage(int itemNumber) const;
    HTREEITEM GetFirstSubPage() const;
    void OnSubPageAdded(int itemNumber, int listIndex, IDevSet2SubPage* page, HTREEITEM treeItem) override;
    bool OnInitDialog() override;
    // Writes the image; throws panelappException with -1 or -2.
    void OnOK() override;
    // The list's double-click on `row`.
    void OnListDoubleClick(int row);
    void OnDefault();
    void OnSave();
    void OnRestore();
    const std::vector<std::unique_ptr<CSubPageInfo>>& Records() const { return m_records; }

protected:
    void BuildControls() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CXqpDialog* m_owner;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_restore = nullptr;
    std::vector<std::unique_ptr<CSubPageInfo>> m_records;
};

// The build of one scanner's items.
class CDevSet2Builder {
public:
    explicit CDevSet2Builder(CXqpDialog* owner);
    void Build(const char* productName);
    // The arbitration alone (no page attached).
    void Arbitrate(const char* productName);

    CXqpDialog* m_pOwner;
    int m_flags[kItemCount] = {};
};

// The restore command of the host and the save-and-restore page: 1 when the
// file's settings reached the scanner (the reload is then posted to
// `owner`'s parent dialog).
int RunRestoreCommand(QWidget* page);
