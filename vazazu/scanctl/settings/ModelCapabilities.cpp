// Extra capabilities of the selected model, least form.
#include "vazazu/scanctl/settings/ModelCapabilities.h"

// No model capability table yet: every model takes the common paths.
bool IsModelCapabilityBit(DWORD /*bit*/) { return false; }
