#include <windows.h>

#include "platform/machine_clocks.h"

namespace ombrel::platform {

// QueryUnbiasedInterruptTime (100 ns units) leaves out the time asleep; GetTickCount64
// (milliseconds) counts it.
MachineClocks read_machine_clocks() {
    ULONGLONG unbiased = 0;
    ::QueryUnbiasedInterruptTime(&unbiased);
    return {std::chrono::nanoseconds(static_cast<long long>(unbiased) * 100),
            std::chrono::milliseconds(static_cast<long long>(::GetTickCount64()))};
}

}  // namespace ombrel::platform
