// A stand-in for an outside image-filter plug-in, built in four forms by
// the tests: kind 1, kind 2 (the digital endorser), a plug-in without
// rztvd_GetParameter and one with only part of the filter trio. Its
// property dialog is no window: each call applies the next scripted reply
// to the block it hands back, and the test reads what it was given.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::vector<unsigned char> g_block(129, 0);
std::vector<std::vector<unsigned char>> g_sets;
std::deque<std::string> g_replies;  // offset Y texts (kind 2) or text 1 (kind 1)
int g_properties = 0;

}  // namespace

EXPORT int rztvd_GetID() { return 1; }
EXPORT int rztvd_GetVersion() { return 1; }
EXPORT int rztvd_QueryProperties() { return 1; }
EXPORT int rztvd_QueryUninstall() { return 0; }
EXPORT int rztvd_Uninstall() { return 0; }
EXPORT uint32_t rztvd_GetUniqueID() { return TEST_FILTER_KIND; }

EXPORT int rztvd_Properties(void*) {
    ++g_properties;
    if (!g_replies.empty()) {
        const std::string reply = g_replies.front();
        g_replies.pop_front();
        // Kind 2: the Y offset text at byte 16; kind 1: the first text.
        const size_t at = TEST_FILTER_KIND == 2 ? 16 : 0, room = TEST_FILTER_KIND == 2 ? 16 : 15;
        std::memset(g_block.data() + at, 0, room);
        std::memcpy(g_block.data() + at, reply.data(), std::min(reply.size(), room - 1));
    }
    return 1;
}

EXPORT int rztvd_SetParameter(int kind, void* block) {
    const size_t size = kind == 2 ? 129 : 64;
    std::memcpy(g_block.data(), block, size);
    g_sets.emplace_back(g_block.begin(), g_block.begin() + static_cast<long>(size));
    return 1;
}

#ifndef TEST_FILTER_NO_GET
EXPORT int rztvd_GetParameter(int kind, void* block) {
    std::memcpy(block, g_block.data(), kind == 2 ? 129 : 64);
    return 1;
}
#endif

#ifdef TEST_FILTER_PARTIAL_TRIO
EXPORT int rztvd_QueryPixelType() { return 1; }
#endif

// The test's side: scripted replies, the calls seen, the last block given.
EXPORT void TestFilterReply(const char* text) { g_replies.emplace_back(text); }
EXPORT int TestFilterProperties() { return g_properties; }
EXPORT int TestFilterSets() { return static_cast<int>(g_sets.size()); }
EXPORT int TestFilterLastSet(void* out, int size) {
    if (g_sets.empty()) return 0;
    std::memcpy(out, g_sets.back().data(), std::min<size_t>(static_cast<size_t>(size), g_sets.back().size()));
    return 1;
}
