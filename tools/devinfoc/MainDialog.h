// The collector's window, CRztTestDlg: four tab pages of values, the output
// paths, the status lines and options, and "Get Information".
#pragma once

#include "tools/devinfoc/Collector.h"

#include <memory>

class QWidget;

namespace devinfoc {

class MainDialogWindow {
public:
    virtual ~MainDialogWindow() = default;
    // The dialog (object name "102"); its controls carry their ids as names.
    virtual QWidget* Window() = 0;
};

// The dialog over the application's options and the dialog's data, set up
// and filled; not shown.
std::unique_ptr<MainDialogWindow> CreateMainDialog(AppOptions& app, MainDialogData& data);

// Shows the dialog modally until EXIT or close.
void RunMainDialog(AppOptions& app, MainDialogData& data);

}  // namespace devinfoc
