/* A host written in C: its ToastCallback is a struct whose first member
 * points to a one-entry table, declared as the public header says. */
#include "c_host.h"

static ToastCallback* lastSelf;
static ToastId lastId;
static int32_t lastKind;
static int calls;

static void BREVANOTE_CALLBACK OnToastEvent(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                            int32_t kind) {
  BREVANOTE_CALLBACK_PAD_UNUSED();
  lastSelf = self;
  lastId = id;
  lastKind = kind;
  ++calls;
}

static const ToastCallbackVtbl table = {OnToastEvent};
static ToastCallback host = {&table};

ToastCallback* CHost(void) { return &host; }

CHostEvents CHostHeard(void) {
  CHostEvents heard;
  heard.calls = calls;
  heard.self = lastSelf;
  heard.id = lastId;
  heard.kind = lastKind;
  return heard;
}
