// Everything a host touches in brevanote.hpp, in C++17 and C++20: compiled
// (not linked) by check_header.sh under every compiler a host may use,
// with warnings as errors, and by the MSVC-ABI hosts' build (msvc/).
#include "brevanote.hpp"

#include <chrono>
#include <exception>
#include <string>

int UseEverything();
int UseEverything() {
  try {
    if (brevanote::isLaunchedByToast() || brevanote::isMetroMode()) {
      return 0;
    }
    brevanote::Session session{
        brevanote::Options{u"Kettle"}
            .shortcutPolicy(brevanote::ShortcutPolicy::Create)
            .appUserModelId("Tealeaf.Kettle")
            .displayName(u"Kettle")
            .iconPath(BREVANOTE_TEXT("C:\\kettle.ico"))
            .activator(u"{6F1C5A7E-2B4D-4E8A-9C3F-1D2E3F4A5B6C}", brevanote::ActivatorRegistration::Installed)
            .activatorArguments("--toast")
            .desktopEntry(std::string("tealeaf-kettle"))
            .onEvent([](const brevanote::Event& event) {
              if (event.kind == ToastEventKind::Activated && !event.clickAfterExit) {
                (void)event.input(u"reply");
                (void)event.argumentsUtf8();
              } else if (event.reason == brevanote::DismissalReason::TimedOut) {
                event.toast.remove();
              }
            })
            .onHandlerError([](std::exception_ptr) {})};
    brevanote::Session moved{std::move(session)};
    const brevanote::ShownToast shown = moved.show(
        brevanote::Toast{u"Tea", std::string_view("is ready")}
            .button(u"Pour", u"pour")
            .button(u"Send", u"send", u"reply")
            .input(brevanote::Input::textBox(u"reply").title(u"Reply").placeholder(u"...").defaultValue(""))
            .input(brevanote::Input::selection(u"cups").choice(u"1", u"One").defaultValue(u"1"))
            .image(u"C:\\tea.png")
            .heroImage(u"C:\\hero.png")
            .appLogo(u"C:\\logo.png", true)
            .attribution(u"via Kettle")
            .launchArguments(u"open")
            .tag(u"pot")
            .group(u"kitchen")
            .expiry(std::chrono::minutes(10))
            .neverExpire(false)
            .duration(brevanote::Duration::Long)
            .scenario(brevanote::Scenario::Reminder)
            .priority(brevanote::Priority::High)
            .silent()
            .category(u"im.received")
            .transient()
            .progress(brevanote::Progress{0.5}.valueText(u"1/2").status(u"Pouring").title(u"Cups")));
    if (!shown.updateProgress(brevanote::Progress::indeterminate())) {
      return 1;
    }
    brevanote::updateProgress(u"pot", std::nullopt, brevanote::Progress{1.0});
    brevanote::removeToastsByTag(u"pot", u"kitchen");
    brevanote::removeToastGroup(u"kitchen");
    brevanote::removeAllToasts();
    const brevanote::Capabilities capabilities = brevanote::capabilities();
    return brevanote::notificationSetting() == brevanote::NotificationSetting::Enabled && capabilities.inputs
               ? 1
               : 0;
  } catch (const brevanote::Error& error) {
    return error.code() == brevanote::kErrorAlreadyInitialized && !error.platformText().empty() ? 2 : 3;
  }
}
