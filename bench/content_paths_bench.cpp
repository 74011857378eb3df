// The second interface's paths, the module against the bare platform
// sequence on the native stand-in: ShowToastWithContent of a toast with two
// buttons and a tag with 0 and with 100 labels kept, and RemoveToast and
// RemoveToastsByTag of such a toast with 1 and with 100 labels kept (its own
// among them).
//
// Each operation is timed on its own, the module's and the bare one back to
// back in alternating order, since what the labels hold before it must be
// the same every time: 0 kept labels means that each toast shown leaves
// again before the next, which a batch of shows would not allow. The clock's
// own cost (about 20 ns) is on both sides. Setup and clean-up are left out;
// a toast is destroyed inside the timing wherever its operation ends it.
// The summary gives the median over the repetitions; scripts/bench runs it.
//   brevanote_paths_bench [--ratios_out=FILE] [Google Benchmark flags]
#include "bench/bench_rig.h"
#include "bench/paired_timing.h"
#include "bench/ratio_reporter.h"
#include "brevanote.h"
#include "platform/string_reference.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

using winrt_dom::IXmlDocument;
using winrt_dom::IXmlElement;
using winrt_dom::IXmlNode;
using winrt_dom::IXmlText;
using winrt_toast::IToastNotification;
using winrt_toast::IToastNotification2;
using winrt_toast::IToastNotificationFactory;
using winrt_toast::IToastNotificationHistory;
using winrt_toast::IToastNotificationManagerStatics;
using winrt_toast::IToastNotificationManagerStatics2;
using winrt_toast::IToastNotifier;

namespace {

constexpr WCHAR kTitle[] = WIDE("Tea");
constexpr WCHAR kBody[] = WIDE("is ready, in the kitchen");
const BrevanoteButton kButtons[] = {{WIDE("Pour"), WIDE("pour")}, {WIDE("Later"), WIDE("later")}};
// The module's group, which a toast without one of its own gets: the bare
// side names it itself.
constexpr WCHAR kGroup[] = WIDE("Brevanote");
constexpr WCHAR kAppId[] = WIDE("Zalvorink Lab.QRN.Toasts");
constexpr WCHAR kManagerClass[] = WIDE("Windows.UI.Notifications.ToastNotificationManager");
constexpr WCHAR kToastClass[] = WIDE("Windows.UI.Notifications.ToastNotification");
constexpr WCHAR kDocumentClass[] = WIDE("Windows.Data.Xml.Dom.XmlDocument");
// Operations per iteration.
constexpr int kRound = 200;
constexpr std::size_t kKept = 100;

std::atomic<long> events{0};

void BREVANOTE_CALL CountEvent(void* /*context*/, const BrevanoteToastEvent* /*event*/) {
  events.fetch_add(1, std::memory_order_relaxed);
}

using bench::InTurn;
using bench::kBare;
using bench::kModule;
using bench::Report;
using bench::Side;
using bench::TimePair;

// Tags of one length on both sides, never the same on the two: the history
// replaces a toast of the same tag and group.
WideString TagOf(Side side, long number) {
  std::string text = (side == kModule ? "m" : "b") + std::to_string(100000000 + number);
  return {text.begin(), text.end()};
}

// --- The bare side ----------------------------------------------------

// A bare host's handler of one toast: tells the host the event with its id
// and what the platform says of it, as the module's handler and manager do.
class BareHandler final : public winrt_toast::IToastActivatedHandler,
                          public winrt_toast::IToastDismissedHandler,
                          public winrt_toast::IToastFailedHandler {
public:
  explicit BareHandler(ToastId id) noexcept : id_(id) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID /*riid*/, void** object) noexcept override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG remaining = --references_;
    if (remaining == 0) {
      delete this;
    }
    return remaining;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/, IInspectable* /*args*/) noexcept override {
    return Tell(ToastEventActivated, BrevanoteDismissalUnknown, S_OK);
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/,
                                   winrt_toast::IToastDismissedEventArgs* args) noexcept override {
    winrt_toast::ToastDismissalReason reason{};
    args->get_Reason(&reason);
    return Tell(ToastEventDismissed, reason, S_OK);
  }
  HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* /*sender*/,
                                   winrt_toast::IToastFailedEventArgs* args) noexcept override {
    HRESULT code = E_FAIL;
    args->get_ErrorCode(&code);
    return Tell(ToastEventFailed, BrevanoteDismissalUnknown, code);
  }

private:
  HRESULT Tell(int32_t kind, int32_t reason, HRESULT code) {
    BrevanoteToastEvent event{};
    event.size = sizeof(event);
    event.id = id_;
    event.kind = kind;
    event.reason = reason;
    event.errorCode = code;
    event.arguments = WIDE("");
    CountEvent(nullptr, &event);
    return S_OK;
  }
  std::atomic<ULONG> references_{1};
  const ToastId id_;
};

template <class Factory, std::size_t Size> InterfaceRef<Factory> FactoryOf(const WCHAR (&name)[Size]) {
  InterfaceRef<Factory> factory;
  const StringReference className(name);
  if (FAILED(RoGetActivationFactory(className.Get(), IidOf<Factory>(), factory.PutVoid()))) {
    std::abort();
  }
  return factory;
}

class BareDocument {
public:
  BareDocument() {
    InterfaceRef<IInspectable> made;
    RoActivateInstance(StringReference(kDocumentClass).Get(), made.Put());
    document_ = made.Query<IXmlDocument>();
  }
  // A new element under parent (the document for null), with attributes.
  template <std::size_t Count>
  InterfaceRef<IXmlNode> Append(IXmlNode* parent, const WCHAR* name,
                                const std::array<const WCHAR*, Count>& attributes = {}) {
    InterfaceRef<IXmlElement> element;
    document_->CreateElement(StringReference::Of(name).Get(), element.Put());
    for (std::size_t at = 0; at + 1 < Count; at += 2) {
      element->SetAttribute(StringReference::Of(attributes[at]).Get(),
                            StringReference::Of(attributes[at + 1]).Get());
    }
    auto node = element.Query<IXmlNode>();
    InterfaceRef<IXmlNode> appended;
    (parent != nullptr ? parent : document_.Query<IXmlNode>().Get())->AppendChild(node.Get(), appended.Put());
    return node;
  }
  void AppendText(IXmlNode* parent, const WCHAR* text) {
    const auto element = Append<0>(parent, WIDE("text"));
    InterfaceRef<IXmlText> textNode;
    document_->CreateTextNode(StringReference::Of(text).Get(), textNode.Put());
    InterfaceRef<IXmlNode> appended;
    element->AppendChild(textNode.Query<IXmlNode>().Get(), appended.Put());
  }
  IXmlDocument* Get() const { return document_.Get(); }

private:
  InterfaceRef<IXmlDocument> document_;
};

// The bare ShowToastWithContent: what a host does on the platform for a
// toast with two buttons that the history keeps under its tag and group.
// It builds the same ToastGeneric document with the same DOM calls (the
// module writes no XML text, so neither does this side), makes the toast,
// labels it, registers a handler of the toast's own for its three events
// and shows it; it gets the factories and the notifier anew, as the module
// does on every call.
[[gnu::noinline]] bench::Toast BareShowContent(const WCHAR* tag, ToastId id) {
  const auto statics = FactoryOf<IToastNotificationManagerStatics>(kManagerClass);
  BareDocument document;
  const auto root = document.Append<0>(nullptr, WIDE("toast"));
  const auto visual = document.Append<0>(root.Get(), WIDE("visual"));
  const auto binding =
      document.Append<2>(visual.Get(), WIDE("binding"), {WIDE("template"), WIDE("ToastGeneric")});
  document.AppendText(binding.Get(), kTitle);
  document.AppendText(binding.Get(), kBody);
  const auto actions = document.Append<0>(root.Get(), WIDE("actions"));
  for (const BrevanoteButton& button : kButtons) {
    document.Append<4>(actions.Get(), WIDE("action"),
                       {WIDE("content"), button.label, WIDE("arguments"), button.arguments});
  }
  InterfaceRef<IToastNotifier> notifier;
  statics->CreateToastNotifierWithId(StringReference(kAppId).Get(), notifier.Put());
  bench::Toast toast;
  FactoryOf<IToastNotificationFactory>(kToastClass)->CreateToastNotification(document.Get(), toast.Put());
  const auto labelled = toast.Query<IToastNotification2>();
  labelled->put_Tag(StringReference::Of(tag).Get());
  labelled->put_Group(StringReference(kGroup).Get());
  const auto handler = InterfaceRef<BareHandler>::TakeOver(new BareHandler(id));
  EventRegistrationToken token{};
  toast->add_Activated(handler.Get(), &token);
  toast->add_Dismissed(handler.Get(), &token);
  toast->add_Failed(handler.Get(), &token);
  notifier->Show(toast.Get());
  return toast;
}

// The bare removal of a toast by its tag: off the screen first (the module
// hides each toast it still records, so that the platform ends it with its
// Dismissed event), then out of the history under its tag and group; then
// the host lets its reference go, the toast's last. A host that keeps the
// toast it showed under that tag needs no lookup of its own, so this is the
// bare side of RemoveToast and of RemoveToastsByTag alike.
[[gnu::noinline]] void BareRemove(bench::Toast& toast, const WCHAR* tag) {
  const auto statics = FactoryOf<IToastNotificationManagerStatics>(kManagerClass);
  InterfaceRef<IToastNotifier> notifier;
  statics->CreateToastNotifierWithId(StringReference(kAppId).Get(), notifier.Put());
  notifier->Hide(toast.Get());
  InterfaceRef<IToastNotificationHistory> history;
  FactoryOf<IToastNotificationManagerStatics2>(kManagerClass)->get_History(history.Put());
  history->RemoveGroupedTagWithId(StringReference::Of(tag).Get(), StringReference(kGroup).Get(),
                                  StringReference(kAppId).Get());
  toast.Reset();
}

// --- The module's side and the benchmarks ------------------------------

long shownSoFar = 0;

struct Shown {
  WideString tag;
  ToastId id = 0;
  bench::Toast bare;
};

Shown Show(Side side) {
  Shown shown;
  shown.tag = TagOf(side, ++shownSoFar);
  if (side == kModule) {
    BrevanoteToast toast{};
    toast.size = sizeof(toast);
    toast.title = kTitle;
    toast.body = kBody;
    toast.tag = shown.tag.c_str();
    toast.buttons = kButtons;
    toast.buttonCount = 2;
    if (ShowToastWithContent(&toast, &shown.id) != S_OK) {
      std::abort();
    }
  } else {
    shown.id = static_cast<ToastId>(shownSoFar);
    shown.bare = BareShowContent(shown.tag.c_str(), shown.id);
  }
  return shown;
}

// The labels kept: none, or as many as the module keeps, toasts of earlier
// shows that have left the screen.
void KeepLabels(std::size_t kept) {
  RemoveAllToasts();
  for (std::size_t i = 0; i < kept; ++i) {
    HideToast(Show(kModule).id);
  }
}

// Each toast shown is gone again before the next: for 0 kept labels out of
// the history and the labels (RemoveToast, and its bare counterpart), for
// 100 only off the screen, so that its label stays and the next show lets
// the oldest go, as it does for a host that shows one toast after another.
void ShowContentBenchmark(benchmark::State& state) {
  const auto kept = static_cast<std::size_t>(state.range(0));
  KeepLabels(kept);
  std::array<double, 2> spent{};
  long turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRound; ++i) {
      std::array<Shown, 2> shown;
      TimePair(turn++, spent, [&](Side side) { shown[side] = Show(side); });
      // Setup and clean-up alternate at half the pace of the timed pairs,
      // so that each side is timed after every order.
      for (const Side side : InTurn(turn / 2)) {
        if (side == kModule) {
          kept == 0 ? static_cast<void>(RemoveToast(shown[kModule].id)) : HideToast(shown[kModule].id);
        } else if (kept == 0) {
          BareRemove(shown[kBare].bare, shown[kBare].tag.c_str());
        } else {
          bench::BareHide(shown[kBare].bare.Get());
        }
      }
    }
  }
  Report(state, spent, static_cast<double>(turn));
}

// One toast shown on each side, then removed on both, with `kept` labels
// (its own the newest) when it goes; the others are of toasts that left the
// screen before.
void RemoveBenchmark(benchmark::State& state, bool byTag) {
  const auto kept = static_cast<std::size_t>(state.range(0));
  KeepLabels(kept - 1);
  std::array<double, 2> spent{};
  long turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRound; ++i) {
      std::array<Shown, 2> shown;
      for (const Side side : InTurn(turn / 2)) {
        shown[side] = Show(side);
      }
      TimePair(turn++, spent, [&](Side side) {
        if (side == kBare) {
          BareRemove(shown[kBare].bare, shown[kBare].tag.c_str());
        } else if (byTag) {
          RemoveToastsByTag(shown[kModule].tag.c_str(), nullptr);
        } else {
          RemoveToast(shown[kModule].id);
        }
      });
    }
  }
  Report(state, spent, static_cast<double>(turn));
}

void Register() {
  benchmark::RegisterBenchmark("show_content", ShowContentBenchmark)
      ->Arg(0)
      ->Arg(static_cast<long>(kKept))
      ->Iterations(10);
  benchmark::RegisterBenchmark("remove", [](benchmark::State& state) { RemoveBenchmark(state, false); })
      ->Arg(1)
      ->Arg(static_cast<long>(kKept))
      ->Iterations(10);
  benchmark::RegisterBenchmark("remove_by_tag", [](benchmark::State& state) { RemoveBenchmark(state, true); })
      ->Arg(1)
      ->Arg(static_cast<long>(kKept))
      ->Iterations(10);
}

std::vector<bench::Ratio> Ratios(const bench::RatioReporter& reporter) {
  std::vector<bench::Ratio> ratios;
  for (const char* operation : {"show_content", "remove", "remove_by_tag"}) {
    for (const long n : {0L, 1L, static_cast<long>(kKept)}) {
      const std::string name = std::string(operation) + "/" + std::to_string(n);
      if (reporter.Has(name)) {
        ratios.push_back({name + " module/bare", reporter.Median(name, "ratio"), 1.10, true});
      }
    }
  }
  return ratios;
}

} // namespace

int main(int argc, char** argv) {
  const std::string ratiosPath = bench::TakeRatiosPath(argc, argv);
  bench::PreparePlatform();
  BrevanoteOptions options{};
  options.size = sizeof(options);
  options.shortcutName = WIDE("Brevanote Bench");
  options.shortcutPolicy = BrevanoteShortcutCreate;
  options.handler = CountEvent;
  if (InitializeToastsWithOptions(&options) < 0) {
    std::fprintf(stderr, "brevanote_paths_bench: InitializeToastsWithOptions failed\n");
    return 1;
  }
  Register();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  RemoveAllToasts();
  UnInitializeToasts();
  bench::EndPlatform();
  return bench::ReportRatios(Ratios(reporter), ratiosPath) ? 0 : 2;
}
