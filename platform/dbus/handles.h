#pragma once

#include <systemd/sd-bus.h>

#include <utility>

namespace ombrel::platform::dbus {

// Owns one reference to an sd-bus object and drops it with its owner.
template <class T, T* (*Unref)(T*)>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* owned) : owned_(owned) {}
    Ref(Ref&& other) noexcept : owned_(std::exchange(other.owned_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) reset(std::exchange(other.owned_, nullptr));
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }

    T* get() const { return owned_; }
    explicit operator bool() const { return owned_ != nullptr; }
    // For the sd-bus calls that hand out a new reference through a `T**`.
    T** out() {
        reset();
        return &owned_;
    }
    // Hands the reference on to a caller that drops it itself.
    T* release() { return std::exchange(owned_, nullptr); }
    void reset(T* owned = nullptr) {
        if (owned_ != nullptr) Unref(owned_);
        owned_ = owned;
    }

private:
    T* owned_ = nullptr;
};

// A connection; what is still queued on it is sent before it closes.
using Bus = Ref<sd_bus, sd_bus_flush_close_unref>;
// A registration on a connection (exported object, match, pending call), undone with its owner.
using Slot = Ref<sd_bus_slot, sd_bus_slot_unref>;
// A message: a call built to be sent, or a reply received.
using Message = Ref<sd_bus_message, sd_bus_message_unref>;

// The error a failed call fills in, freed with its owner.
class BusError {
public:
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() { sd_bus_error_free(&error_); }

    sd_bus_error* get() { return &error_; }
    const sd_bus_error* get() const { return &error_; }
    bool has_name(const char* name) const { return sd_bus_error_has_name(&error_, name) > 0; }

private:
    sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

}  // namespace ombrel::platform::dbus
