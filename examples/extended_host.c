/* A C host of the second interface: a toast with a button and a tag, the
 * event with its details, then the toast taken out of the history. */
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

/* What the handler heard, kept for the main thread. */
static ToastId heardId;
static int32_t heardKind;
static int32_t heardReason;
static BrevanoteHRESULT heardCode;
static char heardArguments[128];
static atomic_int heard;

/* ASCII as it is, anything else as '?': enough for this example's texts. */
static void CopyText(char* target, size_t capacity, const BrevanoteChar* text) {
  size_t i = 0;
  for (; i + 1 < capacity && text[i] != 0; ++i) {
    target[i] = text[i] < 0x80 ? (char)text[i] : '?';
  }
  target[i] = 0;
}

/* Runs on a thread of the platform's choosing; the event and its strings
 * are valid during this call only, so it copies what it keeps. */
static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  (void)context;
  if (atomic_load(&heard)) {
    return;
  }
  heardId = event->id;
  heardKind = event->kind;
  heardReason = event->reason;
  heardCode = event->errorCode;
  CopyText(heardArguments, sizeof heardArguments, event->arguments);
  atomic_store(&heard, 1);
}

static void PrintEvent(void) {
  switch (heardKind) {
  case ToastEventActivated:
    printf("toast %lu activated \"%s\"\n", (unsigned long)heardId, heardArguments);
    break;
  case ToastEventDismissed:
    printf("toast %lu dismissed, reason %d\n", (unsigned long)heardId, (int)heardReason);
    break;
  default:
    printf("toast %lu failed, 0x%08lX\n", (unsigned long)heardId, (unsigned long)heardCode);
    break;
  }
}

int main(void) {
  BrevanoteOptions options;
  BrevanoteButton button;
  BrevanoteToast toast;
  ToastId id = 0;
  BrevanoteHRESULT result;

  memset(&options, 0, sizeof options);
  options.size = sizeof options;
  options.shortcutName = BREVANOTE_TEXT("Brevanote extended example");
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = OnEvent;
  result = InitializeToastsWithOptions(&options);
  if (result != 0) {
    printf("InitializeToastsWithOptions failed with 0x%08lX\n", (unsigned long)result);
    return 1;
  }

  button.label = BREVANOTE_TEXT("Pour");
  button.arguments = BREVANOTE_TEXT("action=pour");
  memset(&toast, 0, sizeof toast); /* every field not set here is null or zero */
  toast.size = sizeof toast;
  toast.title = BREVANOTE_TEXT("Tea");
  toast.body = BREVANOTE_TEXT("is ready");
  toast.launchArguments = BREVANOTE_TEXT("action=open");
  toast.tag = BREVANOTE_TEXT("teapot"); /* a later toast with this tag replaces this one */
  toast.group = BREVANOTE_TEXT("kitchen");
  toast.buttons = &button;
  toast.buttonCount = 1;
  result = ShowToastWithContent(&toast, &id);
  if (result != 0) {
    BrevanoteChar words[256];
    char text[256];
    GetLastToastErrorText(words, 256, NULL);
    CopyText(text, sizeof text, words);
    printf("ShowToastWithContent failed with 0x%08lX %s\n", (unsigned long)result, text);
    UnInitializeToasts();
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
  if (atomic_load(&heard)) {
    PrintEvent();
  }
  /* Off the screen and out of the notification history. */
  result = RemoveToast(id);
  printf("removed toast %lu: 0x%08lX\n", (unsigned long)id, (unsigned long)result);
  UnInitializeToasts();
  return atomic_load(&heard) && result == 0 ? 0 : 2;
}
