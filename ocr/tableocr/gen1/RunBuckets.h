// The runs of each line in array order, bucketed once so that a step over
// the lines does not scan the whole run list per line. Without memory the
// buckets fall back to that scan.
#pragma once

#include "ocr/base/TrackedAlloc.h"

#include <cstdint>

class RunBuckets {
public:
    // ownerOf(run) is the line of a run (-1 none), for lines 0..lineCount - 1.
    template <class Run, class OwnerOf>
    RunBuckets(const Run* runs, int runCount, int lineCount, OwnerOf ownerOf) : runCount_(runCount), lines_(lineCount) {
        head_ = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * (lineCount + 1) * 2, "RunBuckets", __LINE__));
        next_ = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * (runCount + 1), "RunBuckets", __LINE__));
        if (!head_ || !next_) {
            Release();
            return;
        }
        int32_t* tail = head_ + lineCount + 1;
        for (int l = 0; l <= lineCount; ++l) head_[l] = tail[l] = -1;
        for (int i = 0; i < runCount; ++i) {
            const int l = ownerOf(runs[i]);
            next_[i] = -1;
            if (l < 0 || l >= lineCount) continue;
            if (tail[l] < 0) head_[l] = i;
            else next_[tail[l]] = i;
            tail[l] = i;
        }
    }
    RunBuckets(const RunBuckets&) = delete;
    RunBuckets& operator=(const RunBuckets&) = delete;
    ~RunBuckets() { Release(); }

    // Calls fn(i) for every run of line l in array order.
    template <class Run, class OwnerOf, class Fn>
    void ForEach(int l, const Run* runs, OwnerOf ownerOf, Fn&& fn) const {
        if (!head_) {
            for (int i = 0; i < runCount_; ++i)
                if (ownerOf(runs[i]) == l) fn(i);
            return;
        }
        if (l < 0 || l >= lines_) return;
        for (int i = head_[l]; i >= 0; i = next_[i]) fn(i);
    }

    // Moves every run of line j to line i (appending them in array order is
    // not kept; callers that need it take the largest index).
    void Splice(int i, int j) {
        if (!head_ || i < 0 || j < 0 || i >= lines_ || j >= lines_ || head_[j] < 0) return;
        int32_t* tail = head_ + lines_ + 1;
        if (head_[i] < 0) head_[i] = head_[j];
        else next_[tail[i]] = head_[j];
        tail[i] = tail[j];
        head_[j] = tail[j] = -1;
    }

private:
    void Release() {
        tracked_free(head_, "RunBuckets", __LINE__);
        tracked_free(next_, "RunBuckets", __LINE__);
        head_ = next_ = nullptr;
    }
    int32_t* head_ = nullptr;
    int32_t* next_ = nullptr;
    int runCount_;
    int lines_;
};
