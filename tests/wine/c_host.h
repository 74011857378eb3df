/* The C host of the Wine suite (c_host.c), seen from the C++ tests. */
#ifndef BREVANOTE_WINE_C_HOST_H
#define BREVANOTE_WINE_C_HOST_H

#include "brevanote.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct CHostEvents {
  int calls;
  ToastCallback* self;
  ToastId id;
  int32_t kind;
} CHostEvents;

ToastCallback* CHost(void);
CHostEvents CHostHeard(void);

#if defined(__cplusplus)
}
#endif

#endif
