/* A C host: shows one toast and prints what became of it. */
#define _POSIX_C_SOURCE 200809L
#include <brevanote.h>
#include <stdatomic.h>
#include <stdio.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

static atomic_int heard;

/* Called on a thread of the platform's choosing. */
static void BREVANOTE_CALLBACK OnToastEvent(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                            int32_t kind) {
  static const char* const names[] = {"activated", "dismissed", "failed"};
  BREVANOTE_CALLBACK_PAD_UNUSED();
  (void)self;
  printf("toast %lu %s\n", (unsigned long)id, names[kind]);
  fflush(stdout);
  atomic_store(&heard, 1);
}

static const ToastCallbackVtbl table = {OnToastEvent};
static ToastCallback host = {&table};

/* The thread that initialized must pump its messages on Windows. */
static void WaitABit(void) {
#if defined(_WIN32)
  MSG message;
  while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
  Sleep(50);
#else
  const struct timespec pause = {0, 50000000L};
  nanosleep(&pause, NULL);
#endif
}

int main(void) {
  ToastId id = 0;
  int waited;
  if (InitializeToasts(&host, BREVANOTE_TEXT("Brevanote C example")) != 0 ||
      ShowToast(BREVANOTE_TEXT("Tea"), BREVANOTE_TEXT("is ready"), NULL, 0, &id) != 0) {
    fprintf(stderr, "the toast could not be shown\n");
    return 1;
  }
  printf("shown toast %lu\n", (unsigned long)id);
  fflush(stdout);
  for (waited = 0; !atomic_load(&heard) && waited < 600; ++waited) {
    WaitABit();
  }
  UnInitializeToasts();
  return atomic_load(&heard) ? 0 : 2;
}
