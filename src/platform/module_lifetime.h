// Keeps the module loaded for the rest of the process once the platform
// holds code of it (the toasts' event handlers): after the host's last
// unload the platform may still call them.
#pragma once

void KeepModuleLoaded() noexcept;

// At an unload by FreeLibrary, never at process exit: gives back what the
// language runtime linked into the module holds for the module's whole
// life, which would otherwise stay behind at every unload.
void ReleaseModuleRuntime() noexcept;
