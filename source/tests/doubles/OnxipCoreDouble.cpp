// Test double of the pipeline core: the 36 entry points the source binds.
// OnxipInitCore answers the number in KORVANE_ONXIPCORE_INIT (default 0);
// every other entry answers 0.
#include <cstdlib>

// The C linkage keeps each name unmangled, so a lookup by plain name finds it, and default
// visibility exports it even in a build that hides symbols. The body touches no argument, so a
// caller's output variables keep what they held before the call.
#define DOUBLE_ENTRY(name) extern "C" __attribute__((visibility("default"))) int name() { return 0; }

extern "C" __attribute__((visibility("default"))) int OnxipInitCore() {
    // Read anew on each call, so a change to the variable takes effect at the next initialisation.
    const char* v = std::getenv("KORVANE_ONXIPCORE_INIT");
    // Text without a leading decimal number gives 0, like an unset variable: "-3" answers -3,
    // "0x10" answers 0.
    return v ? std::atoi(v) : 0;
}
// OnxipInitCore must stay out of this list, as its own definition above would clash.
DOUBLE_ENTRY(OnxipAllocMem) DOUBLE_ENTRY(OnxipFreeMem) DOUBLE_ENTRY(OnxipAllocImage)
DOUBLE_ENTRY(OnxipCreatePipeline) DOUBLE_ENTRY(OnxipDeletePipeline) DOUBLE_ENTRY(OnxipLoadPipelineSetting)
DOUBLE_ENTRY(OnxipSetPipelineParam) DOUBLE_ENTRY(OnxipGetPipelineParam) DOUBLE_ENTRY(OnxipSetParamNum)
DOUBLE_ENTRY(OnxipGetParamNum) DOUBLE_ENTRY(OnxipSetParamStruct) DOUBLE_ENTRY(OnxipGetParamStruct)
DOUBLE_ENTRY(OnxipSetParamExtInfo) DOUBLE_ENTRY(OnxipGetParamExtInfo) DOUBLE_ENTRY(OnxipSetCallback)
DOUBLE_ENTRY(OnxipCreatePage) DOUBLE_ENTRY(OnxipDeletePage) DOUBLE_ENTRY(OnxipSetPageData)
DOUBLE_ENTRY(OnxipGetPageData) DOUBLE_ENTRY(OnxipSetPageDataEx) DOUBLE_ENTRY(OnxipGetPageDataEx)
DOUBLE_ENTRY(OnxipAddPageToPipeline) DOUBLE_ENTRY(OnxipGetPageFromPipeline) DOUBLE_ENTRY(OnxipStartPipeline)
DOUBLE_ENTRY(OnxipSetLogFileSizeMB) DOUBLE_ENTRY(OnxipCheckMemSize) DOUBLE_ENTRY(OnxipGetPageParamInt32)
DOUBLE_ENTRY(OnxipSetPageParamInt32) DOUBLE_ENTRY(OnxipGetPageParamInt32Ex) DOUBLE_ENTRY(OnxipSetPageParamInt32Ex)
DOUBLE_ENTRY(OnxipGetPageParamStructEx) DOUBLE_ENTRY(OnxipShutdownCore) DOUBLE_ENTRY(OnxipAcceptableImageKind)
DOUBLE_ENTRY(OnxipSetLogMask) DOUBLE_ENTRY(OnxipLog)
