// The "Diagnosis" page (template 1021): runs the scanner's self test and
// shows the outcome with the date of the last diagnosis, which it keeps in
// the registry under the device's local name. For device type 15 the
// outside diagnosis library does the diagnosis when it is installed.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

class QWidget;

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {

// The outside library's entry points, in the order they are looked up.
struct DiagwerkLibrary {
    void* module = nullptr;
    void* entries[6] = {};
};

// The page's texts for a result code: -1 general failure, 0 no error,
// others the error text of the code's 20 low bits and the advice.
std::string DiagnosisResultText(int code);
// The error table's text of a result code, "Unknown Error" for no row.
std::string DiagnosisErrorText(int code);
// Loads the outside library from the data source's "Xqp" folder: 0
// loaded, -1 not found, -2 an entry point missing (the library is freed).
int LoadDiagwerk(DiagwerkLibrary& library);
// The library's path this build looks for.
std::string DiagwerkPath();
// A folder that takes the place of the data source's "Xqp" folder in
// DiagwerkPath (empty: none); tests install their library there.
std::string& DiagwerkFolderOverride();

class DiagnosisPage {
public:
    DiagnosisPage();
    ~DiagnosisPage();
    QWidget* Widget() const { return widget_.get(); }
    // The page's start (WM_INITDIALOG); the page shows its state whatever
    // the device check gave.
    void Start(plat::HWND pageWindow);
    // "&Diagnose" pressed.
    void Diagnose();
    bool LibraryLoaded() const { return library_.module != nullptr; }
    // The report box's text.
    std::string Report() const;

private:
    void ShowDiagnosisState();
    void ShowDiagnosisResult(int code);
    void SaveDiagnosisDate();
    void ShowDiagwerkInfo();
    void SetReport(const std::string& text);
    plat::HWND Owner() const;
    std::string LocalName() const;

    std::unique_ptr<QWidget> widget_;
    plat::HWND pageWindow_ = nullptr;
    char date_[32] = {};
    DiagwerkLibrary library_;
};

}  // namespace shellext
