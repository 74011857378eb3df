/* The C host of the Wine suite (c_host.c), seen from the C++ tests. */
#ifndef BREVANOTE_WINE_C_HOST_H
#define BREVANOTE_WINE_C_HOST_H

#include "brevanote.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct CHostEvents { /* NOLINT(modernize-use-using): c_host.c is C */
  int calls;
  ToastCallback* self;
  ToastId id;
  int32_t kind;
} CHostEvents;

ToastCallback* CHost(void);
CHostEvents CHostHeard(void);

/* The second interface's handler, a __stdcall C function, and what it last
 * received (the arguments and the first event.inputCount inputs copied, as
 * they live during the call only). */
typedef struct CHandlerEvents { /* NOLINT(modernize-use-using): c_host.c is C */
  int calls;
  void* context;
  BrevanoteToastEvent event;
  wchar_t arguments[64];
  wchar_t inputIds[BREVANOTE_MAX_INPUTS][32];
  wchar_t inputValues[BREVANOTE_MAX_INPUTS][64];
} CHandlerEvents;

BrevanoteOptions CHandlerOptions(const BrevanoteChar* shortcutName, void* context);
CHandlerEvents CHandlerHeard(void);

#if defined(__cplusplus)
}
#endif

#endif
