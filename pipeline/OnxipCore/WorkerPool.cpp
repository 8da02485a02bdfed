// The pipeline workers kept from run to run.
#include "pipeline/OnxipCore/WorkerPool.h"

#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/OnxipCore/SysDep.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

namespace onxip::core {

struct WorkerPool::Worker {
    WorkerPool* pool = nullptr;
    uint32_t stackSize = 0;
    void* thread = nullptr;
    // Under the pool's lock: the run handed to the worker, or null while it
    // is idle; the request to end.
    Pipeline* pipeline = nullptr;
    Run* run = nullptr;
    bool quit = false;
    std::condition_variable wake;
};

namespace {

plat::DWORD WorkerEntry(void* parameter) {
    auto* worker = static_cast<WorkerPool::Worker*>(parameter);
    worker->pool->Serve(*worker);
    return 0;
}

}  // namespace

WorkerPool::WorkerPool() = default;
WorkerPool::~WorkerPool() { Stop(); }

int WorkerPool::Start(Run& run, Pipeline* pipeline, int count, uint32_t stackSize) {
    std::lock_guard<std::mutex> g(lock_);
    int started = 0;
    for (auto& w : workers_) {
        if (started == count) break;
        if (w->pipeline || w->quit || w->stackSize != stackSize) continue;
        w->pipeline = pipeline;
        w->run = &run;
        ++run.running;
        ++started;
        w->wake.notify_one();
    }
    while (started < count) {
        auto w = std::make_unique<Worker>();
        w->pool = this;
        w->stackSize = stackSize;
        w->pipeline = pipeline;
        w->run = &run;
        if (SysDep::StartThread(&w->thread, &WorkerEntry, w.get(), stackSize) != ONXIP_OK || !w->thread) break;
        ++run.running;
        ++started;
        workers_.push_back(std::move(w));
    }
    return started;
}

void WorkerPool::Wait(Run& run) {
    // Every worker returns from the pipeline by itself (its own waits are
    // bounded), and the pipeline must outlive them: no time-out here.
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, [&] { return run.running == 0; });
}

void WorkerPool::Serve(Worker& worker) {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        worker.wake.wait(g, [&] { return worker.pipeline != nullptr || worker.quit; });
        if (!worker.pipeline) return;
        Pipeline* pipeline = worker.pipeline;
        g.unlock();
        pipeline->WorkerMain();
        g.lock();
        --worker.run->running;
        worker.pipeline = nullptr;
        worker.run = nullptr;
        done_.notify_all();
    }
}

void WorkerPool::Stop() {
    std::vector<std::unique_ptr<Worker>> ending;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto& w : workers_) {
            w->quit = true;
            w->wake.notify_one();
        }
        ending.swap(workers_);
    }
    for (auto& w : ending) {
        plat::WaitForSingleObject(w->thread, plat::INFINITE);
        plat::CloseHandle(w->thread);
    }
}

}  // namespace onxip::core
