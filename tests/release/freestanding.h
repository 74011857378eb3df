/* The little of kernel32 that the MSVC-ABI hosts use in place of a C
 * runtime, which does not exist on this machine: they are built with
 * -ffreestanding and linked with /nodefaultlib against Brevanote.lib and
 * an import library of these three functions. */
#ifndef BREVANOTE_FREESTANDING_H
#define BREVANOTE_FREESTANDING_H

#include "brevanote.h"

#if defined(__cplusplus)
extern "C" {
#endif

__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#if defined(__cplusplus)
}
#endif

/* Writes text to standard output. */
static void Print(const char* text) {
  unsigned long length = 0;
  unsigned long written = 0;
  while (text[length] != 0) {
    ++length;
  }
  WriteFile(GetStdHandle((unsigned long)-11 /* STD_OUTPUT_HANDLE */), text, length, &written, 0);
}

/* Writes a number in decimal. */
static void PrintNumber(unsigned long number) {
  char digits[12];
  int at = (int)sizeof digits - 1;
  digits[at] = 0;
  do {
    digits[--at] = (char)('0' + number % 10);
    number /= 10;
  } while (number != 0);
  Print(digits + at);
}

/* The host's whole run: initializes with its callback, shows one toast
 * (whose event the stand-in raises before ShowToast returns), prints
 * "shown <id>", tears down and ends the process: 0, or 2 and 3 for the
 * step that failed. */
static void ShowOneToastAndExit(struct ToastCallback* host, const wchar_t* name) {
  static const wchar_t title[] = {'T', 'e', 'a', 0};
  ToastId id = 0;
  if (InitializeToasts(host, name) != 0) {
    ExitProcess(2);
  }
  if (ShowToast(title, title, 0, 0, &id) != 0) {
    ExitProcess(3);
  }
  Print("shown ");
  PrintNumber(id);
  Print("\n");
  UnInitializeToasts();
  ExitProcess(0);
}

#endif /* BREVANOTE_FREESTANDING_H */
