// Whether the host's FreeLibrary may unmap the module.
#pragma once

// Keeps the module loaded for the rest of the process once the platform
// holds code of it (the toasts' event handlers): after the host's last
// unload the platform may still call them.
void KeepModuleLoaded() noexcept;

// At the module's first load. On Windows the module then stays loaded for
// the rest of the process: the C++ runtime linked into it takes a thread
// slot, handles and memory at every load (the x86 unwinder registering the
// module's frames) and at a thread's first exception in it, and no unload
// gives them back; a host that loads and frees the module again and again
// would run out of thread slots. Natively nothing: the shared C++ runtime
// is the process's own.
void KeepModuleLoadedFromFirstLoad() noexcept;
