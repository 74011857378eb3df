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
