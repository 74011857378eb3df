/* A host written in C: its ToastCallback is a struct whose first member
 * points to a one-entry table, declared as the public header says. */
#include "c_host.h"

#include <string.h>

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

static CHandlerEvents handled;

static void CopyText(wchar_t* to, size_t capacity, const BrevanoteChar* text) {
  size_t at = 0;
  while (text[at] != 0 && at + 1 < capacity) {
    to[at] = text[at];
    ++at;
  }
  to[at] = 0;
}

static void BREVANOTE_CALL OnEvent(void* context, const BrevanoteToastEvent* event) {
  size_t at = 0;
  uint32_t input = 0;
  handled.context = context;
  handled.event = *event;
  handled.event.arguments = 0;
  handled.event.inputs = 0;
  handled.event.inputCount = 0;
  if (event->size >= BREVANOTE_TOAST_EVENT_SIZE_V2) {
    for (input = 0; input < event->inputCount && input < BREVANOTE_MAX_INPUTS; ++input) {
      CopyText(handled.inputIds[input], sizeof(handled.inputIds[input]) / sizeof(wchar_t),
               event->inputs[input].id);
      CopyText(handled.inputValues[input], sizeof(handled.inputValues[input]) / sizeof(wchar_t),
               event->inputs[input].value);
    }
    handled.event.inputCount = input;
  }
  while (event->arguments[at] != 0 && at + 1 < sizeof(handled.arguments) / sizeof(handled.arguments[0])) {
    handled.arguments[at] = event->arguments[at];
    ++at;
  }
  handled.arguments[at] = 0;
  ++handled.calls;
}

BrevanoteOptions CHandlerOptions(const BrevanoteChar* shortcutName, void* context) {
  BrevanoteOptions options;
  memset(&options, 0, sizeof(options));
  options.size = sizeof(options);
  options.shortcutName = shortcutName;
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = OnEvent;
  options.context = context;
  return options;
}

CHandlerEvents CHandlerHeard(void) { return handled; }
