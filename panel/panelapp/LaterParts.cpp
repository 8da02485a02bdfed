// Entry points of parts this build does not carry yet (see LaterParts.h).
#include "panel/panelapp/LaterParts.h"

#include "panel/panelapp/DevSetCtrl.h"

#include "platform/ui/MessageBox.h"
