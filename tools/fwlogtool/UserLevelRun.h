// The user-level run and the settings dialog as start-up calls them.
#pragma once

namespace fwlogtool {

// The collection settings dialog of a developer start.
class CIniSetDlg {
public:
    virtual ~CIniSetDlg() = default;
    virtual int DoModal() = 0;
};
// Constructs the settings dialog; null when it cannot be made (error 5004).
CIniSetDlg* CreateIniSetDlg();

// Asks whether the found scanners are to be collected; the box's answer
// (IDYES without a user interface).
int ConfirmCollection();
// Collects every found scanner; sets the run result and the exit code.
void CollectionWorker();

}  // namespace fwlogtool
