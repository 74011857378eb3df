// What a person sees of a toast's content, and what its attributes ask for.
#pragma once

#include "platform/platform.h"
#include "platform/toast_desktop_hints.h"

#include <utility>
#include <vector>

namespace standin {

// What the user entered, input id and value, in the order of the inputs.
using InputValues = std::vector<std::pair<WideString, WideString>>;

struct ContentView {
  struct Action {
    WideString label;
    WideString arguments;
    WideString inputId; // hint-inputId: the input it sits beside; empty: none
  };
  struct Choice {
    WideString id;
    WideString label; // "content"
  };
  struct Input {
    WideString id;
    WideString type; // "text" or "selection"
    WideString title;
    WideString placeholder;  // placeHolderContent
    WideString defaultValue; // defaultInput
    std::vector<Choice> choices;
  };
  std::vector<WideString> texts; // each "text" element's text, in document order, but the attribution
  WideString image;              // the toast's picture's "src" (xml_dom.h); empty without one
  WideString heroImage;          // the "image" placed as hero
  WideString appLogo;            // the program's logo in the appLogoOverride place; empty: none
  bool appLogoCircle = false;    // hint-crop="circle" on it
  WideString attribution;        // the "text" placed as attribution
  WideString launch;             // <toast launch>
  WideString duration;           // <toast duration>
  WideString scenario;           // <toast scenario>
  bool silent = false;           // <audio silent="true">
  // The "progress" element with its bound values resolved from the toast's
  // data: value a fraction ("0.4") or "indeterminate".
  struct Progress {
    bool present = false;
    WideString title;
    WideString value;
    WideString valueText; // valueStringOverride; empty: the percentage
    WideString status;
  };
  Progress progress;
  std::vector<Input> inputs;   // the "input" elements of <actions>, in order
  std::vector<Action> actions; // the buttons, in order
  // Not content, but what a presenter needs beside it.
  WideString tag;               // empty: none
  WideString group;             // empty: none
  INT64 expiresAt = 0;          // 100-ns ticks since 1601 UTC; 0: the platform's own
  INT64 expiresAfterMs = 0;     // the same as milliseconds from when it was set
  bool expiresOnReboot = false; // not to be kept past the session: transient
  WideString category;          // empty: none (the native platform's own)
  bool highPriority = false;    // ToastNotificationPriority High
  bool lowPriority = false;     // the native platform's own: urgency low
  bool neverExpires = false;    // stays until the user acts, with or without a button
  bool noDefaultAction = false; // a click on the body activates nothing
  bool bodyMarkup = false;      // the body is the server's markup, sent as it stands
  // The host's own hints of the Notify call (platform/toast_desktop_hints.h).
  struct Hint {
    WideString name;
    DesktopHintType type = DesktopHintType::String;
    WideString text;
    INT64 integer = 0;
    double real = 0;
  };
  std::vector<Hint> hints;
};

} // namespace standin
