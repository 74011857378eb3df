// The stand-in's Windows.UI.Notifications.NotificationData: the values a
// toast's "{key}" attributes are bound to, in an IMap<String, String>, and
// a sequence number. A toast and an update read them through Snapshot.
#pragma once

#include "platform/platform.h"
#include "platform/winrt_notifications.h"

#include <map>

namespace standin {

struct NotificationValues {
  std::map<WideString, WideString> values;
  UINT32 sequence = 0;
};

// The class's activation factory (IActivationFactory: a new empty data).
HRESULT GetNotificationDataFactory(REFIID iid, void** factory);

// The values and sequence of a data the stand-in made; false for any other.
bool SnapshotOf(winrt_toast::INotificationData* data, NotificationValues& snapshot);

// Where value is "{key}", the value under key (empty when it has none);
// anything else as it is.
WideString Resolve(const WideString& value, const std::map<WideString, WideString>& values);

} // namespace standin
