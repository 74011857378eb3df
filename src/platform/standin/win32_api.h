// The Windows functions the module calls, as the native stand-in provides
// them: same names, same arguments, same results as on Windows.
#pragma once

#include "platform/standin/win32_types.h"

// Windows Runtime initialization; the apartment state is per thread.
HRESULT RoInitialize(RO_INIT_TYPE initType);
void RoUninitialize();
HRESULT RoGetActivationFactory(HSTRING activatableClassId, REFIID iid, void** factory);
// The class's factory, asked for IActivationFactory, makes the instance.
HRESULT RoActivateInstance(HSTRING activatableClassId, IInspectable** instance);

// String references: the stand-in's HSTRING is its header.
HRESULT WindowsCreateStringReference(PCWSTR sourceString, UINT32 length, HSTRING_HEADER* header,
                                     HSTRING* string);
// A string of its own, with a copy of the characters, until deleted.
HRESULT WindowsCreateString(PCWSTR sourceString, UINT32 length, HSTRING* string);
HRESULT WindowsDeleteString(HSTRING string);
PCWSTR WindowsGetStringRawBuffer(HSTRING string, UINT32* length);

// Safe string concatenation with the contract of strsafe.h.
HRESULT StringCchCatW(LPWSTR destination, std::size_t capacity, PCWSTR source);
