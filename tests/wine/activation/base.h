/* What widl's header of base.idl would hold: the system's own declarations,
 * and the IUnknown proxy entries (exported by rpcrt4) that the generated
 * proxy's vtable names. */
#ifndef BREVANOTE_WINE_ACTIVATION_BASE_H
#define BREVANOTE_WINE_ACTIVATION_BASE_H

#include <unknwn.h>
#include <windows.h>

#if defined(__cplusplus)
extern "C" {
#endif
HRESULT STDMETHODCALLTYPE IUnknown_QueryInterface_Proxy(IUnknown* This, REFIID riid, void** ppvObject);
ULONG STDMETHODCALLTYPE IUnknown_AddRef_Proxy(IUnknown* This);
ULONG STDMETHODCALLTYPE IUnknown_Release_Proxy(IUnknown* This);
#if defined(__cplusplus)
}
#endif

#endif
