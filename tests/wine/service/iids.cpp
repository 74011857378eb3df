// MinGW's libuuid lacks IID_IInspectable, which the stand-in's objects
// answer to, and IID_IActivationFactory, which a class factory of the
// stand-in answers to; this defines them from the SDK headers' own
// declarations.
#include <initguid.h>

#include <activation.h>
#include <inspectable.h>
