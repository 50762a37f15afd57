#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void placePagesAtOnce(void* piece, std::size_t bytes) {
    // The kernel's number, for C libraries whose headers predate it.
    constexpr int kPopulateWrite = 23;
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(piece);
    const std::uintptr_t start = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + bytes) & ~(page - 1);
    // Refused by an older system: the pages then come one by one as before.
    if (piece && end > start) ::madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite);
}

}  // namespace platform
