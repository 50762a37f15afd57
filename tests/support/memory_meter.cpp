// The allocator behind MemoryMeter: malloc and its relatives count what they
// hand out while a meter is on, then forward to the C library's own.
#include "tests/support/memory_meter.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEDOZADA_HEAP_IS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEDOZADA_HEAP_IS_SANITIZED 1
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <malloc.h>

namespace {

std::atomic<bool> metering{false};
// Counted from the start of the meter, not of the process. It is signed because freeing a block
// that was allocated before the meter began takes it below zero.
std::atomic<long long> held{0};
std::atomic<long long> peakHeld{0};
long long ceilingBytes = 0;

// A failed exchange reloads seen, so the loop ends once this value is stored or another thread has
// stored one at least as high.
void notePeak(long long value) {
    long long seen = peakHeld.load();
    while (value > seen && !peakHeld.compare_exchange_weak(seen, value)) {
    }
}

// False when the request would go over the ceiling (it is still noted).
[[maybe_unused]] bool admit(size_t bytes) {
    if (!metering.load(std::memory_order_relaxed)) return true;
    const long long wanted = held.load() + static_cast<long long>(bytes);
    // Noted before the verdict, so that a refused request shows in the peak. With a ceiling of
    // 1000 and 900 held, a request for 200 records 1100 and is refused; one for 100 just fits.
    notePeak(wanted);
    return wanted <= ceilingBytes;
}

[[maybe_unused]] void* counted(void* p) {
    if (p && metering.load(std::memory_order_relaxed)) {
        // fetch_add returns the count from before, hence the size added again. The usable size can
        // exceed the size asked for, and uncount reads the same figure, so a block's two entries
        // cancel out.
        const long long now = held.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                              static_cast<long long>(malloc_usable_size(p));
        notePeak(now);
    }
    return p;
}

[[maybe_unused]] void uncount(void* p) {
    if (p && metering.load(std::memory_order_relaxed)) held.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

#ifndef ZEDOZADA_HEAP_IS_SANITIZED
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}


extern "C" {

void* malloc(size_t size) {
    if (!admit(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return counted(__libc_malloc(size));
}

void* calloc(size_t n, size_t size) {
    // Keeps n * size from wrapping round to a small number that admit would let through; a size of
    // zero skips the division.
    if (size && n > static_cast<size_t>(-1) / size) return nullptr;
    if (!admit(n * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return counted(__libc_calloc(n, size));
}

void* realloc(void* p, size_t size) {
    if (!admit(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    // Must come before the call, since the old block may be gone afterwards and its size can no
    // longer be read.
    uncount(p);
    void* q = __libc_realloc(p, size);
    if (!q && size) {
        counted(p);  // the old block stays
        return nullptr;
    }
    return counted(q);
}

void free(void* p) {
    uncount(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    if (!admit(size)) return nullptr;
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
#endif

namespace testsupport {

MemoryMeter::MemoryMeter(std::size_t ceiling) {
    ceilingBytes = static_cast<long long>(ceiling);
    held = 0;
    peakHeld = 0;
    // Switched on last, so that counting starts from cleared counters. These are shared by the
    // whole process, so a second meter would restart the first one's count.
    metering = true;
}

MemoryMeter::~MemoryMeter() { metering = false; }

std::size_t MemoryMeter::peak() const { return static_cast<std::size_t>(peakHeld.load()); }

}  // namespace testsupport
