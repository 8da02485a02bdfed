// Test double of the barcode plug-in's two runner exports. What it does is
// chosen by the request's value1D009 word:
//   0 a result block {length 16, max count, byte sum of image 1, of image 2}
//   1 a plug-in error status 77
//   2 a result block longer than the runner's answer buffer
//   3 no result block
//   4 sleeps 1.5 s first (a recognition in progress), then as 0
// The patch-code export answers direction * 1000 + the byte sum of the image.
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"

#include <chrono>
#include <cstring>
#include <thread>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
uint32_t Sum(const void* data, uint32_t size) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum += static_cast<const unsigned char*>(data)[i];
    return sum;
}
}  // namespace

FAKE_EXPORT int32_t BarcodeNotUseIpProc(uint32_t, const OnxipBarcodeCall* call, void** result) {
    const OnxipBarcodeReqPacket& req = call->packet;
    if (req.value1D009 == 1) return 77;
    if (req.value1D009 == 3) return 0;
    if (req.value1D009 == 4) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const uint32_t length = req.value1D009 == 2 ? kOnxipIpProcBufferSize - 15 : 16;
    void* block = nullptr;
    if (OnxipCommonAllocMem(&block, length) != 0) return 34;
    std::memset(block, 0, length);
    const uint32_t words[4] = {length, static_cast<uint32_t>(req.maxCount),
                               call->image1Data ? Sum(call->image1Data, req.image1.dataSize) : 0xFFFFFFFFu,
                               call->image2Data ? Sum(call->image2Data, req.image2.dataSize) : 0xFFFFFFFFu};
    std::memcpy(block, words, sizeof words);
    *result = block;
    return 0;
}

FAKE_EXPORT int32_t PatchCodeNotUseIpProc(uint32_t, const OnxipPatchCodeCall* call, int32_t* code) {
    *code = call->packet.direction * 1000 + static_cast<int32_t>(Sum(call->imageData, call->packet.image.dataSize));
    return 0;
}
