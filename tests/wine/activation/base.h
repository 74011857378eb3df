/* What widl's header of base.idl would hold: the system's own declarations
 * of the base types and of IUnknown, and for C the IUnknown proxy entries
 * (exported by rpcrt4) that the generated proxy's vtable names, which
 * MinGW's unknwn.h declares for C++ only. */
#ifndef BREVANOTE_WINE_ACTIVATION_BASE_H
#define BREVANOTE_WINE_ACTIVATION_BASE_H

#include <windows.h>

#include <unknwn.h>

#if !defined(__cplusplus)
HRESULT STDMETHODCALLTYPE IUnknown_QueryInterface_Proxy(IUnknown* This, REFIID riid, void** ppvObject);
ULONG STDMETHODCALLTYPE IUnknown_AddRef_Proxy(IUnknown* This);
ULONG STDMETHODCALLTYPE IUnknown_Release_Proxy(IUnknown* This);
#endif

#endif
