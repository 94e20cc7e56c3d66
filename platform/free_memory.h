#pragma once

namespace ombrel::platform {

// Hands memory the allocator holds but no longer uses back to the system. After
// a large block has been freed, glibc's malloc may keep its pages resident (its
// trim threshold grows with the largest block freed); elsewhere this does nothing.
void release_free_memory();

// Lets go of the code pages the process holds mapped but does not run while it
// idles. A transfer runs much of libcurl's and the TLS library's code, and the
// kernel keeps each page it touched counted in the process's resident memory
// (2.7 MiB after the first update, nearly all libcrypto, libcurl and libc).
// The pages stay in the page cache, so the next transfer maps them again at
// the cost of minor faults. Only executable mappings of files that hold no
// private copy of a page are touched. Linux only; elsewhere this does nothing.
void release_code_pages();

}  // namespace ombrel::platform
