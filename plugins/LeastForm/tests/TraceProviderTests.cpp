// The plug-ins' shared event-tracing provider and the traced process entry
// built on it, against the platform's event-tracing layer.
#include "plugins/LeastForm/TraceProvider.h"

#include "platform/log/Etw.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// {6D0F3C52-1B7E-4A9D-9E21-53C4A7B80F16}
constexpr plat::GUID kProvider = {0x6D0F3C52, 0x1B7E, 0x4A9D, {0x9E, 0x21, 0x53, 0xC4, 0xA7, 0xB8, 0x0F, 0x16}};
onxip_plugin::TraceProvider g_provider(kProvider);
int g_calls = 0;

int32_t Worker(uint32_t, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) {
    ++g_calls;
    return static_cast<int32_t>(page);
}

// The entry passes the worker's status on, and writes its events only while
// a consumer enables the provider at level 0 or 4 and above with keyword
// bit 63 and no other required keyword.
TEST(TraceProvider, ProcessWithTraceWritesItsEventsOnlyWhenEnabled) {
    constexpr auto entry = &onxip_plugin::ProcessWithTrace<g_provider, &Worker, 105>;
    struct Case {
        unsigned char level;
        unsigned long long any, all;
        bool events;
    };
    const Case cases[] = {
        {4, 0x8000000000000000ull, 0, true},
        {0, 0x8000000000000000ull, 0, true},
        {5, 0x8000000000000001ull, 0x8000000000000000ull, true},
        {3, 0x8000000000000000ull, 0, false},
        {4, 0x1, 0, false},
        {4, 0x8000000000000000ull, 0x8000000000000001ull, false},
    };
    ASSERT_EQ(g_provider.Register(), 0);
    uint32_t page = 0x4D2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int{c.level} << " any " << c.any << " all " << c.all);
        ASSERT_TRUE(plat::EnableTraceProvider(kProvider, c.level, c.any, c.all));
        const size_t before = plat::ReadTraceEvents(kProvider).size();
        g_calls = 0;
        ++page;
        EXPECT_EQ(entry(0, page, nullptr, nullptr), static_cast<int32_t>(page));
        EXPECT_EQ(g_calls, 1);
        const std::vector<plat::TraceEventRecord> events = plat::ReadTraceEvents(kProvider);
        if (!c.events) {
            EXPECT_EQ(events.size(), before);
            continue;
        }
        ASSERT_EQ(events.size(), before + 2);
        const plat::TraceEventRecord& start = events[before];
        const plat::TraceEventRecord& end = events[before + 1];
        EXPECT_EQ(start.descriptor.Id, 105);
        EXPECT_EQ(start.descriptor.Opcode, 10);
        EXPECT_TRUE(start.Payload().empty());
        EXPECT_EQ(end.descriptor.Id, 106);
        EXPECT_EQ(end.descriptor.Opcode, 11);
        EXPECT_EQ(end.descriptor.Channel, 9);
        EXPECT_EQ(end.descriptor.Level, 4);
        EXPECT_EQ(end.Payload(), (std::vector<uint8_t>{static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), 0, 0}));
    }
    g_provider.Unregister();
    plat::DisableTraceProvider(kProvider);
}

// On an operating system of major version 5 or below the provider stays
// unregistered and the entry only calls the worker.
TEST(TraceProvider, NotRegisteredBeforeVersion6) {
    onxip_plugin::TraceProvider provider(kProvider);
    ASSERT_TRUE(plat::EnableTraceProvider(kProvider, 4, 0x8000000000000000ull, 0));
    const size_t before = plat::ReadTraceEvents(kProvider).size();
    EXPECT_EQ(provider.RegisterForVersion(5), 50);
    EXPECT_FALSE(provider.Enabled());
    EXPECT_EQ(provider.RegisterForVersion(6), 0);
    EXPECT_TRUE(provider.Enabled());
    provider.WriteEnd(102, 7);
    EXPECT_EQ(plat::ReadTraceEvents(kProvider).size(), before + 1);
    provider.Unregister();
    EXPECT_FALSE(provider.Enabled());
    plat::DisableTraceProvider(kProvider);
}

// The enable callback's control codes: 1 sets the state, 0 clears it, any
// other code changes nothing.
TEST(TraceProvider, OnlyEnableAndDisableChangeTheState) {
    onxip_plugin::TraceProvider provider(kProvider);
    ASSERT_EQ(provider.RegisterForVersion(6), 0);
    provider.OnEnable(1, 4, 0x8000000000000000ull, 0);
    EXPECT_TRUE(provider.Enabled());
    provider.OnEnable(2, 0, 0, 0);
    EXPECT_TRUE(provider.Enabled());
    provider.OnEnable(0, 4, 0x8000000000000000ull, 0);
    EXPECT_FALSE(provider.Enabled());
    provider.OnEnable(2, 4, 0x8000000000000000ull, 0);
    EXPECT_FALSE(provider.Enabled());
    provider.Unregister();
}

}  // namespace
