/*
 * Brevanote: toast notifications for desktop host programs.
 *
 * The host loads Brevanote.dll (libBrevanote.so on Linux), calls
 * InitializeToasts once with its callback, ShowToast for each toast,
 * HideToast to take one down and UnInitializeToasts at the end.
 * Strings are zero-terminated UTF-16 and are read during the call only.
 *
 * Usable from C (C89 on) and C++ (C++11 on).
 */
#ifndef BREVANOTE_H
#define BREVANOTE_H

#include "brevanote_version.h"

#include <stddef.h> /* wchar_t, which C has only as a typedef; offsetof */
#include <stdint.h>

#if defined(_WIN32)
/* The exports are __stdcall on 32-bit Windows and undecorated in the
 * export table; x64 has a single calling convention. */
#define BREVANOTE_CALL __stdcall
typedef wchar_t BrevanoteChar;
typedef long BrevanoteHRESULT;
#else
#define BREVANOTE_CALL
#if defined(__cplusplus)
typedef char16_t BrevanoteChar;
#else
typedef uint_least16_t BrevanoteChar;
#endif
typedef int32_t BrevanoteHRESULT;
#endif

/* A string literal of BrevanoteChar: BREVANOTE_TEXT("Tea") is L"Tea" on
 * Windows and u"Tea" elsewhere (C11 or C++11). */
#if defined(_WIN32)
#define BREVANOTE_TEXT(literal) L##literal
#else
#define BREVANOTE_TEXT(literal) u##literal
#endif

#if defined(BREVANOTE_BUILDING)
#if defined(_WIN32)
#define BREVANOTE_API
#else
#define BREVANOTE_API __attribute__((visibility("default")))
#endif
#else
#define BREVANOTE_API
#endif

/* Identifier of a shown toast, handed back in every event for it. */
typedef uint32_t ToastId;

/* What happened to a toast; no other value is ever passed. */
#if defined(__cplusplus)
enum class ToastEventKind : int32_t {
  Activated = 0, /* the user clicked or touched the toast */
  Dismissed = 1, /* the toast went away, for whatever reason */
  Failed = 2     /* the platform could not show the toast */
};
/* The same codes as plain integers, as OnToastEvent receives them. */
constexpr int32_t ToastEventActivated = static_cast<int32_t>(ToastEventKind::Activated);
constexpr int32_t ToastEventDismissed = static_cast<int32_t>(ToastEventKind::Dismissed);
constexpr int32_t ToastEventFailed = static_cast<int32_t>(ToastEventKind::Failed);
#else
enum ToastEventKind {
  ToastEventActivated = 0, /* the user clicked or touched the toast */
  ToastEventDismissed = 1, /* the toast went away, for whatever reason */
  ToastEventFailed = 2     /* the platform could not show the toast */
};
#endif

#if defined(__cplusplus)
/*
 * Implemented by the host. The module calls only the first entry of its
 * table of virtual functions, so OnToastEvent must be the first virtual
 * function: a virtual destructor declared before it would move it.
 * OnToastEvent runs on a thread of the platform's choosing with the
 * module's lock held; it may call the exports on that same thread.
 * No exception may escape it: x64 drops one, but on x86 the host's unwinder
 * cannot cross the module's frames and the process ends.
 */
struct ToastCallback {
  virtual void OnToastEvent(ToastId id, int32_t kind) = 0;

protected:
  ~ToastCallback() = default;
};
#else
/*
 * A C host builds the object as a struct whose first member points to a
 * one-entry function table. On 32-bit Windows the module makes a member
 * function call (thiscall: the object in ECX, the callee pops the two
 * arguments). A C function gets exactly that as __fastcall with an unused
 * second parameter, which lands in EDX: declare the entry with
 * BREVANOTE_CALLBACK and BREVANOTE_CALLBACK_PAD, as the table below does
 * (BREVANOTE_CALLBACK_PAD_UNUSED() in the body keeps compilers quiet).
 */
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define BREVANOTE_CALLBACK __fastcall
#define BREVANOTE_CALLBACK_PAD void *unusedEdx,
#define BREVANOTE_CALLBACK_PAD_UNUSED() ((void)unusedEdx)
#else
#define BREVANOTE_CALLBACK
#define BREVANOTE_CALLBACK_PAD
#define BREVANOTE_CALLBACK_PAD_UNUSED() ((void)0)
#endif
struct ToastCallback;
typedef struct ToastCallbackVtbl {
  void(BREVANOTE_CALLBACK* OnToastEvent)(struct ToastCallback* self, BREVANOTE_CALLBACK_PAD ToastId id,
                                         int32_t kind);
} ToastCallbackVtbl;
typedef struct ToastCallback {
  const ToastCallbackVtbl* lpVtbl;
} ToastCallback;
#endif

/*
 * The second interface, beside the five exports above. Every struct begins
 * with its own size: the host sets `size` to sizeof the struct it was
 * compiled with, so that later versions can grow a struct at its end.
 * Strings and pointers are read during the call only. After each
 * initialization a host uses one interface or the other; both share the
 * one table of toasts and the one id counter.
 */

/* Shortcut policy of InitializeToastsWithOptions. */
enum BrevanoteShortcutPolicy {
  BrevanoteShortcutCreate = 0,          /* create or replace it, as InitializeToasts does */
  BrevanoteShortcutRequireExisting = 1, /* the host installs its own; fail when it is absent */
  BrevanoteShortcutNone = 2             /* touch no shortcut and no setting */
};

/* Who writes the activator's class registration (BrevanoteOptions). */
enum BrevanoteActivatorRegistration {
  /* The module, for the current user, at each initialization:
   * HKEY_CURRENT_USER\Software\Classes\CLSID\{clsid}\LocalServer32 names
   * the running executable (quoted) and activatorArguments, and the
   * identity's key under Software\Classes\AppUserModelId gets
   * CustomActivator. */
  BrevanoteActivatorRegisterPerUser = 0,
  /* The host's installer did: the module writes nothing for the class and
   * only registers the running process as its server. */
  BrevanoteActivatorInstalled = 1
};

/* Why a toast went away (BrevanoteToastEvent.reason of a Dismissed event). */
enum BrevanoteDismissalReason {
  BrevanoteDismissalUnknown = -1,          /* the platform did not tell */
  BrevanoteDismissalUserCanceled = 0,      /* the user closed it */
  BrevanoteDismissalApplicationHidden = 1, /* the program took it down */
  BrevanoteDismissalTimedOut = 2           /* it expired */
};

enum BrevanoteToastDuration { BrevanoteDurationDefault = 0, BrevanoteDurationLong = 1 };

enum BrevanoteToastScenario {
  BrevanoteScenarioDefault = 0,
  BrevanoteScenarioReminder = 1, /* stays until the user acts */
  BrevanoteScenarioAlarm = 2,
  BrevanoteScenarioUrgent = 3
};

/* GetNotificationSetting's answers. */
enum BrevanoteNotificationSetting {
  BrevanoteNotificationsEnabled = 0,
  BrevanoteNotificationsDisabledForApplication = 1,
  BrevanoteNotificationsDisabledForUser = 2,
  BrevanoteNotificationsDisabledByGroupPolicy = 3,
  BrevanoteNotificationsDisabledByManifest = 4
};

/* The most buttons one toast can carry. */
#define BREVANOTE_MAX_BUTTONS 5

/* The longest tag or group (the platform's own limit, from Windows 10
 * build 15063 on) and the longest category a toast may have, in UTF-16
 * units without the terminating 0; a longer one is refused with
 * BREVANOTE_E_INVALIDARG. */
#define BREVANOTE_MAX_LABEL_LENGTH 64
#define BREVANOTE_MAX_CATEGORY_LENGTH 64

/*
 * The failure codes that the module returns of its own (beside the codes
 * of the platform that it passes on), each under the system's name for it
 * after the prefix BREVANOTE_; the ERROR_ ones are the HRESULT of that
 * Win32 error, as HRESULT_FROM_WIN32 makes it.
 */
#if defined(__cplusplus)
#define BREVANOTE_HRESULT_OF(bits) static_cast<BrevanoteHRESULT>(bits)
#else
#define BREVANOTE_HRESULT_OF(bits) ((BrevanoteHRESULT)(bits))
#endif
/* An argument was refused (the checks of each export). */
#define BREVANOTE_E_INVALIDARG BREVANOTE_HRESULT_OF(0x80070057UL)
/* A failure that has no code of its own, e.g. a Failed event's when the
 * platform gave none. */
#define BREVANOTE_E_FAIL BREVANOTE_HRESULT_OF(0x80004005UL)
/* InitializeToastsWithOptions with BrevanoteShortcutRequireExisting: no
 * shortcut of that name. */
#define BREVANOTE_ERROR_FILE_NOT_FOUND BREVANOTE_HRESULT_OF(0x80070002UL)
/* GetLastToastErrorText: the buffer is too short; initialization: a path
 * of the shortcut would be too long. */
#define BREVANOTE_ERROR_INSUFFICIENT_BUFFER BREVANOTE_HRESULT_OF(0x8007007AUL)
/* Initialization: a link inside the Programs folder would put the
 * shortcut outside it. */
#define BREVANOTE_ERROR_REPARSE_POINT_ENCOUNTERED BREVANOTE_HRESULT_OF(0x8007112BUL)
/* UpdateToastProgress: no shown toast of the program has that tag and
 * group (it was never shown, is gone, or the user closed it). */
#define BREVANOTE_ERROR_NOT_FOUND BREVANOTE_HRESULT_OF(0x80070490UL)
/* Linux: no notification server answered on the session bus (or there is
 * no session bus), so a toast cannot be shown. */
#define BREVANOTE_ERROR_SERVICE_NOT_ACTIVE BREVANOTE_HRESULT_OF(0x80070426UL)
/* Linux: the notification server did not answer in time. */
#define BREVANOTE_ERROR_TIMEOUT BREVANOTE_HRESULT_OF(0x800705B4UL)
/* Linux: the notification server answered with an error (its words are
 * GetLastToastErrorText's). */
#define BREVANOTE_ERROR_REQUEST_REFUSED BREVANOTE_HRESULT_OF(0x800710E0UL)

/*
 * The settings root key under HKEY_CURRENT_USER, which the host's
 * installer creates: the module only opens it, and without it remembers
 * no shortcut and writes it anew at every initialization. As plain
 * ASCII and as BrevanoteChar (a BREVANOTE_TEXT literal: on Linux C11 or
 * C++11).
 */
#define BREVANOTE_SETTINGS_ROOT_KEY_ASCII "Software\\ZalvorinkLab\\protected\\TXD13"
#define BREVANOTE_TEXT_OF_MACRO(name) BREVANOTE_TEXT(name)
#define BREVANOTE_SETTINGS_ROOT_KEY BREVANOTE_TEXT_OF_MACRO(BREVANOTE_SETTINGS_ROOT_KEY_ASCII)

/* What the user entered in one input of the toast: its id and the text
 * typed, or the id of the choice picked. */
typedef struct BrevanoteInputValue {
  const BrevanoteChar* id;
  const BrevanoteChar* value;
} BrevanoteInputValue;

/* BrevanoteToastEvent.flags. */
enum BrevanoteEventFlags {
  /* An Activated event that came through the program's activator for a
   * toast that no toast of this initialization matches: one shown by an
   * earlier run, clicked after that run had exited or while this one was
   * starting (the click may have started it, see IsLaunchedByToast). Its
   * id is 0, which no shown toast has. */
  BrevanoteEventClickAfterExit = 1
};

/* One event, as the handler receives it. Valid during the call only. */
typedef struct BrevanoteToastEvent {
  uint32_t size;
  ToastId id;
  int32_t kind;                   /* ToastEventActivated, ToastEventDismissed or ToastEventFailed */
  int32_t reason;                 /* a BrevanoteDismissalReason; -1 unless Dismissed */
  BrevanoteHRESULT errorCode;     /* when Failed a failure's code, the platform's or E_FAIL; else 0 */
  const BrevanoteChar* arguments; /* when Activated: the button's arguments, or the launch
                                     arguments for a click on the toast; never null */
  /* The second version's fields. The module always passes its own size: a
   * handler reads them when event->size is at least
   * BREVANOTE_TOAST_EVENT_SIZE_V2. */
  uint32_t flags;                    /* BrevanoteEventFlags, or-ed */
  const BrevanoteInputValue* inputs; /* when Activated: what the user entered, inputCount
                                        pairs (non-null when inputCount > 0) */
  uint32_t inputCount;
} BrevanoteToastEvent;

/* sizeof(BrevanoteToastEvent) of the first version, which ended at
 * `arguments`, and of the second. */
#define BREVANOTE_TOAST_EVENT_SIZE_V1 (offsetof(BrevanoteToastEvent, flags))
#define BREVANOTE_TOAST_EVENT_SIZE_V2 (offsetof(BrevanoteToastEvent, inputCount) + sizeof(uint32_t))

/* The host's event handler: a plain function, __stdcall on 32-bit Windows.
 * It runs on a thread of the platform's choosing with the module's lock
 * held, and may call the exports on that same thread. */
typedef void(BREVANOTE_CALL* BrevanoteEventHandler)(void* context, const BrevanoteToastEvent* event);

typedef struct BrevanoteOptions {
  uint32_t size;                     /* sizeof(BrevanoteOptions) */
  const BrevanoteChar* shortcutName; /* the shortcut's file name without ".lnk"; may be null
                                        with BrevanoteShortcutNone */
  int32_t shortcutPolicy;            /* a BrevanoteShortcutPolicy */
  BrevanoteEventHandler handler;     /* may be null: no events */
  void* context;                     /* handed to every call of handler */
  /* The second version's fields: the program's own identity. A host built
   * with the first passes the first version's size
   * (BREVANOTE_OPTIONS_SIZE_V1) and they count as absent, as does a field
   * that `size` does not cover whole. */
  const BrevanoteChar* appUserModelId; /* the AppUserModelID of the program's toasts, e.g.
                                          "Tealeaf.Kettle" (company, product, optional sub
                                          product and version, dotted): 1 to 128 characters,
                                          none of them a space, a control character or a
                                          backslash. Null or empty: the identity that every
                                          host without one shares, as InitializeToasts uses */
  const BrevanoteChar* displayName;    /* the name toasts are shown under; null or empty:
                                          none (the shortcut's name). Needs appUserModelId */
  const BrevanoteChar* iconPath;       /* full path of the program's icon; null or empty:
                                          none. Needs appUserModelId */
  /* The third version's fields: clicks after the program has exited
   * (Windows), and the desktop file (Linux). */
  const BrevanoteChar* activatorClsid;     /* the CLSID of the program's toast activator, in
                                              the registry's form
                                              "{01234567-89AB-CDEF-0123-456789ABCDEF}" (either
                                              case); null or empty: none. Needs
                                              appUserModelId */
  const BrevanoteChar* activatorArguments; /* the words after the executable's path that COM
                                              starts the program with (it adds "-Embedding"
                                              after them); null or empty: none */
  int32_t activatorRegistration;           /* a BrevanoteActivatorRegistration */
  const BrevanoteChar* desktopEntry;       /* Linux: the program's desktop file name without
                                              ".desktop" (the "desktop-entry" hint), at most
                                              255 characters, no '/' or control character;
                                              null or empty: none. Windows: checked, not
                                              used */
} BrevanoteOptions;

/* sizeof(BrevanoteOptions) of the first version, which ended at `context`:
 * 40 on 64-bit, 20 on 32-bit platforms; and of the second, which ended at
 * `iconPath`: 64 and 32. */
#define BREVANOTE_OPTIONS_SIZE_V1 (offsetof(BrevanoteOptions, appUserModelId))
#define BREVANOTE_OPTIONS_SIZE_V2 (offsetof(BrevanoteOptions, activatorClsid))

typedef struct BrevanoteButton {
  const BrevanoteChar* label;
  const BrevanoteChar* arguments; /* what the event carries when it is pressed */
} BrevanoteButton;

/* The most inputs one toast can carry, and the most choices of one
 * selection. */
#define BREVANOTE_MAX_INPUTS 5
#define BREVANOTE_MAX_CHOICES 5

enum BrevanoteInputType {
  BrevanoteInputText = 0,     /* a text box */
  BrevanoteInputSelection = 1 /* a list of choices, one of them picked */
};

typedef struct BrevanoteChoice {
  const BrevanoteChar* id;    /* what the event carries when it is picked; required */
  const BrevanoteChar* label; /* what the user sees; required */
} BrevanoteChoice;

typedef struct BrevanoteInput {
  const BrevanoteChar* id;           /* required, at most 64 characters, unique in the toast */
  int32_t type;                      /* a BrevanoteInputType */
  const BrevanoteChar* title;        /* shown above it; null or empty: none */
  const BrevanoteChar* placeholder;  /* a text box's text while it is empty; null or empty:
                                        none */
  const BrevanoteChar* defaultValue; /* a text box's first text, or the id of the choice
                                        picked at first; null or empty: none */
  const BrevanoteChoice* choices;    /* a selection's choiceCount choices, 1 to
                                        BREVANOTE_MAX_CHOICES; a text box has none */
  uint32_t choiceCount;
} BrevanoteInput;

enum BrevanoteToastPriority {
  BrevanotePriorityDefault = 0,
  BrevanotePriorityLow = 1, /* Linux: urgency low; Windows: as Default */
  BrevanotePriorityHigh = 2 /* Windows (10 1703 on): ToastNotificationPriority High;
                               Linux: urgency critical */
};

/* The value of an indeterminate progress bar: it moves without telling
 * how far it is. */
#define BREVANOTE_PROGRESS_INDETERMINATE (-1.0)

/* A toast's progress bar, as shown and as each update changes it. */
typedef struct BrevanoteProgress {
  uint32_t size;                  /* sizeof(BrevanoteProgress) */
  double value;                   /* 0.0 to 1.0, or BREVANOTE_PROGRESS_INDETERMINATE */
  const BrevanoteChar* valueText; /* shown for the value, e.g. "3/10 files"; null or
                                     empty: the platform's percentage */
  const BrevanoteChar* status;    /* below the bar, e.g. "Downloading"; null: empty */
  const BrevanoteChar* title;     /* above the bar; null or empty: none. Set when the
                                     toast is shown; an update leaves it */
} BrevanoteProgress;

/* The most desktop hints one toast can carry. */
#define BREVANOTE_MAX_DESKTOP_HINTS 32

/* The D-Bus type a desktop hint's value is sent as. */
enum BrevanoteDesktopHintType {
  BrevanoteHintString = 0,  /* "s": the value as it stands */
  BrevanoteHintInt32 = 1,   /* "i" */
  BrevanoteHintDouble = 2,  /* "d" */
  BrevanoteHintByte = 3,    /* "y": 0 to 255 */
  BrevanoteHintBoolean = 4, /* "b": "true", "false", "1" or "0" */
  BrevanoteHintInt16 = 5,   /* "n" */
  BrevanoteHintUInt16 = 6,  /* "q" */
  BrevanoteHintUInt32 = 7,  /* "u" */
  BrevanoteHintInt64 = 8,   /* "x" */
  BrevanoteHintUInt64 = 9   /* "t" */
};

/* One hint of the freedesktop Notify call ("image-path", "x-kde-origin-name",
 * "value", ...), sent as it is given: it takes the place of any hint of the
 * same name that the module derives from the toast's other fields
 * ("urgency", "category", "transient", "suppress-sound", "image-path",
 * "desktop-entry", "resident"). */
typedef struct BrevanoteDesktopHint {
  const BrevanoteChar* name;  /* required: 1 to 64 characters, none a control
                                 character; unique in the toast */
  int32_t type;               /* a BrevanoteDesktopHintType */
  const BrevanoteChar* value; /* required: the value's text, a number in decimal
                                 (a double as C's strtod reads it, in the "C"
                                 locale, finite) within the type's range; a string
                                 of at most 4096 characters */
} BrevanoteDesktopHint;

/* sizeof(BrevanoteProgress) of its first version, which ends at `title`. */
#define BREVANOTE_PROGRESS_SIZE_V1 (offsetof(BrevanoteProgress, title) + sizeof(const BrevanoteChar*))

typedef struct BrevanoteToast {
  uint32_t size;                        /* sizeof(BrevanoteToast) */
  const BrevanoteChar* title;           /* required */
  const BrevanoteChar* body;            /* required */
  const BrevanoteChar* imagePath;       /* null or empty: no image */
  const BrevanoteChar* attribution;     /* null or empty: none */
  const BrevanoteChar* launchArguments; /* a click on the toast itself; null: none */
  const BrevanoteChar* tag;             /* null or empty: the module chooses one */
  const BrevanoteChar* group;           /* null or empty: the module's group */
  const BrevanoteButton* buttons;       /* buttonCount of them, at most BREVANOTE_MAX_BUTTONS */
  uint32_t buttonCount;
  uint32_t expiryMs; /* gone from the history this long after showing; 0: the
                        platform's own */
  int32_t duration;  /* a BrevanoteToastDuration */
  int32_t scenario;  /* a BrevanoteToastScenario */
  int32_t silent;    /* nonzero: no sound */
  /* The second version's fields. A host built with the first passes the
   * first version's size (BREVANOTE_TOAST_SIZE_V1) and they count as
   * absent. */
  const BrevanoteChar* category; /* the kind of notification, as the freedesktop
                                    categories name it ("email.arrived",
                                    "transfer.complete"); null or empty: none.
                                    Windows toasts have no category: there it
                                    is checked and not used */
  int32_t transient;             /* nonzero: not kept once it leaves the screen.
                                    Linux: the server's "transient" hint; Windows
                                    (10 1903 on): gone from the notification
                                    center at the next restart */
  /* The third version's fields: what the user can enter. */
  const BrevanoteInput* inputs; /* inputCount of them, at most
                                   BREVANOTE_MAX_INPUTS */
  uint32_t inputCount;
  const BrevanoteChar* const* buttonInputIds; /* null, or buttonCount entries: each null or
                                                 the id of an input of this toast, which the
                                                 button then sits beside (a quick reply) */
  /* The fourth version's fields: pictures, priority, persistence and
   * progress. */
  const BrevanoteChar* heroImagePath;       /* a wide picture above the text, full path as
                                               imagePath's (Linux: a name of the icon theme
                                               too); null or empty: none */
  const BrevanoteChar* appLogoPath;         /* a small picture in the program's logo's place,
                                               the same rule; null or empty: none */
  int32_t appLogoCircle;                    /* nonzero: the app logo cropped to a circle
                                               (Windows; Linux draws it as it is) */
  int32_t priority;                         /* a BrevanoteToastPriority */
  int32_t neverExpire;                      /* nonzero: the toast stays until the user acts.
                                               Windows: no expiration (expiryMs must be 0) and,
                                               on a toast with a button, the reminder
                                               scenario; Linux: expire_timeout 0 */
  const struct BrevanoteProgress* progress; /* null: no progress bar */
  /* The fifth version's fields: what only the freedesktop notification
   * protocol has. Windows checks them and does not use them. */
  const struct BrevanoteDesktopHint* desktopHints; /* desktopHintCount of them, at most
                                                      BREVANOTE_MAX_DESKTOP_HINTS */
  uint32_t desktopHintCount;
  int32_t noDefaultAction; /* nonzero: Linux offers no "default" action, so a
                              click on the toast's body activates nothing (as
                              notify-send without actions); Windows: a click there
                              always activates */
  int32_t bodyMarkup;      /* nonzero: the body (and a progress bar's texts) is the
                              freedesktop server's markup ("<b>", "<i>", "<a href>"),
                              sent as it stands, as notify-send sends its body;
                              zero: plain text, escaped for a server that reads
                              markup. Windows shows the body as written */
} BrevanoteToast;

/* sizeof(BrevanoteToast) of the first version, which ended at `silent`:
 * 96 on 64-bit, 56 on 32-bit platforms; and of the second, which ended at
 * `transient`: 112 and 64. */
#define BREVANOTE_TOAST_SIZE_V1 (offsetof(BrevanoteToast, category))
#define BREVANOTE_TOAST_SIZE_V2 (offsetof(BrevanoteToast, inputs))
/* ...and of the third, which ended at `buttonInputIds`. */
#define BREVANOTE_TOAST_SIZE_V3 (offsetof(BrevanoteToast, heroImagePath))
/* ...and of the fourth, which ended at `progress`. */
#define BREVANOTE_TOAST_SIZE_V4 (offsetof(BrevanoteToast, desktopHints))

#if defined(__cplusplus)
extern "C" {
#endif

/* S_OK, E_INVALIDARG (0x80070057) for a null callback or a null or empty
 * shortcut name, or the failing platform code: 0x80010106
 * (RPC_E_CHANGED_MODE) on a thread the host initialized as a multithreaded
 * apartment. The toast platform is not asked for here: where there is none,
 * this succeeds (and writes the shortcut) and ShowToast fails. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL InitializeToasts(struct ToastCallback* callback,
                                                               const BrevanoteChar* shortcutName);

/* Drops the callback, hides every recorded toast, and ends one runtime
 * initialization that InitializeToasts made on the calling thread, if one
 * is still outstanding; the host's own is left alone. */
BREVANOTE_API void BREVANOTE_CALL UnInitializeToasts(void);

/* S_OK and *outId set; E_INVALIDARG for a null outId, title or body;
 * otherwise the failing step's code, *outId untouched: 0x800401F0
 * (CO_E_NOTINITIALIZED) on a thread where neither InitializeToasts nor the
 * host initialized the runtime. imagePath may be null or empty for a
 * text-only toast. lifetime has no effect. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL ShowToast(const BrevanoteChar* title, const BrevanoteChar* body,
                                                        const BrevanoteChar* imagePath, int32_t lifetime,
                                                        ToastId* outId);

/* Takes the toast off the screen if it is still recorded. */
BREVANOTE_API void BREVANOTE_CALL HideToast(ToastId id);

/* 1 when the Start screen, or a Store app on the monitor under the mouse
 * cursor, is in front; 0 otherwise and on any failure. */
BREVANOTE_API unsigned char BREVANOTE_CALL IsMetroMode(void);

/* S_OK; E_INVALIDARG for a null options, a size smaller than
 * BREVANOTE_OPTIONS_SIZE_V1, an unknown policy, a shortcut name null or
 * empty where the policy needs one, an appUserModelId that breaks its rules,
 * or a display name or icon without one; the fields past `size` are not
 * read; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when an existing shortcut
 * is required and absent; otherwise the failing platform code.
 *
 * With an appUserModelId, every toast until the next initialization is
 * shown, hidden, removed from the history and asked about
 * (GetNotificationSetting) under it, and BrevanoteShortcutCreate writes the
 * shortcut declaring it. A shortcut the host installs itself
 * (BrevanoteShortcutRequireExisting or BrevanoteShortcutNone) must declare
 * it. A display name or icon is registered for the identity, under every
 * policy: on Windows as DisplayName and IconUri of
 * HKEY_CURRENT_USER\Software\Classes\AppUserModelId\<appUserModelId>,
 * where Windows shows them for a program without a shortcut. Linux: the
 * display name (else the shortcut's name, else the identity) is the
 * notification's application name, and desktopEntry its "desktop-entry"
 * hint. Any later initialization without an identity, and
 * UnInitializeToasts, go back to the shared one.
 *
 * An activator (activatorClsid; E_INVALIDARG when it is not a CLSID in the
 * registry's form, without an identity, or with an unknown
 * activatorRegistration) lets a click on a toast start the program after
 * it has exited (Windows 10 on). BrevanoteShortcutCreate declares the CLSID
 * in the shortcut (System.AppUserModel.ToastActivatorCLSID) beside the
 * identity; under BrevanoteActivatorRegisterPerUser the class is registered
 * for the current user as that enum tells; and the calling thread registers
 * the process as the class's running server (CoRegisterClassObject,
 * CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE) until the next initialization or
 * UnInitializeToasts, which revoke it; when that registration fails its
 * code is the result, with the rest of the initialization in force and no
 * activator registered. COM runs the class's calls on a
 * thread of its choosing; on a single-threaded apartment (the thread
 * InitializeToasts-style initialization makes) only while that thread
 * pumps messages. Each click then reaches the handler once, as an
 * Activated event with the arguments and the inputs: a click on a toast of
 * this initialization with its id, whether the toast's own event or the
 * activator brings it first; any other with id 0 and
 * BrevanoteEventClickAfterExit. An activation that comes while no handler
 * can take it (after UnInitializeToasts, or with a null handler) is
 * refused (CO_E_SERVER_STOPPING, 0x80080008), so that the system may offer
 * it again, never dropped.
 * Linux: a click after exit cannot reach a program over the desktop's
 * notification protocol; the activator is checked and otherwise unused. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL InitializeToastsWithOptions(const BrevanoteOptions* options);

/* 1 when COM started this process for a toast's activator: the process's
 * command line ends with the word "-Embedding" (or "/Embedding"), which COM
 * adds to the registered command. The host asks it at start, before its
 * initialization, to choose whether to open its window; the click itself
 * arrives as an event once it has initialized with the activator. 0
 * otherwise, and always on Linux. */
BREVANOTE_API int32_t BREVANOTE_CALL IsLaunchedByToast(void);

/* S_OK and *outId set; E_INVALIDARG for a null toast or outId, a size
 * smaller than BREVANOTE_TOAST_SIZE_V1, a null title, body, button label or
 * button arguments, more than BREVANOTE_MAX_BUTTONS buttons, an unknown
 * duration or scenario, a tag or group of more than 64 characters, or a
 * category of more than 64; more than BREVANOTE_MAX_INPUTS inputs, an input
 * without an id, with an id of more than 64 characters or one that another
 * input has, an unknown input type, a selection with no choice or more than
 * BREVANOTE_MAX_CHOICES, a choice without an id or label, a text box with
 * choices, a default choice that is none of the selection's, or a button
 * input id that names no input of the toast; a hero image or app logo
 * path that breaks imagePath's rule, an unknown priority, neverExpire with
 * a nonzero expiryMs, a progress whose size is below sizeof its first
 * version or whose value is neither in 0.0 to 1.0 nor
 * BREVANOTE_PROGRESS_INDETERMINATE, or a progress without a tag (an update
 * finds its toast by tag and group); more than BREVANOTE_MAX_DESKTOP_HINTS
 * desktop hints, desktop hints without an array, a hint without a name or
 * value, whose name breaks its rule or is another hint's, of an unknown type
 * or whose value is not of its type; the fields past `size` are not
 * read; otherwise the
 * failing step's code, *outId untouched. A toast given the tag and group of
 * a shown one replaces it in place, and the module forgets the older one:
 * no later event of the older one reaches the handler. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL ShowToastWithContent(const BrevanoteToast* toast,
                                                                   ToastId* outId);

/* Moves the progress bar of the shown toast with this tag and group (null
 * or empty group: the module's) in place, without showing it anew: its
 * value, value text and status become progress's. Updates are numbered
 * so that a late one never overwrites a newer one, also across processes
 * of the same program. S_OK; E_INVALIDARG for a null or empty tag, a tag or
 * group of more than 64 characters, a null progress or one that breaks
 * ShowToastWithContent's rule; BREVANOTE_ERROR_NOT_FOUND when no shown
 * toast of the program has that tag and group or it has no progress bar
 * (an update never shows a new toast); BREVANOTE_E_FAIL when the platform
 * could not apply it; otherwise the failing platform code.
 * Windows (10 1703 on): the bar's values are bound to the toast's data,
 * which IToastNotifier2::UpdateWithTagAndGroup replaces. Linux: the toast
 * is replaced in place on the server with the "value" hint (0 to 100) and
 * the value text in its body; updates faster than the server takes them
 * are merged, the last one winning; another process of the program finds
 * the toast through the shown labels, as the removals do. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL UpdateToastProgress(const BrevanoteChar* tag,
                                                                  const BrevanoteChar* group,
                                                                  const BrevanoteProgress* progress);

/* Take toasts off the screen and out of the notification history: one by
 * its id, those with a tag (in a group; null or empty: the module's
 * group), a whole group, or all of the program's. Unknown ones are no
 * error. S_OK, or the failing platform code; RemoveToastsByTag answers
 * E_INVALIDARG for a null or empty tag. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL RemoveToast(ToastId id);
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL RemoveToastsByTag(const BrevanoteChar* tag,
                                                                const BrevanoteChar* group);
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL RemoveToastGroup(const BrevanoteChar* group);
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL RemoveAllToasts(void);

/* S_OK with *setting a BrevanoteNotificationSetting; E_INVALIDARG for a
 * null setting; otherwise the code of the platform that could not tell. */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL GetNotificationSetting(int32_t* setting);

/* GetToastCapabilities' answers, or-ed. */
enum BrevanoteCapability {
  /* The platform shows inputs and tells what was entered. Windows: always
   * (the values arrive from Windows 10 1903 on, or through an activator;
   * before, an Activated event carries none). Linux: when the notification
   * server offers "inline-reply"; it then shows a toast's first text box
   * as its reply field, with the button that sits beside it (or the
   * toast's first button) as the submit button, and leaves out the other
   * inputs. Without it a toast is shown without its inputs. */
  BrevanoteCapabilityInputs = 1,
  /* A click after the program has exited can start it (Windows only). */
  BrevanoteCapabilityClickAfterExit = 2
};

/* S_OK with *capabilities the BrevanoteCapability flags of the platform
 * (on Linux, of the notification server, asked at each call);
 * E_INVALIDARG for a null capabilities; otherwise the code of the platform
 * that could not tell (Linux: as for a toast, when no server answers). */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL GetToastCapabilities(uint32_t* capabilities);

/*
 * The platform's own words for why the calling thread's last call of an
 * export failed, e.g. the notification server's error name and message.
 * When the platform gave none, the system's message for the code after
 * the mark "system: " (e.g. "system: Class not registered."), so that a
 * host tells it from the platform's words (where the system has no
 * message for a code the module returns, as Wine for several, the
 * module's own words for it); empty for a code neither knows, and after a
 * call that succeeded.
 * Every other export (either interface) sets it anew on its calling
 * thread: empty on entry, the platform's text when it returns a failure.
 * It is never another thread's and never older than that thread's last
 * export call; this function neither clears nor changes it. A Failed
 * event's code has no text here.
 *
 * Copies the text and a terminating 0 into buffer (capacity characters)
 * and sets *length (length may be null) to the text's whole length in
 * characters, without the terminator. S_OK when all of it fit, also when
 * it is empty; HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) (0x8007007A)
 * when not: buffer then holds as much as fits, terminated and never half
 * of a surrogate pair, and a buffer of *length + 1 takes it all. A null
 * buffer with capacity 0 asks for the length alone; E_INVALIDARG for a
 * null buffer with a capacity above 0.
 */
BREVANOTE_API BrevanoteHRESULT BREVANOTE_CALL GetLastToastErrorText(BrevanoteChar* buffer, uint32_t capacity,
                                                                    uint32_t* length);

#if defined(__cplusplus)
}
#endif

#endif /* BREVANOTE_H */
