// The user-level run: the question before it, the worker that collects
// every found scanner, the per-model choice of objects (with the model table
// the settings dialog uses too) and the memory-dump step count.
#pragma once

#include <cstdint>

class QWidget;

namespace fwlogtool {

// The collection settings dialog of a developer start: Start (OnOK) runs one
// job of the chosen log type, End closes it.
class CIniSetDlg {
public:
    virtual ~CIniSetDlg() = default;
    virtual int DoModal() = 0;
    // The Start button's job.
    virtual void OnOK() = 0;
    // The dialog's window (controls named by their ids).
    virtual QWidget* Window() = 0;
};
// Constructs the settings dialog; null when it cannot be made (error 5004).
CIniSetDlg* CreateIniSetDlg();

// Asks whether the found scanners are to be collected; the box's answer
// (IDYES without a user interface).
int ConfirmCollection();
// Collects every found scanner, each into its own log folder; sets the run
// result and the exit code. Returns 1.
int CollectionWorker();
// Fills the object selection for the current scanner by its model group.
void SetUserModeObjects();
// Sets the memory-dump step total to the memory-read steps the INI file
// configures for scanner index; returns 1.
int ComputeMemoryDumpSteps(int index);

// One row of the model table.
struct ModelTableRow {
    const char* pattern;
    int group;       // 1-12
    unsigned unit;   // memory-read unit: 1024, 512 or 256
    bool noExEeprom;
    bool iniDumpAlways;
};
// The row of the first pattern found in the product name; null for none
// (group 12, unit 512).
const ModelTableRow* FindModelRow(const char* product);
int ModelGroup(const char* product);
unsigned MemoryReadUnit(const char* product);
// The scanner reports an imprinter (bit 0 or 3 of its option byte).
bool HasImprinter(int index);

}  // namespace fwlogtool
