#include "toast_options.h"

// The text says so in its words.
static_assert(BREVANOTE_MAX_LABEL_LENGTH == 64 && BREVANOTE_MAX_CATEGORY_LENGTH == 64);

const char kHelp[] = R"(Usage: brevanote-toast [OPTION...] SUMMARY [BODY]

Shows one toast through the Brevanote module next to this program and
leaves it on screen. A notify-send command line works as it does with
notify-send 0.8: the same output, exit status and notification, so a
script written for notify-send runs unchanged. The module's own options
have long names that notify-send lacks; with --status the program prints
the toast's id ("shown ID") and, when it waits, the toast's fate, which
its exit status also tells:
  activated ID [ARGUMENTS]   a click (ARGUMENTS of --launch) or an action's NAME
  input NAME [TEXT]          after it, one line per --input box: what was
                             typed in it (nothing where nothing was told)
  dismissed ID REASON        REASON: user, timed-out, hidden or unknown
  failed ID CODE             with what the code means

notify-send's options:
  SUMMARY [BODY]             the toast's two lines (SUMMARY is required)
  -u, --urgency LEVEL        low, normal (the default) or critical: the
                             server's urgency hint on Linux; on Windows
                             critical is high priority and the urgent
                             scenario, low is shown as normal
  -t, --expire-time MS       expire this many milliseconds after it is
                             shown; 0: never, it stays until the user acts
                             (Windows: as a reminder when it has a button);
                             -1 (the default): the platform's own time
  -a, --app-name NAME        the program's name on the toast, and on Windows
                             the Start-menu shortcut that declares the
                             toasts' identity (default: on Linux this
                             program's own name as it was started, on
                             Windows "Brevanote Toast")
  -i, --icon ICON            the toast's icon: a file (a value with a "/" or
                             naming a file), or an icon theme's name
                             ("dialog-information"), which the server looks
                             up on Linux; Windows has no icon themes and
                             shows the toast without a name that is no file
  -c, --category TYPE        the kind of toast ("transfer.complete"; 1 to 64
                             characters): the server's category hint on
                             Linux; Windows toasts have none and ignore it
  -e, --transient            not kept once it leaves the screen: the
                             server's transient hint on Linux, out of the
                             notification center at the next restart on
                             Windows (10 1903 on)
  -h, --hint TYPE:NAME:VALUE a hint of the notification, TYPE int, double,
                             string, byte, boolean or variant (one value in
                             GVariant's text: "uint32 5", "@x -3", "'text'").
                             Windows takes urgency, category, transient,
                             suppress-sound and image-path as the toast's
                             and ignores the rest
  -p, --print-id             print the toast's id: a number that -r of a
                             later call takes
  -r, --replace-id ID        in place of the toast that an earlier call
                             showed and printed ID of
  -w, --wait                 wait until the toast is closed
  -A, --action [NAME=]LABEL  a button; pressing it prints NAME (without one,
                             the button's place from 0). Up to 5; implies
                             --wait
  -?, --help                 this text
  -v, --version              the version

The module's own options:
  --status                   print "shown ID", and when waiting the fate,
                             with the exit status that tells it (below)
  --wait=SECONDS             wait at most SECONDS (0 is at once); then the
                             toast is taken down
  --title TEXT, --body TEXT  the two lines, as SUMMARY and BODY
  --image ICON               a picture in the toast (Linux: the image-path
                             hint), a file or an icon theme's name (looked
                             up in the hicolor and Adwaita themes of
                             ~/.icons and the XDG data folders, then
                             /usr/share/pixmaps)
  --hero-image ICON          a wide picture above the text, the same way (Linux:
                             shown as the image when there is no --image)
  --app-logo ICON            a small picture in the program's logo's place, the
                             same way, in the place of --icon
  --app-logo-circle          the app logo cropped to a circle (Windows)
  --input NAME[=PLACEHOLDER] a text box; PLACEHOLDER shows while it is empty.
                             Up to 5; implies --wait; what was typed is
                             printed after the action ("input NAME TEXT").
                             The first --action (else a "Send" button, NAME
                             send) sits beside the first box. On Linux only
                             a server with a reply field ("inline-reply")
                             shows the first box, with that button as its
                             submit button; others show the toast without
                             its boxes
  --launch ARGUMENTS         what a click on the toast itself reports (without
                             it a click on the body activates nothing)
  --attribution TEXT         a line naming where the toast comes from
  --scenario NAME            default, reminder (stays until the user acts),
                             alarm or urgent
  --duration default|long    how long it stays up before going to the history
  --silent                   no sound
  --progress PERCENT         a progress bar at 0 to 100, or "indeterminate";
                             a later --update-progress moves it by the
                             toast's tag (the id printed, or --tag)
  --progress-text TEXT       what the bar's value reads ("3/10 files";
                             default: the percentage)
  --progress-status TEXT     below the bar ("Downloading")
  --progress-title TEXT      above the bar (only when shown)
  --tag TAG, --group GROUP   the toast's own tag and group (1 to 64
                             characters); the id printed is its tag
  --shortcut NAME            the same as --app-name
  --app-id ID                the program's own AppUserModelID
                             ("Tealeaf.Kettle"; 1 to 128 characters, no
                             spaces), which its shortcut declares, so that its
                             toasts, history and setting are apart from every
                             other program's (default: the one shared)
  --remove ID, --remove-tag TAG
                             take the toasts with that tag (in --group, else
                             the module's group) off the screen and out of
                             the history, and show nothing
  --remove-group GROUP       the same for a whole group
  --remove-all               the same for every toast of the identity
  --update-progress PERCENT  move the progress bar of the toast with --tag
                             (or -r ID) and --group that an earlier call
                             showed, in place, with --progress-text and
                             --progress-status, and show nothing
  --setting                  print whether notifications are enabled:
                             enabled, disabled-for-application,
                             disabled-for-user, disabled-by-group-policy or
                             disabled-by-manifest
  --terminal                 show the toast on this terminal (stderr) rather
                             than on the desktop (Linux; no effect on Windows)

Exit status:
  0   shown; after a wait, closed or an action pressed; removed;
      notifications enabled
  1   a command line it cannot take (as notify-send), a missing SUMMARY
  2   an argument that is not valid UTF-8
  3   the module could not be loaded
  4   initialization failed
  5   the toast could not be shown
  6   no notification service: no server on the session bus, or no
      notification platform on this system
  7   notifications are disabled (--setting)
  8   the removal failed
  9   --update-progress: no toast with that tag and group and a progress
      bar is up (never shown, gone, or closed by the user)
  12  the toast failed while waiting (its server went away, for one)
  15  the progress update failed
With --status, after a wait:
  0   still up when --wait=SECONDS ended, and taken down
  10  the toast was activated
  11  the user dismissed it (or the platform gave no reason)
  12  the toast failed
  13  it timed out
  14  a program took it down: a --remove of another call, or on Windows
      its --replace-id (on Linux the server tells no one of a toast
      replaced in place, and the wait goes on)

On Linux the module runs on its stand-in platform and the toast goes to
the notification server of the session bus: a click activates it, closing
it dismisses it. With --terminal the toast is printed on stderr with its
buttons' labels, scenario and category, and times out after --expire-time,
else after about 7 seconds (25 with --duration long;
BREVANOTE_STANDIN_DISPLAY_MS sets both); a reminder, alarm or urgent toast
stays until the wait ends or the process does, as no one can act on it. The
module keeps the server's id of each tagged toast in
$XDG_RUNTIME_DIR/brevanote/, so --replace-id and --remove of a later call
reach a toast that an earlier call left up, until the toast closes or the
server restarts; for a toast with --progress it also keeps what
--update-progress sends again (the bar is the server's "value" hint, which
dunst and xfce4-notifyd draw, and lines in the body).

On Windows the program is the installer of its own toasts: it creates the
settings key HKEY_CURRENT_USER\)" BREVANOTE_SETTINGS_ROOT_KEY_ASCII R"( when
it is absent, so that the module remembers its Start-menu shortcut, and
the platform keeps the tags, so a later call replaces or removes a toast.
)";
