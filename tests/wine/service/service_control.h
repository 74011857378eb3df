/*
 * The stand-in notification service built as a Windows DLL, for hosts under
 * Wine: the control surface that a host test calls as plain C functions.
 * The service itself is reached the way Windows reaches one, through
 * DllGetActivationFactory (and DllGetClassObject for the shell's
 * application visibility), once registered in the prefix.
 */
#ifndef BREVANOTE_STANDIN_SERVICE_CONTROL_H
#define BREVANOTE_STANDIN_SERVICE_CONTROL_H

#include <stddef.h> /* NOLINT(modernize-deprecated-headers): a C interface */

#if defined(BREVANOTE_STANDIN_SERVICE_BUILDING)
#define STANDIN_SERVICE_API __declspec(dllexport)
#else
#define STANDIN_SERVICE_API __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* Toast events, as the platform raises them. */
enum StandinEvent { StandinActivated = 0, StandinDismissed = 1, StandinFailed = 2 };

/* What is still alive in the service. */
typedef struct StandinCounts { /* NOLINT(modernize-use-using): a C interface */
  long objects;
  long handlers;
} StandinCounts;

/* A clean slate: no faults, empty logs, nothing on screen, nothing held,
 * test mode on. */
STANDIN_SERVICE_API void StandinReset(void);

/* The nth call (1-based, from now) of the named operation fails with hr;
 * with fromThenOn every later call fails too. "*" names every operation. */
STANDIN_SERVICE_API void StandinFailCall(const char* operation, unsigned nth, long hr, int fromThenOn);

/* Raises the event on the latest toast on screen, on a platform thread of
 * the service's own, and waits for the delivery to end. detail is the
 * dismissal reason or the failure's code. 0 when no toast is on screen. */
STANDIN_SERVICE_API int StandinDeliverToLatest(int event, long detail);

/* From now on every successful Show raises the event on the toast it
 * showed, on a platform thread, before Show returns. -1 stops it. */
STANDIN_SERVICE_API void StandinDeliverOnShow(int event);

/* Keeps the latest toast on screen alive in the service, so that an event
 * can reach it after the module has let it go. 0 when none is on screen. */
STANDIN_SERVICE_API int StandinHoldLatest(void);
/* Raises the event on the held toast on a platform thread, then lets it
 * go. 0 when none is held. */
STANDIN_SERVICE_API int StandinDeliverToHeld(int event, long detail);

/* The shell's application visibility as IsMetroMode sees it: whether the
 * service exists, whether the Start screen is visible, and the
 * MONITOR_APP_VISIBILITY of the monitor (every monitor Wine reports stands
 * for the one of the scene). StandinReset restores: there, not visible,
 * MAV_NO_APP_VISIBLE (1). */
STANDIN_SERVICE_API void StandinSetVisibility(int available, int launcherVisible, int mode);

/* Raises Activated on the latest toast on screen with these arguments (a
 * button's), as StandinDeliverToLatest does. */
STANDIN_SERVICE_API int StandinActivateLatest(const wchar_t* arguments);
/* The same with what the user entered: count input ids and their values,
 * which the event's arguments hand out as UserInput (0 inputs: arguments
 * without it, as before Windows 10 1903). */
STANDIN_SERVICE_API int StandinActivateLatestWithInputs(const wchar_t* arguments, const wchar_t* const* ids,
                                                        const wchar_t* const* values, unsigned count);

/* From now on every Show is refused with hr, and the refusal leaves words
 * (null: none) in the showing thread's error object, as the platform's own
 * text for hr; 0 shows again. StandinReset ends it. */
STANDIN_SERVICE_API void StandinRefuseShows(long hr, const wchar_t* words);

/* Toasts of the module's application identity in the notification history. */
STANDIN_SERVICE_API unsigned StandinInHistory(void);

/* What every notifier's Setting answers (a NotificationSetting). */
STANDIN_SERVICE_API void StandinSetSetting(int setting);

/* Toasts on screen now. */
STANDIN_SERVICE_API unsigned StandinOnScreen(void);

/* Whether the latest toast on screen was set to expire on reboot (its
 * IToastNotification6 property): 1 or 0; -1 when none is on screen. */
STANDIN_SERVICE_API int StandinLatestExpiresOnReboot(void);

/* The latest toast on screen's IToastNotification4 Priority (0 Default, 1
 * High); -1 when none is on screen. */
STANDIN_SERVICE_API int StandinLatestPriority(void);
/* What the screen answers to an update of a toast on it, a
 * NotificationUpdateResult (0 succeeded, 1 failed, 2 not found);
 * StandinReset restores 0. */
STANDIN_SERVICE_API void StandinSetUpdateResult(int result);
/* Gives the latest toast on screen's data this sequence number, as a newer
 * update would; 0 when none is on screen or its number is higher. */
STANDIN_SERVICE_API int StandinRenumberLatest(unsigned sequence);

/* Texts, one line per entry, written to buffer (always terminated when
 * capacity > 0); the result is the length the whole text needs.
 * Screen log lines: "shown <toast> <app id> <xml>", "hidden <toast> <app id>"
 * or "updated <toast> <app id> <value>|<value text>|<status>|<title>",
 * where <toast> numbers the toasts in the order the log first saw them. */
STANDIN_SERVICE_API size_t StandinScreenLog(char* buffer, size_t capacity);
STANDIN_SERVICE_API size_t StandinCallLog(char* buffer, size_t capacity);
/* What calls were given, where their names alone do not say enough: e.g.
 * "put_Data <sequence> <key>=<value> ..." and "UpdateWithTagAndGroup <tag>
 * <group> <sequence> <key>=<value> ...", the keys in order. */
STANDIN_SERVICE_API size_t StandinArgumentLog(char* buffer, size_t capacity);
STANDIN_SERVICE_API size_t StandinUnexpectedCalls(char* buffer, size_t capacity);

STANDIN_SERVICE_API void StandinLive(StandinCounts* counts);

#if defined(__cplusplus)
}
#endif

#endif /* BREVANOTE_STANDIN_SERVICE_CONTROL_H */
