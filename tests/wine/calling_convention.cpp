#include "calling_convention.h"

#if defined(__i386__)
Called CallPushing(void* function, const std::uint32_t* arguments, int count) {
  std::uint32_t result = 0;
  std::uint32_t left = 0;
  // EDI keeps the stack pointer from before the pushes; the callee keeps
  // EDI, as both conventions require. ECX then holds what was not popped.
  asm volatile("movl %%esp, %%edi\n\t"
               "movl %[count], %%ecx\n\t"
               "1:\n\t"
               "testl %%ecx, %%ecx\n\t"
               "jz 2f\n\t"
               "pushl -4(%[arguments],%%ecx,4)\n\t"
               "decl %%ecx\n\t"
               "jmp 1b\n\t"
               "2:\n\t"
               "call *%[function]\n\t"
               "movl %%edi, %%ecx\n\t"
               "subl %%esp, %%ecx\n\t"
               "movl %%edi, %%esp\n\t"
               : "=&a"(result), "=&c"(left)
               : [function] "b"(function), [arguments] "S"(arguments), [count] "m"(count)
               : "edi", "edx", "memory", "cc");
  return Called{result, count * 4 - static_cast<int>(left)};
}
#endif
