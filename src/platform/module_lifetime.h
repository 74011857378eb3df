// Keeps the module loaded for the rest of the process once the platform
// holds code of it (the toasts' event handlers): after the host's last
// unload the platform may still call them.
#pragma once

void KeepModuleLoaded() noexcept;
