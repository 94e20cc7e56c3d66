// Darwin's <sys/random.h>: getentropy from macOS 10.12. There is no getrandom.
#pragma once

#include <Availability.h>
#include <sys/types.h>

__BEGIN_DECLS
int getentropy(void* buffer, size_t size) OMBREL_MACOS(10.12);
__END_DECLS
