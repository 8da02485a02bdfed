#include "plugins/OnxipDetectOrientation/decision/DecisionWorkspace.h"

#include "platform/base/SystemInfo.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orient {

namespace {

// One idle workspace for each pipeline worker that may decide at once:
// the pipeline starts one worker per processor the process may run on, at
// most 16. With fewer kept than workers, the workspaces beyond them were
// freed and made again (allocated and cleared) for nearly every page. A
// workspace beyond them is freed when its decision ends.
constexpr size_t kMaxIdleWorkspaces = 16;

size_t IdleWorkspaceBound() {
    static const size_t bound =
        std::clamp<size_t>(static_cast<size_t>(plat::GetProcessProcessorCount()), 1, kMaxIdleWorkspaces);
    return bound;
}

std::mutex g_workspaceMutex;

// The idle workspaces, freed when the library is unloaded.
struct IdleWorkspaces {
    ~IdleWorkspaces() {
        for (DecisionWorkspace* w : list) delete w;
    }
    std::vector<DecisionWorkspace*> list;  // never longer than IdleWorkspaceBound()
};
IdleWorkspaces g_idle;

}  // namespace

WorkspaceLease::WorkspaceLease() : workspace_(nullptr) {
    {
        const std::lock_guard<std::mutex> lock(g_workspaceMutex);
        if (!g_idle.list.empty()) {
            workspace_ = g_idle.list.back();
            g_idle.list.pop_back();
            return;
        }
    }
    workspace_ = new (std::nothrow) DecisionWorkspace;
}

WorkspaceLease::~WorkspaceLease() {
    if (!workspace_) return;
    {
        const std::lock_guard<std::mutex> lock(g_workspaceMutex);
        if (g_idle.list.size() < IdleWorkspaceBound()) {
            try {
                g_idle.list.reserve(kMaxIdleWorkspaces);
                g_idle.list.push_back(workspace_);
                return;
            } catch (const std::bad_alloc&) {
                // not kept: freed below
            }
        }
    }
    delete workspace_;
}

void free_decision_workspaces() {
    std::vector<DecisionWorkspace*> idle;
    {
        const std::lock_guard<std::mutex> lock(g_workspaceMutex);
        idle.swap(g_idle.list);
    }
    for (DecisionWorkspace* w : idle) delete w;
}

}  // namespace orient
