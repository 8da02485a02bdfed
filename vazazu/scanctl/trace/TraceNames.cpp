// Name lookups of the trace log.
#include "vazazu/scanctl/trace/TraceNames.h"

#include "source/core/CustomVocabulary.h"

#include "platform/twain/TwainNames.h"

const char* TraceDatName(TW_UINT16 dat) {
    if (const char* name = plat::twain::DatName(dat)) return name;
    return twsource::vendorDatName(dat);
}
const char* TraceMsgName(TW_UINT16 msg) { return plat::twain::MsgName(msg); }
const char* TraceCapName(TW_UINT16 cap) {
    if (const char* name = plat::twain::CapabilityName(cap)) return name;
    return twsource::customCapabilityName(cap);
}
const char* TraceReturnCodeName(TW_UINT16 rc) { return plat::twain::ReturnCodeName(rc); }
const char* TraceConditionCodeName(TW_UINT16 cc) { return plat::twain::ConditionCodeName(cc); }
const char* TraceItemTypeName(TW_UINT16 type) { return plat::twain::ItemTypeName(type); }
