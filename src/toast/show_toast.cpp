#include "manager/toast_manager.h"
#include "platform/toast_exception.h"
#include "toast/toast_content.h"
#include "toast/toast_event_handler.h"
#include "toast/toast_presentation.h"

using winrt_dom::IXmlDocument;

// lifetime has no effect: no expiration time is set on the toast.
HRESULT ToastManager::ShowToast(PCWSTR title, PCWSTR body, PCWSTR imagePath, INT32 /*lifetime*/,
                                ToastId* outId) {
  // A null title or body would be read as a string inside the host's
  // process: refused like a null outId, before anything happens.
  if (outId == nullptr || title == nullptr || body == nullptr) {
    return E_INVALIDARG;
  }
  const ToastManagerStatics statics = GetToastManagerStatics();
  InterfaceRef<IXmlDocument> document = BuildToastContent(statics.object.Get(), title, body, imagePath);
  PreparedToast prepared = PrepareToast(statics.object.Get(), document.Get(), AppId().c_str());

  // The creation reference is this call's; the registrations hold their
  // own. Its construction takes the next id.
  auto handler = InterfaceRef<ToastEventHandler>::TakeOver(new ToastEventHandler());
  RegisterAndShow(prepared, handler.Get());

  // On screen: nothing below can fail, so the toast is always recorded and
  // its id always returned. An event may already have been delivered.
  const ToastId id = handler->GetId();
  RecordToast(id, prepared.toast);
  handler.Reset();
  prepared.Reset();
  *outId = id;
  return statics.result;
}
