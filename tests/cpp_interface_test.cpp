// include/brevanote.hpp over the module and the stand-in: its UTF-8 against
// the module's converter, the one Session of the process, a Toast's every
// field on the screen, events copied out with their toast, a handler that
// throws, failures with the platform's words, and the toast ids that
// remove and update.
#include "brevanote.hpp"
#include "support/standin_fixture.h"
#include "support/test_screen.h"
#include "text/utf.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using standin::ToastEvent;

namespace {

// The text expected from what() below spells this code as 0x800710E0, so the constant and that
// string have to change together.
constexpr HRESULT kRefused = BREVANOTE_ERROR_REQUEST_REFUSED;
constexpr HRESULT kFileNotFound = BREVANOTE_ERROR_FILE_NOT_FOUND;

// The code of the Error that `call` throws; 0 when it throws none.
template <class Call> BrevanoteHRESULT ThrownCode(Call&& call) {
  // Only brevanote::Error is turned into a code. Any other exception passes through to the test
  // itself, so an unexpected type is not mistaken for a refusal. An Error that carried the code 0
  // would look the same as no throw.
  try {
    std::forward<Call>(call)();
  } catch (const brevanote::Error& error) {
    return error.code();
  }
  return 0;
}

TEST(CppText, Utf8IsReadByTheModulesRules) {
  // Every one- and two-byte sequence, and three- and four-byte ones around
  // each bound, read as the module's converter reads them: the same text,
  // or a refusal where it fails.
  std::vector<std::string> inputs;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      // The braces build a string of exactly two bytes even when one of them is 0, so embedded
      // zeros are among the inputs. One-byte characters are covered as neighbours: 0x41 0x42 is
      // two of them, 0xC3 0xBC is one two-byte character.
      inputs.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // UTF-8 narrows the second byte after some leads: E0 needs A0 to BF, ED 80 to 9F, F0 90 to BF,
  // F4 80 to 8F, and F5 starts nothing. The second bytes below sit on both sides of each bound: ED
  // 9F BF is U+D7FF, while ED A0 80 would be a surrogate.
  for (const unsigned lead : {0xE0u, 0xE1u, 0xEDu, 0xEEu, 0xEFu, 0xF0u, 0xF1u, 0xF4u, 0xF5u}) {
    for (const unsigned second : {0x7Fu, 0x80u, 0x8Fu, 0x90u, 0x9Fu, 0xA0u, 0xBFu, 0xC0u}) {
      for (const unsigned third : {0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
        const std::string three = {static_cast<char>(lead), static_cast<char>(second),
                                   static_cast<char>(third)};
        // The same three bytes serve both lengths. After an E lead they can be complete, and the
        // 0x80 added next is then a stray continuation. After an F lead they are cut short, the
        // 0x80 can complete them, and the "A" breaks them off.
        inputs.push_back(three);
        inputs.push_back(three + "\x80");
        inputs.push_back(three + "A");
      }
    }
  }
  for (const std::string& input : inputs) {
    std::u16string expected;
    // An embedded zero counts as ill-formed here whatever the converter says, because Text refuses
    // one. The converter's result is tested first, so its output is looked at only after a
    // success.
    const bool wellFormed = utf::FromUtf8(input, expected) && expected.find(u'\0') == std::u16string::npos;
    // Both outcomes are checked against the converter: a Text that is built must have been
    // well-formed, and one that throws must not have been. Neither side can be laxer than the
    // other without a failure that prints the bytes.
    try {
      const brevanote::Text text{input};
      EXPECT_TRUE(wellFormed) << testing::PrintToString(input) << " was taken";
      EXPECT_EQ(text.utf16(), expected) << testing::PrintToString(input);
      // Well-formed UTF-8 has a single encoding for each code point, so the way back must give the
      // very bytes that went in.
      EXPECT_EQ(text.utf8(), input);
    } catch (const brevanote::Error& error) {
      EXPECT_FALSE(wellFormed) << testing::PrintToString(input) << " was refused: " << error.what();
      EXPECT_EQ(error.code(), E_INVALIDARG);
    }
  }
}

TEST(CppText, EveryFormOfAStringIsTheSameTextAndNulAndLoneSurrogatesAreRefused) {
  // The text holds one-, two- and four-byte characters. U+1F375 is the pair D83C DF75 in UTF-16
  // and F0 9F 8D B5 in UTF-8, so a conversion that handled only single code units would show here.
  const std::u16string tea = u"Tee f\u00FCr zwei \U0001F375";
  // A hex escape runs on as long as hex digits follow. The "r" after \xBC ends it; a letter from a
  // to f in that place would be read as part of the number.
  const std::string teaUtf8 = "Tee f\xC3\xBCr zwei \xF0\x9F\x8D\xB5";
  for (const brevanote::Text& text :
       {brevanote::Text(tea), brevanote::Text(tea.c_str()), brevanote::Text(std::u16string_view(tea)),
        brevanote::Text(teaUtf8), brevanote::Text(teaUtf8.c_str()),
        brevanote::Text(std::string_view(teaUtf8))}) {
    EXPECT_EQ(text.utf16(), tea);
    EXPECT_EQ(text.utf8(), teaUtf8);
  }
  // The cast picks the char overload, since a bare nullptr would fit the char16_t one as well. A
  // null pointer is read as empty text, not refused.
  EXPECT_TRUE(brevanote::Text(static_cast<const char*>(nullptr)).empty());
  // The length has to be given: built from the pointer alone, the string would end at the zero and
  // hold just "a", which nothing refuses.
  EXPECT_EQ(ThrownCode([] { brevanote::Text(std::string("a\0b", 3)); }), E_INVALIDARG);
  EXPECT_EQ(ThrownCode([] { brevanote::Text(std::u16string(u"a\0b", 3)); }), E_INVALIDARG);
  EXPECT_EQ(ThrownCode([] { brevanote::utf8(u"\xD800"); }), E_INVALIDARG);
  // Two surrogates in the wrong order are two lone ones, not a pair. In the right order, as on the
  // next line, D83D DE00 combines to U+1F600.
  EXPECT_EQ(ThrownCode([] { brevanote::utf8(u"\xDC00\xD800"); }), E_INVALIDARG);
  EXPECT_EQ(brevanote::utf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
}

class CppInterfaceTest : public StandinTest {
protected:
  // Options whose handler ignores its events, for tests that look at the screen or at results. The
  // return is by value, so the temporary built in this expression is moved out before it dies.
  static brevanote::Options Chat() {
    return std::move(brevanote::Options{u"Cpp Test"}.onEvent([](const brevanote::Event&) {}));
  }
  // Reads the screen anew at each call, so a test must ask again after an update. The result of
  // LatestShown is used without a check: a toast must have been shown before.
  static standin::ContentView Latest() { return standin::LatestShown()->Content(); }
};

TEST_F(CppInterfaceTest, OneSessionAtATimeWhichEndsTheInitializationWithItsLife) {
  {
    brevanote::Session session{Chat()};
    // The refused attempt must leave the first session untouched, as the show that follows it
    // proves.
    EXPECT_EQ(ThrownCode([] { brevanote::Session second{Chat()}; }), brevanote::kErrorAlreadyInitialized);
    session.show(brevanote::Toast{u"Tea", u"is ready"});
    ASSERT_EQ(standin::OnScreen().size(), 1U);

    // A move hands the one session on; the moved-from object ends nothing.
    brevanote::Session moved{std::move(session)};
    EXPECT_FALSE(session); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    EXPECT_TRUE(moved);
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.Move): so is a show on what is left
    EXPECT_EQ(ThrownCode([&] { session.show(brevanote::Toast{u"T", u"B"}); }), E_FAIL);
    // Assigning into the emptied object must neither end the initialization nor free its place:
    // the toast stays up and another session is still refused.
    session = std::move(moved);
    EXPECT_EQ(standin::OnScreen().size(), 1U);
    // At the closing brace the locals die in reverse order: first moved, which is empty and ends
    // nothing, then session, which holds the initialization.
    EXPECT_EQ(ThrownCode([] { brevanote::Session second{Chat()}; }), brevanote::kErrorAlreadyInitialized);
  }
  // Its end was UnInitializeToasts: the toast is hidden, and the next
  // session may open.
  EXPECT_TRUE(standin::OnScreen().empty());
  brevanote::Session again{Chat()};
  again.show(brevanote::Toast{u"Tea", u"again"});
  EXPECT_EQ(standin::OnScreen().size(), 1U);
}

TEST_F(CppInterfaceTest, AFailureThrowsTheCodeWithThePlatformsWordsAndAFailedSessionFreesItsPlace) {
  // The constructor throws, so no finished Session is left to free the place later. The failed
  // attempt has to leave it free itself, or the Session opened right after would throw
  // kErrorAlreadyInitialized.
  EXPECT_EQ(ThrownCode([] {
              brevanote::Session session{brevanote::Options{u"Not Installed"}.shortcutPolicy(
                  brevanote::ShortcutPolicy::RequireExisting)};
            }),
            kFileNotFound);
  brevanote::Session session{Chat()};

  const std::u16string words = u"org.freedesktop.Notifications.Error.Refused: too many toasts";
  standin::SetShowRefusal(kRefused, words);
  // ThrownCode would keep only the code; here the words and the whole message are checked too. The
  // message names the export, then the code in hex, then the platform's words in UTF-8.
  try {
    session.show(brevanote::Toast{u"Tea", u"is ready"});
    ADD_FAILURE() << "no Error";
  } catch (const brevanote::Error& error) {
    EXPECT_EQ(error.code(), kRefused);
    EXPECT_EQ(error.platformText(), words);
    EXPECT_STREQ(error.what(), "ShowToastWithContent failed (0x800710E0): "
                               "org.freedesktop.Notifications.Error.Refused: too many toasts");
  }
  // Lifted before the next case, so that its failure can come only from the toast's content.
  standin::SetShowRefusal(S_OK);

  // What the module refuses, with its words for the code.
  brevanote::Toast crowded{u"Tea", u"is ready"};
  // The bound is inclusive, which makes one button more than the module allows. Adding it does not
  // throw; the refusal comes from show.
  for (int button = 0; button <= BREVANOTE_MAX_BUTTONS; ++button) {
    crowded.button(u"B", u"b");
  }
  try {
    session.show(crowded);
    ADD_FAILURE() << "no Error";
  } catch (const brevanote::Error& error) {
    EXPECT_EQ(error.code(), E_INVALIDARG);
    // A search backwards from position 0 can match only at the start, so this compares the prefix
    // and leaves the module's own words after it free to change.
    EXPECT_EQ(std::string(error.what()).rfind("ShowToastWithContent failed (0x80070057)", 0), 0U)
        << error.what();
  }
  // The header's own refusals come before any call.
  EXPECT_EQ(ThrownCode([] {
              brevanote::Toast{u"T", u"B"}.expiry(std::chrono::milliseconds(-1));
            }),
            E_INVALIDARG);
  EXPECT_EQ(ThrownCode([] {
              // 50 days are 4,320,000,000 milliseconds, more than 32 unsigned bits can hold
              // (4,294,967,295). Such a span is refused instead of wrapping round to a short one.
              brevanote::Toast{u"T", u"B"}.expiry(std::chrono::hours(24 * 50));
            }),
            E_INVALIDARG);
  EXPECT_TRUE(standin::OnScreen().empty());
}

TEST_F(CppInterfaceTest, EveryFieldOfTheToastReachesTheScreen) {
  brevanote::Session session{Chat()};
  // Narrow and UTF-16 literals are mixed along the chain, so both encodings pass through the
  // setters, while the view read back holds UTF-16 throughout.
  const brevanote::ShownToast shown = session.show(
      brevanote::Toast{"Alice", u"Tea at four?"}
          .button(u"Send", "send", u"reply")
          .button("Later", u"later")
          .input(brevanote::Input::textBox(u"reply")
                     .title(u"Answer")
                     .placeholder("Type a reply")
                     .defaultValue(u"yes"))
          .input(brevanote::Input::selection("snooze")
                     .choice(u"5", u"5 minutes")
                     .choice("15", "15 minutes")
                     .defaultValue(u"15"))
          .image(u"C:\\alice.png")
          .heroImage(u"C:\\tea.png")
          .appLogo("C:\\logo.png", true)
          .attribution(u"via Chat")
          .launchArguments(u"conversation=alice")
          .tag(u"alice")
          .group("chat")
          .expiry(std::chrono::minutes(5))
          .duration(brevanote::Duration::Long)
          .scenario(brevanote::Scenario::Alarm)
          .priority(brevanote::Priority::High)
          .silent()
          .category("im.received")
          .transient()
          .hint(u"x-kde-origin-name", "Chat")
          .hint("x-count", brevanote::HintType::UInt32, u"7")
          .noDefaultAction()
          .progress(brevanote::Progress{0.25}.valueText(u"1/4").status(u"Sending").title(u"Photos")));
  const standin::ContentView view = Latest();
  EXPECT_EQ(view.texts, (std::vector<std::u16string>{u"Alice", u"Tea at four?"}));
  EXPECT_EQ(view.image, u"file:///C:\\alice.png");
  EXPECT_EQ(view.heroImage, u"file:///C:\\tea.png");
  EXPECT_EQ(view.appLogo, u"file:///C:\\logo.png");
  EXPECT_TRUE(view.appLogoCircle);
  EXPECT_EQ(view.attribution, u"via Chat");
  EXPECT_EQ(view.launch, u"conversation=alice");
  EXPECT_EQ(view.duration, u"long");
  EXPECT_EQ(view.scenario, u"alarm");
  EXPECT_TRUE(view.silent);
  EXPECT_EQ(view.tag, u"alice");
  EXPECT_EQ(view.group, u"chat");
  EXPECT_EQ(view.category, u"im.received");
  EXPECT_TRUE(view.expiresOnReboot);
  EXPECT_TRUE(view.highPriority);
  // Only its presence is checked. The toast without an expiry further down reads 0 here.
  EXPECT_NE(view.expiresAt, 0);
  ASSERT_EQ(view.actions.size(), 2U);
  EXPECT_EQ(view.actions[0].label, u"Send");
  EXPECT_EQ(view.actions[0].arguments, u"send");
  EXPECT_EQ(view.actions[0].inputId, u"reply");
  EXPECT_EQ(view.actions[1].arguments, u"later");
  // The second button names no input, which arrives as an empty id, while "Send" is tied to the
  // text box "reply".
  EXPECT_EQ(view.actions[1].inputId, u"");
  ASSERT_EQ(view.inputs.size(), 2U);
  EXPECT_EQ(view.inputs[0].type, u"text");
  EXPECT_EQ(view.inputs[0].title, u"Answer");
  EXPECT_EQ(view.inputs[0].placeholder, u"Type a reply");
  EXPECT_EQ(view.inputs[0].defaultValue, u"yes");
  EXPECT_EQ(view.inputs[1].type, u"selection");
  ASSERT_EQ(view.inputs[1].choices.size(), 2U);
  EXPECT_EQ(view.inputs[1].choices[1].id, u"15");
  EXPECT_EQ(view.inputs[1].choices[1].label, u"15 minutes");
  EXPECT_EQ(view.inputs[1].defaultValue, u"15");
  EXPECT_TRUE(view.progress.present);
  EXPECT_EQ(view.progress.value, u"0.25");
  EXPECT_EQ(view.progress.valueText, u"1/4");
  EXPECT_EQ(view.progress.status, u"Sending");
  EXPECT_EQ(view.progress.title, u"Photos");
  EXPECT_TRUE(view.noDefaultAction);
  ASSERT_EQ(view.hints.size(), 2U);
  EXPECT_EQ(view.hints[0].name, u"x-kde-origin-name");
  EXPECT_EQ(view.hints[0].type, DesktopHintType::String);
  // A hint given without a type is a string. With HintType::UInt32 the text "7" arrives as the
  // integer 7.
  EXPECT_EQ(view.hints[0].text, u"Chat");
  EXPECT_EQ(view.hints[1].type, DesktopHintType::UInt32);
  EXPECT_EQ(view.hints[1].integer, 7);
  EXPECT_EQ(shown.tag()->utf16(), u"alice");
  EXPECT_EQ(shown.group()->utf16(), u"chat");

  // What is left out stays absent: no labels, the platform's expiration.
  const brevanote::ShownToast plain = session.show(brevanote::Toast{u"T", u"B"}.neverExpire());
  EXPECT_FALSE(plain.tag().has_value());
  const standin::ContentView bare = Latest();
  EXPECT_TRUE(bare.neverExpires);
  // Never expiring is a flag of its own, not a date far ahead.
  EXPECT_EQ(bare.expiresAt, 0);
  EXPECT_TRUE(bare.actions.empty());
  EXPECT_TRUE(bare.inputs.empty());
  EXPECT_FALSE(bare.progress.present);
  EXPECT_EQ(bare.launch, u"");
  EXPECT_FALSE(bare.silent);
  EXPECT_FALSE(bare.noDefaultAction);
  EXPECT_TRUE(bare.hints.empty());
}

TEST_F(CppInterfaceTest, EventsArriveCopiedWithTheirToastAndTheHandlerMayCallTheExports) {
  // Declared before the session, and so destroyed after it: the handler holds a reference to this
  // vector for as long as the session lives.
  std::vector<brevanote::Event> events;
  brevanote::Session session{brevanote::Options{u"Cpp Test"}.onEvent([&](const brevanote::Event& event) {
    events.push_back(event);
    event.toast.remove(); // on the module's thread, with its lock held
  })};
  const brevanote::ShownToast reply = session.show(brevanote::Toast{u"Alice", u"Tea?"}
                                                       .button(u"Send", u"send", u"reply")
                                                       .input(brevanote::Input::textBox(u"reply")));
  // The events are read further down without any wait, so the test relies on each delivery having
  // run the handler by the time it returns.
  standin::LatestShown()->DeliverActivation(u"send", {{u"reply", u"on my way \U0001F6B2"}});
  const brevanote::ShownToast timedOut = session.show(brevanote::Toast{u"T", u"B"});
  standin::LatestShown()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_TimedOut);
  const brevanote::ShownToast failed = session.show(brevanote::Toast{u"T", u"B"});
  standin::LatestShown()->Deliver(ToastEvent::Failed, kRefused);

  ASSERT_EQ(events.size(), 3U);
  EXPECT_EQ(events[0].kind, ToastEventKind::Activated);
  EXPECT_EQ(events[0].toast, reply);
  EXPECT_EQ(events[0].arguments, u"send");
  EXPECT_EQ(events[0].argumentsUtf8(), "send");
  EXPECT_EQ(events[0].input(u"reply"), std::u16string(u"on my way \U0001F6B2"));
  // An id the toast did not send gives no value at all, which keeps it apart from an input left
  // empty.
  EXPECT_EQ(events[0].input(u"other"), std::nullopt);
  EXPECT_EQ(brevanote::utf8(events[0].inputs.at(0).value), "on my way \xF0\x9F\x9A\xB2");
  EXPECT_FALSE(events[0].clickAfterExit);
  // Fields that belong to another kind of event stay neutral: an activation has the reason
  // Unknown, and the dismissal below has the error code 0.
  EXPECT_EQ(events[0].reason, brevanote::DismissalReason::Unknown);
  EXPECT_EQ(events[1].kind, ToastEventKind::Dismissed);
  EXPECT_EQ(events[1].toast.id(), timedOut.id());
  EXPECT_EQ(events[1].reason, brevanote::DismissalReason::TimedOut);
  EXPECT_EQ(events[1].errorCode, 0);
  EXPECT_EQ(events[2].kind, ToastEventKind::Failed);
  EXPECT_EQ(events[2].toast, failed);
  EXPECT_EQ(events[2].errorCode, kRefused);
}

TEST_F(CppInterfaceTest, WhatAHandlerThrowsStaysOutOfTheModule) {
  std::vector<std::string> caught;
  int calls = 0;
  {
    brevanote::Session session{brevanote::Options{u"Cpp Test"}
                                   .onEvent([&](const brevanote::Event& event) {
                                     // Counted before the throw, so the call that fails is
                                     // included.
                                     ++calls;
                                     if (event.kind == ToastEventKind::Activated) {
                                       throw std::runtime_error("the host's own failure");
                                     }
                                   })
                                   .onHandlerError([&](std::exception_ptr thrown) {
                                     try {
                                       // An exception_ptr can be looked into only by throwing it
                                       // again.
                                       std::rethrow_exception(std::move(thrown));
                                     } catch (const std::exception& error) {
                                       caught.emplace_back(error.what());
                                     }
                                     throw 7; // and the error handler's own goes nowhere either
                                   })};
    session.show(brevanote::Toast{u"T", u"B"});
    standin::LatestShown()->Deliver(ToastEvent::Activated);
    session.show(brevanote::Toast{u"T", u"B"});
    standin::LatestShown()->Deliver(ToastEvent::Dismissed, winrt_toast::ToastDismissalReason_UserCanceled);
  }
  // One activation and one dismissal: the throw on the first did not stop the second from reaching
  // the handler.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(caught, std::vector<std::string>{"the host's own failure"});

  // A handler that only moves is taken too; without an error handler what
  // it throws is dropped.
  brevanote::Session session{brevanote::Options{u"Cpp Test"}.onEvent(
      [owned = std::make_unique<int>(1)](const brevanote::Event&) { throw std::logic_error("dropped"); })};
  session.show(brevanote::Toast{u"T", u"B"});
  standin::LatestShown()->Deliver(ToastEvent::Activated);
  // The activation took the toast off the screen even though its handler threw.
  EXPECT_TRUE(standin::OnScreen().empty());
}

TEST_F(CppInterfaceTest, AShownToastRemovesAndMovesItsBarAndTheLabelsRemoveTheirs) {
  brevanote::Session session{Chat()};
  const brevanote::ShownToast bar = session.show(brevanote::Toast{u"Download", u"photos"}
                                                     .tag(u"photos")
                                                     .group(u"downloads")
                                                     .progress(brevanote::Progress{0.0}.title(u"Holiday")));
  EXPECT_TRUE(bar.updateProgress(brevanote::Progress{0.5}.valueText(u"5/10").status(u"Downloading")));
  EXPECT_EQ(Latest().progress.value, u"0.5");
  EXPECT_EQ(Latest().progress.valueText, u"5/10");
  EXPECT_EQ(Latest().progress.status, u"Downloading");
  // The update gave no title, and the one from the show stays: what an update leaves out is not
  // cleared here.
  EXPECT_EQ(Latest().progress.title, u"Holiday");
  EXPECT_TRUE(brevanote::updateProgress(u"photos", u"downloads", brevanote::Progress::indeterminate()));
  EXPECT_EQ(Latest().progress.value, u"indeterminate");
  // A copy is the same toast; it owns nothing and outlives it.
  const brevanote::ShownToast copy = bar;
  copy.remove();
  EXPECT_TRUE(standin::OnScreen().empty());
  // A toast that is gone is an answer, false, and not an Error. The missing tag in the next check
  // is an Error, because there is nothing to look the toast up by.
  EXPECT_FALSE(bar.updateProgress(brevanote::Progress{1.0}));
  // An event's toast knows its id alone: no tag to update by.
  EXPECT_EQ(ThrownCode([&] { brevanote::ShownToast(bar.id()).updateProgress(brevanote::Progress{1.0}); }),
            E_INVALIDARG);

  // Four toasts, labelled a in g, b in g, a alone and none. Removing a in g takes A and spares C,
  // which has the tag without the group. The tag alone then takes C, the group takes B, and D is
  // left for the removal of all.
  session.show(brevanote::Toast{u"A", u"1"}.tag(u"a").group(u"g"));
  session.show(brevanote::Toast{u"B", u"2"}.tag(u"b").group(u"g"));
  session.show(brevanote::Toast{u"C", u"3"}.tag(u"a"));
  session.show(brevanote::Toast{u"D", u"4"});
  brevanote::removeToastsByTag(u"a", u"g");
  EXPECT_EQ(standin::OnScreen().size(), 3U);
  brevanote::removeToastsByTag("a");
  EXPECT_EQ(standin::OnScreen().size(), 2U);
  brevanote::removeToastGroup(u"g");
  EXPECT_EQ(standin::OnScreen().size(), 1U);
  brevanote::removeAllToasts();
  EXPECT_TRUE(standin::OnScreen().empty());
  // An empty tag is refused; it does not stand for the toasts that have none.
  EXPECT_EQ(ThrownCode([] { brevanote::removeToastsByTag(u""); }), E_INVALIDARG);
}

TEST_F(CppInterfaceTest, TheQueriesAnswerAsTheExportsDo) {
  brevanote::Session session{Chat()};
  EXPECT_EQ(brevanote::notificationSetting(), brevanote::NotificationSetting::Enabled);
  // Changed while the session is open, so the second answer shows that the setting is asked for at
  // each call and not remembered from the first.
  standin::SetNotificationSetting(winrt_toast::NotificationSetting_DisabledForUser);
  EXPECT_EQ(brevanote::notificationSetting(), brevanote::NotificationSetting::DisabledForUser);
  std::uint32_t flags = 0;
  ASSERT_EQ(GetToastCapabilities(&flags), S_OK);
  const brevanote::Capabilities capabilities = brevanote::capabilities();
  // Compared with the export's own bits, not with fixed values, so the test holds whatever
  // capabilities are reported.
  EXPECT_EQ(capabilities.inputs, (flags & BrevanoteCapabilityInputs) != 0);
  EXPECT_EQ(capabilities.clickAfterExit, (flags & BrevanoteCapabilityClickAfterExit) != 0);
  EXPECT_EQ(brevanote::isLaunchedByToast(), IsLaunchedByToast() != 0);
  EXPECT_EQ(brevanote::isMetroMode(), IsMetroMode() != 0);
}

} // namespace
