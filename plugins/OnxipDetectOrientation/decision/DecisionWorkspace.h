// The page-size buffers of the page direction decision, kept from one page
// to the next: a decision leases a workspace from a small pool and hands it
// back when it ends, so two pipeline workers deciding at once use two
// workspaces, and a page of the size of the last one allocates nothing.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/LineRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace orient {

// Memory for at least n elements, not cleared; null when it runs out.
template <typename T>
class ScratchBuffer {
public:
    T* Reserve(size_t n) {
        if (n == 0) n = 1;
        if (n > capacity_) {
            data_.reset();
            capacity_ = 0;
            data_.reset(new (std::nothrow) T[n]);
            if (!data_) return nullptr;
            capacity_ = n;
        }
        return data_.get();
    }
    T* data() const { return data_.get(); }

private:
    std::unique_ptr<T[]> data_;
    size_t capacity_ = 0;
};

struct DecisionWorkspace {
    ScratchBuffer<uint8_t> view;      // the page as the stages read it, when the page itself cannot serve
    ScratchBuffer<uint8_t> inverted;  // the second pass's inverted page copy
    ScratchBuffer<uint8_t> grey, bw, raw;
    ComponentLabels labels;
};

// A workspace of the pool for the lifetime of the lease (null when none
// could be made).
class WorkspaceLease {
public:
    WorkspaceLease();
    ~WorkspaceLease();
    WorkspaceLease(const WorkspaceLease&) = delete;
    WorkspaceLease& operator=(const WorkspaceLease&) = delete;
    DecisionWorkspace* get() const { return workspace_; }

private:
    DecisionWorkspace* workspace_;
};

// Frees the idle workspaces (the plug-in's shutdown; leases still out are
// freed when they end).
void free_decision_workspaces();

}  // namespace orient
