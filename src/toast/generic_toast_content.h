// The content of a toast of the second interface: a "ToastGeneric"
// document, which buttons need, built element by element from an empty
// XML document. The host's strings only ever become attribute values and
// text nodes; the module writes no XML text of its own.
#pragma once

#include "brevanote.h"
#include "platform/interface_ref.h"
#include "platform/winrt_notifications.h"

// Raises ToastException on any failure. The toast's fields are checked
// already (CheckToastContent).
InterfaceRef<winrt_dom::IXmlDocument> BuildGenericToastContent(const BrevanoteToast& toast);

// The host's toast as this version reads it: the fields past its `size`,
// or cut by it, are left zero, which means absent, and never read from the
// host.
BrevanoteToast ToastOfThisVersion(const BrevanoteToast& host) noexcept;

// E_INVALIDARG for what the content cannot hold, else S_OK.
HRESULT CheckToastContent(const BrevanoteToast& toast) noexcept;
