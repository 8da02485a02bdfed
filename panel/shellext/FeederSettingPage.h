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
class IWiaItem;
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
    // 1 read (value set), 0 failed (value unchanged, failure kept).
    int ReadLong(plat::IWiaItem* item, DWORD id, LONG* value);
    int WriteLong(plat::IWiaItem* item, DWORD id, LONG value);
    const std::string& LastErrorText() const { return errorText_; }
    HRESULT LastErrorCode() const { return errorCode_; }

private:
    void Fail(const char* text, HRESULT code);
    plat::IWiaItem* root_ = nullptr;
    plat::IWiaItem* default_ = nullptr;
    std::string errorText_;
    HRESULT errorCode_ = 0;
};

class CCustomEx {
public:
    // The object made last is the module's current Feeder Setting page.
    CCustomEx();
    virtual ~CCustomEx();
    void SetRootItem(plat::IWiaItem* root);
    int OnInitDialog(plat::HWND window);
    void OnApply();
    int OnCommand() { return 1; }
    QWidget* Widget() const { return widget_.get(); }

private:
    plat::HWND window_ = nullptr;
    CWiaItemProps props_;
    plat::IWiaItem* root_ = nullptr;
    std::unique_ptr<QWidget> widget_;
};

// The module's current Feeder Setting page object (null when none).
CCustomEx* CurrentFeederPage();
INT_PTR FeederSettingPageProc(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace shellext
