// The native stand-in's presentation on a Linux desktop: toasts go to the
// notification server of the session bus (the freedesktop Desktop
// Notifications protocol), and what the server reports comes back as the
// toast's events. Native only.
//
// Which thread does what: session_bus.h's header comment.
#pragma once

#include "brevanote.h"
#include "platform/platform.h"
#include "platform/standin/notifications/presenter.h"
#include "platform/winrt_notifications.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace standin {

// Show's answers when the server cannot take the toast: no server
// answered, the server did not answer in time, it answered with an error.
inline constexpr HRESULT kNoNotificationServer = BREVANOTE_ERROR_SERVICE_NOT_ACTIVE;
inline constexpr HRESULT kNotificationServerTimedOut = BREVANOTE_ERROR_TIMEOUT;
inline constexpr HRESULT kNotificationRefused = BREVANOTE_ERROR_REQUEST_REFUSED;

// Connects to the session bus and looks for a notification server there.
// True when the desktop presentation can be used; `description` then names
// the server (by its name and version when `nameTheServer`, which costs a
// call), else says why not.
bool OpenDesktopNotifications(std::string& description, bool nameTheServer);

// Puts the toast up on the server, waiting for its answer for at most the
// answer wait (10 s unless set): a later answer fails the Show with
// kNotificationServerTimedOut, and the toast it names is closed again.
HRESULT ShowOnDesktop(PresentedToast& toast, const ContentView& content, const std::string& appId);
// Asks the server to close the toast; its close comes back as an event.
void HideFromDesktop(const PresentedToast* toast);

// The history removed the program's toasts with this tag and group (null:
// any): those that earlier processes left on the server go too.
void RemoveFromDesktop(const std::string& appId, const WideString* tag, const WideString* group);

// Moves the progress bar of a toast with a progress bar in place: this
// process's `toast` (null: this process shows none with these labels),
// else the one another process of the program showed, found in the file
// of shown labels. *result is 0 (succeeded), 1 (failed) or 2 (not found:
// gone, closed, activated, or without a progress bar). An update of this
// process's toast is not waited for: it goes out at once, or, while an
// update is in flight, at that one's answer, the latest one winning. One
// of another process's toast waits for the server as Show does.
HRESULT UpdateProgressOnDesktop(const PresentedToast* toast, const std::string& appId, const WideString& tag,
                                const WideString& group, const ContentView::Progress& progress,
                                INT32* result);

void SetShowAnswerWait(std::chrono::milliseconds wait);

// Enabled while a notification server is on the bus, else
// kNoNotificationServer.
HRESULT DesktopSetting(winrt_toast::NotificationSetting* value);

// The kToastCapability bits of the server on the bus, asked now: inputs
// where it shows a reply field ("inline-reply"). Without a server, or
// when it does not answer, Show's failures.
HRESULT DesktopCapabilities(UINT32* capabilities);

// How many of the server's signals were ignored because their arguments
// were not the protocol's; for debugging a faulty server.
std::uint64_t IgnoredDesktopSignals();

} // namespace standin
