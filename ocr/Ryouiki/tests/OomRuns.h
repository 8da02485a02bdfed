// Out-of-memory runs beside the allocator stand-in that fails one chosen
// tracked allocation: a call runs with its first, second, ... allocation
// failing until it runs through.
#pragma once

#include <gtest/gtest.h>

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace ryotest {

// The outcome of one run: success, and the allocations of the kind under
// test the call made.
struct Outcome {
    bool ok;
    long made;
};

// Runs f with tracked allocation n failing (0-based).
template <class F>
Outcome FailingTracked(long n, F f) {
    memctl_fail_at(n);
    const bool ok = f();
    const long made = memctl_allocations();
    memctl_fail_at(-1);
    return {ok, made};
}

// Runs call(n) for n = 0, 1, ... (the call makes its fixture and runs the
// code with allocation n failing). Ends with the first run that makes no
// more than n allocations, which must succeed; each earlier run must fail.
// Returns the number of failure points.
template <class Call>
long EveryFailure(Call call) {
    for (long n = 0;; ++n) {
        const Outcome r = call(n);
        if (r.made <= n) {
            EXPECT_TRUE(r.ok) << "without a failure";
            return n;
        }
        EXPECT_FALSE(r.ok) << "allocation " << n << " failing";
        if (n > 20000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

// EveryFailure of f() run with each tracked allocation failing in turn.
template <class F>
long EveryTrackedFailure(F f) {
    return EveryFailure([&](long n) { return FailingTracked(n, f); });
}

}  // namespace ryotest
