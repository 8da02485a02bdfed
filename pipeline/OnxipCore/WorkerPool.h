// The worker threads of the core's pipelines, kept from run to run: a run
// takes idle workers and makes new ones only when too few are idle; each
// worker runs the pipeline's worker function once and then waits for the
// next run. The core ends them at its teardown.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace onxip::core {

class Pipeline;

class WorkerPool {
public:
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // One run: the workers still in its worker function.
    struct Run {
        int running = 0;
    };

    // Runs pipeline->WorkerMain() on up to `count` workers of that stack
    // size at once; the number of workers that run it (fewer when no thread
    // can be made). Wait(run) waits for all of them.
    int Start(Run& run, Pipeline* pipeline, int count, uint32_t stackSize);
    // Waits until every worker of the run has returned from the pipeline.
    void Wait(Run& run);
    // Ends every worker and waits for its thread; a worker still in a run
    // ends after it.
    void Stop();

    struct Worker;
    // The thread of one worker (for the thread entry).
    void Serve(Worker& worker);

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::condition_variable done_;  // a worker left a run
};

}  // namespace onxip::core
