#pragma once
// Memory put in place at once rather than page by page.

#include <cstddef>

namespace platform {

// Makes the whole pages inside [piece, piece + bytes) present and writable in
// one step (a millisecond or two for megabytes) rather than with one page
// fault each at their first touch, which costs about a tenth of a
// millisecond on a virtual machine. The contents are kept. Nothing on a
// system that does not offer it.
void placePagesAtOnce(void* piece, std::size_t bytes);

}  // namespace platform
