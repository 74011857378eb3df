// brevanote-toast on a real notification server: each option's effect on
// the Notify call (our own test server), the fates that the server
// reports and the exit statuses that tell them, and the same tool on
// dunst. The tool runs as a child process on the rig's bus, as a script
// would run it; run_with_bus.sh names the rig in BREVANOTE_DESKTOP_RIG.
#include "desktop/polling.h"
#include "desktop/test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using desktop_test::Eventually;
using desktop_test::TestServer;
using namespace std::chrono_literals;

// brevanote-toast with these arguments, its stdout and stderr on pipes.
class Tool {
public:
  explicit Tool(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(out[0]);
      ::close(err[0]);
      std::vector<char*> argv{const_cast<char*>(BREVANOTE_TOAST_TOOL)};
      for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(BREVANOTE_TOAST_TOOL, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = ::fdopen(out[0], "r");
    err_ = ::fdopen(err[0], "r");
  }
  ~Tool() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      Finish();
    }
    for (FILE* file : {out_, err_}) {
      if (file != nullptr) {
        std::fclose(file);
      }
    }
  }
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;
  Tool(Tool&&) = delete;
  Tool& operator=(Tool&&) = delete;

  // The next line of stdout without its line break; empty at its end.
  std::string Line() {
    char buffer[512];
    if (out_ == nullptr || std::fgets(buffer, sizeof(buffer), out_) == nullptr) {
      return {};
    }
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
    }
    return line;
  }
  // Waits for the exit; the rest of stdout and all of stderr are kept.
  int Finish() {
    for (std::string line = Line(); !line.empty(); line = Line()) {
      rest_ += line + "\n";
    }
    char buffer[512];
    while (err_ != nullptr && std::fgets(buffer, sizeof(buffer), err_) != nullptr) {
      stderr_ += buffer;
    }
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }
  const std::string& Rest() const { return rest_; }
  const std::string& Stderr() const { return stderr_; }

private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  FILE* err_ = nullptr;
  int status_ = -1;
  std::string rest_;
  std::string stderr_;
};

// The id that "shown ID" names.
std::string IdOf(const std::string& shown) { return shown.rfind("shown ", 0) == 0 ? shown.substr(6) : ""; }

class ToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* rig = std::getenv("BREVANOTE_DESKTOP_RIG");
    if (rig == nullptr || std::string(rig) != Rig()) {
      GTEST_SKIP() << "needs the desktop rig with " << Rig() << " (tests/desktop/run_with_bus.sh)";
    }
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-tool-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_);
    ::setenv("BREVANOTE_REGISTRY_DIR", (profile_ / "registry").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (profile_ / "data").c_str(), 1);
    ::unsetenv("BREVANOTE_TOASTS");
    // For the tool under AddressSanitizer: the module is dlopen()ed, and
    // LeakSanitizer's __tls_get_addr interception misreads its
    // thread-locals (see tools/brevanote_toast_test.sh).
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr && *asan != 0 ? std::string(asan) + ":" : std::string();
    ::setenv("ASAN_OPTIONS", (options + "intercept_tls_get_addr=0").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  virtual const char* Rig() const = 0;
  std::filesystem::path profile_;
};

class ToolServerTest : public ToolTest {
protected:
  const char* Rig() const override { return "server"; }
  void SetUp() override {
    ToolTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    std::string why;
    ASSERT_TRUE(Eventually([&] { return server_.Start(why, Capabilities()); }, 5s)) << why;
  }
  virtual std::vector<std::string> Capabilities() const { return {"actions", "body", "body-markup"}; }
  // Runs the tool to its end (with --status, which prints the id and
  // changes nothing of the call); the one Notify call it made.
  standin::NotifyCall NotifyOf(std::vector<std::string> arguments) {
    const std::size_t before = server_.NotifyCalls().size();
    arguments.insert(arguments.begin(), "--status");
    Tool tool(arguments);
    const std::string shown = tool.Line();
    EXPECT_EQ(tool.Finish(), 0) << tool.Stderr();
    EXPECT_FALSE(IdOf(shown).empty()) << shown;
    const auto calls = server_.NotifyCalls();
    EXPECT_EQ(calls.size(), before + 1);
    return calls.empty() ? standin::NotifyCall{} : calls.back().call;
  }
  TestServer server_;
};

TEST_F(ToolServerTest, EachOptionShapesTheNotifyCall) {
  using Hints = std::map<std::string, std::string>;
  using Bytes = std::map<std::string, std::uint8_t>;
  using Flags = std::map<std::string, bool>;
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::vector<std::string> arguments;
    std::function<void(const standin::NotifyCall&)> check;
  } const cases[] = {
      {{"Tea", "is ready"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.summary, "Tea");
         EXPECT_EQ(call.body, "is ready");
         EXPECT_EQ(call.appName, "brevanote-toast") << "the program's name, as notify-send names its own";
         EXPECT_TRUE(call.actions.empty()) << "no click on the body, as with notify-send";
         EXPECT_TRUE(call.hints.empty());
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 1}}));
         EXPECT_TRUE(call.booleanHints.empty());
         EXPECT_EQ(call.numberHints.count("sender-pid"), 1u);
         EXPECT_EQ(call.expireTimeout, -1);
         EXPECT_EQ(call.replacesId, 0u);
       }},
      {{"--title=Tea", "--body", "<b>now</b>", "--attribution", "via cron"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.summary, "Tea");
         EXPECT_EQ(call.body, "<b>now</b>\nvia cron") << "markup as it stands, as notify-send sends it";
       }},
      {{"-a", "Backup", "T"}, [](const standin::NotifyCall& call) { EXPECT_EQ(call.appName, "Backup"); }},
      {{"--app-name=Backup Job", "T"},
       [](const standin::NotifyCall& call) { EXPECT_EQ(call.appName, "Backup Job"); }},
      // -i is the app icon, as with notify-send: a path as a file, a name
      // that names no file as it stands.
      {{"-i", "pics/a b.png", "T"},
       [&cwd](const standin::NotifyCall& call) {
         EXPECT_EQ(call.appIcon, "file://" + cwd + "/pics/a%20b.png");
         EXPECT_TRUE(call.hints.empty());
       }},
      {{"--icon=bn-no-theme-has-it", "T"},
       [](const standin::NotifyCall& call) { EXPECT_EQ(call.appIcon, "bn-no-theme-has-it"); }},
      {{"--image", "/tmp/cup.png", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.hints.at("image-path"), "file:///tmp/cup.png");
       }},
      {{"-u", "critical", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 2}}));
       }},
      {{"-ulow", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 0}}));
       }},
      // The priority wins over the scenario's urgency.
      {{"-u", "low", "--scenario=reminder", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 0}}));
         EXPECT_EQ(call.expireTimeout, 0);
       }},
      {{"--hero-image", "/tmp/hero.png", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.hints, (Hints{{"image-path", "file:///tmp/hero.png"}}));
       }},
      {{"--hero-image=/tmp/hero.png", "--image", "/tmp/cup.png", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.hints, (Hints{{"image-path", "file:///tmp/cup.png"}}));
       }},
      {{"--app-logo", "/tmp/logo.png", "--app-logo-circle", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.appIcon, "file:///tmp/logo.png");
         EXPECT_TRUE(call.hints.empty());
       }},
      {{"--app-logo", "/tmp/logo.png", "--image", "/tmp/cup.png", "-i", "/tmp/icon.png", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.appIcon, "file:///tmp/logo.png");
         EXPECT_EQ(call.hints, (Hints{{"image-path", "file:///tmp/cup.png"}}));
       }},
      {{"--urgency=normal", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 1}}));
       }},
      {{"--scenario", "reminder", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 1}}));
         EXPECT_EQ(call.booleanHints, (Flags{{"resident", true}}));
         EXPECT_EQ(call.expireTimeout, 0); // never: it stays until the user acts
       }},
      {{"--scenario=alarm", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 2}}));
       }},
      {{"--silent", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.booleanHints, (Flags{{"suppress-sound", true}}));
       }},
      {{"-t", "5000", "T"}, [](const standin::NotifyCall& call) { EXPECT_EQ(call.expireTimeout, 5000); }},
      // Every hint with its type; a later one of a name in the place of the
      // earlier, the urgency's included.
      {{"-h", "int:x-n:5", "--hint=double:x-d:2.5", "-h", "BYTE:x-b:7", "-h", "boolean:x-o:true", "-h",
        "string:x-s:a:b", "-h", "variant:x-u:uint32 9", "-h", "variant:x-x:@x -3", "-h", "byte:urgency:2",
        "-h", "int:x-n:6", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.int32Hints, (std::map<std::string, std::int32_t>{{"x-n", 6}}));
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 2}, {"x-b", 7}}));
         EXPECT_EQ(call.booleanHints, (Flags{{"x-o", true}}));
         EXPECT_EQ(call.hints, (Hints{{"x-s", "a:b"}}));
         EXPECT_EQ(call.numberHints.at("x-d"), standin::NumberHint(2.5));
         EXPECT_EQ(call.numberHints.at("x-u"), standin::NumberHint(std::uint32_t{9}));
         EXPECT_EQ(call.numberHints.at("x-x"), standin::NumberHint(std::int64_t{-3}));
       }},
      {{"--expire-time=-1", "T"}, [](const standin::NotifyCall& call) { EXPECT_EQ(call.expireTimeout, -1); }},
      // 0 never expires, as with notify-send.
      {{"-t0", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.expireTimeout, 0);
         EXPECT_EQ(call.byteHints, (Bytes{{"urgency", 1}}));
       }},
      {{"-t", "0", "-t", "-1", "T"},
       [](const standin::NotifyCall& call) { EXPECT_EQ(call.expireTimeout, -1); }},
      {{"--duration", "long", "T"},
       [](const standin::NotifyCall& call) { EXPECT_EQ(call.expireTimeout, 25000); }},
      {{"-c", "transfer.complete", "-e", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.hints, (Hints{{"category", "transfer.complete"}}));
         EXPECT_EQ(call.booleanHints, (Flags{{"transient", true}}));
       }},
      {{"--category=im.received", "--transient", "T"},
       [](const standin::NotifyCall& call) {
         EXPECT_EQ(call.hints, (Hints{{"category", "im.received"}}));
         EXPECT_EQ(call.booleanHints, (Flags{{"transient", true}}));
       }},
      // The terminal's option is the only one that moves the toast; given
      // here it does, so the server hears nothing: see TerminalGoesAroundTheServer.
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.arguments[0]);
    each.check(NotifyOf(each.arguments));
  }
}

// An icon theme's name for --image becomes a file of the themes below the XDG data
// folders: hicolor before Adwaita, the data home before the data folders,
// the largest fixed size first and "scalable" last; a relative data folder
// is ignored. A value with a "/" or naming a file is a file; a name of no
// icon is a mistake.
TEST_F(ToolServerTest, AnIconNameIsLookedUpInTheIconThemes) {
  const std::filesystem::path home = profile_ / "data" / "icons";
  const std::filesystem::path shared = profile_ / "share" / "icons";
  const auto place = [](const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "icon";
    return "file://" + file.string();
  };
  place(shared / "hicolor/16x16/apps/bn-cup.png");
  const std::string cup = place(shared / "hicolor/48x48/apps/bn-cup.png");
  place(shared / "hicolor/scalable/apps/bn-cup.svg");
  const std::string kettle = place(shared / "Adwaita/scalable/status/bn-kettle.svg");
  place(shared / "Adwaita/256x256/legacy/bn-pot.png");
  const std::string pot = place(shared / "hicolor/scalable/apps/bn-pot.svg");
  place(shared / "hicolor/64x64/apps/bn-mug.png");
  const std::string mug = place(home / "hicolor/32x32/apps/bn-mug.png");
  // A file of that name in the working directory is that file.
  const std::string local = "bn-local-" + std::to_string(::getpid());
  const std::string localFile = place(std::filesystem::current_path() / local);
  place(shared / "hicolor/48x48/apps" / (local + ".png"));
  // A relative data folder is no data folder.
  const std::string relative = "bn-relative-" + std::to_string(::getpid());
  place(std::filesystem::current_path() / relative / "icons/hicolor/48x48/apps/bn-tray.png");
  const std::string tray = place(shared / "hicolor/16x16/apps/bn-tray.png");
  ::setenv("XDG_DATA_DIRS", (relative + ":" + (profile_ / "share").string()).c_str(), 1);

  for (const auto& [name, uri] : {std::pair{std::string("bn-cup"), cup},
                                  {"bn-kettle", kettle},
                                  {"bn-pot", pot},
                                  {"bn-mug", mug},
                                  {"bn-tray", tray},
                                  {local, localFile}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NotifyOf({"--image", name, "T"}).hints.at("image-path"), uri);
  }
  Tool unknown({"--image=bn-none", "T"});
  EXPECT_EQ(unknown.Finish(), 1);
  EXPECT_NE(unknown.Stderr().find("no icon of that name"), std::string::npos) << unknown.Stderr();
  std::filesystem::remove(std::filesystem::current_path() / local);
  std::filesystem::remove_all(std::filesystem::current_path() / relative);
  ::unsetenv("XDG_DATA_DIRS");
}

TEST_F(ToolServerTest, FireAndForgetLeavesTheToastUpAndPrintsAnIdOnlyWhenAsked) {
  Tool quiet({"Tea"});
  EXPECT_EQ(quiet.Finish(), 0) << quiet.Stderr();
  EXPECT_EQ(quiet.Rest(), "") << "nothing, as notify-send prints nothing";
  Tool plain({"--status", "Tea"});
  const std::string id = IdOf(plain.Line());
  EXPECT_EQ(plain.Finish(), 0) << plain.Stderr();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  Tool bare({"-p", "Tea"});
  const std::string printed = bare.Line();
  EXPECT_EQ(bare.Finish(), 0);
  EXPECT_EQ(printed.find_first_not_of("0123456789"), std::string::npos) << printed;
  EXPECT_NE(printed, id);
  Tool tagged({"--status", "--tag", "backup", "--group=nightly", "Tea"});
  EXPECT_EQ(tagged.Line(), "shown backup");
  EXPECT_EQ(tagged.Finish(), 0);
  Tool replacing({"-p", "-r", "42", "Tea"});
  EXPECT_EQ(replacing.Line(), "42");
  EXPECT_EQ(replacing.Finish(), 0);
  // Every toast still up, none closed by the tool's exit.
  EXPECT_EQ(server_.Showing(), 5u);
  EXPECT_TRUE(server_.CloseCalls().empty());
}

TEST_F(ToolServerTest, TheWaitEndsWithTheFateTheServerReports) {
  struct Case {
    std::vector<std::string> arguments;
    std::function<void(TestServer&, std::uint32_t)> act;
    std::string line; // after the event's name and the id
    int status;
  } const cases[] = {
      {{"-w", "T"},
       [](TestServer& server, std::uint32_t id) { server.Close(id, 1); },
       "dismissed timed-out",
       13},
      {{"-w", "T"}, [](TestServer& server, std::uint32_t id) { server.Close(id, 2); }, "dismissed user", 11},
      {{"--wait", "T"},
       [](TestServer& server, std::uint32_t id) { server.Close(id, 3); },
       "dismissed hidden",
       14},
      // The protocol's "undefined" reason, and one it does not define.
      {{"-w", "T"},
       [](TestServer& server, std::uint32_t id) { server.Close(id, 4); },
       "dismissed unknown",
       11},
      {{"-w", "T"},
       [](TestServer& server, std::uint32_t id) { server.Close(id, 9); },
       "dismissed unknown",
       11},
      {{"-w", "--launch", "open=7", "T"},
       [](TestServer& server, std::uint32_t id) { server.Activate(id); },
       "activated open=7",
       10},
      // An action implies the wait; pressing it reports its name, or its
      // place without one.
      {{"-A", "yes=Yes", "-A", "No", "T"},
       [](TestServer& server, std::uint32_t id) { server.Activate(id, "yes"); },
       "activated yes",
       10},
      {{"-A", "yes=Yes", "-A", "No", "T"},
       [](TestServer& server, std::uint32_t id) { server.Activate(id, "1"); },
       "activated 1",
       10},
      // Last: the server is gone after it.
      {{"-w", "T"},
       [](TestServer& server, std::uint32_t /*id*/) { server.Vanish(); },
       "failed 0x80070426 (ERROR_SERVICE_NOT_ACTIVE): no notification server answered",
       12},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.line);
    const std::size_t before = server_.NotifyCalls().size();
    std::vector<std::string> arguments = each.arguments;
    arguments.insert(arguments.begin(), "--status");
    Tool tool(arguments);
    const std::string id = IdOf(tool.Line());
    ASSERT_FALSE(id.empty()) << tool.Stderr();
    ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == before + 1; }));
    each.act(server_, server_.NotifyCalls().back().id);
    // The event's name, the id, then the rest of the line wanted.
    const std::size_t name = std::min(each.line.find(' '), each.line.size());
    std::string wanted = each.line.substr(0, name);
    wanted.append(" ").append(id).append(each.line.substr(name));
    EXPECT_EQ(tool.Line(), wanted);
    EXPECT_EQ(tool.Finish(), each.status) << tool.Stderr();
  }
}

// As notify-send: the wait ends with the close or the pressed action,
// whose name is printed, and either is success; nothing is printed before.
TEST_F(ToolServerTest, WithoutStatusTheWaitPrintsThePressedActionAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::function<void(TestServer&, std::uint32_t)> act;
    std::string output;
  } const cases[] = {
      {{"-A", "yes=Yes", "-A", "No", "T"},
       [](TestServer& s, std::uint32_t id) { s.Activate(id, "yes"); },
       "yes\n"},
      {{"-A", "yes=Yes", "-A", "No", "T"},
       [](TestServer& s, std::uint32_t id) { s.Activate(id, "1"); },
       "1\n"},
      {{"-A", "yes=Yes", "T"}, [](TestServer& s, std::uint32_t id) { s.Close(id, 2); }, ""},
      {{"-w", "T"}, [](TestServer& s, std::uint32_t id) { s.Close(id, 1); }, ""},
      {{"-p", "-w", "T"}, [](TestServer& s, std::uint32_t id) { s.Close(id, 2); }, "ID\n"},
      // A "default" the toast never offered is no action of it.
      {{"-w", "T"},
       [](TestServer& s, std::uint32_t id) {
         s.Activate(id);
         s.Close(id, 2);
       },
       ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.arguments[0] + " " + each.output);
    const std::size_t before = server_.NotifyCalls().size();
    Tool tool(each.arguments);
    ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == before + 1; }));
    each.act(server_, server_.NotifyCalls().back().id);
    EXPECT_EQ(tool.Finish(), 0) << tool.Stderr();
    std::string output = tool.Rest();
    if (each.output == "ID\n") {
      EXPECT_EQ(output.find_first_not_of("0123456789\n"), std::string::npos) << output;
    } else {
      EXPECT_EQ(output, each.output);
    }
  }
}

TEST_F(ToolServerTest, ActionsAreTheToastsButtons) {
  // An empty name is none: the button's place, never what a click on the
  // toast itself reports.
  Tool tool({"-A", "yes=Yes", "-A", "No", "--action=later=Later", "-A", "=Soon", "-A", "a=b=c", "T"});
  ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == 1; }));
  EXPECT_EQ(server_.NotifyCalls()[0].call.actions,
            (std::vector<std::string>{"yes", "Yes", "1", "No", "later", "Later", "3", "Soon", "a", "b=c"}));
  server_.Close(server_.LastId(), 2);
  EXPECT_EQ(tool.Finish(), 0);
}

TEST_F(ToolServerTest, AWaitThatEndsTakesTheToastDown) {
  Tool tool({"--status", "--wait=0.3", "T"});
  const std::string id = IdOf(tool.Line());
  EXPECT_EQ(tool.Finish(), 0) << tool.Stderr();
  EXPECT_EQ(tool.Rest(), "") << "the dismissal it caused is no news";
  // Sent before the tool ended; the server may still be reading it.
  EXPECT_TRUE(Eventually([&] { return server_.CloseCalls().size() == 1; }));
  EXPECT_EQ(server_.Showing(), 0u);
}

TEST_F(ToolServerTest, ARefusalAndTheSettingAreTheServers) {
  Tool setting({"--setting"});
  EXPECT_EQ(setting.Line(), "enabled");
  EXPECT_EQ(setting.Finish(), 0) << setting.Stderr();
  server_.RefuseWith("org.freedesktop.DBus.Error.Failed", "do not disturb is on");
  Tool refused({"T"});
  EXPECT_EQ(refused.Line(), "");
  EXPECT_EQ(refused.Finish(), 5);
  // With the server's own words at the end.
  EXPECT_NE(
      refused.Stderr().find("brevanote-toast: ShowToastWithContent failed with 0x800710E0 "
                            "(ERROR_REQUEST_REFUSED) while showing the toast: the notification server "
                            "refused the toast: org.freedesktop.DBus.Error.Failed: do not disturb is on\n"),
      std::string::npos)
      << refused.Stderr();
}

TEST_F(ToolServerTest, ABusWithoutAServerIsNoNotificationService) {
  server_.Vanish();
  Tool tool({"T"});
  EXPECT_EQ(tool.Line(), "");
  EXPECT_EQ(tool.Finish(), 6);
  EXPECT_NE(tool.Stderr().find("ShowToastWithContent failed with 0x80070426 (ERROR_SERVICE_NOT_ACTIVE)"),
            std::string::npos)
      << tool.Stderr();
  Tool setting({"--setting"});
  EXPECT_EQ(setting.Finish(), 6) << setting.Stderr();
}

TEST_F(ToolServerTest, TerminalGoesAroundTheServer) {
  ::setenv("BREVANOTE_STANDIN_DISPLAY_MS", "60000", 1);
  Tool tool({"--status", "--terminal", "T"});
  EXPECT_FALSE(IdOf(tool.Line()).empty());
  EXPECT_EQ(tool.Finish(), 0);
  ::unsetenv("BREVANOTE_STANDIN_DISPLAY_MS");
  EXPECT_NE(tool.Stderr().find("| T"), std::string::npos) << tool.Stderr();
  EXPECT_TRUE(server_.NotifyCalls().empty());
}

// A later call reaches a toast that an earlier one left up, by its tag and
// group, through the file of shown labels in $XDG_RUNTIME_DIR.
TEST_F(ToolServerTest, ALaterCallReplacesAndRemovesByTagAndGroup) {
  EXPECT_EQ(NotifyOf({"--tag", "backup", "Started"}).replacesId, 0u);
  const std::uint32_t backup = server_.LastId();
  EXPECT_EQ(NotifyOf({"--tag", "backup", "Halfway"}).replacesId, backup);
  EXPECT_EQ(NotifyOf({"--tag", "backup", "--group", "other", "Elsewhere"}).replacesId, 0u);
  const std::uint32_t other = server_.LastId();
  // The printed id is the tag that -r and --remove take.
  Tool plain({"-p", "Tea"});
  const std::string id = plain.Line();
  EXPECT_EQ(plain.Finish(), 0) << plain.Stderr();
  const std::uint32_t tea = server_.LastId();
  EXPECT_EQ(NotifyOf({"-r", id, "Tea again"}).replacesId, tea);
  ASSERT_EQ(server_.NotifyCalls().back().id, tea) << "the server replaced it in place";

  struct Case {
    std::vector<std::string> arguments;
    std::uint32_t closed;
  } const removals[] = {
      {{"--remove", id}, tea},
      {{"--remove-tag", "backup"}, backup},
      {{"--remove-group=other"}, other},
  };
  for (const Case& each : removals) {
    SCOPED_TRACE(each.arguments[0]);
    const std::size_t before = server_.CloseCalls().size();
    Tool removal(each.arguments);
    EXPECT_EQ(removal.Finish(), 0) << removal.Stderr();
    ASSERT_TRUE(Eventually([&] { return server_.CloseCalls().size() == before + 1; }));
    EXPECT_EQ(server_.CloseCalls().back(), each.closed);
  }
  EXPECT_EQ(server_.Showing(), 0u);
  // Removed, it is found no more.
  EXPECT_EQ(NotifyOf({"--tag", "backup", "Again"}).replacesId, 0u);
  Tool all({"--remove-all"});
  EXPECT_EQ(all.Finish(), 0) << all.Stderr();
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; }));
}

// A later call moves the bar of the toast that an earlier one left up, in
// place, with the values it gives and what the show sent; a toast closed
// after its call ended, or one never shown, is not found (status 9) and
// not shown again.
TEST_F(ToolServerTest, ALaterCallMovesTheProgressBarInPlace) {
  // Left up by a call that does not wait.
  const standin::NotifyCall left =
      NotifyOf({"--tag", "dl", "--group", "files", "--progress", "40", "--progress-status", "Downloading",
                "--progress-title", "report.pdf", "Download", "From the office"});
  EXPECT_EQ(left.int32Hints, (std::map<std::string, std::int32_t>{{"value", 40}}));
  EXPECT_EQ(left.body, "From the office\nreport.pdf\n40%\nDownloading");
  const std::uint32_t id = server_.LastId();
  Tool update({"--update-progress", "75", "--tag", "dl", "--group", "files", "--progress-text", "3 of 4 MB",
               "--progress-status", "Almost there"});
  EXPECT_EQ(update.Finish(), 0) << update.Stderr();
  const desktop_test::Notified moved = server_.NotifyCalls().back();
  EXPECT_EQ(moved.call.replacesId, id);
  EXPECT_EQ(moved.id, id);
  EXPECT_EQ(moved.call.int32Hints.at("value"), 75);
  EXPECT_EQ(moved.call.body, "From the office\nreport.pdf\n3 of 4 MB\nAlmost there");
  EXPECT_EQ(moved.call.summary, left.summary);
  EXPECT_EQ(moved.call.actions, left.actions);
  EXPECT_EQ(moved.call.appName, left.appName);
  EXPECT_EQ(server_.Showing(), 1u);

  server_.Close(id, 2);
  const std::size_t before = server_.NotifyCalls().size();
  Tool closed({"--update-progress", "80", "--tag", "dl", "--group", "files"});
  EXPECT_EQ(closed.Finish(), 9);
  EXPECT_NE(closed.Stderr().find("no toast with the tag 'dl'"), std::string::npos) << closed.Stderr();
  EXPECT_TRUE(Eventually([&] { return server_.Showing() == 0; })) << "not brought back";
  Tool never({"--update-progress", "indeterminate", "--tag", "never"});
  EXPECT_EQ(never.Finish(), 9) << never.Stderr();
  EXPECT_EQ(server_.NotifyCalls().size(), before + 1) << "the closed one's label went at its try";
}

TEST_F(ToolServerTest, AClosedToastOrARestartedServerLeavesNothingToReplace) {
  // A waiting tool hears the close, and the toast leaves the file.
  Tool waiting({"--status", "-w", "--tag", "w", "T"});
  ASSERT_FALSE(IdOf(waiting.Line()).empty()) << waiting.Stderr();
  ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == 1; }));
  server_.Close(server_.LastId(), 2);
  EXPECT_EQ(waiting.Finish(), 11);
  EXPECT_EQ(NotifyOf({"--tag", "w", "T"}).replacesId, 0u);

  // A server that left the bus took its ids along; the next one counts
  // anew, and the same numbers are other toasts.
  NotifyOf({"--tag", "k", "T"});
  server_.Vanish();
  std::string why;
  ASSERT_TRUE(server_.Start(why)) << why;
  server_.CountIdsAnew();
  EXPECT_EQ(NotifyOf({"--tag", "k", "T"}).replacesId, 0u);
  Tool removal({"--remove-tag", "k"});
  EXPECT_EQ(removal.Finish(), 0) << removal.Stderr();
  EXPECT_EQ(server_.CloseCalls(), std::vector<std::uint32_t>{server_.LastId()});
}

TEST_F(ToolServerTest, ADamagedOrLinkedFileOfLabelsIsIgnored) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  const std::filesystem::path file = std::filesystem::path(runtime) / "brevanote" / "shown-labels";
  const std::filesystem::path copy = profile_ / "labels";
  std::filesystem::create_directories(profile_);
  struct Case {
    const char* name;
    std::function<void()> damage;
  } const cases[] = {
      {"damaged", [&] { std::ofstream(file, std::ios::app) << "garbage"; }},
      {"a link",
       [&] {
         std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
         std::filesystem::remove(file);
         std::filesystem::create_symlink(copy, file);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    NotifyOf({"--tag", each.name, "T"});
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    each.damage();
    EXPECT_EQ(NotifyOf({"--tag", each.name, "T"}).replacesId, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << "written anew";
  }
}

// A text box without the server's reply field: the toast goes without
// it, its button stays, and pressing it reports the box as typed in by
// nobody. The tool's own button sits beside the first box when the
// command line gives none.
TEST_F(ToolServerTest, ATextBoxIsReportedAfterTheActivation) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> actions;
    std::string key;
    std::string lines; // after "activated ID"
  } const cases[] = {
      {{"--status", "--input", "reply=Type a reply", "T"}, {"send", "Send"}, "send", " send\ninput reply\n"},
      {{"--status", "--input", "reply", "--input", "note", "-A", "go=Go", "T"},
       {"go", "Go"},
       "go",
       " go\ninput reply\ninput note\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.lines);
    const std::size_t before = server_.NotifyCalls().size();
    Tool tool(each.arguments);
    const std::string id = IdOf(tool.Line());
    ASSERT_FALSE(id.empty()) << tool.Stderr();
    ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == before + 1; }));
    EXPECT_EQ(server_.NotifyCalls().back().call.actions, each.actions);
    server_.Activate(server_.LastId(), each.key);
    EXPECT_EQ(tool.Finish(), 10) << tool.Stderr();
    EXPECT_EQ(tool.Rest(), "activated " + id + each.lines);
  }
}

// On a server with a reply field: the first box is that field, with the
// tool's button as its submit button, and the reply is printed under the
// box's id after the activation.
class ToolReplyServerTest : public ToolServerTest {
protected:
  std::vector<std::string> Capabilities() const override { return {"actions", "body", "inline-reply"}; }
};

TEST_F(ToolReplyServerTest, TheReplyIsPrintedAfterTheActivation) {
  Tool tool({"--status", "--input", "reply=Type a reply", "--input", "note", "-A", "send=Answer", "-A",
             "mute=Mute", "T"});
  const std::string id = IdOf(tool.Line());
  ASSERT_FALSE(id.empty()) << tool.Stderr();
  ASSERT_TRUE(Eventually([&] { return server_.NotifyCalls().size() == 1; }));
  const standin::NotifyCall call = server_.NotifyCalls()[0].call;
  ASSERT_EQ(call.actions, (std::vector<std::string>{"inline-reply", "Answer", "mute", "Mute"}));
  EXPECT_EQ(call.hints, (std::map<std::string, std::string>{{"x-kde-reply-placeholder-text", "Type a reply"},
                                                            {"x-kde-reply-submit-button-text", "Answer"}}));
  server_.Reply(server_.LastId(), "On my way \xE2\x98\x95");
  EXPECT_EQ(tool.Finish(), 10) << tool.Stderr();
  EXPECT_EQ(tool.Rest(), "activated " + id + " send\ninput reply On my way \xE2\x98\x95\ninput note\n");
}

// dunst: what a person sees.
class ToolDunstTest : public ToolTest {
protected:
  const char* Rig() const override { return "dunst"; }
  void SetUp() override {
    ToolTest::SetUp();
    if (!IsSkipped()) {
      ASSERT_EQ(std::system("dunstctl close-all"), 0);
    }
  }
  static int Displayed() { return desktop_test::DunstDisplayed(); }
};

TEST_F(ToolDunstTest, StaysAfterTheToolIsGoneAndActionsAnswerAWaitingOne) {
  Tool left({"--status", "-u", "critical", "Stays", "after the tool"});
  EXPECT_FALSE(IdOf(left.Line()).empty());
  EXPECT_EQ(left.Finish(), 0) << left.Stderr();
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Displayed(), 1) << "the tool's exit takes nothing down";
  ASSERT_EQ(std::system("dunstctl close-all"), 0);

  Tool asking({"--status", "-A", "yes=Yes", "--launch", "open", "Proceed?"});
  const std::string id = IdOf(asking.Line());
  ASSERT_FALSE(id.empty()) << asking.Stderr();
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  // dunst's action on a toast with a default action invokes that one.
  ASSERT_EQ(std::system("dunstctl action 0"), 0);
  EXPECT_EQ(asking.Line(), "activated " + id + " open");
  EXPECT_EQ(asking.Finish(), 10);

  Tool closed({"--status", "-w", "Close me"});
  ASSERT_FALSE(IdOf(closed.Line()).empty());
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl close"), 0);
  EXPECT_EQ(closed.Finish(), 11);

  Tool expiring({"--status", "-w", "-t", "300", "Gone soon"});
  const std::string gone = IdOf(expiring.Line());
  EXPECT_EQ(expiring.Line(), "dismissed " + gone + " timed-out");
  EXPECT_EQ(expiring.Finish(), 13);
}

// dunst keeps a closed toast's category and its icon's file in its history.
TEST_F(ToolDunstTest, TheCategoryAndTheIconOfANameReachDunst) {
  // A PNG of one transparent pixel, in a theme of the test's own.
  static const unsigned char kPixel[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
      0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
      0x01, 0x7A, 0x5E, 0xAB, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  const std::filesystem::path icon = profile_ / "share/icons/hicolor/16x16/apps/bn-dunst.png";
  std::filesystem::create_directories(icon.parent_path());
  std::ofstream(icon, std::ios::binary).write(reinterpret_cast<const char*>(kPixel), sizeof(kPixel));
  ::setenv("XDG_DATA_DIRS", (profile_ / "share").c_str(), 1);
  Tool shown({"-c", "transfer.complete", "-e", "--image", "bn-dunst", "Copied", "3 files"});
  EXPECT_EQ(shown.Finish(), 0) << shown.Stderr();
  ::unsetenv("XDG_DATA_DIRS");
  ASSERT_TRUE(Eventually([] { return Displayed() == 1; }));
  ASSERT_EQ(std::system("dunstctl close"), 0);
  ASSERT_TRUE(Eventually([] { return Displayed() == 0; }));
  const std::string history = desktop_test::Output("dunstctl history");
  EXPECT_NE(history.find("\"data\" : \"transfer.complete\""), std::string::npos) << history;
  EXPECT_NE(history.find("\"data\" : \"" + icon.string() + "\""), std::string::npos) << history;
}

} // namespace
