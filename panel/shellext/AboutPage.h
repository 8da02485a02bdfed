// The "About" page (template 103): the file versions of the driver files
// that serve the scanner, the module's bitmap and the support link, whose
// target comes from an internet-shortcut file in the system folder.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

class QWidget;
class QLabel;

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {

// The still-image mini driver's file for a device type and interface
// ("%s" stands for the system folder).
const char* MiniDriverFileFormat(WORD deviceType, bool usb);
// The class drivers' folder below a system folder: "Drivers" when its name
// ends in '2', else "32/Drivers" appended to it.
std::string ClassDriverFolder(const std::string& systemFolder);
// The system folder of this installation: "system32" in the Windows folder.
std::string SystemFolderPath();
// The data-source file name and the model table's scanner library of the
// page set's device ("" when it is not listed).
void BuildDriverVersionText(std::string* dataSource, std::string* scannerLibrary);
// Writes the file's version into the control, "not found" without one.
void SetDlgItemFileVersion(QWidget* page, int controlId, const std::string& path);

class AboutPage {
public:
    AboutPage();
    ~AboutPage();
    QWidget* Widget() const { return widget_.get(); }
    void Start(plat::HWND pageWindow);
    // The link's target and whether it shows the hover colour.
    const std::string& LinkTarget() const { return linkTarget_; }
    bool LinkHovered() const { return hovered_; }
    // The pointer over the link; over the page elsewhere; the hover timer's tick.
    void OnLinkHover();
    void OnPageMouseMove();
    void OnTimer(UINT_PTR id);
    // Opens the link's target: 1 when it was handed on.
    int OpenLinkTarget();

private:
    void FillDriverVersionList();
    void InitAboutLink();
    void PaintLink();

    std::unique_ptr<QWidget> widget_;
    QLabel* link_ = nullptr;
    plat::HWND pageWindow_ = nullptr;
    std::string linkTarget_;
    std::string shortcutPath_;
    bool hovered_ = false;
};

}  // namespace shellext
