/*
 * Serves small requests from per-size free lists and large blocks, and passes the rest to the
 * heap. Allocate tries a freed slot first, then the unused end of the class's current block, then
 * a new block; Deallocate puts the slot back on its class's list.
 */
#include "engine/core/Pool.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pool_detail {
namespace {

constexpr size_t kGranule = 16;
constexpr size_t kMaxPooled = 1024;
constexpr size_t kClasses = kMaxPooled / kGranule;
constexpr size_t kBlockBytes = 64 * 1024;

// The link lies in the freed memory itself; even the smallest slot, 16 bytes, has room for it.
struct FreeSlot {
    FreeSlot* next;
};

struct SizeClass {
    FreeSlot* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct Pools {
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<char[]>> blocks;
};

Pools& Get() {
    static Pools* pools = new Pools();  // lives to the end of the process, like the objects in it
    return *pools;
}

}  // namespace

void* Allocate(size_t bytes) {
    if (bytes == 0 || bytes > kMaxPooled) return ::operator new(bytes);
    // 40 bytes round up to 48, which is class 2; 1024 bytes use the last class, 63.
    const size_t rounded = (bytes + kGranule - 1) / kGranule * kGranule;
    SizeClass& c = Get().classes[rounded / kGranule - 1];
    if (c.free) {
        FreeSlot* slot = c.free;
        c.free = slot->next;
        return slot;
    }
    if (c.cursor == nullptr || c.cursor + rounded > c.end) {
        auto& blocks = Get().blocks;
        blocks.emplace_back(new char[kBlockBytes]);
        c.cursor = blocks.back().get();
        // new char[] is aligned for any fundamental type (16 bytes here).
        c.end = c.cursor + kBlockBytes;
    }
    void* p = c.cursor;
    c.cursor += rounded;
    return p;
}

// `bytes` must equal the size given to Allocate, since it alone picks the class or the heap.
void Deallocate(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0 || bytes > kMaxPooled) {
        ::operator delete(p);
        return;
    }
    const size_t rounded = (bytes + kGranule - 1) / kGranule * kGranule;
    SizeClass& c = Get().classes[rounded / kGranule - 1];
    auto* slot = static_cast<FreeSlot*>(p);
    slot->next = c.free;
    c.free = slot;
}

}  // namespace pool_detail
