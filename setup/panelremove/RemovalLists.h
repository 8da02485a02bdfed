// The files of the error-recovery guide and of the operation panel that
// panelremove deletes (data of the installation; each list ends with null).
#pragma once

namespace panelremove {

extern const char* const kGuideFiles[];
extern const char* const kPanelFiles[];

}  // namespace panelremove
