// twlogtool: behind an access password, saves the driver's dump files with
// a memo into one container file.
#pragma once

#include <memory>

class QDialog;

namespace twlogtool {

// The password dialog (129): OK accepts only the access password.
std::unique_ptr<QDialog> CreatePasswordDialog();
// The main dialog (102): the memo and "Save...".
std::unique_ptr<QDialog> CreateLogDialog();

// The program: the password dialog, then the main dialog. Returns 0.
int RunTwlogtool();

}  // namespace twlogtool
