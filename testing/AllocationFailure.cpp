// The replaced global allocation functions of a test program, and the switch that makes one fail.
#include "testing/AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; negative when none is to fail.
thread_local long allocationsLeft = -1;
// Kept per thread like the counter. It stays set after the failure until the next
// AllocationFailure is built.
thread_local bool failed = false;

// Counts down once per allocation. With 2 allowed, the counter goes 2, 1, 0 while two calls pass;
// the third finds 0, leaves -1 and fails. Being negative, the counter then lets later allocations
// through.
bool FailThisOne() {
    if (allocationsLeft < 0)
        return false;
    if (allocationsLeft-- > 0)
        return false;
    failed = true;
    return true;
}

void* Allocate(std::size_t size) noexcept {
    // malloc may answer null for zero bytes, which would look like exhausted memory; operator new
    // has to give a real block.
    return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at 32 become 32.
    // Zero stays zero and is replaced by one full alignment below.
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded != 0 ? rounded : align);
}

} // namespace

namespace orbtest {

AllocationFailure::AllocationFailure(long allowed) {
    failed = false;
    allocationsLeft = allowed;
}

AllocationFailure::~AllocationFailure() {
    // Disarms the counter when the code allocated less than allowed; otherwise a later, unrelated
    // allocation of this thread would fail.
    allocationsLeft = -1;
}

bool AllocationFailure::Failed() const {
    return failed;
}

} // namespace orbtest

void* operator new(std::size_t size) {
    // A planned failure and a real one from malloc take the same path, so callers cannot tell them
    // apart.
    void* block = FailThisOne() ? nullptr : Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t size) {
    // Forwards without calling FailThisOne itself, so an array allocation is counted once and not
    // twice.
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return FailThisOne() ? nullptr : Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    void* block = FailThisOne() ? nullptr : AllocateAligned(size, alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return FailThisOne() ? nullptr : AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, alignment, tag);
}

// free takes blocks from both malloc and aligned_alloc, and ignores null, so all the forms below
// can share it and need neither size nor alignment.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
// The nothrow forms are called when a constructor throws inside a new expression with
// std::nothrow.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
