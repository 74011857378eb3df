/* A C host: shows one toast and prints what became of it. */
#define _DEFAULT_SOURCE /* usleep */
#include <brevanote.h>
#include <stdatomic.h>
#include <stdio.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#define Sleep(ms) usleep((ms)*1000)
#endif

static atomic_int heard;

/* Runs on a thread of the platform's choosing. */
static void BREVANOTE_CALLBACK OnToastEvent(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                            int32_t kind) {
  static const char* const names[] = {"activated", "dismissed", "failed"};
  BREVANOTE_CALLBACK_PAD_UNUSED();
  (void)self;
  printf("toast %lu %s\n", (unsigned long)id, names[kind]);
  atomic_store(&heard, 1);
}

static const ToastCallbackVtbl table = {OnToastEvent};
static ToastCallback host = {&table};

int main(void) {
  ToastId id = 0;
  if (InitializeToasts(&host, BREVANOTE_TEXT("Brevanote C example")) != 0 ||
      ShowToast(BREVANOTE_TEXT("Tea"), BREVANOTE_TEXT("is ready"), NULL, 0, &id) != 0) {
    return 1;
  }
  printf("shown toast %lu\n", (unsigned long)id);
  for (int waited = 0; !atomic_load(&heard) && waited < 600; ++waited) {
#if defined(_WIN32)
    MSG message; /* the thread that initialized pumps its messages */
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
#endif
    Sleep(50);
  }
  UnInitializeToasts();
  return atomic_load(&heard) ? 0 : 2;
}
