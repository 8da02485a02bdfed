// A test host of the pipeline run: it feeds pages from its callback (reason
// 1), answers the calls around units (reasons 2 and 4) and takes finished
// pages (reason 5), recording what each page carried back.
#pragma once

#include "pipeline/OnxipCore/tests/CoreFixture.h"
#include "pipeline/include/OnxipCommon.h"

#include <functional>
#include <mutex>
#include <vector>

namespace onxip::test {

// What the host read from a page it took.
struct Received {
    int seq = 0;              // the page's input number (its host page key)
    uint32_t code = 0;        // the page's result code
    int32_t runs[6] = {};     // runs of TestPipeline unit n (page parameter 10 + n)
    int32_t streamRuns = 0;   // unit runs on stream 0
    bool hasColour = false;
    bool hasGray = false;
    uint32_t width = 0, height = 0;
};

class TestHost {
public:
    // Feeds total pages (16 x 8 colour images unless dummy), then answers 17.
    TestHost(CoreApi& api, uint32_t pl, int total);
    ~TestHost();
    // Sets the callback and starts the pipeline; the run's result.
    int32_t Run();
    // A new page of input number seq (a dummy one where `dummy` says so),
    // not yet added.
    uint32_t NewPage(int seq);

    std::function<void(uint32_t page, int seq)> prepare;                // before a page is added
    std::function<bool(int seq)> dummy;                                 // dummy pages (no image)
    std::function<int32_t(uint32_t reason, uint32_t ip, int seq)> unitAnswer;
    std::function<int32_t(int seq)> doneAnswer;
    std::function<void()> onNoPage;                                      // inside each reason-1 call
    std::function<void(uint32_t page)> take;                             // reads a taken page in place of the default
    int32_t endAnswer = 17;
    int perCall = 3;  // pages added per reason-1 call (onNoPage may change it)
    uint32_t width = 16, height = 8;
    std::vector<Received> got;

private:
    static int32_t Callback(uint32_t reason, uint32_t pl, uint32_t a, uint32_t b, uint32_t c);
    int32_t NoPage();
    int32_t PageDone();
    int SeqOf(uint32_t page);

    CoreApi& api_;
    uint32_t pl_;
    int total_;
    int fed_ = 0;
    std::mutex lock_;
};

// Gives the page a colour image of width x height (pipeline memory).
void SetImage(CoreApi& api, uint32_t page, uint32_t width, uint32_t height);

// The core started, the TestPipeline plug-in loaded into each new pipeline.
class PipelineFixture : public CoreFixture {
protected:
    void SetUp() override;
    // A pipeline with the TestPipeline units (settings file name without
    // extension), stream 0 of the given kinds on both sides, the given worker
    // count and record flags.
    uint32_t MakePipeline(int workers, uint32_t kinds = ONXIP_KIND_MASK_COLOR, uint16_t flags = 0,
                          const char* settings = "RunTest");
};

}  // namespace onxip::test
