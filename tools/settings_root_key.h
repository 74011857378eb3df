// The settings root key under HKEY_CURRENT_USER, which an installer
// creates for the module and which the module itself only opens: without
// it the module remembers no shortcut and writes it anew every time.
// brevanote-toast is the installer of its own toasts, so it creates it.
#pragma once

// Creates the key when absent, on Windows; quiet, and nothing elsewhere
// (the native stand-in keeps its registry for the module alone).
void EnsureSettingsRootKey() noexcept;
