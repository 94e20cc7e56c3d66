// Darwin's <sys/uio.h>.
#pragma once

#include <Availability.h>
#include <sys/types.h>

struct OMBREL_MACOS(10.0) iovec {
    void* iov_base;
    size_t iov_len;
};

__BEGIN_DECLS
ssize_t readv(int, const struct iovec*, int) OMBREL_MACOS(10.0);
ssize_t writev(int, const struct iovec*, int) OMBREL_MACOS(10.0);
__END_DECLS
