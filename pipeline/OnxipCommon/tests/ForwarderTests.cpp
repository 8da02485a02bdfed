// The forwarders into the core's service table, driven through a test table
// whose slots record what reaches them; and the white-level check, which
// reads unit parameters through one of those slots.
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxipCommon.h"

#include <functional>
#include <type_traits>
#include <map>
#include <vector>

using namespace onxtest;

namespace {

// What the last slot call received: the slot's number and its arguments as
// 64-bit words (pointers as their addresses).
struct Call {
    // Slot numbers start at 0, so -1 stands for "no slot was reached".
    int slot = -1;
    std::vector<uint64_t> args;
};
// The slots are lambdas without captures and have no place of their own for a record, hence this
// global. Each call overwrites it.
Call g_call;

uint64_t W(const void* p) { return reinterpret_cast<uintptr_t>(p); }
// The constraint keeps pointers out of this template and sends them to the overload above. Signed
// values are sign-extended: an int32_t of -7 becomes 0xFFFFFFFFFFFFFFF9, so expected words must be
// widened the same way.
template <class T>
uint64_t W(T v) requires std::is_integral_v<T> { return static_cast<uint64_t>(v); }

// The slot number is a template argument, so each table entry gets a function of its own while the
// argument types are deduced from the call.
template <int Slot, class... A>
int32_t Record(A... a) {
    g_call.slot = Slot;
    g_call.args = {W(a)...};
    // A different result for each slot lets the tests see that a forwarder hands back the answer
    // of the slot it called.
    return 1000 + Slot;
}

// Fills each slot with a lambda that records its arguments in the order received. The numbers 0 to
// 20 are the ones ForwardCases() expects, so a slot added here needs a case with the same number
// there.
OnxipCoreFuncs RecordingTable() {
    OnxipCoreFuncs f{};
    f.version = ONXIP_VERSION_WORD;
    f.build = ONXIP_BUILD_WORD;
    f.GetCoreInfo = [](OnxipCoreInfo* i) { return Record<0>(i); };
    f.CreatePage = [](uint32_t* p) { return Record<1>(p); };
    f.DeletePage = [](uint32_t p) { return Record<2>(p); };
    f.AddPageToPipeline = [](uint32_t pl, uint32_t p) { return Record<3>(pl, p); };
    f.InsertPageToPipeline = [](uint32_t pl, uint32_t p, uint32_t q) { return Record<4>(pl, p, q); };
    f.SetPageParamInt32 = [](uint32_t p, uint32_t id, int32_t v) { return Record<5>(p, id, v); };
    f.GetPageParamInt32 = [](uint32_t p, uint32_t id, int32_t* v) { return Record<6>(p, id, v); };
    f.SetPageParamInt32Ex = [](uint32_t p, uint32_t s, uint32_t id, int32_t v) { return Record<7>(p, s, id, v); };
    f.GetPageParamInt32Ex = [](uint32_t p, uint32_t s, uint32_t id, int32_t* v) { return Record<8>(p, s, id, v); };
    f.SetPageParamStructEx = [](uint32_t p, uint32_t s, uint32_t id, const void* b) { return Record<9>(p, s, id, b); };
    f.GetPageParamStructEx = [](uint32_t p, uint32_t s, uint32_t id, void** b) { return Record<10>(p, s, id, b); };
    f.SetPageData = [](uint32_t p, const OnxipPageInfo* r, uint32_t s, int32_t k, OnxipImageInfo* i) {
        return Record<11>(p, r, s, k, i);
    };
    f.GetPageData = [](uint32_t p, OnxipPageInfo* r, uint32_t s, int32_t k, OnxipImageInfo* i) {
        return Record<12>(p, r, s, k, i);
    };
    f.GetPageDataEx = [](uint32_t p, OnxipPageInfo* r, uint32_t s, int32_t k, OnxipImageInfo* i, uint32_t g) {
        return Record<13>(p, r, s, k, i, g);
    };
    f.SetIpunitParam = [](uint32_t pl, uint32_t ip, uint32_t id, const OnxipParamEntry* e,
                          const OnxipIpunitExtInfo* x) { return Record<14>(pl, ip, id, e, x); };
    f.GetIpunitParam = [](uint32_t pl, uint32_t ip, uint32_t id, OnxipParamEntry* e, const OnxipIpunitExtInfo* x) {
        return Record<15>(pl, ip, id, e, x);
    };
    f.WriteToIpProc = [](uint32_t pl, void* b, uint32_t n) { return Record<16>(pl, b, n); };
    f.ReadFromIpProc = [](uint32_t pl, void* b, uint32_t n) { return Record<17>(pl, b, n); };
    f.CountupPages = [](uint32_t pl, uint32_t x, uint32_t p, uint32_t o, uint32_t* c) {
        return Record<18>(pl, x, p, o, c);
    };
    f.SetPipelineParam = [](uint32_t pl, const OnxipPipelineParam* r) { return Record<19>(pl, r); };
    f.GetPipelineParam = [](uint32_t pl, OnxipPipelineParam* r) { return Record<20>(pl, r); };
    return f;
}

// Every forwarder with distinct arguments, and what its slot must receive.
struct ForwardCase {
    // Shown in the trace when a case fails; it plays no part in the comparison.
    const char* name;
    int slot;
    // Runs one forwarder with its arguments already bound, so that all signatures fit into one
    // list.
    std::function<int32_t()> call;
    // The expected words, in the order of the slot's parameters and in the form W() gives them.
    std::vector<uint64_t> args;
};

std::vector<ForwardCase> ForwardCases() {
    // These are static because the cases are called after this function has returned: their
    // addresses must still be valid then and equal to those stored in the expected words. It also
    // lets lambdas without captures use them.
    static uint32_t u;
    static int32_t i;
    static void* block;
    static OnxipImageInfo img;
    static OnxipParamEntry entry;
    static OnxipIpunitExtInfo ext;
    static char buf[4];
    // The next three pointers only stand for addresses: the recording slots never read through
    // them. Different offsets into buf keep them apart, so a mixed-up pointer is noticed.
    auto* page = reinterpret_cast<OnxipPageInfo*>(buf);
    auto* ppar = reinterpret_cast<OnxipPipelineParam*>(buf + 1);
    auto* info = reinterpret_cast<OnxipCoreInfo*>(buf + 2);
    // Widened from -7 just as W() widens the int32_t that reaches the slot.
    const uint64_t neg = static_cast<uint64_t>(-7);
    // Numbers within a case are chosen to tell positions apart: InsertPageToPipeline sends 0x101,
    // 0x302 and 0x403, so swapping two of them fails. Null pointers are expected as 0, and the -1
    // given to GetPageData as a word with all bits set. Lambdas that use the local pointers
    // capture them by value, as those variables end with this function.
    return {
        {"GetCoreInfo", 0, [=] { return OnxipCommonGetCoreInfo(info); }, {W(info)}},
        {"CreatePage", 1, [] { return OnxipCommonCreatePage(&u); }, {W(&u)}},
        {"DeletePage", 2, [] { return OnxipCommonDeletePage(0x301); }, {0x301}},
        {"AddPageToPipeline", 3, [] { return OnxipCommonAddPageToPipeline(0x101, 0x302); }, {0x101, 0x302}},
        {"InsertPageToPipeline", 4, [] { return OnxipCommonInsertPageToPipeline(0x101, 0x302, 0x403); },
         {0x101, 0x302, 0x403}},
        {"SetPageParamInt32", 5, [] { return OnxipCommonSetPageParamInt32(0x301, 0x383, -7); }, {0x301, 0x383, neg}},
        {"GetPageParamInt32", 6, [] { return OnxipCommonGetPageParamInt32(0x301, 0x483, &i); }, {0x301, 0x483, W(&i)}},
        {"SetPageParamInt32Ex", 7, [] { return OnxipCommonSetPageParamInt32Ex(0x301, 2, 0x10083, 9); },
         {0x301, 2, 0x10083, 9}},
        {"GetPageParamInt32Ex", 8, [] { return OnxipCommonGetPageParamInt32Ex(0x301, 1, 0x20083, &i); },
         {0x301, 1, 0x20083, W(&i)}},
        {"SetPageParamStructEx", 9, [] { return OnxipCommonSetPageParamStructEx(0x301, 0, 0x17F, buf); },
         {0x301, 0, 0x17F, W(buf)}},
        {"GetPageParamStructEx", 10, [] { return OnxipCommonGetPageParamStructEx(0x301, 1, 0x27F, &block); },
         {0x301, 1, 0x27F, W(&block)}},
        {"SetPageData", 11, [=] { return OnxipCommonSetPageData(0x301, page, 2, 3, &img); },
         {0x301, W(page), 2, 3, W(&img)}},
        {"GetPageData", 12, [=] { return OnxipCommonGetPageData(0x301, page, 1, -1, nullptr); },
         {0x301, W(page), 1, static_cast<uint64_t>(-1), 0}},
        {"GetPageDataEx", 13, [=] { return OnxipCommonGetPageDataEx(0x301, nullptr, 0, 3, &img, 1); },
         {0x301, 0, 0, 3, W(&img), 1}},
        {"SetIpunitParam", 14, [] { return OnxipCommonSetIpunitParam(0x101, 9, 0x9001, &entry, &ext); },
         {0x101, 9, 0x9001, W(&entry), W(&ext)}},
        {"GetIpunitParam", 15, [] { return OnxipCommonGetIpunitParam(0x101, 0xFFF, 0xFFF001, &entry, nullptr); },
         {0x101, 0xFFF, 0xFFF001, W(&entry), 0}},
        {"WriteToIpProc", 16, [] { return OnxipCommonWriteToIpProc(0x101, buf, 4); }, {0x101, W(buf), 4}},
        {"ReadFromIpProc", 17, [] { return OnxipCommonReadFromIpProc(0x101, buf, 3); }, {0x101, W(buf), 3}},
        {"CountupPages", 18, [] { return OnxipCommonCountupPages(0x101, 77, 0x302, 0x52000, &u); },
         {0x101, 77, 0x302, 0x52000, W(&u)}},
        {"SetPipelineParam", 19, [=] { return OnxipCommonSetPipelineParam(0x101, ppar); }, {0x101, W(ppar)}},
        {"GetPipelineParam", 20, [=] { return OnxipCommonGetPipelineParam(0x202, ppar); }, {0x202, W(ppar)}},
    };
}

}  // namespace

using OnxipCommonForwarders = OnxipCommonTest;

TEST_F(OnxipCommonForwarders, PassArgumentsAndResultsThroughTheTable) {
    const OnxipCoreFuncs table = RecordingTable();
    ASSERT_EQ(OnxipCommonInit(&table), 0);
    for (const auto& c : ForwardCases()) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, otherwise a forwarder that reached no slot could be judged by the
        // record of the one before.
        g_call = {};
        // The call has to come first, as it fills the record that the next two checks read.
        // DeletePage(0x301), for instance, returns 1002 and leaves slot 2 with the single word
        // 0x301.
        EXPECT_EQ(c.call(), 1000 + c.slot);
        EXPECT_EQ(g_call.slot, c.slot);
        EXPECT_EQ(g_call.args, c.args);
    }
}

TEST_F(OnxipCommonForwarders, WithoutACoreTableAnswerNotStarted) {
    for (const auto& c : ForwardCases()) {
        SCOPED_TRACE(c.name);
        g_call = {};
        EXPECT_EQ(c.call(), ONXIP_ERR_NOT_STARTED);
        // The error code alone would not show that the table was left alone; an untouched -1 does.
        EXPECT_EQ(g_call.slot, -1);
    }
    // The table is dropped with the last use: the core may be unloaded next.
    const OnxipCoreFuncs table = RecordingTable();
    OnxipCommonInit(&table);
    // 1000 + slot 2 proves that the table is in use. Without this step the final "not started"
    // could also come from a table that was never taken.
    EXPECT_EQ(OnxipCommonDeletePage(1), 1002);
    OnxipCommonTerm(0);
    // The forwarder is asked again only after this second call, because the table stays until the
    // last use ends.
    OnxipCommonTerm(0);
    EXPECT_EQ(OnxipCommonDeletePage(1), ONXIP_ERR_NOT_STARTED);
}

namespace {

// Unit parameters that the white-level check reads, by parameter id.
std::map<uint32_t, int32_t> g_params;

// Stands in for GetIpunitParam and answers from g_params. The entry is written only on success, so
// a caller that gets an error finds its entry as it was.
int32_t ParamSlot(uint32_t, uint32_t ipCode, uint32_t id, OnxipParamEntry* e, const OnxipIpunitExtInfo*) {
    // The bits above the low 12 of an id hold the unit code: 0x20001 belongs to unit 0x20,
    // 0xFFE003 to 0xFFE. A check that asked the wrong unit for a parameter would get an error
    // instead of a value.
    if ((id >> 12) != ipCode) return ONXIP_ERR_INVALID_ARG;
    auto it = g_params.find(id);
    if (it == g_params.end()) return ONXIP_ERR_NO_PARAM;
    e->value = it->second;
    e->kind = 1;
    return 0;
}

}  // namespace

TEST_F(OnxipCommonForwarders, WhiteLevelCheck) {
    OnxipCoreFuncs table = RecordingTable();
    // The recording slot would return 1015 and leave the entry unfilled, so the check needs a slot
    // that delivers values.
    table.GetIpunitParam = &ParamSlot;
    ASSERT_EQ(OnxipCommonInit(&table), 0);
    // Values of v other than 1 and 2 come back unchanged. With v = 1 the answer is 1, except that
    // mask bit 0x04 with a nonzero colorOff makes it 0. With v = 2 and an empty mask the 2 is
    // returned; otherwise w decides: 3 and 4 give 1 in these rows, 0 and 1 give 0. The colour
    // condition applies here too: w = 4 with mask 0x14 gives 1 for colorOff 0 but 0 for colorOff
    // 1.
    struct Case {
        int32_t v;         // 0x20001
        int32_t w;         // 0xFFE003
        int32_t colorOff;  // 0x16001
        uint32_t mask;
        int32_t expected;
    } cases[] = {
        {1, 0, 0, 0x00, 1},  {1, 0, 0, 0x04, 1},  {1, 0, 5, 0x04, 0},  {1, 0, 5, 0x08, 1},
        {0, 0, 0, 0x04, 0},  {7, 0, 0, 0x10, 7},  {-3, 0, 0, 0x00, -3},
        {2, 3, 0, 0x10, 1},  {2, 4, 1, 0x14, 0},  {2, 4, 0, 0x14, 1},  {2, 1, 0, 0x10, 0},
        {2, 0, 0, 0x04, 0},  {2, 0, 0, 0x08, 0},  {2, 0, 0, 0x00, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "v=" << c.v << " w=" << c.w << " p16=" << c.colorOff << " M=" << c.mask);
        // The whole map is replaced, so no parameter survives from the case before.
        g_params = {{0x20001, c.v}, {0xFFE003, c.w}, {0x16001, c.colorOff}};
        const OnxipIpunitExtInfo ext{0, 0, {}, c.mask};
        EXPECT_EQ(OnxipCommonCheckWhiteLevelFollwer(0x101, &ext), c.expected);
    }
    // No ext-info: no kinds; a parameter that cannot be read counts as 0.
    g_params = {{0x20001, 2}};
    // The same answer as the row with v = 2 and mask 0: without kinds the 2 is not resolved any
    // further.
    EXPECT_EQ(OnxipCommonCheckWhiteLevelFollwer(0x101, nullptr), 2);
    g_params = {};
    // With an empty map ParamSlot answers ONXIP_ERR_NO_PARAM, and the check returns 0 rather than
    // passing that error on.
    EXPECT_EQ(OnxipCommonCheckWhiteLevelFollwer(0x101, nullptr), 0);
}
