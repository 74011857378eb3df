// The calling thread's runtime (and so COM) initialization, kept by
// runtime.cpp, and the platform's own threads.
#pragma once

#include <functional>
#include <thread>

namespace standin {

bool ThreadHasRuntime();

// A thread of the platform's own: multithreaded runtime, as Windows gives
// the threads on which it delivers toast events.
std::thread StartPlatformThread(std::function<void()> work);

} // namespace standin
