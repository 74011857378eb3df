// The Activated event's argument of the stand-in service: the arguments,
// and, when the user entered anything, UserInput as the platform hands it
// out from Windows 10 1903 on (a property set of boxed strings).
#pragma once

#include "platform/interface_ref.h"
#include "platform/platform.h"
#include "platform/standin/notifications/content_view.h"

namespace standin {

// Answers IToastActivatedEventArgs; with inputs also
// IToastActivatedEventArgs2, as a build before 1903 does not.
InterfaceRef<IInspectable> MakeActivatedEventArgs(const WideString& arguments, const InputValues& inputs);

} // namespace standin
