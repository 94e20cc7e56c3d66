#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace ombrel::desktop {

// Whether a method applies here: success, or an `unavailable` error that says why not
// (its program is not installed, its desktop is not running). Any other error is reported.
using Probe = std::function<Status()>;

inline Status always_applies() { return {}; }

// Runs `action` with the first method of the table that applies. An
// `unavailable` answer, from the probe or from the action itself, moves on to the
// next method; anything else is the answer. When none applies, the result is an
// `unavailable` error with the text `none_applies`.
//
// Every method type carries a `probe`; the action decides what to call on it.
template <class Answer, class Method, class Action>
Answer first_applicable(std::span<const Method> methods, std::string_view none_applies, Action&& action) {
    for (const Method& method : methods) {
        if (const Status applies = method.probe(); !applies.ok()) {
            if (applies.unavailable()) continue;
            return applies.error_record();
        }
        Answer answer = action(method);
        if (!answer.unavailable()) return answer;
    }
    return make_unavailable(std::string(none_applies));
}

}  // namespace ombrel::desktop
