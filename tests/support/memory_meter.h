#pragma once
// The heap of this process, measured: while a MemoryMeter lives, every
// allocation is counted and the peak of the bytes held at once (and asked
// for, when a request is refused) is kept. A request that would take the
// bytes held above the meter's ceiling is refused as the system would when
// memory runs out, so a runaway decoder is stopped, and seen, long before
// it hurts the machine. A program that uses the meter links the allocator
// below in place of the C library's; outside a meter it only forwards. In an
// AddressSanitizer build the sanitizer owns the heap (and the fuzzer's own
// memory limits apply): the meter then counts nothing.

#include <cstddef>

namespace testsupport {

class MemoryMeter {
public:
    explicit MemoryMeter(std::size_t ceiling);
    ~MemoryMeter();
    MemoryMeter(const MemoryMeter&) = delete;
    MemoryMeter& operator=(const MemoryMeter&) = delete;
    // The most the heap held (or was asked to hold) above its start.
    std::size_t peak() const;
};

}  // namespace testsupport
