#include "platform/base/Errors.h"
#include "platform/base/Guid.h"
#include "platform/log/Etw.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat;

namespace {

// What the enable callback was told, as a provider keeps it.
struct CallbackLog {
    int calls = 0;
    ULONG isEnabled = 0;
    UCHAR level = 0;
    ULONGLONG any = 0;
    ULONGLONG all = 0;
    GUID guid{};
};

void Callback(const GUID* id, ULONG isEnabled, UCHAR level, ULONGLONG any, ULONGLONG all,
              EVENT_FILTER_DESCRIPTOR*, void* context) {
    auto* log = static_cast<CallbackLog*>(context);
    ++log->calls;
    log->isEnabled = isEnabled;
    log->level = level;
    log->any = any;
    log->all = all;
    log->guid = *id;
}

GUID ProviderGuid() {
    GUID g{};
    EXPECT_TRUE(GuidFromString("{360E436E-CD1B-4AE3-A87B-07D0F3BCD095}", &g));
    return g;
}

constexpr ULONGLONG kBit63 = 0x8000000000000000ull;
constexpr EVENT_DESCRIPTOR kBefore = {101, 0, 9, 4, 11, 1, kBit63};

}  // namespace

TEST(Etw, EnabledProviderWritesEventsThatReadBackWithTheirPayload) {
    const GUID guid = ProviderGuid();
    CallbackLog log;
    REGHANDLE h = 0;
    ASSERT_EQ(EventRegister(&guid, Callback, &log, &h), ERROR_SUCCESS);
    EXPECT_EQ(log.calls, 0) << "no session enabled it yet";

    const DWORD dg = 1;
    const WORD dat = 0x0003, msg = 0x0401;
    EVENT_DATA_DESCRIPTOR data[3];
    EventDataDescCreate(&data[0], &dg, sizeof dg);
    EventDataDescCreate(&data[1], &dat, sizeof dat);
    EventDataDescCreate(&data[2], &msg, sizeof msg);
    EXPECT_EQ(EventWrite(h, &kBefore, 3, data), ERROR_SUCCESS);
    EXPECT_TRUE(ReadTraceEvents(guid).empty()) << "a disabled provider writes nothing";

    ASSERT_TRUE(EnableTraceProvider(guid, 4, kBit63, 0));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.isEnabled, EVENT_CONTROL_CODE_ENABLE_PROVIDER);
    EXPECT_EQ(log.level, 4);
    EXPECT_EQ(log.any, kBit63);
    EXPECT_EQ(log.all, 0u);
    EXPECT_EQ(log.guid, guid);

    // Level and keyword decide which events are written.
    const struct {
        EVENT_DESCRIPTOR d;
        bool written;
    } cases[] = {
        {kBefore, true},
        {{102, 0, 9, 4, 12, 1, kBit63}, true},
        {{103, 0, 9, 5, 0, 1, kBit63}, false},  // more verbose than the session asked
        {{104, 0, 9, 4, 0, 1, 0x1}, false},     // keyword the session did not ask for
        {{105, 0, 0, 0, 0, 0, 0}, true},        // level 0 and no keyword always pass
    };
    std::vector<USHORT> expectedIds;
    for (const auto& c : cases) {
        EXPECT_EQ(EventEnabled(h, &c.d), c.written ? 1 : 0) << c.d.Id;
        EXPECT_EQ(EventWrite(h, &c.d, 3, data), ERROR_SUCCESS) << c.d.Id;
        if (c.written) expectedIds.push_back(c.d.Id);
    }

    const auto events = ReadTraceEvents(guid);
    ASSERT_EQ(events.size(), expectedIds.size());
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].descriptor.Id, expectedIds[i]);
    const TraceEventRecord& e = events[0];
    EXPECT_EQ(e.descriptor.Version, 0);
    EXPECT_EQ(e.descriptor.Channel, 9);
    EXPECT_EQ(e.descriptor.Level, 4);
    EXPECT_EQ(e.descriptor.Opcode, 11);
    EXPECT_EQ(e.descriptor.Task, 1);
    EXPECT_EQ(e.descriptor.Keyword, kBit63);
    EXPECT_EQ(e.processId, static_cast<DWORD>(getpid()));
    ASSERT_EQ(e.fields.size(), 3u);
    EXPECT_EQ(e.fields[0].size(), 4u);
    EXPECT_EQ(e.fields[1].size(), 2u);
    std::vector<uint8_t> expected(8);
    std::memcpy(expected.data(), &dg, 4);
    std::memcpy(expected.data() + 4, &dat, 2);
    std::memcpy(expected.data() + 6, &msg, 2);
    EXPECT_EQ(e.Payload(), expected);

    ASSERT_TRUE(DisableTraceProvider(guid));
    EXPECT_EQ(log.calls, 2);
    EXPECT_EQ(log.isEnabled, EVENT_CONTROL_CODE_DISABLE_PROVIDER);
    EXPECT_EQ(EventWrite(h, &kBefore, 0, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(ReadTraceEvents(guid).size(), expectedIds.size());
    EXPECT_EQ(EventUnregister(h), ERROR_SUCCESS);
}

TEST(Etw, ProviderRegisteredAfterEnableIsToldAtRegistration) {
    const GUID guid = ProviderGuid();
    ASSERT_TRUE(EnableTraceProvider(guid, 0, 0, 0));
    CallbackLog log;
    REGHANDLE h = 0;
    ASSERT_EQ(EventRegister(&guid, Callback, &log, &h), ERROR_SUCCESS);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.level, 0);
    EXPECT_EQ(log.any, ~0ull) << "no keyword mask asked: every keyword";
    EXPECT_TRUE(EventProviderEnabled(h, 5, kBit63));

    // Another provider is not enabled by it.
    GUID other = guid;
    other.Data1 ^= 1;
    REGHANDLE h2 = 0;
    ASSERT_EQ(EventRegister(&other, nullptr, nullptr, &h2), ERROR_SUCCESS);
    EXPECT_FALSE(EventProviderEnabled(h2, 4, kBit63));
    EXPECT_EQ(EventUnregister(h2), ERROR_SUCCESS);
    EXPECT_EQ(EventUnregister(h), ERROR_SUCCESS);
}

TEST(Etw, InvalidCallsReturnErrors) {
    const GUID guid = ProviderGuid();
    ASSERT_TRUE(EnableTraceProvider(guid, 0, 0, 0));
    REGHANDLE h = 0;
    EXPECT_EQ(EventRegister(nullptr, nullptr, nullptr, &h), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(EventRegister(&guid, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(EventRegister(&guid, nullptr, nullptr, &h), ERROR_SUCCESS);

    std::vector<uint8_t> big(kMaxEventPayload + 1);
    EVENT_DATA_DESCRIPTOR tooBig, dangling{0, 4, 0};
    EventDataDescCreate(&tooBig, big.data(), static_cast<ULONG>(big.size()));
    EVENT_DATA_DESCRIPTOR many[MAX_EVENT_DATA_DESCRIPTORS + 1] = {};
    const struct {
        const char* what;
        REGHANDLE h;
        const EVENT_DESCRIPTOR* d;
        ULONG count;
        const EVENT_DATA_DESCRIPTOR* data;
        ULONG error;
    } cases[] = {
        {"unknown handle", 0, &kBefore, 0, nullptr, ERROR_INVALID_HANDLE},
        {"null descriptor", h, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
        {"data missing", h, &kBefore, 2, nullptr, ERROR_INVALID_PARAMETER},
        {"null data pointer", h, &kBefore, 1, &dangling, ERROR_INVALID_PARAMETER},
        {"too many blocks", h, &kBefore, MAX_EVENT_DATA_DESCRIPTORS + 1, many, ERROR_INVALID_PARAMETER},
        {"payload too large", h, &kBefore, 1, &tooBig, ERROR_MORE_DATA},
    };
    for (const auto& c : cases) EXPECT_EQ(EventWrite(c.h, c.d, c.count, c.data), c.error) << c.what;
    EXPECT_TRUE(ReadTraceEvents(guid).empty());

    EXPECT_EQ(EventUnregister(h), ERROR_SUCCESS);
    EXPECT_EQ(EventUnregister(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(EventWrite(h, &kBefore, 0, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(EventEnabled(h, &kBefore));
}
