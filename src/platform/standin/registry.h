// The stand-in registry of the current user, kept in files so that a value
// written survives the process.
//
// Layout below the registry folder: HKEY_CURRENT_USER/ is the hive; every
// key is a folder, every value a file "=<name>" in its key's folder that
// holds the value's type (4 bytes, little endian) and then its data. Names
// are stored with ASCII letters folded to lower case, since the registry
// ignores their case, and every character other than a letter, digit,
// space, '-' or '_' as %XXXX (its UTF-16 unit in hex). A value is written
// to a temporary file that is then renamed over it, so that a crash never
// leaves half a value behind. A value holds at most 1 MB of data, the
// standard hive format's limit; only a regular file of that bound is read
// as one, without blocking and without following a link, and anything
// else in its place answers ERROR_REGISTRY_CORRUPT.
//
// The registry folder: BREVANOTE_REGISTRY_DIR, else "registry" in the
// session's state folder (native_files.h), so that it lasts as long as the
// user's session and is made anew at the next; tests point it at a folder
// of their own. Without either no key of the user opens.
#pragma once

#include "platform/platform.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

std::string RegistryFolder();
// An empty folder goes back to the default.
void SetRegistryFolder(const std::string& folder);

// Test access below HKEY_CURRENT_USER, with key paths such as
// u"Software\\Vendor"; neither logged nor faulted.
void CreateRegistryKey(const WideString& keyPath);
bool RegistryKeyExists(const WideString& keyPath);
// The key with everything below it.
void DeleteRegistryKey(const WideString& keyPath);

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
};
// Creates the key when absent; the data is stored exactly as given.
void WriteRegistryValue(const WideString& keyPath, const WideString& valueName, const RegistryValue& value);
std::optional<RegistryValue> ReadRegistryValue(const WideString& keyPath, const WideString& valueName);

// A string value (REG_SZ or REG_EXPAND_SZ, not expanded) up to its first
// zero, for the stand-in's own lookups: neither logged nor faulted. Empty
// when the value is absent or of another type.
WideString UserRegistryString(const WideString& keyPath, const WideString& valueName);

// The bytes of a UTF-16 string, with or without its terminating zero.
std::vector<BYTE> StringBytes(const WideString& text, bool withTerminator = true);

} // namespace standin
