// MinGW's libuuid lacks IID_IInspectable, which the stand-in's objects
// answer to; this defines it from the SDK header's own declaration.
#include <initguid.h>

#include <inspectable.h>
