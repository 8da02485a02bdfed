// A helper library with five of OnxHelper's six kernels: it lacks
// onxHelper_SumFilter8u16s.
#define HELPER_API extern "C" __attribute__((visibility("default")))

HELPER_API int onxHelper_SumFilter8u() { return 0; }
HELPER_API int onxHelper_BinarizeTo8u() { return 0; }
HELPER_API int onxHelper_BinarizeTo8uCombined() { return 0; }
HELPER_API int onxHelper_GetEdgeThreshold16s8u() { return 0; }
HELPER_API int onxHelper_GetEdgeThreshold8u8u() { return 0; }
