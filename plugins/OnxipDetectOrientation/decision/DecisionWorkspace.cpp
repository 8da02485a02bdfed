#include "plugins/OnxipDetectOrientation/decision/DecisionWorkspace.h"

#include <mutex>
#include <vector>

namespace orient {

namespace {

// Enough for the pipeline's workers of a usual machine; a workspace
// beyond them is freed when its decision ends.
constexpr size_t kIdleWorkspaces = 4;

std::mutex g_workspaceMutex;

// The idle workspaces, freed when the library is unloaded.
struct IdleWorkspaces {
    ~IdleWorkspaces() {
        for (DecisionWorkspace* w : list) delete w;
    }
    std::vector<DecisionWorkspace*> list;  // never longer than kIdleWorkspaces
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
        if (g_idle.list.size() < kIdleWorkspaces) {
            try {
                g_idle.list.reserve(kIdleWorkspaces);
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
