// The terminal presentation's picture of a toast and how long it stays:
// the whole picture for each part of the content, and the display time
// that each duration, scenario and expiration asks for.
#include "platform/standin/desktop/display_time.h"
#include "platform/standin/desktop/terminal_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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
  rich.actions = {{u"Retry", u"retry", {}}, {u"Ignore", u"", {}}};
  ContentView categoryAlone = plain;
  categoryAlone.scenario = u"default";
  categoryAlone.category = u"im.received";
  ContentView iconName = plain;
  iconName.image = u"dialog-information";
  ContentView pictures = plain;
  pictures.heroImage = u"file:////etc/hostname";
  pictures.appLogo = u"file:///dialog-information";
  ContentView controls = Texts(u"a\x1B[2Jb", u"two\nlines");
  controls.actions = {{u"\x07Ring", u"", {}}};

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
      {"the hero as a path, the logo's icon name as it stands", pictures,
       "+-- toast from App\n  | Tea\n  | is ready\n  | hero: /etc/hostname\n  | app logo: "
       "dialog-information\n"
       "+--\n"},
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

// Times from outside, the host's expiration and a scripted run's text, may
// be anything: each ends between the shortest wait and the longest time,
// which a clock's now takes without overflow.
TEST(TerminalDisplayTime, ExtremeTimesEndBetweenTheShortestAndTheLongest) {
  const milliseconds longest = standin::kLongestDisplayTime;
  ContentView plain;
  const struct {
    const char* label;
    INT64 expiresAt;
    std::optional<milliseconds> fixed;
    milliseconds stays;
  } times[] = {
      {"expiring at the latest time", INT64_MAX, std::nullopt, longest},
      {"expiring at the earliest time", INT64_MIN, std::nullopt, 1ms},
      {"expiring before 1601", -1, std::nullopt, 1ms},
      {"expiring in a thousand years", TicksFromNow(std::chrono::hours(24 * 365 * 1000)), std::nullopt,
       longest},
      {"a scripted time of 9.3e12 ms", 0, milliseconds(9300000000000LL), longest},
      {"the largest scripted time", 0, milliseconds::max(), longest},
      {"the longest scripted time itself", 0, longest, longest},
  };
  for (const auto& each : times) {
    SCOPED_TRACE(each.label);
    ContentView content = plain;
    content.expiresAt = each.expiresAt;
    const std::optional<milliseconds> stays = standin::TerminalDisplayTime(content, each.fixed);
    ASSERT_TRUE(stays.has_value());
    EXPECT_EQ(*stays, each.stays);
    static_cast<void>(std::chrono::steady_clock::now() + *stays);
  }

  const struct {
    const char* text = nullptr;
    std::optional<milliseconds> time;
  } texts[] = {
      {"0", 0ms},
      {"50", 50ms},
      {"2147483647", longest},
      {"2147483648", longest},
      {"9223372036854", longest},
      {"9223372036854775807", longest},
      {"99999999999999999999999", longest},
      {"-1", std::nullopt},
      {"-99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"5s", std::nullopt},
      {"later", std::nullopt},
  };
  for (const auto& each : texts) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(standin::DisplayTimeFromText(each.text), each.time);
  }
  EXPECT_EQ(standin::DisplayTimeFromText(nullptr), std::nullopt);
}

} // namespace
