#include "largepages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace stillmark::snap
{

namespace
{

constexpr size_t LargePage = size_t(2) << 20;
/// Room for a sheet's or a batch's working set, reserved as address space only: pages are
/// backed when first touched.
constexpr size_t HeapReserve = size_t(64) << 20;
/// The largest block the C library will still take from the heap rather than map on its own.
constexpr size_t LargestHeapBlock = size_t(32) << 20;

} // namespace

void preferLargePages()
{
#ifdef __GLIBC__
    // One heap for every thread, grown by brk in large steps and never handed back: the
    // decoder's, the presenter's and the writer's buffers then all come from one region the
    // kernel may back with large pages, and memory freed by one thread serves the next.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, int(LargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, int(2 * HeapReserve));
    mallopt(M_TOP_PAD, int(HeapReserve));
    auto *const before = static_cast<char *>(sbrk(0));
    // Makes the heap grow once now, by the pad, instead of piecewise later.
    void *volatile grow = std::malloc(LargePage);
    std::free(grow);
    auto *const after = static_cast<char *>(sbrk(0));
    const auto from = (reinterpret_cast<uintptr_t>(before) + LargePage - 1) & ~(LargePage - 1);
    const auto to = reinterpret_cast<uintptr_t>(after) & ~(LargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
}

void allowHeapPerThread()
{
#ifdef __GLIBC__
    // The C library's own default: eight heaps a core.
    mallopt(M_ARENA_MAX, int(8 * std::max(1u, std::thread::hardware_concurrency())));
#endif
}

} // namespace stillmark::snap
