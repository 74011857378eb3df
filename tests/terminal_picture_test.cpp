// The terminal presentation's picture of a toast and how long it stays:
// the whole picture for each part of the content, and the display time
// that each duration, scenario and expiration asks for.
#include "platform/standin/desktop/display_time.h"
#include "platform/standin/desktop/terminal_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using standin::ContentView;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

ContentView Texts(std::u16string title, std::u16string body) {
  ContentView content;
  content.texts = {std::move(title), std::move(body)};
  return content;
}

TEST(TerminalPicture, ShowsTheImageAsAPathAndTheButtonsScenarioAndCategory) {
  ContentView plain = Texts(u"Tea", u"is ready");
  ContentView image = plain;
  image.image = u"file:////etc/hostname";
  ContentView rich = plain;
  rich.scenario = u"reminder";
  rich.category = u"transfer";
  rich.attribution = u"via the kettle";
  rich.actions = {{u"Retry", u"retry"}, {u"Ignore", u""}};
  ContentView categoryAlone = plain;
  categoryAlone.scenario = u"default";
  categoryAlone.category = u"im.received";
  ContentView iconName = plain;
  iconName.image = u"dialog-information";
  ContentView controls = Texts(u"a\x1B[2Jb", u"two\nlines");
  controls.actions = {{u"\x07Ring", u""}};

  const struct {
    const char* label;
    const ContentView& content;
    std::string picture;
  } cases[] = {
      {"texts alone", plain, "+-- toast from App\n  | Tea\n  | is ready\n+--\n"},
      {"an absolute path, not file:////", image,
       "+-- toast from App\n  | Tea\n  | is ready\n  | image: /etc/hostname\n+--\n"},
      {"scenario, category, attribution and buttons", rich,
       "+-- toast from App (reminder, category transfer)\n  | Tea\n  | is ready\n  | via the kettle\n"
       "  | buttons: [Retry] [Ignore]\n+--\n"},
      {"the default scenario unsaid", categoryAlone,
       "+-- toast from App (category im.received)\n  | Tea\n  | is ready\n+--\n"},
      {"an icon name as it stands", iconName,
       "+-- toast from App\n  | Tea\n  | is ready\n  | image: dialog-information\n+--\n"},
      {"nothing acts on the terminal", controls,
       "+-- toast from App\n  | a\xEF\xBF\xBD[2Jb\n  | two\n  | lines\n  | buttons: "
       "[\xEF\xBF\xBDRing]\n+--\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    EXPECT_EQ(standin::TerminalPicture(each.content, "App"), each.picture);
  }
}

TEST(TerminalPicture, ARelativeImageIsShownAsTheFileItNames) {
  ContentView content = Texts(u"Tea", u"");
  content.image = u"file:///pics/cat.png";
  const std::string picture = standin::TerminalPicture(content, "App");
  const std::string wanted =
      "  | image: " + (std::filesystem::current_path() / "pics/cat.png").string() + "\n";
  EXPECT_NE(picture.find(wanted), std::string::npos) << picture;
}

// 100-ns ticks since 1601 this far from now.
INT64 TicksFromNow(milliseconds offset) {
  const auto unix =
      std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return (unix + offset).count() * 10000 + 116444736000000000LL;
}

TEST(TerminalDisplayTime, TheExpirationThenTheScenarioThenTheDuration) {
  ContentView plain;
  ContentView longer;
  longer.duration = u"long";
  ContentView reminder;
  reminder.scenario = u"reminder";
  ContentView alarm;
  alarm.scenario = u"alarm";
  alarm.duration = u"long";
  ContentView urgent;
  urgent.scenario = u"urgent";
  ContentView expired;
  expired.expiresAt = TicksFromNow(-1h);

  const struct {
    const char* label = nullptr;
    const ContentView& content;
    std::optional<milliseconds> fixed;
    std::optional<milliseconds> stays; // none: until it is hidden
  } cases[] = {
      {"default", plain, std::nullopt, 7000ms},
      {"long, longer than the default", longer, std::nullopt, 25000ms},
      {"a scripted run's time", plain, 50ms, 50ms},
      {"a scripted run's time for a long one too", longer, 50ms, 50ms},
      {"a reminder stays", reminder, std::nullopt, std::nullopt},
      {"in a scripted run too", reminder, 50ms, std::nullopt},
      {"an alarm stays, long or not", alarm, std::nullopt, std::nullopt},
      {"urgent stays", urgent, 50ms, std::nullopt},
      {"expired already: the shortest wait", expired, 50ms, 1ms},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    EXPECT_EQ(standin::TerminalDisplayTime(each.content, each.fixed), each.stays);
  }

  // The expiration, before the scenario and a scripted run's time.
  ContentView expiring = reminder;
  expiring.expiresAt = TicksFromNow(5s);
  const std::optional<milliseconds> stays = standin::TerminalDisplayTime(expiring, 50ms);
  ASSERT_TRUE(stays.has_value());
  EXPECT_GT(*stays, 4000ms);
  EXPECT_LE(*stays, 5000ms);
}

} // namespace
