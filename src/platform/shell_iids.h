// Interface identities of the shell interfaces, for IidOf: the IID_
// symbols of MinGW's libuuid on Windows, the stand-in's own natively, under
// the same names. Included by iid_of.h only.
#pragma once

BREVANOTE_IID_OF(IShellLinkW, IID_IShellLinkW)
BREVANOTE_IID_OF(IPropertyStore, IID_IPropertyStore)
BREVANOTE_IID_OF(IPersistFile, IID_IPersistFile)
BREVANOTE_IID_OF(IAppVisibility, IID_IAppVisibility)
