// A small-object pool for components: objects of one size class are carved
// out of large blocks, so the components the frame loop walks lie close
// together in memory instead of scattered over the heap. Freed slots are
// reused; blocks are kept for the life of the process. Game thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace pool_detail {
void* Allocate(size_t bytes);
void Deallocate(void* p, size_t bytes) noexcept;
}  // namespace pool_detail

template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(pool_detail::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { pool_detail::Deallocate(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};
