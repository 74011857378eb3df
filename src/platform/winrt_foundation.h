// The Windows.Foundation pieces a toast's expiration time needs: DateTime,
// IReference<DateTime> and the PropertyValue statics that box one; and
// those an Activated event's UserInput is read through: IPropertySet, the
// IMap<String, Object> it requires and the IPropertyValue of each value.
// MinGW 10 declares only the struct and the PropertyType enumeration, and
// not where the module can include them, so they are declared here for
// both builds, every slot up to the last one called.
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

// Windows SDK 10.0.25290 windows.foundation.h (vtables of IPropertySet,
// __FIMap_2_HSTRING_IInspectable and IPropertyValue), MinGW-w64 master's
// widl-made windows.foundation.h and C++/WinRT's abi structs agree on
// these identities and slots; the map's is the parameterized interface
// IMap<String, Object>, which each of them computes alike.
inline constexpr IID IID_IPropertySet = {
    0x8A43ED9F, 0xF4E6, 0x4421, {0xAC, 0xF9, 0x1D, 0xAB, 0x29, 0x86, 0x82, 0x0C}};
inline constexpr IID IID_IMapStringObject = {
    0x1B0D3570, 0x0877, 0x5EC2, {0x8A, 0x2C, 0x3B, 0x95, 0x39, 0x50, 0x6A, 0xCA}};
inline constexpr IID IID_IPropertyValue = {
    0x4BD682DD, 0x7554, 0x40E9, {0x9A, 0x9B, 0x82, 0x65, 0x4E, 0xDE, 0x7E, 0x62}};

// IMap<String, String>, the values of a toast's NotificationData: the
// Windows SDK 10.0.25290 literal (MIDL), MinGW-w64 master's widl-computed
// one and our own computation from the IMap signature agree on it; the
// SDK's vtable, widl's and C++/WinRT's abi struct on the slots.
inline constexpr IID IID_IMapStringString = {
    0xF6D1F700, 0x49C2, 0x52AE, {0x81, 0x54, 0x82, 0x6F, 0x99, 0x08, 0x77, 0x3C}};

// The kinds of IPropertyValue::get_Type that the module reads.
enum PropertyType : int {
  PropertyType_Empty = 0,
  PropertyType_String = 12,
};

static_assert(sizeof(PropertyType) == 4, "an enumeration is a 4-byte int in the ABI");

// Windows.Foundation.Collections.IPropertySet: no methods of its own; the
// map it requires is reached by QueryInterface.
struct IPropertySet : IInspectable {
protected:
  ~IPropertySet() = default;
};

// Windows.Foundation.Collections.IMap<String, Object>. Lookup of a key it
// does not hold fails with E_BOUNDS, hence HasKey first.
struct IMapStringObject : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, IInspectable** value) = 0;                   // 6
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;                                      // 7
  virtual HRESULT STDMETHODCALLTYPE HasKey(HSTRING key, boolean* found) = 0;                         // 8
  virtual HRESULT STDMETHODCALLTYPE GetView(IInspectable** view) = 0;                                // 9
  virtual HRESULT STDMETHODCALLTYPE Insert(HSTRING key, IInspectable* value, boolean* replaced) = 0; // 10
  virtual HRESULT STDMETHODCALLTYPE Remove(HSTRING key) = 0;                                         // 11
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                                     // 12

protected:
  ~IMapStringObject() = default;
};

// Windows.Foundation.Collections.IMap<String, String>.
struct IMapStringString : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, HSTRING* value) = 0;                   // 6
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;                                // 7
  virtual HRESULT STDMETHODCALLTYPE HasKey(HSTRING key, boolean* found) = 0;                   // 8
  virtual HRESULT STDMETHODCALLTYPE GetView(IInspectable** view) = 0;                          // 9
  virtual HRESULT STDMETHODCALLTYPE Insert(HSTRING key, HSTRING value, boolean* replaced) = 0; // 10
  virtual HRESULT STDMETHODCALLTYPE Remove(HSTRING key) = 0;                                   // 11
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                               // 12

protected:
  ~IMapStringString() = default;
};

// Windows.Foundation.IPropertyValue, up to GetString; the getters between
// are in the order of IPropertyValueStatics' Create* forms.
struct IPropertyValue : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Type(PropertyType* value) = 0;       // 6
  virtual HRESULT STDMETHODCALLTYPE get_IsNumericScalar(boolean* value) = 0; // 7
  virtual HRESULT STDMETHODCALLTYPE GetUInt8(BYTE* value) = 0;               // 8
  virtual HRESULT STDMETHODCALLTYPE GetInt16(std::int16_t* value) = 0;       // 9
  virtual HRESULT STDMETHODCALLTYPE GetUInt16(std::uint16_t* value) = 0;     // 10
  virtual HRESULT STDMETHODCALLTYPE GetInt32(INT32* value) = 0;              // 11
  virtual HRESULT STDMETHODCALLTYPE GetUInt32(UINT32* value) = 0;            // 12
  virtual HRESULT STDMETHODCALLTYPE GetInt64(INT64* value) = 0;              // 13
  virtual HRESULT STDMETHODCALLTYPE GetUInt64(std::uint64_t* value) = 0;     // 14
  virtual HRESULT STDMETHODCALLTYPE GetSingle(float* value) = 0;             // 15
  virtual HRESULT STDMETHODCALLTYPE GetDouble(double* value) = 0;            // 16
  virtual HRESULT STDMETHODCALLTYPE GetChar16(WCHAR* value) = 0;             // 17
  virtual HRESULT STDMETHODCALLTYPE GetBoolean(boolean* value) = 0;          // 18
  virtual HRESULT STDMETHODCALLTYPE GetString(HSTRING* value) = 0;           // 19

protected:
  ~IPropertyValue() = default;
};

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
BREVANOTE_IID_OF(winrt_foundation::IPropertySet, winrt_foundation::IID_IPropertySet)
BREVANOTE_IID_OF(winrt_foundation::IMapStringObject, winrt_foundation::IID_IMapStringObject)
BREVANOTE_IID_OF(winrt_foundation::IPropertyValue, winrt_foundation::IID_IPropertyValue)
BREVANOTE_IID_OF(winrt_foundation::IMapStringString, winrt_foundation::IID_IMapStringString)
