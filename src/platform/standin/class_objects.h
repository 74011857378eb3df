// The stand-in's table of registered class objects (CoRegisterClassObject,
// CoRevokeClassObject), process-wide as on Windows. The tests play COM's
// part with it: they fetch the class object registered for a CLSID and
// call it as a client's activation would.
#pragma once

#include "platform/platform.h"

namespace standin {

// A reference to the class object most recently registered for `classId`
// and not revoked, or null. The caller releases it.
IUnknown* RegisteredClassObject(REFCLSID classId) noexcept;

// How many registrations the table holds.
std::size_t RegisteredClassObjectCount() noexcept;

} // namespace standin
