#include "platform/recursive_lock.h"

#if defined(_WIN32)

RecursiveLock::RecursiveLock() noexcept { InitializeCriticalSection(&section_); }
RecursiveLock::~RecursiveLock() { DeleteCriticalSection(&section_); }
void RecursiveLock::Enter() noexcept { EnterCriticalSection(&section_); }
void RecursiveLock::Leave() noexcept { LeaveCriticalSection(&section_); }

#else

RecursiveLock::RecursiveLock() noexcept {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}
RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(&mutex_); }
void RecursiveLock::Enter() noexcept { pthread_mutex_lock(&mutex_); }
void RecursiveLock::Leave() noexcept { pthread_mutex_unlock(&mutex_); }

#endif
