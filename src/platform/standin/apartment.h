// The calling thread's runtime (and so COM) initialization, kept by
// runtime.cpp.
#pragma once

namespace standin {

bool ThreadHasRuntime();

} // namespace standin
