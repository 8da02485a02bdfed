// Tests of the assisted scan: the step context over a port that makes its
// variant images from the page file, and the pipe server against the real
// scanassist program run from a script.
#include "source/engine/AssistContext.h"
#include "source/engine/AssistScanRun.h"
#include "source/engine/AssistScanThread.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ExtImageInfo.h"
#include "source/tests/ScriptedWindow.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A data source whose assisted pipeline copies the page file: each variant
// image carries the variant's number as both adjustment values and a
// one-entry capability list.
class FilePort : public AssistSourcePort {
public:
    // Answers for GetCapValue. A capability missing here is reported with error 50, so a test that
    // needs another one adds it to the map before the run; SetCapValue adds entries as well.
    std::map<TW_UINT16, uint32_t> caps = {{ICAP_PIXELTYPE, TWPT_RGB}, {CAP_CAMERASIDE, 0}, {0xA03D, 0}};
    std::vector<AS_OUTPUTIMAGE> requests;
    // The front element describes the image being transferred. InternalImageFileXfer and
    // InternalExtImageInfo both read it without removing it, and InternalPendingXfers pops it, so
    // file and values agree until the image is acknowledged.
    std::deque<int> queued;  // value of each image still to come
    // Path from the latest InternalSetupFileXfer call; the next InternalImageFileXfer writes
    // there.
    std::string target;
    int blankValue = 0;
    std::vector<std::pair<TW_UINT16, TW_UINT16>> steps;
    std::vector<TW_PENDINGXFERS> saved;
    std::vector<std::pair<uint32_t, uint32_t>> savedValues;
    int lastPagesAfterError = 0;
    bool failSave = false;

    // Turns a request into queued values instead of images. Kind 1 puts the value 0 first, then
    // each offset adds 10 plus its grid index: (-1,-1) gives 10 - 1 - 3 + 4 = 10, (1,0) gives 15
    // and (1,1) gives 18. Tests can therefore tell from a number which variant they hold.
    bool PrepareImageFromFile(int kind, const AS_OUTPUTIMAGE& r, const char*, const TW_IMAGEINFO&,
                              TW_EXTIMAGEINFO* ext, const uint32_t*) override {
        clearExtImageInfo(&ext);
        requests.push_back(r);
        if (kind == 1) queued.push_back(0);
        for (int i = 0; i < r.count; ++i) queued.push_back(10 + r.offsets[i][0] + 3 * r.offsets[i][1] + 4);
        return true;
    }
    bool SaveAssistImageFromFile(const char*, const TW_PENDINGXFERS& p, const TW_IMAGEINFO&, TW_EXTIMAGEINFO* ext,
                                 const uint32_t*, uint32_t v1, uint32_t v2) override {
        // The accepted page carries the two adjustment values.
        EXPECT_GE(FindExtImageInfo(0x8803, ext), 0);
        // The record is handed over with the call, so it is released before the refusal check
        // below; a refused page would otherwise leak it.
        clearExtImageInfo(&ext);
        // Refusing before the lists grow keeps saved a count of the pages that were really taken.
        if (failSave) return false;
        saved.push_back(p);
        savedValues.emplace_back(v1, v2);
        return true;
    }
    bool AddLastPageForAssistError(const char*, const TW_IMAGEINFO&, TW_EXTIMAGEINFO* ext, const uint32_t*) override {
        clearExtImageInfo(&ext);
        ++lastPagesAfterError;
        return true;
    }
    void SetAssistStep(TW_UINT16 cap, TW_UINT16 value) override { steps.emplace_back(cap, value); }
    TW_UINT16 InternalSetupFileXfer(const char* path, TW_UINT16, TW_UINT16*) override {
        target = path;
        return TWRC_SUCCESS;
    }
    // Writes the value as readable text such as "image 12", which lets a test recognise an image
    // after it has moved to another grid position. With nothing queued the transfer fails, so a
    // fetch beyond what was requested shows up as an error.
    TW_UINT16 InternalImageFileXfer(TW_UINT16* cc) override {
        if (queued.empty()) {
            *cc = TWCC_BUMMER;
            return TWRC_FAILURE;
        }
        std::ofstream(target) << "image " << queued.front();
        return TWRC_XFERDONE;
    }
    TW_UINT16 InternalImageInfo(TW_IMAGEINFO*, TW_UINT16*) override { return TWRC_SUCCESS; }
    // Fills in the entries the caller asked for, by InfoID, from the image at the front of the
    // queue. It has to run before InternalPendingXfers removes that image.
    TW_UINT16 InternalExtImageInfo(TW_EXTIMAGEINFO* info, TW_UINT16*) override {
        const int value = queued.front();
        for (TW_UINT32 i = 0; i < info->NumInfos; ++i) {
            TW_INFO& e = info->Info[i];
            e.ReturnCode = TWRC_SUCCESS;
            e.NumItems = 1;
            e.ItemType = TWTY_UINT16;
            // Both adjustment values get the same number, which is why a saved page is later
            // compared with a pair such as 15, 15.
            if (e.InfoID == 0x8803 || e.InfoID == 0x8804) e.Item = value;
            else if (e.InfoID == 0x8801) e.Item = blankValue;
            else if (e.InfoID == 0x880A) {
                // The list is passed as a memory handle in Item, not as a number, so the item type
                // has to change from the TWTY_UINT16 set above. The block is unlocked before its
                // handle is given out.
                e.ItemType = TWTY_HANDLE;
                AssistValueEntry entry{};
                entry.capId = ICAP_BRIGHTNESS;
                entry.value = static_cast<TW_UINT16>(value);
                auto h = plat::GlobalAlloc(plat::GPTR, sizeof entry);
                std::memcpy(plat::GlobalLock(h), &entry, sizeof entry);
                plat::GlobalUnlock(h);
                e.Item = reinterpret_cast<TW_UINTPTR>(h);
            } else {
                // An unknown entry is marked on its own while the call as a whole still succeeds,
                // so the other entries stay usable.
                e.ReturnCode = TWRC_INFONOTSUPPORTED;
                e.Item = 0;
            }
        }
        return TWRC_SUCCESS;
    }
    // Moves on to the next image. The pending count is left as the caller passed it, and an empty
    // queue is accepted.
    TW_UINT16 InternalPendingXfers(TW_PENDINGXFERS*, TW_UINT16*) override {
        if (!queued.empty()) queued.pop_front();
        return TWRC_SUCCESS;
    }
    uint32_t GetCapValue(TW_UINT16 cap, uint32_t* value) override {
        auto it = caps.find(cap);
        if (it == caps.end()) return 50;
        *value = it->second;
        return 0;
    }
    TW_UINT16 GetCapItemType(TW_UINT16, uint32_t* error) override {
        *error = 0;
        return TWTY_INT32;
    }
    // Logs the writes to CAP_AUTOSCAN in order, so a test can see it switched off and back on.
    // Each write also lands in caps, where a later GetCapValue finds it.
    uint32_t SetCapValue(TW_UINT16 cap, uint32_t value) override {
        if (cap == CAP_AUTOSCAN) autoScanSets.push_back(value);
        caps[cap] = value;
        return 0;
    }
    uint32_t SetCapFix32(TW_UINT16, TW_FIX32) override { return 0; }
    int GetDsType() override { return 0; }
    uint32_t SaveCustomData(const char*) override { return 0; }
    uint32_t RestoreCustomData(const char*) override { return 0; }
    // Comes back in decimal, 4660, in the window's log when it sends request 8.
    uint32_t GetParentWindow() override { return 0x1234; }
    void ClearAssistWindow() override { window = 0; }
    void StoreAssistWindow(uint32_t w, uint32_t, bool) override { window = w; }
    // Without a callback this returns false, which stands for a scan that has no settings GUI to
    // take profile orders.
    bool ConnectGui(AssistScanThread* t) override { return connectGui && connectGui(t); }
    std::function<bool(AssistScanThread*)> connectGui;
    int GetLanguage() override { return 2; }
    std::string InstallFolder() override { return plat::DirName(SCANASSIST_PATH); }
    uint32_t window = 0;
    std::vector<uint32_t> autoScanSets;
};

// A page record whose camera text names the side.
TW_EXTIMAGEINFO* PageExtInfo(const char* camera) {
    // Zeroed memory with room for one entry. The record and its string handle go to whoever
    // receives the result; the port's methods release such records with clearExtImageInfo, so
    // every stored page needs a new one.
    auto* r = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(1)));
    r->NumInfos = 1;
    TW_INFO& e = r->Info[0];
    e.InfoID = TWEI_CAMERA;
    e.ItemType = TWTY_STR255;
    e.NumItems = 1;
    e.ReturnCode = TWRC_SUCCESS;
    // The block has the full size of the string type, and the zero fill clears the bytes behind
    // the copied text.
    auto h = plat::GlobalAlloc(plat::GPTR, sizeof(TW_STR255));
    std::strcpy(static_cast<char*>(plat::GlobalLock(h)), camera);
    plat::GlobalUnlock(h);
    e.Item = reinterpret_cast<TW_UINTPTR>(h);
    return r;
}

// A file that cannot be opened reads as an empty string, so a missing image fails the comparison
// with its "image N" text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drives the step context directly, without pipe or window program. Each test begins with an
// initialised context that has no page yet; Store, Select and Image then follow the order the
// context demands.
class AssistContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(context.Init(&port), 0u); }
    // A count of 0 makes the page the last one, while the default 5 announces more to come. No
    // file called "page" is needed, because the port ignores that path.
    uint32_t Store(const char* camera = "Front", TW_UINT16 count = 5) {
        const uint32_t values[3] = {0, 0, 0};
        return context.StorePage(4, "page", TW_IMAGEINFO{}, PageExtInfo(camera), count, 0, values);
    }
    // Type 0 starts a page's grid and type 2 chooses a variant from it. The variant is passed
    // twice, as in the window's own step request "2 0 4 4 0 3".
    uint32_t Select(int type, int variant, int level = 3) {
        int kind = -1;
        bool adjustable = false;
        return context.SelectStep(type, variant, variant, 0, level, &kind, &adjustable);
    }
    // Index -1 is the unadjusted image and 0 to 8 are the grid positions. The check is an EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    std::string Image(int index) {
        std::string path;
        uint32_t v1 = 0, v2 = 0;
        EXPECT_EQ(context.GetStepImage(index, &path, &v1, &v2), 0u);
        return path;
    }
    // Declared before the context that points to it, so it is destroyed after it and can still be
    // called while the context shuts down.
    FilePort port;
    AssistContext context;
};

// The brightness and contrast rows together cover the five levels with 1, 3, 6, 12 and 25. Other
// capabilities have their own scale: at level 3, where brightness moves by 6, 0x8105 moves by 18.
// The message names level and capability, since the loop would otherwise hide which row failed.
TEST(AssistStepValueTest, StepWidthsByLevelAndCapability) {
    const struct {
        int level;
        TW_UINT16 cap;
        int width;
    } rows[] = {{1, ICAP_BRIGHTNESS, 1}, {2, ICAP_CONTRAST, 3},   {3, ICAP_BRIGHTNESS, 6}, {4, ICAP_BRIGHTNESS, 12},
                {5, ICAP_CONTRAST, 25},  {3, 0x8105, 18},          {4, 0xA001, 16},          {2, 0xA04E, 4},
                {5, 0xA002, 5}};
    for (const auto& r : rows) EXPECT_EQ(AssistStepValue(r.level, r.cap), r.width) << r.level << " " << r.cap;
}

TEST_F(AssistContextTest, TemporaryFilesAreMadeAndRemoved) {
    // A copy, because the paths are still needed after Cleanup to prove that the files are gone.
    const std::vector<std::string> files = context.TempFiles();
    ASSERT_EQ(files.size(), 13u);
    EXPECT_NE(plat::BaseName(files[0]).find("KVT"), std::string::npos);
    EXPECT_NE(plat::BaseName(files[12]).find("KVO"), std::string::npos);
    for (const auto& f : files) EXPECT_TRUE(plat::FileExists(f));
    context.Cleanup();
    for (const auto& f : files) EXPECT_FALSE(plat::FileExists(f));
}

// Three refusals are kept apart: 10 for a call made too early, 87 for an argument out of range and
// 1359 for a page whose side is unknown. A refused page is not kept, so the context stays usable
// for the next one.
TEST_F(AssistContextTest, PagesAndStepsOutOfOrderAreRefused) {
    EXPECT_EQ(Select(0, 4), 10u);  // no page yet
    std::string path;
    uint32_t v1, v2;
    EXPECT_EQ(context.GetStepImage(0, &path, &v1, &v2), 10u);
    bool last = false;
    EXPECT_EQ(context.AcceptPage(&last), 10u);
    EXPECT_EQ(Store("Top"), 1359u);  // neither Front nor Rear
    EXPECT_FALSE(context.HasPage());
    ASSERT_EQ(Store("Rear"), 0u);
    EXPECT_EQ(Select(2, 0), 10u);  // a choice before the grid exists
    // Levels run from 1 to 5, so 6 is out of range. The refusal is also left in assistError, where
    // it can be read after the call.
    EXPECT_EQ(Select(0, 4, 6), 87u);
    EXPECT_EQ(context.assistError, 87u);
    ASSERT_EQ(Select(0, 4), 0u);
    EXPECT_EQ(Select(2, 9), 87u);
    EXPECT_EQ(context.GetStepImage(9, &path, &v1, &v2), 87u);
}

// Grid index i lies at offset (i % 3 - 1, i / 3 - 1) from the centre. Choosing variant 0 shifts
// the centre by (-1,-1), so the new position (x, y) shows what was at (x - 1, y - 1): new 7 is
// (0,1), which was (-1,0), the old 3. Positions whose source falls outside the old grid have to be
// made again.
TEST_F(AssistContextTest, ChoosingAVariantMovesTheKeptImagesAndRequestsTheNewOnes) {
    ASSERT_EQ(Store(), 0u);
    ASSERT_EQ(Select(0, 4, 5), 0u);
    // Level 5 steps brightness and contrast by 25.
    EXPECT_EQ(port.steps.back(), std::make_pair(ICAP_CONTRAST, TW_UINT16{25}));
    ASSERT_EQ(port.requests.size(), 1u);  // the unadjusted image
    EXPECT_EQ(port.requests[0].includeCentre, 1);
    EXPECT_EQ(ReadFile(Image(-1)), "image 0");
    // The contents are read now because the coming choice rearranges which file belongs to which
    // position. These eight reads together cost one request with eight offsets.
    std::string before[9];
    for (int i = 0; i < 9; ++i)
        if (i != 4) before[i] = ReadFile(Image(i));
    ASSERT_EQ(port.requests.size(), 2u);
    EXPECT_EQ(port.requests[1].count, 8);
    EXPECT_EQ(port.requests[1].includeCentre, 1);

    ASSERT_EQ(Select(2, 0), 0u);
    AS_OUTPUTIMAGE request;
    context.BuildOutputImage(&request);
    EXPECT_EQ(request.centreValue1, -1);
    EXPECT_EQ(request.centreValue2, -1);
    ASSERT_EQ(request.count, 5);
    const int expected[5][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}};  // variants 0, 1, 2, 3, 6
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(request.offsets[i][0], expected[i][0]);
        EXPECT_EQ(request.offsets[i][1], expected[i][1]);
    }
    // Old 0, 1, 3 stay visible at 4, 5, 7; old 4 (the centre) moved to 8.
    EXPECT_EQ(ReadFile(Image(4)), before[0]);
    EXPECT_EQ(ReadFile(Image(5)), before[1]);
    EXPECT_EQ(ReadFile(Image(7)), before[3]);
    EXPECT_EQ(port.requests.size(), 2u);  // kept images need no pipeline
    // The first missing position triggers one request for all five new variants. One of them is
    // fetched here, which leaves the four counted as pending.
    Image(0);
    EXPECT_EQ(port.requests.size(), 3u);
    EXPECT_EQ(context.PendingVariants(), 4);

    // The centre requests nothing.
    ASSERT_EQ(Select(2, 4), 0u);
    context.BuildOutputImage(&request);
    // A shift of (0,0) uncovers no new position, so there is nothing to ask for.
    EXPECT_EQ(request.count, 0);
}

// Direction 0 goes back and 1 goes forward. Going back returns the opposite variant, 8 minus the
// chosen one, because the opposite offset cancels the move: 0 is (-1,-1) and 8 is (1,1). Going
// forward returns the choice itself.
TEST_F(AssistContextTest, HistoryStepsBackMirroredAndKeepsAtMost201Entries) {
    ASSERT_EQ(Store(), 0u);
    ASSERT_EQ(Select(0, 4), 0u);
    ASSERT_EQ(Select(2, 0), 0u);
    AssistContext::StepReply r{};
    ASSERT_EQ(context.StepHistory(0, &r), 0u);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.variant, 8);  // undoing the move to 0 is a move to 8
    EXPECT_FALSE(r.more);     // back at the start of the page
    // The step that follows a history move is not recorded again.
    ASSERT_EQ(Select(2, 8), 0u);
    EXPECT_EQ(context.History().size(), 2u);
    ASSERT_EQ(context.StepHistory(1, &r), 0u);
    EXPECT_EQ(r.variant, 0);
    EXPECT_FALSE(r.more);
    // Past the newest entry the call counts as out of order, 10, whereas a direction other than 0
    // or 1 is a bad argument, 87.
    EXPECT_EQ(context.StepHistory(1, &r), 10u);
    EXPECT_EQ(context.StepHistory(2, &r), 87u);
    ASSERT_EQ(context.EndHistory(), 0u);

    // The start entry and the first choice are already recorded, so 199 more make exactly 201. The
    // next one must push out the oldest entry instead of growing the list.
    for (int i = 0; i < 199; ++i) ASSERT_EQ(Select(2, 4), 0u);
    EXPECT_EQ(context.History().size(), 201u);
    ASSERT_EQ(Select(2, 4), 0u);
    EXPECT_EQ(context.History().size(), 201u);
    EXPECT_EQ(context.History().front().type, 2);  // the start entry was dropped
}

TEST_F(AssistContextTest, AcceptQueuesTheCentreValuesAndABlankLastPageDoesNotEndTheScan) {
    ASSERT_EQ(Store("Front", 0), 0u);
    ASSERT_EQ(Select(0, 4), 0u);
    // Fetches every variant first, so that the values of variant 5 are known when it moves to the
    // centre.
    for (int i = 0; i < 9; ++i) Image(i);
    ASSERT_EQ(Select(2, 5), 0u);
    bool last = false;
    ASSERT_EQ(context.AcceptPage(&last), 0u);
    EXPECT_TRUE(last);
    ASSERT_EQ(port.saved.size(), 1u);
    // Variant 5 has the offset (1,0), which the port numbers 10 + 1 + 0 + 4 = 15.
    EXPECT_EQ(port.savedValues[0], std::make_pair(15u, 15u));  // the variant that moved to the centre
    EXPECT_FALSE(context.HasPage());
    EXPECT_TRUE(context.History().empty());

    // A blank page marked last is passed on with Count -1 and is not the last.
    port.blankValue = 1;
    ASSERT_EQ(Store("Front", 0), 0u);
    context.lastPageMark = true;
    ASSERT_EQ(Select(0, 4), 0u);
    EXPECT_TRUE(context.blankMark);
    ASSERT_EQ(context.AcceptPage(&last), 0u);
    EXPECT_FALSE(last);
    // Count is an unsigned 16-bit field, so -1 is stored as 0xFFFF.
    EXPECT_EQ(port.saved.back().Count, 0xFFFF);

    // A refused queue keeps the page.
    port.failSave = true;
    ASSERT_EQ(Store(), 0u);
    ASSERT_EQ(Select(0, 4), 0u);
    EXPECT_EQ(context.AcceptPage(&last), 1359u);
    EXPECT_TRUE(context.HasPage());
    // The page that could not be saved is still there and can be turned into the closing page. A
    // second attempt is refused, so one failure yields one closing page.
    EXPECT_EQ(context.QueueLastPageAfterError(), 0u);
    EXPECT_EQ(port.lastPagesAfterError, 1);
    EXPECT_EQ(context.QueueLastPageAfterError(), 1359u);
}

// ---- the pipe server against the scripted window program ----

class AssistPipeTest : public ::testing::Test, protected assisttest::ScriptedWindow {
protected:
    // The process id in the path keeps test programs that run at the same time from sharing script
    // and log.
    AssistPipeTest()
        : ScriptedWindow(plat::JoinPath(plat::GetTempPath(), "assistpipe_" + std::to_string(::getpid()))) {}
    // The count decides how the accept is answered: with 0 the server ends with kLastPage.
    void StorePage(AssistScanThread& server, TW_UINT16 count) {
        const uint32_t values[3] = {};
        TW_PENDINGXFERS pending{};
        pending.Count = count;
        ASSERT_EQ(server.StorePage(4, "page", TW_IMAGEINFO{}, PageExtInfo("Front"), pending, values), 0u);
    }
    FilePort port;
};

// The window's pipe thread (the program's job runner) against the server:
// start-up fetches the original and every candidate, a thumbnail choice
// fetches only the new positions, undo replays the choice, the accept of
// the last page ends the run.
TEST_F(AssistPipeTest, ThePipeThreadRunsTheWindowsJobs) {
    const std::string jobs = script + ".jobs";
    // One job to a line: 0 starts the grid, 5 chooses variant 0, 8 takes that back and 7 accepts
    // the page.
    std::ofstream(jobs) << "0 0 4 4 0 3\n5 2 0 0 0 3\n8 0 0 0 0 3\n7\n";
    // Set before Open, since the window program gets its environment when it is started.
    setenv("SCANASSIST_JOBS", jobs.c_str(), 1);
    AssistScanThread server(&port);
    ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u);
    StorePage(server, 0);
    EXPECT_EQ(server.ProcessRequests(), AssistScanThread::kLastPage);
    server.Close();
    unsetenv("SCANASSIST_JOBS");
    std::remove(jobs.c_str());
    const std::string all = LogText();
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    for (const char* done : {"job 0 error 0 last 0", "job 5 error 0 last 0", "job 8 error 0 last 0",
                             "job 7 error 0 last 1"})
        EXPECT_NE(all.find(done), std::string::npos) << done << "\n" << all;
    // These marks cut the log into the stretch after start-up and the stretch after the choice, so
    // the images fetched in each can be counted separately.
    const size_t start = all.find("buttons 0 1"), choice = all.find("buttons 5 1"), undo = all.find("job 5 error");
    ASSERT_NE(choice, std::string::npos) << all;
    EXPECT_EQ(count(all.substr(start, choice - start), "image "), 10) << all;  // -1 and 0 to 8
    EXPECT_NE(all.find("image -1 /"), std::string::npos) << all;
    EXPECT_EQ(count(all.substr(choice, undo - choice), "image "), 5) << all;  // positions 0, 1, 2, 3, 6
    EXPECT_NE(all.find("index 8 8 0"), std::string::npos) << all;  // undoing direction 0 moves back from 8
    EXPECT_NE(all.find("display "), std::string::npos) << all;
}

// Each send adds one line to the log: command, error, reply length, then the reply's fields. A
// bare reply is 12 bytes long. Ten sends therefore give ten lines, in script order, and the page
// has count 0 so that the final accept ends the run.
TEST_F(AssistPipeTest, AWindowStepsThroughAPageAndAcceptsIt) {
    Script("send 0 77 1\nsend 1\nsend 2 0 4 4 0 3\nsend 3 -1\nsend 3 0\nsend 2 2 0 0 0 3\nsend 6 0\nsend 7\n"
           "send 8\nsend 4 77\nexit\n");
    AssistScanThread server(&port);
    ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u);
    EXPECT_NE(server.PipeName().find("onxdevAssist_"), std::string::npos);
    StorePage(server, 0);
    EXPECT_EQ(server.ProcessRequests(), AssistScanThread::kLastPage);
    server.Close();
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "0 0 12");
    EXPECT_EQ(lines[1], "1 0 12");
    EXPECT_EQ(lines[2], "2 0 17 0 1");  // kind 0, adjustable
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // the prefix; the rest is a temporary path that differs between runs.
    EXPECT_EQ(lines[3].rfind("3 0 280 ", 0), 0u);
    EXPECT_NE(lines[3].find("KVO"), std::string::npos);
    EXPECT_NE(lines[4].find("KVA"), std::string::npos);
    EXPECT_EQ(lines[5], "2 0 17 0 1");
    EXPECT_EQ(lines[6], "6 0 33 2 8 8 0 3 0");  // the move to 0 undone as a move to 8
    EXPECT_EQ(lines[7], "7 0 12");
    EXPECT_EQ(lines[8], "8 0 16 4660");
    EXPECT_EQ(lines[9], "4 0 16 1");
    EXPECT_EQ(port.saved.size(), 1u);
    EXPECT_EQ(port.window, 0u);  // cleared when the context closed
}

// The settings GUI answers a profile order when the person has finished
// with its dialog: the server waits for it however long that takes, beyond
// every bound of its own, and answers the window with the GUI's result.
TEST_F(AssistPipeTest, AProfileOrderWaitsForTheSettingsGui) {
    // The threads are collected so that they can be joined; destroying one that is still joinable
    // would end the test program.
    std::vector<std::thread> gui;
    std::vector<std::string> orders;
    port.connectGui = [&](AssistScanThread* t) {
        // Connected without a receiver object, the lambda runs in the thread that emits the
        // signal. The answer therefore comes from a thread of its own, so that the signal returns
        // at once and the server really has to wait on the event.
        QObject::connect(t, &AssistScanThread::SetProfileBaseOrder, [&](DWORD* result, void* event) {
            orders.push_back("base");
            gui.emplace_back([result, event] {
                plat::Sleep(400);
                *result = 0;
                // The event comes last: once it is set the server may read the result.
                plat::SetEvent(event);
            });
        });
        QObject::connect(t, &AssistScanThread::SaveProfileOrder, [&](void* event) {
            orders.push_back("save");
            gui.emplace_back([event] {
                plat::Sleep(400);
                plat::SetEvent(event);
            });
        });
        return true;
    };
    Script("send 2 0 4 4 0 3\nsend 9\nsend 4 0\nexit\n");
    AssistScanThread server(&port);
    // Both bounds are far below the 400 ms the GUI takes for each order, so a server that applied
    // them to this wait would fail the test.
    server.bounds.requestMs = server.bounds.replyMs = 100;
    ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u);
    StorePage(server, 0);
    EXPECT_EQ(server.ProcessRequests(), AssistScanThread::kLastPage);
    for (std::thread& t : gui) t.join();
    server.Close();
    // One request 9 produces both orders, and the profile base has to be settled before the save.
    EXPECT_EQ(orders, (std::vector<std::string>{"base", "save"}));
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "9 0 12");
    EXPECT_EQ(lines[2], "4 0 16 1");
}

// The four malformed messages are each answered with 87 and a bare 12-byte reply. In the third the
// header announces 0xff bytes that do not follow; the fourth brings 8 bytes for command 3, which
// takes one number. The pause of 300 ms shows that the unknown command gets no reply, and the
// posted message itself adds no line to the log.
TEST_F(AssistPipeTest, MalformedAndUnknownRequestsAreRefusedUnread) {
    // Short, wrong tag, a length that lies, a payload of the wrong size, an
    // unknown command (no reply), then a ping that is still served.
    Script("raw 52455154\n"
           "raw 585858580100000000000000\n"
           "raw 5245515401000000ff000000\n"
           "raw 524551540300000008000000ffffffffffffffff\n"
           "rawpost 524551540c00000000000000\n"
           "none 300\n"
           "send 1\nsend 4 0\nexit\n");
    AssistScanThread server(&port);
    ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u);
    server.Stop();  // a stopped server answers and goes on after failures
    EXPECT_EQ(server.ProcessRequests(), AssistScanThread::kClosed);
    server.Close();
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 7u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], "raw 87 12") << i;
    EXPECT_EQ(lines[4], "none");
    EXPECT_EQ(lines[5], "1 0 12");
    EXPECT_EQ(lines[6], "4 1359 16 0");  // stopped: no work, usual length
}

// Every row gets a new server and window. The scripts wait after the failing request so that the
// window is still open, which shows that the request itself ended the page and not the window's
// exit. An assistError of 0 means the value is not checked.
TEST_F(AssistPipeTest, FailuresEndThePageWithTheirResult) {
    const struct {
        const char* script;
        int result;
        uint32_t assistError;
    } rows[] = {
        {"send 3 0\nwait 2000\n", AssistScanThread::kFailed, 10},       // an image before the first step
        {"raw 524551540200000000000000\nwait 2000\n", AssistScanThread::kFailed, 0},  // a step without its fields
        {"send 9\nwait 2000\n", AssistScanThread::kFailed, 0},          // no settings GUI to save a profile
        {"post 5 1223\nwait 2000\n", AssistScanThread::kAborted, 1223}, // the window gave up
        {"send 1\nexit\n", AssistScanThread::kClosed, 0},               // the window closed mid-page
    };
    for (const auto& row : rows) {
        Script(row.script);
        // Removes the log of the previous row.
        std::remove(log.c_str());
        AssistScanThread server(&port);
        // Kept short because most scripts leave the window waiting for 2 seconds when the server
        // closes.
        server.bounds.closeMs = 100;
        ASSERT_EQ(server.Open(SCANASSIST_PATH), 0u) << row.script;
        // With a count of 3 the page is not the last, so no row can end as kLastPage.
        StorePage(server, 3);
        EXPECT_EQ(server.ProcessRequests(), row.result) << row.script;
        if (row.assistError) {
            EXPECT_EQ(server.GetAssistError(), row.assistError) << row.script;
        }
        server.Close();
    }
}

// Only the window program the source started may serve the scan: another
// process on the pipe (here this one) fails the start.
TEST_F(AssistPipeTest, AnotherClientOnThePipeFailsTheStart) {
    // Stays alive for 3 seconds without touching the pipe, which leaves the thread below as its
    // one client.
    const std::string program = plat::test::MakeTempDir() + "/slow-window";
    ASSERT_TRUE(plat::test::WriteFile(program, "#!/bin/sh\nexec sleep 3\n"));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    char name[96];
    // Has to match the name the server gives its pipe, which contains the process and thread id.
    // It is built here, on the thread that calls Open, because the other thread has a different
    // id.
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\onxdevAssist_%d_%d", static_cast<int>(plat::GetCurrentProcessId()),
                  static_cast<int>(plat::GetCurrentThreadId()));
    std::atomic<bool> stop{false};
    plat::HANDLE intruder = nullptr;
    std::thread other([&] {
        // Tries again until the pipe exists. The thread has to be running before Open, which waits
        // for a client and would leave no chance to connect afterwards.
        while (!stop && !intruder) {
            plat::HANDLE h = plat::CreateFileForPipe(name, plat::GENERIC_READ | plat::GENERIC_WRITE);
            if (h != plat::INVALID_HANDLE_VALUE && h) intruder = h;
            else plat::Sleep(5);
        }
    });
    AssistScanThread server(&port);
    // Long enough that the expected refusal comes from checking the client and not from the wait
    // running out.
    server.bounds.connectMs = 5000;
    server.bounds.closeMs = 100;
    EXPECT_EQ(server.Open(program), plat::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(server.IsOpen());
    // Ends the loop even if no connection was made. The handle is a plain variable, so it is read
    // after the join.
    stop = true;
    other.join();
    ASSERT_NE(intruder, nullptr);
    plat::CloseHandle(intruder);
}

// The first program exits at once without connecting and the second does not exist. Both must fail
// and leave the server closed, and a failed Open may be followed by another on the same object.
TEST_F(AssistPipeTest, AProgramThatNeverOpensThePipeFailsTheStart) {
    AssistScanThread server(&port);
    server.bounds.connectMs = 300;
    EXPECT_NE(server.Open("/bin/true"), 0u);
    EXPECT_FALSE(server.IsOpen());
    EXPECT_NE(server.Open("/nonexistent/scanassist"), 0u);
}

// ---- the run of an assisted scan, pages fed into the assisted raw queue ----

class AssistRunTest : public AssistPipeTest {
protected:
    // The starters report success without starting anything: the tests feed the assisted queue
    // themselves. CAP_AUTOSCAN begins at 1 so that a run has a setting to switch off and restore.
    void SetUp() override {
        engine.ResetForScan();
        port.caps[CAP_AUTOSCAN] = 1;
        options.port = &port;
        options.programPath = SCANASSIST_PATH;
        options.pageWaitMs = 2000;
        options.closeMs = 500;
        options.startReadThread = [] { return 0u; };
        options.startScanThread = [] { return 0u; };
    }
    // A page consists of two records, the image first and then the transfer record with its
    // pending count, and the run expects them in this order.
    void Page(TW_UINT16 count) {
        ASSERT_EQ(engine.PushAssistRawPage(0, nullptr, TW_IMAGEINFO{}, PageExtInfo("Front"), 0, 0, 0), 0);
        DeviceXferRecord x{};
        x.pending.Count = count;
        ASSERT_EQ(engine.PushAssistRawXfer(x), 0);
    }
    // The kinds of the raw queue's records, in order.
    std::vector<uint32_t> RawKinds() {
        std::vector<uint32_t> kinds;
        for (const RawPageRecord* r : engine.rawRecords) kinds.push_back(r->head.kind);
        return kinds;
    }
    CScanEngine engine{nullptr};
    AssistRunOptions options;
};

constexpr const char* kAcceptPage = "send 2 0 4 4 0 3\nsend 3 -1\nsend 4 0\n";

TEST_F(AssistRunTest, PagesAreAcceptedUntilTheLastAndAutoScanComesBack) {
    Page(1);
    Page(0);
    Script(std::string(kAcceptPage) + kAcceptPage + "exit\n");
    EXPECT_EQ(RunAssistedScan(&engine, options), 0u);
    EXPECT_EQ(port.saved.size(), 2u);
    // Automatic scanning is switched off for the run and then set back to the value it had before.
    EXPECT_EQ(port.autoScanSets, (std::vector<uint32_t>{0, 1}));
    // Accepted pages go through the port's save call, so the raw queue holds nothing but the end
    // record here.
    EXPECT_EQ(RawKinds(), std::vector<uint32_t>{kRecordEnd});
    EXPECT_TRUE(engine.assistRawRecords.empty());
    ASSERT_FALSE(engine.assistInputRecords.empty());
    EXPECT_EQ(engine.assistInputRecords.back()->head.kind, kRecordEnd);
    EXPECT_FALSE(engine.transferCancelled);
}

// A device that tells its end only after the page was done (every page
// handed over as "more to come"): the accept of the page before the end is
// answered as the last once the end arrives, and the run ends normally.
TEST_F(AssistRunTest, TheEndAfterAPageMakesItsAcceptTheLast) {
    Page(static_cast<TW_UINT16>(-1));
    Page(static_cast<TW_UINT16>(-1));
    Script(std::string(kAcceptPage) + kAcceptPage + "exit\n");
    std::thread device([this] {
        // Well after the window has asked for the second accept (bounded).
        for (int i = 0; i < 2000 && Log().size() < 5; ++i) plat::Sleep(5);
        plat::Sleep(200);
        engine.PushAssistRawEnd();
    });
    EXPECT_EQ(RunAssistedScan(&engine, options), 0u);
    device.join();
    EXPECT_EQ(port.saved.size(), 2u);
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 6u);
    // The first accept can be answered as not the last because another page is already queued; the
    // second has to wait for the device.
    EXPECT_EQ(lines[2], "4 0 16 0");
    EXPECT_EQ(lines[5], "4 0 16 1");
    EXPECT_TRUE(engine.assistRawRecords.empty());
    EXPECT_FALSE(engine.transferCancelled);
}

// A window that closes while its accept waits for the next page cancels the
// scan as one that closes during that page: the page is queued as the last.
TEST_F(AssistRunTest, AWindowClosedWhileItsAcceptWaitsCancelsWithTheNextPage) {
    Page(static_cast<TW_UINT16>(-1));
    // The accept is posted, so the window does not wait for its answer and exits while the server
    // is still holding it.
    Script("send 2 0 4 4 0 3\nsend 3 -1\npost 4 0\nexit\n");
    std::thread device([this] {
        for (int i = 0; i < 2000 && Log().size() < 2; ++i) plat::Sleep(5);
        // Leaves time for the accept to arrive and the window to close before the next page is fed
        // in.
        plat::Sleep(300);
        Page(static_cast<TW_UINT16>(-1));
    });
    // 2 is the result of a cancelled run, as against 0 for a normal end and 1 for an error.
    EXPECT_EQ(RunAssistedScan(&engine, options), 2u);
    device.join();
    EXPECT_EQ(port.saved.size(), 1u);
    EXPECT_TRUE(engine.transferCancelled);
    EXPECT_EQ(port.lastPagesAfterError, 1);
}

TEST_F(AssistRunTest, DuplexWithThreeTransfersMarksTheThirdPageLast) {
    port.caps[CAP_FEEDERENABLED] = 1;
    port.caps[CAP_DUPLEXENABLED] = 1;
    port.caps[CAP_XFERCOUNT] = 3;
    // All four pages claim that more will follow, so the end can come only from the transfer count
    // of 3. The fourth page shows that the run stops there although more is queued.
    for (int i = 0; i < 4; ++i) Page(static_cast<TW_UINT16>(-1));
    Script(std::string(kAcceptPage) + kAcceptPage + kAcceptPage + "exit\n");
    EXPECT_EQ(RunAssistedScan(&engine, options), 0u);
    EXPECT_EQ(port.saved.size(), 3u);
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[5], "4 0 16 0");
    EXPECT_EQ(lines[8], "4 0 16 1");
}

// Two pages are waiting, but only the one the window had open is queued as the last. Automatic
// scanning is restored after a cancel too.
TEST_F(AssistRunTest, ClosingTheWindowCancelsAndQueuesThePageAsTheLast) {
    Page(5);
    Page(4);
    Script("send 2 0 4 4 0 3\nexit\n");
    EXPECT_EQ(RunAssistedScan(&engine, options), 2u);
    EXPECT_TRUE(engine.transferCancelled);
    EXPECT_EQ(port.lastPagesAfterError, 1);
    EXPECT_EQ(RawKinds(), std::vector<uint32_t>{kRecordEnd});
    EXPECT_EQ(port.autoScanSets.back(), 1u);
}

TEST_F(AssistRunTest, ADeviceErrorFollowsTheAcceptedPages) {
    Page(5);
    ASSERT_EQ(engine.PushAssistRawError(4, 0x10005, 0x30001), 0);
    // After the stop the window's next step is answered 1359 until it closes.
    Script(std::string(kAcceptPage) + "send 2 0 4 4 0 3\nexit\n");
    EXPECT_EQ(RunAssistedScan(&engine, options), 1u);
    EXPECT_EQ(port.saved.size(), 1u);
    // The error record must come before the end record, so that a reader of the queue learns the
    // reason before the scan finishes.
    ASSERT_EQ(RawKinds(), (std::vector<uint32_t>{kRecordReadError, kRecordEnd}));
    EXPECT_EQ(engine.rawRecords.front()->head.errorCode, 0x10005u);
    // A refused step still has its usual length of 17, with its fields set to zero.
    EXPECT_EQ(Log().back(), "2 1359 17 0 0");
    EXPECT_EQ(port.autoScanSets.back(), 1u);
}

// Each failure must give the result 1, an error record followed by an end, a stopped assist and
// restored automatic scanning. Class 3 carries the code returned by the thread starter, here 8,
// while the window's failures and a missing page use class 7 with codes of their own.
TEST_F(AssistRunTest, FailuresLeaveAnErrorAndAnEnd) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        uint32_t errClass, errCode;
    } rows[] = {
        {"no page comes", [this] { options.pageWaitMs = 100; Script("wait 500\nexit\n"); }, 7,
         0x10002},
        {"the window cannot start", [this] { options.programPath = "/nonexistent/scanassist"; }, 7,
         0x10001},
        {"the read thread does not start",
         [this] {
             options.startReadThread = [] { return 8u; };
             Script("send 1\nwait 300\nexit\n");
         },
         3, 8},
        // What the window does wrong is the window's failure, not a Windows error.
        {"the window aborts", [this] { Page(5); Script("post 5 1223\nwait 300\n"); }, 7, 0x10005},
        {"the window's request is malformed", [this] { Page(5); Script("raw 52455154\nwait 300\n"); }, 7, 0x10003},
    };
    for (const auto& row : rows) {
        // Engine and options return to their defaults before the row makes its own change, so a
        // short wait or a wrong program path does not carry over into the next row.
        engine.ResetForScan();
        port.autoScanSets.clear();
        options.programPath = SCANASSIST_PATH;
        options.pageWaitMs = 2000;
        options.startReadThread = [] { return 0u; };
        row.arrange();
        EXPECT_EQ(RunAssistedScan(&engine, options), 1u) << row.name;
        ASSERT_EQ(RawKinds(), (std::vector<uint32_t>{kRecordReadError, kRecordEnd})) << row.name;
        EXPECT_EQ(engine.rawRecords.front()->head.errorClass, row.errClass) << row.name;
        EXPECT_EQ(engine.rawRecords.front()->head.errorCode, row.errCode) << row.name;
        // The upper 16 bits of the location are the same for every row, whatever the cause; the
        // lower half is left unchecked.
        EXPECT_EQ(engine.rawRecords.front()->head.errorLocation >> 16, 6u) << row.name;
        EXPECT_TRUE(engine.assistStopped) << row.name;
        EXPECT_EQ(port.autoScanSets.back(), 1u) << row.name;
    }
}

}  // namespace
