/* A C host of a download's progress: a toast with a progress bar, moved in
 * place as the download goes on, then replaced by a final toast with the
 * same tag and group (or, once the user has clicked it, removed). */
#define _DEFAULT_SOURCE /* usleep */
#include <brevanote.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#define Sleep(ms) usleep((ms)*1000)
#endif

#define STEPS 20

/* What the handler heard, kept for the main thread. */
static ToastId heardId;
static int32_t heardKind;
static atomic_int heard;

/* Runs on a thread of the platform's choosing, during the event only. */
static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  (void)context;
  if (atomic_load(&heard)) {
    return;
  }
  heardId = event->id;
  heardKind = event->kind;
  atomic_store(&heard, 1);
}

/* Waits up to `ms` for an event, pumping the initializing thread's
 * messages on Windows. */
static void Wait(int ms) {
  for (int waited = 0; !atomic_load(&heard) && waited < ms; waited += 50) {
#if defined(_WIN32)
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
#endif
    Sleep(50);
  }
}

static void PrintEvent(void) {
  if (heardKind == ToastEventActivated) {
    printf("toast %lu activated \"action=open\"\n", (unsigned long)heardId);
  } else {
    printf("toast %lu %s\n", (unsigned long)heardId, heardKind == ToastEventDismissed ? "dismissed" : "failed");
  }
}

int main(void) {
  static const BrevanoteChar* const sizes[] = {
      BREVANOTE_TEXT("0/20 MB"),  BREVANOTE_TEXT("1/20 MB"),  BREVANOTE_TEXT("2/20 MB"),  BREVANOTE_TEXT("3/20 MB"),
      BREVANOTE_TEXT("4/20 MB"),  BREVANOTE_TEXT("5/20 MB"),  BREVANOTE_TEXT("6/20 MB"),  BREVANOTE_TEXT("7/20 MB"),
      BREVANOTE_TEXT("8/20 MB"),  BREVANOTE_TEXT("9/20 MB"),  BREVANOTE_TEXT("10/20 MB"), BREVANOTE_TEXT("11/20 MB"),
      BREVANOTE_TEXT("12/20 MB"), BREVANOTE_TEXT("13/20 MB"), BREVANOTE_TEXT("14/20 MB"), BREVANOTE_TEXT("15/20 MB"),
      BREVANOTE_TEXT("16/20 MB"), BREVANOTE_TEXT("17/20 MB"), BREVANOTE_TEXT("18/20 MB"), BREVANOTE_TEXT("19/20 MB"),
      BREVANOTE_TEXT("20/20 MB")};
  BrevanoteOptions options;
  BrevanoteProgress progress;
  BrevanoteToast toast;
  ToastId id = 0;
  BrevanoteHRESULT result;
  int step;

  memset(&options, 0, sizeof options);
  options.size = sizeof options;
  options.shortcutName = BREVANOTE_TEXT("Brevanote progress example");
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = OnEvent;
  result = InitializeToastsWithOptions(&options);
  if (result != 0) {
    printf("InitializeToastsWithOptions failed with 0x%08lX\n", (unsigned long)result);
    return 1;
  }

  memset(&progress, 0, sizeof progress);
  progress.size = sizeof progress;
  progress.value = 0.0;
  progress.valueText = sizes[0];
  progress.status = BREVANOTE_TEXT("Downloading");
  progress.title = BREVANOTE_TEXT("tea-leaves.tar.gz"); /* set once: updates leave it */
  memset(&toast, 0, sizeof toast);
  toast.size = sizeof toast;
  toast.title = BREVANOTE_TEXT("Download");
  toast.body = BREVANOTE_TEXT("From the kettle server");
  toast.launchArguments = BREVANOTE_TEXT("action=open");
  toast.tag = BREVANOTE_TEXT("download-1"); /* required: updates find the toast by it */
  toast.group = BREVANOTE_TEXT("downloads");
  toast.progress = &progress;
  result = ShowToastWithContent(&toast, &id);
  if (result != 0) {
    printf("ShowToastWithContent failed with 0x%08lX\n", (unsigned long)result);
    UnInitializeToasts();
    return 1;
  }
  printf("shown %lu\n", (unsigned long)id);

  for (step = 1; step <= STEPS && !atomic_load(&heard); ++step) {
    Wait(250); /* a part of the download */
    progress.value = (double)step / STEPS;
    progress.valueText = sizes[step];
    result = UpdateToastProgress(toast.tag, toast.group, &progress);
    if (result == BREVANOTE_ERROR_NOT_FOUND) {
      /* The user closed it (or clicked it): no more updates, never a new
       * toast. Its event is on its way. */
      printf("the progress toast is gone\n");
      Wait(5000);
      break;
    }
    if (result != 0) {
      printf("UpdateToastProgress failed with 0x%08lX\n", (unsigned long)result);
      break;
    }
  }

  if (!atomic_load(&heard) && step > STEPS) {
    /* Done: the same tag and group replace the bar with the final toast. */
    toast.body = BREVANOTE_TEXT("tea-leaves.tar.gz is downloaded");
    toast.progress = NULL;
    result = ShowToastWithContent(&toast, &id);
    printf("final toast %lu: 0x%08lX\n", (unsigned long)id, (unsigned long)result);
    Wait(30000);
  }
  if (atomic_load(&heard)) {
    PrintEvent();
  }
  /* Off the screen and out of the notification history. */
  result = RemoveToastsByTag(toast.tag, toast.group);
  UnInitializeToasts();
  return atomic_load(&heard) && result == 0 ? 0 : 2;
}
