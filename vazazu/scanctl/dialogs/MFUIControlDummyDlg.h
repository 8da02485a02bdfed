// The launcher of the double-feed window in scanctl: a hidden modal dialog
// that makes the shared block "mfui_%x" (its own window handle), starts
// feedalert on the page buffers' mappings, writes the block when feedalert
// asks for it (message 0x500), relays the scanner's buttons to feedalert's
// hidden main window while it runs, and ends with feedalert's exit code.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class CMFUIControlDummyDlg {
public:
    // parent: the window the dialog centres itself on (a window of the
    // platform's windows, or null: then the screen); block: the 21 words of the shared block in block order; the
    // names of the front and back page mappings ("" for a side without one).
    CMFUIControlDummyDlg(void* parent, const uint32_t (&block)[21], std::string frontName, std::string backName);

    // Runs the dialog: feedalert's exit code (1001 OK, 1002 Rescan, 1003
    // Cancel, 0, 101, 102 or 103 as feedalert ends), or 103 when the block
    // cannot be made, the program cannot be started or its exit code cannot
    // be read. A run that the page reader's stop or the window's bound ends
    // counts as 1003.
    int DoModal();

    // The block words; word 20 holds the counter that feedalert left when
    // the counter was enabled (word 18).
    const uint32_t* Block() const { return block_; }
    // The dialog's window while DoModal runs (it names the block); 0 otherwise.
    uint32_t Window() const { return window_; }

private:
    void* parent_;
    uint32_t block_[21];
    std::string frontName_, backName_;
    uint32_t window_ = 0;
};
