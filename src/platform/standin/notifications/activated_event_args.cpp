#include "platform/standin/notifications/activated_event_args.h"

#include "platform/standin/com_object.h"
#include "platform/standin/notifications/string_text.h"
#include "platform/winrt_foundation.h"
#include "platform/winrt_notifications.h"

#include <cstdint>
#include <new>
#include <utility>

using winrt_foundation::IMapStringObject;
using winrt_foundation::IPropertySet;
using winrt_foundation::IPropertyValue;

namespace standin {
namespace {

// E_BOUNDS, what a map's Lookup answers for a key it lacks; MinGW 10 does
// not define it.
constexpr HRESULT kKeyNotFound = static_cast<HRESULT>(0x8000000Bu);

HRESULT CopyString(const WideString& text, HSTRING* value) noexcept {
  if (value == nullptr) {
    return E_POINTER;
  }
  // A string of the caller's, which it deletes.
  return WindowsCreateString(text.c_str(), static_cast<UINT32>(text.size()), value);
}

// A boxed string, as the platform boxes each value of UserInput.
class StringValue final : public InspectableObject<IPropertyValue> {
public:
  explicit StringValue(WideString text) : text_(std::move(text)) {}

  HRESULT STDMETHODCALLTYPE get_Type(winrt_foundation::PropertyType* value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    if (const HRESULT injected = EnterCall("IPropertyValue::get_Type"); FAILED(injected)) {
      return injected;
    }
    *value = winrt_foundation::PropertyType_String;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetString(HSTRING* value) noexcept override {
    if (value != nullptr) {
      *value = nullptr;
    }
    if (const HRESULT injected = EnterCall("IPropertyValue::GetString"); FAILED(injected)) {
      return injected;
    }
    return CopyString(text_, value);
  }

  // A string is no number: the platform answers TYPE_E_TYPEMISMATCH for
  // these; the module asks none of them.
  HRESULT STDMETHODCALLTYPE get_IsNumericScalar(boolean* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetUInt8(BYTE* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetInt16(std::int16_t* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetUInt16(std::uint16_t* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetInt32(INT32* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetUInt32(UINT32* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetInt64(INT64* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetUInt64(std::uint64_t* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetSingle(float* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetDouble(double* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetChar16(WCHAR* /*value*/) noexcept override { return Other(); }
  HRESULT STDMETHODCALLTYPE GetBoolean(boolean* /*value*/) noexcept override { return Other(); }

private:
  static HRESULT Other() noexcept { return UnexpectedCall("IPropertyValue: a value other than a string"); }

  WideString text_;
};

// UserInput: the input ids and their boxed values. Only the reading half
// of the map is there; a host of the platform cannot write to it either.
class UserInputSet final : public InspectableObject<IPropertySet, IMapStringObject> {
public:
  explicit UserInputSet(InputValues inputs) : inputs_(std::move(inputs)) {}

  HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, IInspectable** value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    if (const HRESULT injected = EnterCall("IMap::Lookup"); FAILED(injected)) {
      return injected;
    }
    try {
      const auto* found = Find(key);
      if (found == nullptr) {
        return kKeyNotFound;
      }
      *value = static_cast<IPropertyValue*>(MakeObject<StringValue>(found->second));
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) noexcept override {
    if (size == nullptr) {
      return E_POINTER;
    }
    *size = static_cast<UINT32>(inputs_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HasKey(HSTRING key, boolean* found) noexcept override {
    if (found == nullptr) {
      return E_POINTER;
    }
    *found = FALSE;
    if (const HRESULT injected = EnterCall("IMap::HasKey"); FAILED(injected)) {
      return injected;
    }
    try {
      *found = Find(key) != nullptr ? TRUE : FALSE;
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE GetView(IInspectable** view) noexcept override {
    if (view != nullptr) {
      *view = nullptr;
    }
    return UnexpectedCall("IMap::GetView");
  }
  HRESULT STDMETHODCALLTYPE Insert(HSTRING /*key*/, IInspectable* /*value*/,
                                   boolean* /*replaced*/) noexcept override {
    return UnexpectedCall("IMap::Insert");
  }
  HRESULT STDMETHODCALLTYPE Remove(HSTRING /*key*/) noexcept override {
    return UnexpectedCall("IMap::Remove");
  }
  HRESULT STDMETHODCALLTYPE Clear() noexcept override { return UnexpectedCall("IMap::Clear"); }

private:
  const InputValues::value_type* Find(HSTRING key) const {
    const WideString wanted = TextOf(key);
    for (const auto& input : inputs_) {
      if (input.first == wanted) {
        return &input;
      }
    }
    return nullptr;
  }

  InputValues inputs_;
};

HRESULT ArgumentsOf(const WideString& arguments, HSTRING* value) noexcept {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = nullptr;
  if (const HRESULT injected = EnterCall("get_Arguments"); FAILED(injected)) {
    return injected;
  }
  return CopyString(arguments, value);
}

// What a build before 1903 hands out: the arguments alone.
class ActivatedEventArgs final : public InspectableObject<winrt_toast::IToastActivatedEventArgs> {
public:
  explicit ActivatedEventArgs(WideString arguments) : arguments_(std::move(arguments)) {}
  HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* value) noexcept override {
    return ArgumentsOf(arguments_, value);
  }

private:
  WideString arguments_;
};

class ActivatedEventArgsWithInput final : public InspectableObject<winrt_toast::IToastActivatedEventArgs,
                                                                   winrt_toast::IToastActivatedEventArgs2> {
public:
  ActivatedEventArgsWithInput(WideString arguments, const InputValues& inputs)
      : arguments_(std::move(arguments)),
        userInput_(InterfaceRef<UserInputSet>::TakeOver(MakeObject<UserInputSet>(inputs))) {}

  HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* value) noexcept override {
    return ArgumentsOf(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE get_UserInput(IPropertySet** value) noexcept override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    if (const HRESULT injected = EnterCall("get_UserInput"); FAILED(injected)) {
      return injected;
    }
    // The caller's reference to the one set.
    userInput_->AddRef();
    *value = static_cast<IPropertySet*>(userInput_.Get());
    return S_OK;
  }

private:
  WideString arguments_;
  InterfaceRef<UserInputSet> userInput_;
};

} // namespace

InterfaceRef<IInspectable> MakeActivatedEventArgs(const WideString& arguments, const InputValues& inputs) {
  if (inputs.empty()) {
    return InterfaceRef<IInspectable>::TakeOver(
        static_cast<winrt_toast::IToastActivatedEventArgs*>(MakeObject<ActivatedEventArgs>(arguments)));
  }
  return InterfaceRef<IInspectable>::TakeOver(static_cast<winrt_toast::IToastActivatedEventArgs*>(
      MakeObject<ActivatedEventArgsWithInput>(arguments, inputs)));
}

} // namespace standin
