#include "platform/stack_thread.h"

#include <pthread.h>

#include "platform/error_text.h"

namespace ombrel::platform {

namespace {
void* run_task(void* task) {
    (*static_cast<std::function<void()>*>(task))();
    return nullptr;
}
}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> task) {
    pthread_attr_t attr;
    int rc = ::pthread_attr_init(&attr);
    if (rc != 0) return os_error(rc);
    rc = ::pthread_attr_setstacksize(&attr, stack_bytes);
    if (rc != 0) {
        ::pthread_attr_destroy(&attr);
        return os_error(rc);
    }
    pthread_t thread;
    rc = ::pthread_create(&thread, &attr, run_task, &task);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) return os_error(rc);
    rc = ::pthread_join(thread, nullptr);
    if (rc != 0) return os_error(rc);
    return {};
}

}  // namespace ombrel::platform
