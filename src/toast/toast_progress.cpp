#include "toast/toast_progress.h"

#include "platform/activation_factory.h"
#include "platform/string_reference.h"
#include "platform/toast_exception.h"
#include "platform/winrt_foundation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using winrt_foundation::IMapStringString;
using winrt_toast::INotificationData;

namespace {

constexpr WCHAR kNotificationDataClass[] = WIDE("Windows.UI.Notifications.NotificationData");
constexpr long kFractionDigits = 4;
constexpr long kFractionScale = 10000;

bool IsIndeterminate(double value) noexcept { return value == BREVANOTE_PROGRESS_INDETERMINATE; }

// The digits of a non-negative count.
WideString Digits(long count) {
  WideString digits;
  do {
    digits.insert(digits.begin(), static_cast<WCHAR>(WIDE('0') + count % 10));
    count /= 10;
  } while (count != 0);
  return digits;
}

void Insert(IMapStringString* values, PCWSTR key, const WideString& value) {
  const StringReference name = StringReference::Of(key);
  const StringReference text(value.c_str(), value.size());
  boolean replaced = 0;
  RaiseIfFailed(values->Insert(name.Get(), text.Get(), &replaced));
}

} // namespace

BrevanoteProgress ProgressOfThisVersion(const BrevanoteProgress& host) noexcept {
  BrevanoteProgress progress{};
  std::memcpy(&progress, &host, std::min<std::size_t>(host.size, sizeof(progress)));
  return progress;
}

HRESULT CheckProgress(const BrevanoteProgress& host) noexcept {
  if (host.size < BREVANOTE_PROGRESS_SIZE_V1) {
    return E_INVALIDARG;
  }
  const double value = host.value;
  // Written so that NaN, which compares false with everything, is refused.
  const bool inRange = value >= 0.0 && value <= 1.0;
  return inRange || IsIndeterminate(value) ? S_OK : E_INVALIDARG;
}

WideString ProgressValueText(double value) {
  if (IsIndeterminate(value)) {
    return WIDE("indeterminate");
  }
  const long scaled = std::lround(value * static_cast<double>(kFractionScale));
  WideString text = Digits(scaled / kFractionScale);
  long fraction = scaled % kFractionScale;
  if (fraction != 0) {
    WideString decimals = Digits(fraction);
    decimals.insert(decimals.begin(), static_cast<std::size_t>(kFractionDigits) - decimals.size(), WIDE('0'));
    while (decimals.back() == WIDE('0')) {
      decimals.pop_back();
    }
    text += WIDE(".");
    text += decimals;
  }
  return text;
}

WideString ProgressValueString(const BrevanoteProgress& progress) {
  if (HasText(progress.valueText)) {
    return progress.valueText;
  }
  if (IsIndeterminate(progress.value)) {
    return {};
  }
  constexpr double kPercent = 100.0;
  return Digits(std::lround(progress.value * kPercent)) + WIDE("%");
}

UINT32 NextProgressSequence() noexcept {
  // 2025-01-01 00:00 UTC in 100-ns ticks since 1601.
  constexpr std::uint64_t kEpoch2025 = 133801632000000000ULL;
  constexpr std::uint64_t kTicksPerTenth = 1000000ULL;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // At least 1: 0 means "always show" to the platform.
  const auto clock = static_cast<UINT32>(ticks > kEpoch2025 ? (ticks - kEpoch2025) / kTicksPerTenth : 0) + 1;
  static std::atomic<UINT32> last{0};
  UINT32 previous = last.load(std::memory_order_relaxed);
  UINT32 next = 0;
  do {
    next = std::max(clock, previous + 1);
  } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
  return next;
}

InterfaceRef<INotificationData> MakeProgressData(const BrevanoteProgress& progress, UINT32 sequence) {
  const auto data = ActivateInstance<INotificationData>(kNotificationDataClass);
  InterfaceRef<IMapStringString> values;
  RaiseIfFailed(data->get_Values(values.Put()));
  Insert(values.Get(), kProgressValueKey, ProgressValueText(progress.value));
  Insert(values.Get(), kProgressValueStringKey, ProgressValueString(progress));
  Insert(values.Get(), kProgressStatusKey,
         progress.status != nullptr ? WideString(progress.status) : WideString());
  RaiseIfFailed(data->put_SequenceNumber(sequence));
  return data;
}
