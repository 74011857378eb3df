// The Windows.Foundation pieces a toast's expiration time needs: DateTime,
// IReference<DateTime> and the PropertyValue statics that box one. MinGW 10
// declares only the struct, and not where the module can include it, so
// they are declared here for both builds, every slot up to the last one
// called.
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"

#include <cstdint>

namespace ABI::Windows::Foundation {

// 100-ns ticks since 1601-01-01 00:00 UTC, the epoch and unit of FILETIME.
struct DateTime {
  INT64 UniversalTime;
};

inline constexpr IID IID_IReferenceDateTime = {
    0x5541D8A7, 0x497C, 0x5AA4, {0x86, 0xFC, 0x77, 0x13, 0xAD, 0xBF, 0x2A, 0x2C}};
inline constexpr IID IID_IPropertyValueStatics = {
    0x629BDBC8, 0xD932, 0x4FF4, {0x96, 0xB9, 0x8D, 0x96, 0xC5, 0xC1, 0xE8, 0x58}};

// Windows.Foundation.IReference<Windows.Foundation.DateTime>
struct IReferenceDateTime : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Value(DateTime* value) = 0; // 6

protected:
  ~IReferenceDateTime() = default;
};

// Windows.Foundation.IPropertyValueStatics; the Create* forms not called
// take what their slot needs, boxed values come back as IInspectable.
struct IPropertyValueStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateEmpty(IInspectable** value) = 0;                             // 6
  virtual HRESULT STDMETHODCALLTYPE CreateUInt8(BYTE value, IInspectable** result) = 0;                // 7
  virtual HRESULT STDMETHODCALLTYPE CreateInt16(std::int16_t value, IInspectable** result) = 0;        // 8
  virtual HRESULT STDMETHODCALLTYPE CreateUInt16(std::uint16_t value, IInspectable** result) = 0;      // 9
  virtual HRESULT STDMETHODCALLTYPE CreateInt32(INT32 value, IInspectable** result) = 0;               // 10
  virtual HRESULT STDMETHODCALLTYPE CreateUInt32(UINT32 value, IInspectable** result) = 0;             // 11
  virtual HRESULT STDMETHODCALLTYPE CreateInt64(INT64 value, IInspectable** result) = 0;               // 12
  virtual HRESULT STDMETHODCALLTYPE CreateUInt64(std::uint64_t value, IInspectable** result) = 0;      // 13
  virtual HRESULT STDMETHODCALLTYPE CreateSingle(float value, IInspectable** result) = 0;              // 14
  virtual HRESULT STDMETHODCALLTYPE CreateDouble(double value, IInspectable** result) = 0;             // 15
  virtual HRESULT STDMETHODCALLTYPE CreateChar16(WCHAR value, IInspectable** result) = 0;              // 16
  virtual HRESULT STDMETHODCALLTYPE CreateBoolean(boolean value, IInspectable** result) = 0;           // 17
  virtual HRESULT STDMETHODCALLTYPE CreateString(HSTRING value, IInspectable** result) = 0;            // 18
  virtual HRESULT STDMETHODCALLTYPE CreateInspectable(IInspectable* value, IInspectable** result) = 0; // 19
  virtual HRESULT STDMETHODCALLTYPE CreateGuid(GUID value, IInspectable** result) = 0;                 // 20
  virtual HRESULT STDMETHODCALLTYPE CreateDateTime(DateTime value, IInspectable** result) = 0;         // 21

protected:
  ~IPropertyValueStatics() = default;
};

} // namespace ABI::Windows::Foundation

namespace winrt_foundation = ABI::Windows::Foundation;

BREVANOTE_IID_OF(winrt_foundation::IReferenceDateTime, winrt_foundation::IID_IReferenceDateTime)
BREVANOTE_IID_OF(winrt_foundation::IPropertyValueStatics, winrt_foundation::IID_IPropertyValueStatics)
