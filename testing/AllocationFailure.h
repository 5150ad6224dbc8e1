// Makes one allocation of the calling thread fail on purpose, to show that code answers its result
// code where memory runs out. A test program that links orb_allocation_failure has its global
// operator new and delete replaced (over malloc and free); other threads are never affected.
#pragma once

namespace orbtest {

// While it lives, the allocations of this thread after the first `allowed` ones succeed except the
// one right after them: it throws std::bad_alloc (the nothrow forms answer null).
class AllocationFailure {
public:
    explicit AllocationFailure(long allowed);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // Whether the failing allocation happened, so that a sweep over `allowed` knows when it went past
    // the last allocation of the code under test.
    bool Failed() const;
};

// Runs step() with the first, then the second ... allocation of this thread failing, until a run goes
// through without reaching the failing one; check(failed) sees the outcome of each run. False when the
// step still allocated after `limit` runs.
template <class Step, class Check>
bool SweepAllocationFailures(Step step, Check check, long limit = 10000) {
    for (long allowed = 0; allowed < limit; ++allowed) {
        bool failed = false;
        {
            AllocationFailure failure(allowed);
            step();
            failed = failure.Failed();
        }
        check(failed);
        if (!failed)
            return true;
    }
    return false;
}

} // namespace orbtest
