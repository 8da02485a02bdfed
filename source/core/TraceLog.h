// The TWAIN trace log: when "LogEnable" of section "DSTrace" in vdWrapLog.ini
// beside the module is 1, every triplet the source answers and every
// notification it sends is written to vdWrapperLog/vdWrapperLog.txt below
// "LogDir" (or the temporary folder): a header line with the data group, DAT
// and MSG by name, a dump of the record, and a line with the return code and
// condition code by name. Tracing never changes a triplet's result.
#pragma once

#include "platform/twain/Twain.h"

#include <string>

// One per data-source object; owns no resources. The trace file and its
// settings are process-wide.
class CTwainTraceLog {
public:
    // Reads vdWrapLog.ini from folder (empty: the folder of this module) into
    // the process-wide settings and builds the trace path when enabled.
    // protocolClass is the application protocol class of the object; it picks
    // the label of the extended-image-information dump.
    explicit CTwainTraceLog(int protocolClass, const std::string& folder = {});

    // The header line and the record dump of one triplet; nothing unless the
    // trace is enabled. DG other than DG_CONTROL and DG_IMAGE writes nothing.
    void TraceTriplet(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                      TW_UINT16 result);

    // The result line: return code and condition code by name.
    void TraceResult(TW_UINT16 result, TW_UINT16 conditionCode);

    // True when LogEnable is exactly 1 (process-wide, as last read).
    static bool isEnabled();

    // The trace file's path; empty when the trace is off.
    static std::string tracePath();

    // The texts the trace writes for one triplet and one result, composed
    // without writing them.
    std::string composeTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data, TW_UINT16 result) const;
    static std::string composeResult(TW_UINT16 result, TW_UINT16 conditionCode);

private:
    int m_ProtocolClass;
};

namespace twsource {

// Names as the trace prints them; nullptr when the id is not in its table.
const char* traceReturnCodeName(TW_UINT16 rc);
const char* traceConditionCodeName(TW_UINT16 cc);
const char* traceDatName(TW_UINT16 dat);
const char* traceMsgName(TW_UINT16 msg);
const char* traceItemTypeName(TW_UINT16 itemType);
const char* traceCapabilityName(TW_UINT16 cap);

}  // namespace twsource
