// Plug-ins named by settings files, the settings keys of default and user
// files, and the parameter blocks they fill, through the exported API.
#include "pipeline/OnxipCore/tests/CoreFixture.h"
#include "pipeline/OnxipCore/tests/OwnProcess.h"

#include "pipeline/include/OnxLog.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace onxip::test {
namespace {

namespace fs = std::filesystem;

// Checks how a settings file turns into plug-ins, parameter blocks, run settings and memory
// limits, working through the exported API. A test writes the file text into the module folder,
// loads it into a new pipeline and reads the outcome back with the helpers here. Parameter reads
// and writes act on the stream, side and kinds last chosen for that pipeline, so the scope has to
// be set before the value is touched. Plug-in events, the log mask and the memory reserve reach
// beyond one pipeline, which is why several tests count from a baseline or put a setting back.
class SettingsTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(api.InitCore(), ONXIP_OK);
    }
    // Loads a default file of the given text into a new pipeline.
    uint32_t Loaded(const std::string& text, int32_t expected = ONXIP_OK) {
        // The same file name is rewritten by each call, so a test can load different texts one
        // after another. The result is checked with EXPECT, so the caller gets the pipeline id
        // even after an unexpected answer.
        WriteModuleFile("Case.onxs", text);
        const uint32_t pl = NewPipeline();
        EXPECT_EQ(api.LoadPipelineSetting(pl, "Case"), expected);
        return pl;
    }
    // The ip code is taken from bits 12 to 23 of the id: 0x9003 gives 0x009 and 0x1D00E gives
    // 0x01D. The caller's value is overwritten on a refused read too, so it means something only
    // when the returned code is ONXIP_OK.
    int32_t Num(uint32_t pl, uint32_t id, int32_t* value) {
        OnxipParamNum n{sizeof(OnxipParamNum), -99, 0, 0, 0};
        const int32_t rc = api.GetParamNum(pl, (id >> 12) & 0xFFF, id, &n);
        *value = n.value;
        return rc;
    }
    // For reads that must succeed; a refusal marks the test as failed but lets it go on. Use Num
    // where the refusal itself is expected.
    int32_t Value(uint32_t pl, uint32_t id) {
        int32_t v = 0;
        EXPECT_EQ(Num(pl, id, &v), ONXIP_OK) << std::hex << id;
        return v;
    }
    // Hands back the code unchecked, so the caller has to assert it. The value lands in the blocks
    // chosen by the latest Scope call.
    int32_t Set(uint32_t pl, uint32_t id, int32_t value) {
        OnxipParamNum n{sizeof(OnxipParamNum), value, 0, 0, 0};
        return api.SetParamNum(pl, (id >> 12) & 0xFFF, id, &n);
    }
    // The choice stays in force for this pipeline until the next call. A failed ASSERT here leaves
    // only this helper, and the calling test runs on with the earlier scope.
    void Scope(uint32_t pl, int8_t stream, int8_t side, uint32_t mask) {
        OnxipExtInfo e{sizeof(OnxipExtInfo), stream, side, {0, 0}, mask};
        ASSERT_EQ(api.SetParamExtInfo(pl, &e), ONXIP_OK);
    }
    // The string is built from the record's own length and does not rely on a closing zero.
    std::string Path(uint32_t pl, uint32_t id) {
        OnxipPathParam record{};
        record.size = sizeof(record);
        EXPECT_EQ(api.GetParamStruct(pl, 0xFFF, id, &record), ONXIP_OK) << std::hex << id;
        return std::string(record.text, record.length);
    }
    // Counts plain substring matches, so a longer event that starts with the same text would count
    // as well.
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
        return n;
    }
};

// The event text accumulates over the test, so the expected counts are totals: the second "init A"
// appears only after both earlier users are gone.
TEST_F(SettingsTest, PluginsAreLoadedOncePerProcessAndCountedPerPipeline) {
    const std::string text = "IPU|TestPluginA\nIPU-END\n";
    const uint32_t pl1 = Loaded(text);
    const uint32_t pl2 = Loaded(text);
    EXPECT_EQ(Count(PluginEvents(), "init A"), 1u);
    EXPECT_EQ(api.LoadPipelineSetting(pl1, "Case"), ONXIP_ERR_ALREADY_STARTED);

    ASSERT_EQ(api.DeletePipeline(pl1), ONXIP_OK);
    EXPECT_EQ(Count(PluginEvents(), "shutdown A"), 0u);
    EXPECT_EQ(Value(pl2, 0x9003), 0);  // the tables of pl2 still point into the plug-in
    ASSERT_EQ(api.DeletePipeline(pl2), ONXIP_OK);
    EXPECT_EQ(Count(PluginEvents(), "shutdown A"), 1u);

    // Loaded anew after the last user went.
    const uint32_t pl3 = Loaded(text);
    EXPECT_EQ(Count(PluginEvents(), "init A"), 2u);
    EXPECT_EQ(Value(pl3, 0x9001), 0);
    // Teardown deletes the pipeline, whose plug-in goes with its last user.
    ASSERT_EQ(api.ShutdownCore(), ONXIP_OK);
    EXPECT_EQ(Count(PluginEvents(), "shutdown A"), 2u);
}

TEST_F(SettingsTest, PluginThatCannotBeLoadedStopsTheFile) {
    // Each failing IPU line ends the reading: the THREAD-NUM line is not applied,
    // the tables hold the plug-ins loaded before it.
    fs::create_symlink(fs::path(ONXIPCORE_TEST_PLUGIN_DIR) / "TestPluginB.onxu",
                       moduleFolder + "/Linked.onxu");
    fs::create_directories(moduleFolder + "/sub");
    // A real plug-in is put in the subfolder, so the refusal of "sub/Inner" comes from the path in
    // the name and not from an absent file.
    fs::copy_file(moduleFolder + "/TestPluginB.onxu", moduleFolder + "/sub/Inner.onxu");
    for (const char* name : {"Missing", "TestNoEntry", "TestInitFails", "Linked", "sub/Inner", "../OnxipCore/TestPluginB",
                             "ThisNameIsFarTooLongForAPluginFileName12"}) {
        SCOPED_TRACE(name);
        // Loaded expects ONXIP_OK here: a plug-in that cannot be loaded does not make the load
        // call fail, and shows only in what was left unapplied.
        const uint32_t pl = Loaded(std::string("IPU|TestPluginA\nIPU|") + name + "\nTHREAD-NUM|3\nIPU-END\n");
        OnxipPipelineParam p{};
        p.size = sizeof(p);
        ASSERT_EQ(api.GetPipelineParam(pl, &p), ONXIP_OK);
        EXPECT_EQ(p.threadNum, 0);
        // Ids 0x9xxx belong to TestPluginA and 0x2xxx to TestPluginB, so the first read works
        // while the second finds no such parameter.
        EXPECT_EQ(Value(pl, 0x9003), 0);
        int32_t v = 0;
        EXPECT_EQ(Num(pl, 0x2015, &v), ONXIP_ERR_INVALID_ARG);
        ASSERT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
    const std::string events = PluginEvents();
    // Several of the names lead towards TestPluginB; none of them may get as far as its init call.
    EXPECT_EQ(Count(events, "init B"), 0u);
    // A failed init leaves no record: the next request tries the file again.
    const uint32_t pl = Loaded("IPU|TestInitFails\n");
    (void)pl;
    // One attempt was made in the loop above and one by the load just before.
    EXPECT_EQ(Count(PluginEvents(), "init-fails X"), 2u);
}

TEST_F(SettingsTest, DefaultAndUserFilesApplyEveryKeyKind) {
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
    const std::string userFile = plat::test::MakeTempDir("user") + "/user.onxs";
    ASSERT_TRUE(plat::test::WriteFile(userFile,
                                      "PRM|9001|1\n"
                                      "PRM|2015|7\n"
                                      "IPU|TestPluginB\n"        // not a key of user files
                                      "THREAD-NUM|6\n"));
    // The load must answer ONXIP_OK although the text holds malformed lines, an unknown key,
    // refused values and a second settings file that does not exist: such lines are passed over
    // one by one. Keys and fields may have blanks around the bars, as in "PRM | 2015 | 3".
    const uint32_t pl = Loaded(
        "# comment\n"
        ";comment\n"
        "\n"
        "IPU|TestPluginA\n"
        "IPU | TestPluginB \n"
        "IPU-END\n"
        "PIPELINE-FLAG|00010000\n"
        "FLG|009|01\n"
        "ODR|00C|60000\n"
        "PRM|9003|-5\n"
        "PRM | 2015 | 3\n"
        "THREAD-NUM|4\n"
        "THREAD-NUM|17\n"
        "THREAD-PRI|-2\n"
        "THREAD-PRI|3\n"
        "THREAD-STACK-SIZE|2\n"
        "CHECK-MEM-SIZE-FLAGS|3|6|100|7\n"
        "BARCODE-FLAG|1F\n"
        "BARCODE-THRESHOLD|300|20\n"
        "BARCODE-LUT|1|2|12345\n"
        "RESULT-LOG|%LOCALAPPDATA%/result.log\n"
        "LOG-MODE|1\n"
        "LOG-MASK|0\n"
        "LOG-SIZE|0\n"
        "SCAN-GRAY-DEVICE|ALL\n"
        "SCAN-COLOR-DEVICE|qel-1|RN2\n"
        "PREVIEW-MAX-SIZE|2000\n"
        "DETECT-ORIENTATION-FLAG|A\n"
        "SETTINGS-1|" + userFile + "\n"
        "SETTINGS-2|" + userFile + ".missing\n"
        "  # blanks first: not a comment\n"
        "FLG|009\n"
        "FLG|0G9|1\n"
        "PRM|9003|\n"
        "Unknown|1\n"
        "PRM|9003|9\n");  // out of range: refused, the earlier value stays

    // The user file runs last, for every stream and side.
    EXPECT_EQ(Value(pl, 0x9001), 1);
    // The user file does not name this parameter, so the default file's value remains; -5 is the
    // lowest value its range allows.
    EXPECT_EQ(Value(pl, 0x9003), -5);
    Scope(pl, 2, 1, ONXIP_KIND_MASK_GRAY);
    // The default file set 3 and the user file 7; reading on another stream and side shows that
    // the later value reached this block too.
    EXPECT_EQ(Value(pl, 0x2015), 7);
    EXPECT_EQ(Value(pl, 0x9003), -5);  // default-file values reach every block
    Scope(pl, 0, 0, 0);
    // Only the low byte of the threshold is kept: 300 reads back as 44.
    EXPECT_EQ(Value(pl, 0x1D00E), 300 % 256);
    EXPECT_EQ(Value(pl, 0x1D00F), 20);
    EXPECT_EQ(Value(pl, 0x1D010), 0);
    EXPECT_EQ(Value(pl, 0x1D011), 1);
    EXPECT_EQ(Value(pl, 0x1D012), 2);
    // The third table number, 12345, reads back as its last four digits.
    EXPECT_EQ(Value(pl, 0x1D013), 2345);
    EXPECT_EQ(Value(pl, 0x1D014), 0x1F);
    // The flag is read as hexadecimal, so the letter A gives 10.
    EXPECT_EQ(Value(pl, 0x6004), 0xA);
    EXPECT_EQ(Path(pl, 0xFFF004), userFile);

    const std::string result = Path(pl, 0xFFF003);
    EXPECT_EQ(result.rfind(plat::test::CurrentStateRoot(), 0), 0u) << result;
    EXPECT_NE(result.find("Vondra"), std::string::npos) << result;
    // The variable at the front is expanded while the rest of the path stays; "/result.log" is 11
    // characters long.
    EXPECT_EQ(result.substr(result.size() - 11), "/result.log");

    OnxipPipelineParam p{};
    p.size = sizeof(p);
    ASSERT_EQ(api.GetPipelineParam(pl, &p), ONXIP_OK);
    uint32_t flags = 0;
    // All four bytes at offset 4 are copied, because the bit set by PIPELINE-FLAG lies in the
    // upper half of the word.
    std::memcpy(&flags, reinterpret_cast<const char*>(&p) + 4, 4);
    EXPECT_EQ(flags, 0x00010000u);
    // The user file's 6 is applied after the default file's lines.
    EXPECT_EQ(p.threadNum, 6);
    // The later line asking for 3 has no effect, so the -2 before it stands.
    EXPECT_EQ(p.threadPriority, -2);
    // The host's record replaces bits 0-15 only.
    p.flags = 0x0005;
    ASSERT_EQ(api.SetPipelineParam(pl, &p), ONXIP_OK);
    ASSERT_EQ(api.GetPipelineParam(pl, &p), ONXIP_OK);
    std::memcpy(&flags, reinterpret_cast<const char*>(&p) + 4, 4);
    EXPECT_EQ(flags, 0x00010005u);

    // LOG-MASK|0 does not leave an empty mask: bit 0 reads back as set.
    EXPECT_EQ(OnxLogGetMask(), 1u);
    EXPECT_EQ(OnxLogGetMode(), 1u);
    // The mode was changed by the file but belongs to no pipeline, so it is put back for whatever
    // runs next.
    OnxLogSetMode(0);
    // CHECK-MEM-SIZE-FLAGS: count limit 6, size limit 100 MB.
    EXPECT_EQ(api.CheckMemSize(4, 1, 3, 1, 0), ONXIP_ERR_NO_MEMORY);
    // Both counts are added and the limit itself is allowed: 3 + 3 = 6 passes, while 4 + 3 = 7
    // above is refused. In the next check the counts are fine, but 60 MB + 41 MB = 101 MB exceeds
    // 100 MB.
    EXPECT_EQ(api.CheckMemSize(3, 1, 3, 1, 0), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(1, 60ull << 20, 1, 41ull << 20, 0), ONXIP_ERR_NO_MEMORY);
}

TEST_F(SettingsTest, GreatestDefaultFileIsRead) {
    WriteModuleFile("OnxipDefaultA.onxs", "IPU|TestPluginA\n");
    WriteModuleFile("OnxipDefaultB.onxs", "IPU|TestPluginB\n");
    const uint32_t pl = NewPipeline();
    // With no name given, the file is picked by comparing names, and OnxipDefaultB sorts after
    // OnxipDefaultA.
    ASSERT_EQ(api.LoadPipelineSetting(pl, nullptr), ONXIP_OK);
    // Built without IPU-END, after the last line.
    EXPECT_EQ(Value(pl, 0x2015), 0);
    int32_t v = 0;
    // This id belongs to TestPluginA: its absence shows that only one of the two files was read.
    EXPECT_EQ(Num(pl, 0x9001, &v), ONXIP_ERR_INVALID_ARG);
}

TEST_F(SettingsTest, MissingOrUnreadableDefaultFileAppliesNothing) {
    fs::create_directories(moduleFolder + "/Folder.onxs");
    // The thread count gives the file a visible effect: a 5 below would mean that it had been read
    // through one of the names with a path.
    WriteModuleFile("Outside.onxs", "THREAD-NUM|5\n");
    for (const char* name : {"Nothing", "Folder", "../OnxipCore/Outside", "sub/Outside"}) {
        SCOPED_TRACE(name);
        const uint32_t pl = NewPipeline();
        // Unlike a failing plug-in line, a settings file that cannot be read is an error of the
        // load call itself.
        EXPECT_EQ(api.LoadPipelineSetting(pl, name), ONXIP_ERR_SETTINGS_FILE);
        OnxipPipelineParam p{};
        p.size = sizeof(p);
        ASSERT_EQ(api.GetPipelineParam(pl, &p), ONXIP_OK);
        EXPECT_EQ(p.threadNum, 0);
        int32_t v = 0;
        EXPECT_EQ(Num(pl, 0x9001, &v), ONXIP_ERR_INVALID_ARG);
        ASSERT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(SettingsTest, ParameterIdsRangesAndKinds) {
    const uint32_t pl = Loaded("IPU|TestPluginA\nIPU|TestPluginB\nIPU-END\n");
    struct Case {
        uint32_t ip, id;
        int32_t value, expected;
    } cases[] = {
        {0x009, 0x9003, 5, ONXIP_OK},                 // maximum
        {0x009, 0x9003, 6, ONXIP_ERR_NO_PARAM},       // maximum + 1
        {0x009, 0x9003, -6, ONXIP_ERR_NO_PARAM},
        {0x002, 0x9003, 1, ONXIP_ERR_INVALID_ARG},    // ip code and id disagree
        {0x009, 0x9009, 1, ONXIP_ERR_INVALID_ARG},    // unknown id
        {0x002, 0x2016, 1, ONXIP_ERR_NO_PARAM},       // cannot be set
    };
    for (const Case& c : cases) {
        // Minimum and maximum are passed as 0, yet 5 is accepted: the range that counts is the
        // parameter's own, not the one in the caller's record.
        OnxipParamNum n{sizeof(OnxipParamNum), c.value, 0, 0, 0};
        EXPECT_EQ(api.SetParamNum(pl, c.ip, c.id, &n), c.expected) << std::hex << c.id << std::dec << " " << c.value;
    }
    OnxipParamNum n{sizeof(OnxipParamNum), 0, 0, 0, 0};
    ASSERT_EQ(api.GetParamNum(pl, 0x009, 0x9003, &n), ONXIP_OK);
    // The first case stored 5 and the refused ones after it changed nothing.
    EXPECT_EQ(n.value, 5);
    EXPECT_EQ(n.kind, 1);
    EXPECT_EQ(n.minimum, -5);
    EXPECT_EQ(n.maximum, 5);
    EXPECT_EQ(api.GetParamNum(pl, 0x002, 0x2016, &n), ONXIP_ERR_NO_PARAM);
    EXPECT_EQ(api.GetParamNum(pl, 0x002, 0x2019, &n), ONXIP_ERR_NO_PARAM);  // a structure
    n.size = 21;
    EXPECT_EQ(api.GetParamNum(pl, 0x009, 0x9003, &n), ONXIP_ERR_RECORD_SIZE);
    // A null record is answered as a wrong size here, whereas SetParamStruct answers
    // ONXIP_ERR_INVALID_ARG.
    EXPECT_EQ(api.SetParamNum(pl, 0x009, 0x9003, nullptr), ONXIP_ERR_RECORD_SIZE);
}

TEST_F(SettingsTest, BlocksFollowStreamSideKindAndSharing) {
    const uint32_t pl = Loaded("IPU|TestPluginA\nIPU|TestPluginB\nIPU-END\n");
    // Kind mask 0x08 sets only the grey block.
    Scope(pl, 1, 1, ONXIP_KIND_MASK_GRAY);
    ASSERT_EQ(Set(pl, 0x9003, 2), ONXIP_OK);
    Scope(pl, 1, 1, ONXIP_KIND_MASK_COLOR);
    EXPECT_EQ(Value(pl, 0x9003), 0);
    Scope(pl, 1, 1, ONXIP_KIND_MASK_GRAY | ONXIP_KIND_MASK_MONO);
    // The mono block still holds 0, so a read whose mask names both kinds takes the grey one.
    EXPECT_EQ(Value(pl, 0x9003), 2);
    Scope(pl, 1, 0, ONXIP_KIND_MASK_GRAY);
    EXPECT_EQ(Value(pl, 0x9003), 0);
    // Mask 0 sets all three kinds.
    Scope(pl, 2, 0, 0);
    ASSERT_EQ(Set(pl, 0x9003, -3), ONXIP_OK);
    for (uint32_t mask : {0x04u, 0x08u, 0x10u}) {
        Scope(pl, 2, 0, mask);
        EXPECT_EQ(Value(pl, 0x9003), -3);
    }
    // Sharing bit 0: one value for all streams.
    Scope(pl, 2, 0, 0);
    // Written through stream 2 and then read through streams 0 and 1, which were never written.
    ASSERT_EQ(Set(pl, 0x9002, 1), ONXIP_OK);
    for (int8_t stream : {0, 1}) {
        Scope(pl, stream, 0, 0);
        EXPECT_EQ(Value(pl, 0x9002), 1);
    }
    // Sharing bit 1: one value for all kinds; bit 2: for both sides.
    Scope(pl, 0, 0, ONXIP_KIND_MASK_MONO);
    ASSERT_EQ(Set(pl, 0x2017, 40), ONXIP_OK);
    Scope(pl, 0, 0, ONXIP_KIND_MASK_COLOR);
    EXPECT_EQ(Value(pl, 0x2017), 40);
    Scope(pl, 0, 1, 0);
    // Written on side 1; the read below uses side 0.
    ASSERT_EQ(Set(pl, 0x2018, 50), ONXIP_OK);
    Scope(pl, 0, 0, 0);
    EXPECT_EQ(Value(pl, 0x2018), 50);
    // Stream -1 and side -1 reach every block.
    Scope(pl, -1, -1, 0);
    ASSERT_EQ(Set(pl, 0x2015, 9), ONXIP_OK);
    Scope(pl, 2, 1, ONXIP_KIND_MASK_MONO);
    EXPECT_EQ(Value(pl, 0x2015), 9);
    Scope(pl, -1, 0, 0);
    int32_t v = 0;
    EXPECT_EQ(Num(pl, 0x2015, &v), ONXIP_ERR_INVALID_ARG);  // a read names one stream
}

TEST_F(SettingsTest, StructureAndPathParameters) {
    const uint32_t pl = Loaded("IPU|TestPluginA\nIPU|TestPluginB\nIPU-END\n");
    // The first word holds the size of the whole block in bytes: four words make 16.
    uint32_t block[4] = {16, 0x11, 0x22, 0x33};
    ASSERT_EQ(api.SetParamStruct(pl, 0x002, 0x2019, block), ONXIP_OK);
    uint32_t out[4] = {16, 0, 0, 0};
    ASSERT_EQ(api.GetParamStruct(pl, 0x002, 0x2019, out), ONXIP_OK);
    EXPECT_EQ(out[3], 0x33u);
    uint32_t small[4] = {12, 7, 7, 7};
    EXPECT_EQ(api.GetParamStruct(pl, 0x002, 0x2019, small), ONXIP_ERR_NO_PARAM);
    // A refused read leaves the caller's buffer as it was.
    EXPECT_EQ(small[1], 7u);
    uint32_t wrong[5] = {20, 1, 2, 3, 4};
    // A wrong size has a different answer when writing than when reading, where it is
    // ONXIP_ERR_NO_PARAM.
    EXPECT_EQ(api.SetParamStruct(pl, 0x002, 0x2019, wrong), ONXIP_ERR_RECORD_SIZE);
    EXPECT_EQ(api.SetParamStruct(pl, 0x002, 0x2019, nullptr), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(api.GetParamStruct(pl, 0x009, 0x9003, out), ONXIP_ERR_NO_PARAM);

    const auto setPath = [&](const std::string& text) {
        OnxipPathParam record{};
        record.size = sizeof(record);
        record.length = static_cast<uint16_t>(text.size());
        // The length field carries the full text size while the copy stops at the field's end, so
        // an overlong path can be announced without writing past the record.
        std::memcpy(record.text, text.data(), std::min<size_t>(text.size(), sizeof(record.text)));
        return api.SetParamStruct(pl, 0xFFF, 0xFFF005, &record);
    };
    ASSERT_EQ(setPath("%HOME/x"), ONXIP_OK);
    // Without a closing percent sign there is no variable to expand, and the text is kept as
    // given.
    EXPECT_EQ(Path(pl, 0xFFF005), "%HOME/x");
    ASSERT_EQ(setPath(std::string(1024, 'p')), ONXIP_OK);
    EXPECT_EQ(Path(pl, 0xFFF005).size(), 1024u);
    EXPECT_EQ(setPath(std::string(1025, 'p')), ONXIP_ERR_NO_PARAM);
    // Expanded past 1024 characters: refused, never cut.
    EXPECT_EQ(setPath("%LOCALAPPDATA%" + std::string(1010, 'p')), ONXIP_ERR_NO_PARAM);

    // The scanner name keeps the model designation.
    char name[68] = {};
    const uint32_t size = sizeof(name);
    // The record starts with its own size in four bytes, followed by the text; the buffer for
    // reading back needs the size filled in as well.
    std::memcpy(name, &size, 4);
    std::strcpy(name + 4, "Korvane QEL-6670 Scanner");
    ASSERT_EQ(api.SetParamStruct(pl, 0xFFF, 0xFFF001, name), ONXIP_OK);
    char back[68] = {};
    std::memcpy(back, &size, 4);
    ASSERT_EQ(api.GetParamStruct(pl, 0xFFF, 0xFFF001, back), ONXIP_OK);
    EXPECT_STREQ(back + 4, "QEL-6670");
}

TEST_F(SettingsTest, MemoryReserveIsBoundedByTheMemoryLimits) {
    const auto inUseMB = [&] {
        uint64_t bytes = 0;
        EXPECT_EQ(api.GetMemStat(nullptr, nullptr, &bytes, nullptr), ONXIP_OK);
        return bytes >> 20;
    };
    // Memory may already be in use at this point, so the later checks compare against this figure
    // in whole megabytes.
    const uint64_t before = inUseMB();
    // Beyond the size limit the file sets, or negative: refused, nothing taken.
    Loaded("CHECK-CACHE-SIZE|40\nALLOC-A-LOT-OF-MEMORY|50\nALLOC-A-LOT-OF-MEMORY|-1\n");
    // 50 MB is above the file's limit of 40 MB, and -1 is negative.
    EXPECT_EQ(inUseMB(), before);
    // Inside it: reserved.
    Loaded("ALLOC-A-LOT-OF-MEMORY|30\n");
    EXPECT_EQ(inUseMB(), before + 30);
    // Without a size limit the default bound holds: 4000 MB is refused and
    // the reserve stays as it was.
    // Nor does a size limit the file raises lift the bound of the reserve.
    Loaded("CHECK-CACHE-SIZE|0\nALLOC-A-LOT-OF-MEMORY|4000\nCHECK-MEM-SIZE-FLAGS|3|6|100000|7\n"
           "ALLOC-A-LOT-OF-MEMORY|4000\nALLOC-A-LOT-OF-MEMORY|1025\nCHECK-MEM-SIZE-FLAGS|1|10|0|5\n");
    // The same 4000 is tried before and after the size limit is raised to 100000 MB; 1025 fails as
    // well, so the bound of the reserve lies below that. The 30 MB taken earlier must survive each
    // refusal.
    EXPECT_EQ(inUseMB(), before + 30);
    // This load goes into yet another pipeline and still gives back the 30 MB: the reserve is not
    // tied to the pipeline whose file asked for it.
    Loaded("ALLOC-A-LOT-OF-MEMORY|0\n");
    EXPECT_EQ(inUseMB(), before);
}

TEST_F(SettingsTest, UnitOrderFollowsOrderAndFlagKeys) {
    ONXIP_TEST_IN_OWN_PROCESS();
    // The order is observed only through the log, so tracing has to be on before the file is
    // loaded.
    OnxLogSetMask(ONXLOG_TRACE);
    // The ODR line stands after IPU-END, so it moves a unit in tables that are already built.
    const uint32_t pl = Loaded("IPU|TestPluginA\nIPU|TestPluginB\nIPU-END\nODR|01D|60000\n");
    (void)pl;
    const std::string log = CoreLogText();
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
    // The last sorted table: 0x00C (0x10000), 0x009 and 0x002 (0x52000, table
    // order kept), 0x01D moved to 0x60000.
    const size_t header = log.rfind("Pipeline::SortOrders  ip");
    ASSERT_NE(header, std::string::npos);
    // Searching from the last header on keeps matches in earlier tables out of the comparison.
    const std::string table = log.substr(header);
    const size_t a = table.find("0x00C 0x010000"), b = table.find("0x009 0x052000"),
                 c = table.find("0x002 0x052000"), d = table.find("0x01D 0x060000");
    // The positions b and c need no check of their own: a missing entry gives npos, the greatest
    // size_t, which cannot be less than the position after it. For d nothing follows that would
    // catch it.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
}

}  // namespace
}  // namespace onxip::test
