#pragma once

namespace ombrel::platform {

// Hands memory the allocator holds but no longer uses back to the system. After
// a large block has been freed, glibc's malloc may keep its pages resident (its
// trim threshold grows with the largest block freed); elsewhere this does nothing.
void release_free_memory();

}  // namespace ombrel::platform
