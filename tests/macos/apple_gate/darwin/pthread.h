// Darwin's <pthread.h>. Darwin's own forms: pthread_setname_np names the calling thread only (one argument),
// a thread's number comes from pthread_threadid_np; there is no pthread_timedjoin_np, pthread_tryjoin_np,
// pthread_getattr_np or pthread_setaffinity_np.
#pragma once

#include <Availability.h>
#include <sched.h>
#include <sys/types.h>
#include <time.h>

#define _PTHREAD_MUTEX_SIG_init 0x32AAABA7
#define _PTHREAD_ERRORCHECK_MUTEX_SIG_init 0x32AAABA1
#define _PTHREAD_RECURSIVE_MUTEX_SIG_init 0x32AAABA2
#define _PTHREAD_COND_SIG_init 0x3CB0B1BB
#define _PTHREAD_ONCE_SIG_init 0x30B1BCBA
#define _PTHREAD_RWLOCK_SIG_init 0x2DA8B3B4
#define PTHREAD_MUTEX_INITIALIZER      \
    {                                  \
        _PTHREAD_MUTEX_SIG_init, { 0 } \
    }
#define PTHREAD_ERRORCHECK_MUTEX_INITIALIZER      \
    {                                             \
        _PTHREAD_ERRORCHECK_MUTEX_SIG_init, { 0 } \
    }
#define PTHREAD_RECURSIVE_MUTEX_INITIALIZER      \
    {                                            \
        _PTHREAD_RECURSIVE_MUTEX_SIG_init, { 0 } \
    }
#define PTHREAD_COND_INITIALIZER      \
    {                                 \
        _PTHREAD_COND_SIG_init, { 0 } \
    }
#define PTHREAD_ONCE_INIT             \
    {                                 \
        _PTHREAD_ONCE_SIG_init, { 0 } \
    }
#define PTHREAD_RWLOCK_INITIALIZER      \
    {                                   \
        _PTHREAD_RWLOCK_SIG_init, { 0 } \
    }

#define PTHREAD_CREATE_JOINABLE 1
#define PTHREAD_CREATE_DETACHED 2
#define PTHREAD_INHERIT_SCHED 1
#define PTHREAD_EXPLICIT_SCHED 2
#define PTHREAD_CANCEL_ENABLE 0x01
#define PTHREAD_CANCEL_DISABLE 0x00
#define PTHREAD_CANCEL_DEFERRED 0x02
#define PTHREAD_CANCEL_ASYNCHRONOUS 0x00
#define PTHREAD_CANCELED ((void*)1)
#define PTHREAD_SCOPE_SYSTEM 1
#define PTHREAD_SCOPE_PROCESS 2
#define PTHREAD_PROCESS_SHARED 1
#define PTHREAD_PROCESS_PRIVATE 2
#define PTHREAD_MUTEX_NORMAL 0
#define PTHREAD_MUTEX_ERRORCHECK 1
#define PTHREAD_MUTEX_RECURSIVE 2
#define PTHREAD_MUTEX_DEFAULT PTHREAD_MUTEX_NORMAL

__BEGIN_DECLS
int pthread_atfork(void (*)(void), void (*)(void), void (*)(void)) OMBREL_MACOS(10.0);
int pthread_attr_destroy(pthread_attr_t*) OMBREL_MACOS(10.0);
int pthread_attr_getdetachstate(const pthread_attr_t*, int*) OMBREL_MACOS(10.0);
int pthread_attr_getstacksize(const pthread_attr_t* __restrict, size_t* __restrict) OMBREL_MACOS(10.0);
int pthread_attr_init(pthread_attr_t*) OMBREL_MACOS(10.0);
int pthread_attr_setdetachstate(pthread_attr_t*, int) OMBREL_MACOS(10.0);
int pthread_attr_setstacksize(pthread_attr_t*, size_t) OMBREL_MACOS(10.0);
int pthread_cancel(pthread_t) OMBREL_MACOS(10.0);
int pthread_cond_broadcast(pthread_cond_t*) OMBREL_MACOS(10.0);
int pthread_cond_destroy(pthread_cond_t*) OMBREL_MACOS(10.0);
int pthread_cond_init(pthread_cond_t* __restrict, const pthread_condattr_t* __restrict) OMBREL_MACOS(10.0);
int pthread_cond_signal(pthread_cond_t*) OMBREL_MACOS(10.0);
int pthread_cond_timedwait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict, const struct timespec* __restrict)
    OMBREL_MACOS(10.0);
int pthread_cond_wait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict) OMBREL_MACOS(10.0);
int pthread_condattr_destroy(pthread_condattr_t*) OMBREL_MACOS(10.0);
int pthread_condattr_init(pthread_condattr_t*) OMBREL_MACOS(10.0);
int pthread_create(pthread_t* __restrict, const pthread_attr_t* __restrict, void* (*)(void*), void* __restrict)
    OMBREL_MACOS(10.0);
int pthread_detach(pthread_t) OMBREL_MACOS(10.0);
int pthread_equal(pthread_t, pthread_t) OMBREL_MACOS(10.0);
void pthread_exit(void*) __dead2 OMBREL_MACOS(10.0);
void* pthread_getspecific(pthread_key_t) OMBREL_MACOS(10.0);
int pthread_join(pthread_t, void**) OMBREL_MACOS(10.0);
int pthread_key_create(pthread_key_t*, void (*)(void*)) OMBREL_MACOS(10.0);
int pthread_key_delete(pthread_key_t) OMBREL_MACOS(10.0);
int pthread_mutex_destroy(pthread_mutex_t*) OMBREL_MACOS(10.0);
int pthread_mutex_init(pthread_mutex_t* __restrict, const pthread_mutexattr_t* __restrict) OMBREL_MACOS(10.0);
int pthread_mutex_lock(pthread_mutex_t*) OMBREL_MACOS(10.0);
int pthread_mutex_trylock(pthread_mutex_t*) OMBREL_MACOS(10.0);
int pthread_mutex_unlock(pthread_mutex_t*) OMBREL_MACOS(10.0);
int pthread_mutexattr_destroy(pthread_mutexattr_t*) OMBREL_MACOS(10.0);
int pthread_mutexattr_init(pthread_mutexattr_t*) OMBREL_MACOS(10.0);
int pthread_mutexattr_settype(pthread_mutexattr_t*, int) OMBREL_MACOS(10.0);
int pthread_mutexattr_gettype(const pthread_mutexattr_t* __restrict, int* __restrict) OMBREL_MACOS(10.0);
int pthread_once(pthread_once_t*, void (*)(void)) OMBREL_MACOS(10.0);
int pthread_rwlock_destroy(pthread_rwlock_t*) OMBREL_MACOS(10.0);
int pthread_rwlock_init(pthread_rwlock_t* __restrict, const pthread_rwlockattr_t* __restrict) OMBREL_MACOS(10.0);
int pthread_rwlock_rdlock(pthread_rwlock_t*) OMBREL_MACOS(10.0);
int pthread_rwlock_tryrdlock(pthread_rwlock_t*) OMBREL_MACOS(10.0);
int pthread_rwlock_trywrlock(pthread_rwlock_t*) OMBREL_MACOS(10.0);
int pthread_rwlock_wrlock(pthread_rwlock_t*) OMBREL_MACOS(10.0);
int pthread_rwlock_unlock(pthread_rwlock_t*) OMBREL_MACOS(10.0);
pthread_t pthread_self(void) OMBREL_MACOS(10.0);
int pthread_setcancelstate(int, int*) OMBREL_MACOS(10.0);
int pthread_setcanceltype(int, int*) OMBREL_MACOS(10.0);
int pthread_setspecific(pthread_key_t, const void*) OMBREL_MACOS(10.0);
void pthread_testcancel(void) OMBREL_MACOS(10.0);

int pthread_getname_np(pthread_t, char*, size_t) OMBREL_MACOS(10.6);
int pthread_setname_np(const char*) OMBREL_MACOS(10.6);
int pthread_threadid_np(pthread_t, __uint64_t*) OMBREL_MACOS(10.6);
int pthread_main_np(void) OMBREL_MACOS(10.0);
size_t pthread_get_stacksize_np(pthread_t) OMBREL_MACOS(10.0);
void* pthread_get_stackaddr_np(pthread_t) OMBREL_MACOS(10.0);
__END_DECLS
