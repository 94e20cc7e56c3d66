#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/error.h"

namespace ombrel {

// A value or an error carrying one message text. Errors cross module
// boundaries as values of this type, never as exceptions.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(AppError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return side<0>(state_); }
    T& value() & { return side<0>(state_); }
    T&& value() && { return std::move(side<0>(state_)); }

    const std::string& error() const { return side<1>(state_).message; }
    ErrorKind error_kind() const { return side<1>(state_).kind; }
    // The whole error, its kind included, for handing it on unchanged.
    const AppError& error_record() const { return side<1>(state_); }
    bool unavailable() const { return !ok() && error_kind() == ErrorKind::unavailable; }
    bool cancelled() const { return !ok() && error_kind() == ErrorKind::cancelled; }
    bool no_network() const { return !ok() && error_kind() == ErrorKind::no_network; }

private:
    // Reading the side that is not there is a programming error and stops the program. (Not
    // std::get, whose std::bad_variant_access Apple's C++ library has only from macOS 10.14.)
    template <std::size_t Side, class State>
    static auto& side(State& state) {
        auto* held = std::get_if<Side>(&state);
        if (held == nullptr) std::abort();
        return *held;
    }

    std::variant<T, AppError> state_;
};

// Success without a value, or an error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(AppError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    const std::string& error() const { return error_->message; }
    ErrorKind error_kind() const { return error_->kind; }
    const AppError& error_record() const { return *error_; }
    bool unavailable() const { return error_.has_value() && error_->kind == ErrorKind::unavailable; }
    bool cancelled() const { return error_.has_value() && error_->kind == ErrorKind::cancelled; }
    bool no_network() const { return error_.has_value() && error_->kind == ErrorKind::no_network; }

private:
    std::optional<AppError> error_;
};

using Status = Result<void>;

inline AppError make_error(std::string text) { return AppError(std::move(text)); }

// "This method does not apply here": the caller moves on to the next one.
inline AppError make_unavailable(std::string text) { return AppError(std::move(text), ErrorKind::unavailable); }

// "The system refused permission": reported like any failure, and the user is told where to grant it.
inline AppError make_refused(std::string text) { return AppError(std::move(text), ErrorKind::refused); }

// "A newer choice made this pointless": the caller drops it without a word.
inline AppError make_cancelled(std::string text) { return AppError(std::move(text), ErrorKind::cancelled); }

// "The network is not there": the request never got an answer. Only the HTTP clients decide this.
inline AppError make_no_network(std::string text) { return AppError(std::move(text), ErrorKind::no_network); }

// "The proxy could not be used": only the user's proxy settings can change that. Only the HTTP clients decide this.
inline AppError make_proxy_error(std::string text) { return AppError(std::move(text), ErrorKind::proxy); }

}  // namespace ombrel
