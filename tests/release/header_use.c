/* Everything a host touches in the public header, in C89 and in C++11:
 * compiled (not linked) by check_header.sh under every compiler a host may
 * use, with warnings as errors. */
#include "brevanote.h"

#if defined(__cplusplus)
struct Host final : ToastCallback {
  void OnToastEvent(ToastId id, int32_t kind) override {
    lastId = id;
    lastKind = kind;
  }
  ToastId lastId = 0;
  int32_t lastKind = ToastEventActivated;
};
static_assert(ToastEventDismissed == 1 && static_cast<int32_t>(ToastEventKind::Failed) == 2, "codes");
#else
static void BREVANOTE_CALLBACK OnToastEvent(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                            int32_t kind) {
  BREVANOTE_CALLBACK_PAD_UNUSED();
  (void)self;
  (void)id;
  (void)kind;
}
static const ToastCallbackVtbl table = {OnToastEvent};
#endif

typedef char VersionIsNumeric
    [BREVANOTE_VERSION_MAJOR >= 0 && BREVANOTE_VERSION_MINOR >= 0 && BREVANOTE_VERSION_PATCH >= 0 ? 1 : -1];

int ShowOne(void);
int ShowOne(void) {
  static const BrevanoteChar title[] = {'T', 0};
  ToastId id = 0;
  BrevanoteHRESULT result;
#if defined(__cplusplus)
  static Host host;
  ToastCallback* callback = &host;
#else
  static ToastCallback host = {&table};
  ToastCallback* callback = &host;
#endif
  BrevanoteHRESULT(BREVANOTE_CALL * initialize)(struct ToastCallback*, const BrevanoteChar*) =
      InitializeToasts;
  result = initialize(callback, title);
  if (result == 0) {
    result = ShowToast(title, title, 0, 0, &id);
  }
  HideToast(id);
  result += IsMetroMode();
  UnInitializeToasts();
  return (int)result;
}

/* The second interface: a __stdcall handler, the sized structs, the calls. */
static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  (void)context;
  (void)(event->id + (ToastId)event->kind + (ToastId)event->reason + (ToastId)event->errorCode);
  (void)event->arguments;
}

int ShowRich(void);
int ShowRich(void) {
  static const BrevanoteChar text[] = {'T', 0};
  BrevanoteOptions options;
  BrevanoteToast toast;
  BrevanoteButton buttons[BREVANOTE_MAX_BUTTONS];
  ToastId id = 0;
  int32_t setting = BrevanoteNotificationsEnabled;
  uint32_t capabilities = 0;
  BrevanoteChar words[64];
  uint32_t length = 0;
  BrevanoteHRESULT result;
  BrevanoteEventHandler handler = OnEvent;
  BrevanoteProgress progress;
  options.size = sizeof(options);
  options.shortcutName = text;
  options.shortcutPolicy = BrevanoteShortcutRequireExisting;
  options.handler = handler;
  options.context = 0;
  options.appUserModelId = text;
  options.displayName = text;
  options.iconPath = 0;
  result = InitializeToastsWithOptions(&options);
  buttons[0].label = text;
  buttons[0].arguments = text;
  toast.size = sizeof(toast);
  toast.title = text;
  toast.body = text;
  toast.imagePath = 0;
  toast.attribution = text;
  toast.launchArguments = text;
  toast.tag = text;
  toast.group = 0;
  toast.buttons = buttons;
  toast.buttonCount = 1;
  toast.expiryMs = 1000;
  toast.duration = BrevanoteDurationLong;
  toast.scenario = BrevanoteScenarioReminder;
  toast.silent = 1;
  result += ShowToastWithContent(&toast, &id);
  result += RemoveToast(id) + RemoveToastsByTag(text, 0) + RemoveToastGroup(0) + RemoveAllToasts();
  result += GetNotificationSetting(&setting);
  result += GetToastCapabilities(&capabilities) + IsLaunchedByToast();
  progress.size = BREVANOTE_PROGRESS_SIZE_V1;
  progress.value = BREVANOTE_PROGRESS_INDETERMINATE;
  progress.valueText = text;
  progress.status = text;
  progress.title = 0;
  result += UpdateToastProgress(text, 0, &progress);
  UnInitializeToasts();
  result += GetLastToastErrorText(words, (uint32_t)(sizeof(words) / sizeof(words[0])), &length) + (BrevanoteHRESULT)length;
  return (int)result + setting + BrevanoteDismissalTimedOut + BrevanoteScenarioUrgent;
}

/* The limits, the codes (also as case labels) and the settings root key. */
static const char settingsKey[] = BREVANOTE_SETTINGS_ROOT_KEY_ASCII;
#if defined(_WIN32) || defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
static const BrevanoteChar wideSettingsKey[] = BREVANOTE_SETTINGS_ROOT_KEY;
typedef char KeysAlike[sizeof(wideSettingsKey) / sizeof(wideSettingsKey[0]) == sizeof(settingsKey) ? 1 : -1];
#define WIDE_KEY_FIRST wideSettingsKey[0]
#else
#define WIDE_KEY_FIRST 0
#endif

int Classify(BrevanoteHRESULT result);
int Classify(BrevanoteHRESULT result) {
  static const BrevanoteChar label[BREVANOTE_MAX_LABEL_LENGTH + 1] = {'t', 0};
  switch (result) {
  case BREVANOTE_E_INVALIDARG:
  case BREVANOTE_E_FAIL:
  case BREVANOTE_ERROR_FILE_NOT_FOUND:
  case BREVANOTE_ERROR_INSUFFICIENT_BUFFER:
  case BREVANOTE_ERROR_REPARSE_POINT_ENCOUNTERED:
    return 1;
  case BREVANOTE_ERROR_SERVICE_NOT_ACTIVE:
  case BREVANOTE_ERROR_TIMEOUT:
  case BREVANOTE_ERROR_REQUEST_REFUSED:
    return 2;
  case BREVANOTE_ERROR_NOT_FOUND:
    return 3;
  default:
    return label[0] + settingsKey[0] + WIDE_KEY_FIRST + BREVANOTE_MAX_CATEGORY_LENGTH;
  }
}
