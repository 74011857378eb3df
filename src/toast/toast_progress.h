// A toast's progress bar: the host's struct read by its version and
// checked, the values its XML binds, and the NotificationData that carries
// them to the platform, at show and at each update.
#pragma once

#include "brevanote.h"
#include "platform/interface_ref.h"
#include "platform/platform.h"
#include "platform/winrt_notifications.h"

// The keys of the data that the <progress> attributes are bound to.
inline constexpr WCHAR kProgressValueKey[] = WIDE("progressValue");
inline constexpr WCHAR kProgressValueStringKey[] = WIDE("progressValueString");
inline constexpr WCHAR kProgressStatusKey[] = WIDE("progressStatus");

// The host's progress as this version reads it: the fields past its size
// are left zero. Read only after CheckProgress has passed.
BrevanoteProgress ProgressOfThisVersion(const BrevanoteProgress& host) noexcept;

// E_INVALIDARG for a size below the first version's or a value neither in
// 0.0 to 1.0 nor BREVANOTE_PROGRESS_INDETERMINATE (NaN among them).
HRESULT CheckProgress(const BrevanoteProgress& host) noexcept;

// The platform's form of the value: a fraction in the invariant form
// ("0.4", "1", at most four decimals, never a locale's comma) or
// "indeterminate".
WideString ProgressValueText(double value);

// What valueStringOverride shows: the host's value text, else the
// percentage that the platform itself shows for the value ("40%"; empty
// for an indeterminate bar). The attribute is always bound, so that an
// update can give a text where the first values had none.
WideString ProgressValueString(const BrevanoteProgress& progress);

// The next sequence number of the program's data: tenths of a second since
// 2025-01-01 UTC, and above every number this process gave before, so that
// a later update, also one of a later process, always outranks an earlier.
UINT32 NextProgressSequence() noexcept;

// A new NotificationData holding the value, value string and status under
// their keys, with this sequence number. Raises ToastException.
InterfaceRef<winrt_toast::INotificationData> MakeProgressData(const BrevanoteProgress& progress,
                                                              UINT32 sequence);
