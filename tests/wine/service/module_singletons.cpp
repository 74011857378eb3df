// The stand-in service DLL is loaded by the platform for as long as the
// process lives: its singletons are left to the ending process, as the
// module's are once a toast was shown.
#include "platform/standin/module_singleton.h"

namespace standin {
void ReleaseAtUnload(void* /*object*/, void (* /*release*/)(void*)) noexcept {}
} // namespace standin
