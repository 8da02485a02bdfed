// The "Feeder Setting" page (template 1028) of an image item's property
// sheet: one box, "&Enable Duplex", that switches duplex feeding through the
// WIA properties of the device's root item.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/PropSheet.h"

#include <memory>
#include <string>

class QWidget;

namespace plat {
class IUnknown;
class IWiaItem;
class IWiaItem2;
class IWiaPropertyStorage;
}

namespace shellext {

// WIA property access of the pages: the root item and its default (first
// child) item, and the text and code of the last failed access.
class CWiaItemProps {
public:
    CWiaItemProps();
    ~CWiaItemProps();
    void SetRootItem(plat::IWiaItem* root);
    plat::IWiaItem* RootItem() const { return root_; }
    plat::IWiaItem* DefaultItem() const { return default_; }
    // The WIA 2.0 tree: the root, its first child as the default item and
    // the child named "Feeder" (null when none is).
    void SetRootItem2(plat::IWiaItem2* root);
    plat::IWiaItem2* RootItem2() const { return root2_; }
    int FindFeederChild();
    plat::IWiaItem2* GetFeederItem() const { return feeder_; }
    // The Feeder item, else the default item (null without children).
    plat::IWiaItem2* FeederOrDefault() const;
    // 1 read (value set), 0 failed (value unchanged, failure kept).
    int ReadLong(plat::IUnknown* item, DWORD id, LONG* value);
    int WriteLong(plat::IUnknown* item, DWORD id, LONG value);
    const std::string& LastErrorText() const { return errorText_; }
    HRESULT LastErrorCode() const { return errorCode_; }

private:
    void Fail(const char* text, HRESULT code);
    void ReleaseTree2();
    plat::IWiaItem* root_ = nullptr;
    plat::IWiaItem* default_ = nullptr;
    plat::IWiaItem2* root2_ = nullptr;
    plat::IWiaItem2* default2_ = nullptr;
    plat::IWiaItem2* feeder_ = nullptr;
    std::string errorText_;
    HRESULT errorCode_ = 0;
};

class CCustomEx {
public:
    // The object made last is the module's current Feeder Setting page.
    CCustomEx();
    virtual ~CCustomEx();
    void SetRootItem(plat::IWiaItem* root);
    // The WIA 2.0 builds' root item: the page then works on its Feeder item.
    void SetRootItem2(plat::IWiaItem2* root);
    int OnInitDialog(plat::HWND window);
    void OnApply();
    int OnCommand() { return 1; }
    QWidget* Widget() const { return widget_.get(); }

private:
    plat::HWND window_ = nullptr;
    int InitWia2();
    void ApplyWia2();
    CWiaItemProps props_;
    plat::IWiaItem* root_ = nullptr;
    plat::IWiaItem2* root2_ = nullptr;
    std::unique_ptr<QWidget> widget_;
};

// A text property into the buffer (at most `size` characters): S_OK, or
// E_FAIL for a property that is not a text.
HRESULT ReadPropStrToBuffer(plat::IWiaPropertyStorage* storage, DWORD id, WCHAR* buffer, ULONG size);

// The module's current Feeder Setting page object (null when none).
CCustomEx* CurrentFeederPage();
INT_PTR FeederSettingPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace shellext
