// Every renderer of the collector's result text, for the collection steps
// and the object conversion.
#pragma once

#include "tools/fwlogtool/render/DeviceChecks.h"
#include "tools/fwlogtool/render/DeviceDumps.h"
#include "tools/fwlogtool/render/EepromDumps.h"
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/ErrorCodes.h"
#include "tools/fwlogtool/render/ErrorLog.h"
#include "tools/fwlogtool/render/EventLogEntry.h"
#include "tools/fwlogtool/render/FlashTables.h"
#include "tools/fwlogtool/render/HardwareStatus.h"
#include "tools/fwlogtool/render/Inquiry.h"
#include "tools/fwlogtool/render/LifetimeLog.h"
