/* Reads the version resource of the Brevanote.dll named on the command line
 * back, as Windows shows it in the file's properties, and compares it with
 * the version of the header it was built with. Prints each mismatch; exit
 * 0 when everything agrees. */
#include "brevanote.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static int failures;

static void Expect(int holds, const char* what) {
  if (!holds) {
    printf("version resource: %s\n", what);
    ++failures;
  }
}

static const wchar_t* Text(const void* block, const wchar_t* name) {
  wchar_t path[128];
  void* value = NULL;
  UINT length = 0;
  swprintf(path, sizeof path / sizeof path[0], L"\\StringFileInfo\\040904B0\\%ls", name);
  if (!VerQueryValueW(block, path, &value, &length) || length == 0) {
    return L"";
  }
  return (const wchar_t*)value;
}

int wmain(int argc, wchar_t** argv) {
  DWORD ignored = 0;
  DWORD size;
  void* block;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixedLength = 0;
  wchar_t version[32];
  const DWORD wantedMs = MAKELONG(BREVANOTE_VERSION_MINOR, BREVANOTE_VERSION_MAJOR);
  const DWORD wantedLs = MAKELONG(0, BREVANOTE_VERSION_PATCH);
  if (argc != 2) {
    printf("usage: version_resource <path of Brevanote.dll>\n");
    return 2;
  }
  size = GetFileVersionInfoSizeW(argv[1], &ignored);
  if (size == 0) {
    printf("version resource: none in the file (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  block = malloc(size);
  if (block == NULL || !GetFileVersionInfoW(argv[1], 0, size, block) ||
      !VerQueryValueW(block, L"\\", (void**)&fixed, &fixedLength) || fixedLength < sizeof *fixed) {
    printf("version resource: unreadable\n");
    return 1;
  }
  swprintf(version, sizeof version / sizeof version[0], L"%d.%d.%d", BREVANOTE_VERSION_MAJOR,
           BREVANOTE_VERSION_MINOR, BREVANOTE_VERSION_PATCH);
  Expect(fixed->dwSignature == 0xFEEF04BD, "fixed part has no signature");
  Expect(fixed->dwFileVersionMS == wantedMs && fixed->dwFileVersionLS == wantedLs, "file version differs");
  Expect(fixed->dwProductVersionMS == wantedMs && fixed->dwProductVersionLS == wantedLs,
         "product version differs");
  Expect(fixed->dwFileType == VFT_DLL, "file type is not a DLL");
  Expect(wcscmp(Text(block, L"FileVersion"), version) == 0, "FileVersion text differs");
  Expect(wcscmp(Text(block, L"ProductVersion"), version) == 0, "ProductVersion text differs");
  Expect(wcscmp(Text(block, L"ProductName"), L"Brevanote") == 0, "ProductName is not Brevanote");
  Expect(wcscmp(Text(block, L"OriginalFilename"), L"Brevanote.dll") == 0, "OriginalFilename differs");
  Expect(Text(block, L"FileDescription")[0] != 0, "no FileDescription");
  Expect(wcsstr(Text(block, L"LegalCopyright"), L"MIT License") != NULL,
         "LegalCopyright names no MIT License");
  free(block);
  if (failures == 0) {
    wprintf(L"version resource: %ls, as the header says\n", version);
  }
  return failures == 0 ? 0 : 1;
}
