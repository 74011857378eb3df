// A toast's inputs: the checks of the third version's fields, the
// ToastGeneric XML of text boxes, selections and quick-reply buttons, and
// what the Activated event reads from UserInput.
#include "support/recording_handler.h"
#include "support/standin_fixture.h"
#include "support/test_screen.h"
#include "toast/generic_toast_content.h"

#include <string>
#include <vector>

namespace {

constexpr HRESULT kRefused = static_cast<HRESULT>(0x80070005u);
using Entered = std::vector<std::pair<WideString, WideString>>;

const BrevanoteChoice kSnoozeChoices[] = {{WIDE("5"), WIDE("5 minutes")}, {WIDE("15"), WIDE("15 minutes")}};

// A text box, a selection with a default and a Send button beside the box.
struct ReplyToast {
  BrevanoteInput inputs[2] = {
      {WIDE("reply"), BrevanoteInputText, nullptr, WIDE("Type a reply"), nullptr, nullptr, 0},
      {WIDE("snooze"), BrevanoteInputSelection, WIDE("Snooze for"), nullptr, WIDE("15"), kSnoozeChoices, 2}};
  BrevanoteButton buttons[2] = {{WIDE("Send"), WIDE("send")}, {WIDE("Later"), WIDE("later")}};
  const WCHAR* buttonInputIds[2] = {WIDE("reply"), nullptr};

  BrevanoteToast Toast() const {
    BrevanoteToast toast = PlainToastContent();
    toast.inputs = inputs;
    toast.inputCount = 2;
    toast.buttons = buttons;
    toast.buttonCount = 2;
    toast.buttonInputIds = buttonInputIds;
    return toast;
  }
};

TEST(ToastInputsCheck, EachRuleOfTheInputsRefusesOnce) {
  const BrevanoteChoice sixChoices[6] = {{u"a", u"A"}, {u"b", u"B"}, {u"c", u"C"},
                                         {u"d", u"D"}, {u"e", u"E"}, {u"f", u"F"}};
  const std::u16string longestId(64, u'i');
  const std::u16string tooLongId(65, u'i');
  struct Case {
    const char* label;
    HRESULT hr;
    std::vector<BrevanoteInput> inputs;
    std::vector<const WCHAR*> buttonInputIds; // empty: none given
  };
  const BrevanoteInput text{u"t", BrevanoteInputText, nullptr, nullptr, nullptr, nullptr, 0};
  const BrevanoteInput pick{u"p", BrevanoteInputSelection, nullptr, nullptr, u"b", sixChoices, 5};
  auto textWithId = [&](const WCHAR* id) {
    BrevanoteInput input = text;
    input.id = id;
    return input;
  };
  auto pickWith = [&](const BrevanoteChoice* choices, uint32_t count, const WCHAR* defaultValue) {
    BrevanoteInput input = pick;
    input.choices = choices;
    input.choiceCount = count;
    input.defaultValue = defaultValue;
    return input;
  };
  const BrevanoteChoice noId[] = {{nullptr, u"A"}};
  const BrevanoteChoice emptyId[] = {{u"", u"A"}};
  const BrevanoteChoice noLabel[] = {{u"a", nullptr}};
  BrevanoteInput textWithChoices = text;
  textWithChoices.choices = sixChoices;
  textWithChoices.choiceCount = 1;
  BrevanoteInput unknownType = text;
  unknownType.type = 2;
  const std::vector<Case> cases = {
      {"a text box and a selection of five, its default among them", S_OK, {text, pick}, {}},
      {"five inputs",
       S_OK,
       {textWithId(u"1"), textWithId(u"2"), textWithId(u"3"), textWithId(u"4"), textWithId(u"5")},
       {}},
      {"six inputs",
       E_INVALIDARG,
       {textWithId(u"1"), textWithId(u"2"), textWithId(u"3"), textWithId(u"4"), textWithId(u"5"),
        textWithId(u"6")},
       {}},
      {"an input without an id", E_INVALIDARG, {textWithId(nullptr)}, {}},
      {"an input with an empty id", E_INVALIDARG, {textWithId(u"")}, {}},
      {"an id of 64 characters", S_OK, {textWithId(longestId.c_str())}, {}},
      {"an id of 65 characters", E_INVALIDARG, {textWithId(tooLongId.c_str())}, {}},
      {"two inputs of one id", E_INVALIDARG, {textWithId(u"same"), textWithId(u"same")}, {}},
      {"ids that differ in case", S_OK, {textWithId(u"Same"), textWithId(u"same")}, {}},
      {"an unknown type", E_INVALIDARG, {unknownType}, {}},
      {"a selection without choices", E_INVALIDARG, {pickWith(nullptr, 0, nullptr)}, {}},
      {"a selection with a count and no array", E_INVALIDARG, {pickWith(nullptr, 1, nullptr)}, {}},
      {"a selection of six", E_INVALIDARG, {pickWith(sixChoices, 6, nullptr)}, {}},
      {"a choice without an id", E_INVALIDARG, {pickWith(noId, 1, nullptr)}, {}},
      {"a choice with an empty id", E_INVALIDARG, {pickWith(emptyId, 1, nullptr)}, {}},
      {"a choice without a label", E_INVALIDARG, {pickWith(noLabel, 1, nullptr)}, {}},
      {"a text box with choices", E_INVALIDARG, {textWithChoices}, {}},
      {"a default that is no choice", E_INVALIDARG, {pickWith(sixChoices, 2, u"c")}, {}},
      {"a button beside an input", S_OK, {text}, {u"t"}},
      {"a button beside no input", E_INVALIDARG, {text}, {u"x"}},
      {"a button beside an empty id", E_INVALIDARG, {text}, {u""}},
  };
  const BrevanoteButton button{u"Send", u"send"};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    BrevanoteToast toast = PlainToastContent();
    toast.inputs = each.inputs.data();
    toast.inputCount = static_cast<uint32_t>(each.inputs.size());
    if (!each.buttonInputIds.empty()) {
      toast.buttons = &button;
      toast.buttonCount = 1;
      toast.buttonInputIds = each.buttonInputIds.data();
    }
    EXPECT_EQ(CheckToastContent(toast), each.hr);
  }
  BrevanoteToast countWithoutArray = PlainToastContent();
  countWithoutArray.inputCount = 1;
  EXPECT_EQ(CheckToastContent(countWithoutArray), E_INVALIDARG);
}

TEST(ToastInputsCheck, ASizeThatDoesNotCoverTheInputsWholeLeavesThemAbsent) {
  // Whatever lies past a second-version host's struct: here a count above
  // the limit and an input that breaks its rules.
  const BrevanoteInput stray{};
  const WCHAR* const strayIds[] = {u"none"};
  BrevanoteToast host = PlainToastContent();
  host.inputs = &stray;
  host.inputCount = 7;
  host.buttonInputIds = strayIds;
  for (const std::size_t size :
       {BREVANOTE_TOAST_SIZE_V2, offsetof(BrevanoteToast, inputCount) + sizeof(uint32_t) - 1}) {
    SCOPED_TRACE(size);
    host.size = static_cast<uint32_t>(size);
    const BrevanoteToast read = ToastOfThisVersion(host);
    EXPECT_EQ(read.inputs, nullptr);
    EXPECT_EQ(read.inputCount, 0U);
    EXPECT_EQ(read.buttonInputIds, nullptr);
    EXPECT_EQ(CheckToastContent(read), S_OK);
  }
  // Inputs covered, button ids cut: the inputs are read, the ids are not.
  const ReplyToast reply;
  BrevanoteToast cut = reply.Toast();
  cut.size = static_cast<uint32_t>(offsetof(BrevanoteToast, buttonInputIds) + 1);
  const BrevanoteToast read = ToastOfThisVersion(cut);
  EXPECT_EQ(read.inputCount, 2U);
  EXPECT_EQ(read.buttonInputIds, nullptr);
}

class ToastInputsTest : public StandinTest {
protected:
  void SetUp() override {
    StandinTest::SetUp();
    const BrevanoteOptions options = handler_.Options(WIDE("Inputs Test"));
    ASSERT_EQ(InitializeToastsWithOptions(&options), S_OK);
  }

  static ToastId Show(const BrevanoteToast& toast) {
    ToastId id = 0;
    EXPECT_EQ(ShowToastWithContent(&toast, &id), S_OK);
    return id;
  }

  RecordedEvent LastEvent() const {
    const auto events = handler_.Events();
    return events.empty() ? RecordedEvent{} : events.back();
  }
  RecordedInputs LastInputs() const {
    const auto inputs = handler_.Inputs();
    return inputs.empty() ? RecordedInputs{} : inputs.back();
  }

  RecordingHandler handler_;
};

TEST_F(ToastInputsTest, InputsGoIntoTheActionsBeforeTheButtons) {
  const ReplyToast reply;
  Show(reply.Toast());
  EXPECT_EQ(standin::LatestShown()->ContentXml(),
            R"(<toast><visual><binding template="ToastGeneric"><text>Title</text><text>Body</text></binding>)"
            R"(</visual><actions><input id="reply" type="text" placeHolderContent="Type a reply"/>)"
            R"(<input id="snooze" type="selection" title="Snooze for" defaultInput="15">)"
            R"(<selection id="5" content="5 minutes"/><selection id="15" content="15 minutes"/></input>)"
            R"(<action content="Send" arguments="send" hint-inputId="reply"/>)"
            R"(<action content="Later" arguments="later"/></actions></toast>)");
  const standin::ContentView view = standin::LatestShown()->Content();
  ASSERT_EQ(view.inputs.size(), 2U);
  EXPECT_EQ(view.inputs[0].placeholder, u"Type a reply");
  EXPECT_EQ(view.inputs[1].defaultValue, u"15");
  ASSERT_EQ(view.inputs[1].choices.size(), 2U);
  EXPECT_EQ(view.inputs[1].choices[1].label, u"15 minutes");
  ASSERT_EQ(view.actions.size(), 2U);
  EXPECT_EQ(view.actions[0].inputId, u"reply");
  EXPECT_EQ(view.actions[1].inputId, u"");
}

TEST_F(ToastInputsTest, InputsWithoutButtonsStillGetActionsAndTheHostsTextIsEscaped) {
  const BrevanoteInput input{u"q", BrevanoteInputText, u"<Your \"answer\">", nullptr, u"a & b", nullptr, 0};
  BrevanoteToast toast = PlainToastContent();
  toast.inputs = &input;
  toast.inputCount = 1;
  Show(toast);
  EXPECT_NE(standin::LatestShown()->ContentXml().find(
                R"(<actions><input id="q" type="text" title="&lt;Your &quot;answer&quot;&gt;" )"
                R"(defaultInput="a &amp; b"/></actions>)"),
            std::string::npos)
      << standin::LatestShown()->ContentXml();
  EXPECT_EQ(standin::LatestShown()->Content().inputs.at(0).title, u"<Your \"answer\">");
}

TEST_F(ToastInputsTest, TheActivatedEventCarriesWhatWasEnteredInTheToastsOrder) {
  const ReplyToast reply;
  const ToastId id = Show(reply.Toast());
  // Given in another order, with a key that no input of the toast has.
  standin::LatestShown()->DeliverActivation(
      u"send", {{u"snooze", u"5"}, {u"other", u"x"}, {u"reply", u"on my way \U0001F6B2"}});
  const RecordedEvent event = LastEvent();
  EXPECT_EQ(event, (RecordedEvent{id, ToastEventActivated, -1, 0, u"send"}));
  EXPECT_GE(LastInputs().size, BREVANOTE_TOAST_EVENT_SIZE_V2);
  EXPECT_EQ(LastInputs().inputs, (Entered{{u"reply", u"on my way \U0001F6B2"}, {u"snooze", u"5"}}));

  // An empty text is entered too; an input the user left out is not.
  Show(reply.Toast());
  standin::LatestShown()->DeliverActivation(u"send", {{u"reply", u""}});
  EXPECT_EQ(LastInputs().inputs, (Entered{{u"reply", u""}}));
}

TEST_F(ToastInputsTest, NoInputsWhereTheToastOrThePlatformHasNone) {
  // A toast without inputs reads none, whatever the arguments hold.
  Show(PlainToastContent());
  ForgetCalls();
  standin::LatestShown()->DeliverActivation(u"go", {{u"reply", u"hi"}});
  EXPECT_EQ(LastEvent().arguments, u"go");
  EXPECT_TRUE(LastInputs().inputs.empty());
  EXPECT_EQ(CountOf("get_UserInput"), 0U);

  // Arguments without UserInput, as before 1903: the event, without inputs.
  const ReplyToast reply;
  const ToastId id = Show(reply.Toast());
  standin::LatestShown()->DeliverActivation(u"send", {});
  EXPECT_EQ(LastEvent(), (RecordedEvent{id, ToastEventActivated, -1, 0, u"send"}));
  EXPECT_TRUE(LastInputs().inputs.empty());
}

TEST_F(ToastInputsTest, AValueThatCannotBeReadIsLeftOutAndTheEventStillGoesOut) {
  const ReplyToast reply;
  for (const char* operation : {"get_UserInput", "IMap::HasKey", "IMap::Lookup", "IPropertyValue::get_Type",
                                "IPropertyValue::GetString"}) {
    SCOPED_TRACE(operation);
    const ToastId id = Show(reply.Toast());
    standin::FailCall(operation, 1, kRefused);
    standin::LatestShown()->DeliverActivation(u"send", {{u"reply", u"hi"}, {u"snooze", u"5"}});
    standin::ClearFaults();
    const RecordedEvent event = LastEvent();
    EXPECT_EQ(event.id, id);
    EXPECT_EQ(event.arguments, u"send");
    // The whole set when it is not there, else only the first value.
    const Entered expected =
        std::string(operation) == "get_UserInput" ? Entered{} : Entered{{u"snooze", u"5"}};
    EXPECT_EQ(LastInputs().inputs, expected);
  }
}

} // namespace
