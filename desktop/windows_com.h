#pragma once

#include <objbase.h>

namespace ombrel::desktop {

// COM for the calling thread while the object lives. A thread already in
// another apartment keeps it, and that one serves the call just as well.
class ComApartment {
public:
    ComApartment() : initialized_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialized_) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

}  // namespace ombrel::desktop
