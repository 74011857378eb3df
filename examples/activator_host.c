/* A C host that a click on its toast starts again after it has exited
 * (Windows 10 on): it initializes with an identity and a toast activator,
 * shows a toast unless COM started it for one, and prints the click that
 * arrives. Run it, let it exit, then click its toast in the notification
 * center: Windows starts it with "-Embedding" and it prints
 * "click after exit ...". On Linux the click reaches it only while it
 * runs. */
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

/* The program's own class: make a new GUID for every program. */
#define KETTLE_ACTIVATOR BREVANOTE_TEXT("{6F1C5A7E-2B4D-4E8A-9C3F-1D2E3F4A5B6C}")

static ToastId heardId;
static uint32_t heardFlags;
static char heardArguments[128];
static char heardReply[128];
static atomic_int heard;

/* ASCII as it is, anything else as '?': enough for this example's texts. */
static void CopyText(char* target, size_t capacity, const BrevanoteChar* text) {
  size_t i = 0;
  for (; i + 1 < capacity && text[i] != 0; ++i) {
    target[i] = text[i] < 0x80 ? (char)text[i] : '?';
  }
  target[i] = 0;
}

/* A click through the activator runs here on the thread that initialized,
 * while it pumps messages; the toast's own event on a thread of the
 * platform's. Either way once per click. */
static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  uint32_t i;
  (void)context;
  if (event->kind != ToastEventActivated || atomic_load(&heard)) {
    return;
  }
  heardId = event->id;
  heardFlags = event->size >= BREVANOTE_TOAST_EVENT_SIZE_V2 ? event->flags : 0;
  CopyText(heardArguments, sizeof heardArguments, event->arguments);
  heardReply[0] = 0;
  for (i = 0; event->size >= BREVANOTE_TOAST_EVENT_SIZE_V2 && i < event->inputCount; ++i) {
    CopyText(heardReply, sizeof heardReply, event->inputs[i].value);
  }
  atomic_store(&heard, 1);
}

/* Pumps the initializing thread's messages (Windows) for up to `ms`, or,
 * with untilHeard, until a click was heard. */
static void Pump(int ms, int untilHeard) {
  int waited;
  for (waited = 0; !(untilHeard && atomic_load(&heard)) && waited < ms; waited += 50) {
#if defined(_WIN32)
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
#endif
    Sleep(50);
  }
}

int main(void) {
  BrevanoteOptions options;
  BrevanoteToast toast;
  BrevanoteButton button;
  ToastId id = 0;
  BrevanoteHRESULT result;
  /* Asked first: a program started for a click might open its window
   * rather than show a toast. */
  const int32_t launchedByToast = IsLaunchedByToast();

  memset(&options, 0, sizeof options);
  options.size = sizeof options;
  options.shortcutName = BREVANOTE_TEXT("Kettle");
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = OnEvent;
  options.appUserModelId = BREVANOTE_TEXT("Tealeaf.Kettle");
  options.displayName = BREVANOTE_TEXT("Kettle");
  options.activatorClsid = KETTLE_ACTIVATOR;
  options.activatorRegistration = BrevanoteActivatorRegisterPerUser;
  result = InitializeToastsWithOptions(&options);
  if (result != 0) {
    printf("InitializeToastsWithOptions failed with 0x%08lX\n", (unsigned long)result);
    return 1;
  }

  if (!launchedByToast) {
    button.label = BREVANOTE_TEXT("Pour");
    button.arguments = BREVANOTE_TEXT("action=pour");
    memset(&toast, 0, sizeof toast);
    toast.size = sizeof toast;
    toast.title = BREVANOTE_TEXT("Tea");
    toast.body = BREVANOTE_TEXT("is ready");
    toast.launchArguments = BREVANOTE_TEXT("action=open");
    toast.buttons = &button;
    toast.buttonCount = 1;
    result = ShowToastWithContent(&toast, &id);
    if (result != 0) {
      printf("ShowToastWithContent failed with 0x%08lX\n", (unsigned long)result);
      UnInitializeToasts();
      return 1;
    }
    printf("shown toast %lu\n", (unsigned long)id);
  }

  Pump(30000, 1);
  if (atomic_load(&heard)) {
    if ((heardFlags & BrevanoteEventClickAfterExit) != 0) {
      printf("click after exit \"%s\"", heardArguments);
    } else {
      printf("toast %lu activated \"%s\"", (unsigned long)heardId, heardArguments);
    }
    printf(heardReply[0] != 0 ? " reply \"%s\"\n" : "%s\n", heardReply);
  }
  /* A moment more of pumping lets COM answer the click before the class
   * is revoked. */
  Pump(500, 0);
  UnInitializeToasts();
  return atomic_load(&heard) ? 0 : 2;
}
