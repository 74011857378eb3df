// Calls a function with its 32-bit arguments pushed by hand, as a caller of
// a __stdcall function does, and reports how many bytes of them the callee
// took off the stack: on x86 the measure of a function's convention. On x64
// there is one convention, and the call is an ordinary one.
#pragma once

#include <cstdint>

struct Called {
  std::uint32_t result;
  int popped;
};

#if defined(__i386__)
// `count` words pushed right to left, `arguments[0]` last.
Called CallPushing(void* function, const std::uint32_t* arguments, int count);

// One argument as the 32-bit word pushed for it.
template <class Pointee> std::uint32_t Word(Pointee* pointer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
inline std::uint32_t Word(std::uint32_t value) { return value; }
#endif

template <class Function, class... Arguments> Called Call(Function function, Arguments... arguments) {
#if defined(__i386__)
  const std::uint32_t words[] = {0, Word(arguments)...};
  return CallPushing(reinterpret_cast<void*>(function), words + 1, static_cast<int>(sizeof...(arguments)));
#else
  return Called{static_cast<std::uint32_t>(function(arguments...)),
                static_cast<int>(sizeof...(arguments)) * 4};
#endif
}
