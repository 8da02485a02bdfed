#include "tools/fwlogtool/analysis/AnalyzeCab.h"

namespace fwlogtool {

// The analyzer dialog is not part of this build yet: it cannot be made.
CAnalyzeCabDlg* CreateAnalyzeCabDlg() { return nullptr; }

}  // namespace fwlogtool
