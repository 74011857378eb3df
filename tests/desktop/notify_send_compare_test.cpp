// brevanote-toast beside notify-send, invocation by invocation, on the same
// test server: a script written for notify-send must run unchanged, so
// each row of the table runs through both and compares the exit status,
// the standard output and every Notify call the server heard (hints with
// their D-Bus types). The server answers each toast as the row says:
// presses an action, closes it as the user, or lets it expire.
//
// The differences that are meant, and so not compared:
// - the texts of -?, --help and -v: each tool tells its own options and
//   version (the status, and that something is printed, are compared);
// - app_name without -a: each sends the name it was invoked by;
// - the id that -p prints: notify-send prints the server's id,
//   brevanote-toast the toast's tag, which -r takes across processes
//   (compared: one decimal number, and -r of it replaces in place);
// - an icon's file: notify-send sends the path as given, brevanote-toast a
//   file:// URI of the absolute path (compared: the same file);
// - sender-pid's value, each its own process (compared: both int64);
// - the words of a message on stderr (compared: whether there is one);
// - -t below -1: notify-send sends it as given, brevanote-toast -1, the
//   protocol's one negative (the server's own time), as the module keeps
//   an expiration;
// - -a '': notify-send sends an empty app_name; the module's identity
//   needs a name, and brevanote-toast gives its own.
#include "desktop/polling.h"
#include "desktop/test_server.h"
#include "desktop/tool_environment.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using desktop_test::Eventually;
using desktop_test::TestServer;
using namespace std::chrono_literals;

constexpr char kNotifySend[] = "/usr/bin/notify-send";
// However long a row's call may take: its server acts within a second.
constexpr auto kCallLimit = 10s;

// What a process did: its exit status (128 + the signal when killed) and
// what it wrote.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in `folder`; `meanwhile` runs once it
// started, told whether it still runs. Killed at the limit.
Outcome RunChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& folder,
                 const std::function<void(const std::function<bool()>& running)>& meanwhile) {
  Outcome outcome;
  // Built before the fork: the child of a threaded process may not allocate.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (::pipe(out) != 0) {
    return outcome;
  }
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return outcome;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const int each : {out[0], out[1], err[0], err[1]}) {
      ::close(each);
    }
    if (::chdir(folder.c_str()) == 0) {
      ::execv(program.c_str(), argv.data());
    }
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  meanwhile([pid] {
    siginfo_t info{};
    // WNOWAIT: it stays a zombie, for the waitpid below.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  });
  const auto due = std::chrono::steady_clock::now() + kCallLimit;
  pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(streams, 2, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(streams[i].fd, buffer, sizeof(buffer));
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(streams[i].fd);
        streams[i].fd = -1; // poll skips it
        --open;
      }
    }
  }
  for (const pollfd& each : streams) {
    if (each.fd >= 0) {
      ::close(each.fd);
    }
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid) {
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return outcome;
}

// What the server does with the toast of each call of a row.
struct Fate {
  enum Kind { Nothing, Press, CloseAsUser, Expire };
  explicit Fate(Kind kind_ = Nothing, std::string action_ = {}, std::chrono::milliseconds after_ = 50ms)
      : kind(kind_), action(std::move(action_)), after(after_) {}
  Kind kind;
  std::string action; // of Press
  std::chrono::milliseconds after;
};

const Fate kStays;
Fate Pressing(const std::string& action) { return Fate(Fate::Press, action); }
const Fate kClosedByUser(Fate::CloseAsUser);
const Fate kExpiring(Fate::Expire, {}, 300ms);

struct Row {
  Row(const char* name_, std::vector<std::vector<std::string>> calls_, Fate fate_ = kStays,
      std::vector<std::string> files_ = {}, bool ownText_ = false)
      : name(name_), calls(std::move(calls_)), fate(std::move(fate_)), files(std::move(files_)),
        ownText(ownText_) {}
  const char* name;
  // One invocation, or several in turn: "{dir}" is the folder they run
  // in, "{printed}" what the one before printed.
  std::vector<std::vector<std::string>> calls;
  Fate fate;
  std::vector<std::string> files; // made in the folder first
  // Help and version: their texts are each tool's own.
  bool ownText;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

bool Has(const std::vector<std::string>& arguments, std::initializer_list<const char*> options) {
  return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
    return std::any_of(options.begin(), options.end(), [&](const char* option) {
      return argument == option || argument.rfind(std::string(option) + "=", 0) == 0;
    });
  });
}

// A file:// URI's path with its escapes undone.
std::string PathOfUri(const std::string& uri) {
  std::string path;
  for (std::size_t i = 7; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The icon as what it names: a file, whichever way it is spelled, or a name.
std::string IconOf(const std::string& icon, const std::filesystem::path& folder) {
  if (icon.empty()) {
    return "";
  }
  if (icon.rfind("file://", 0) == 0) {
    return "file " + PathOfUri(icon);
  }
  if (icon[0] == '/') {
    return "file " + icon;
  }
  if (icon.find('/') != std::string::npos || std::filesystem::exists(folder / icon)) {
    return "file " + (folder / icon).string();
  }
  return "name " + icon;
}

using Facts = std::map<std::string, std::string>;

class NotifySendServerTest : public ::testing::TestWithParam<Row> {
protected:
  void SetUp() override {
    const char* rig = std::getenv("BREVANOTE_DESKTOP_RIG");
    if (rig == nullptr || std::string(rig) != "server") {
      GTEST_SKIP() << "needs the desktop rig with our server (tests/desktop/run_with_bus.sh)";
    }
    if (::access(kNotifySend, X_OK) != 0) {
      GTEST_SKIP() << "needs notify-send (libnotify-bin)";
    }
    profile_ = std::filesystem::temp_directory_path() / ("brevanote-compare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_);
    desktop_test::PrepareToolEnvironment(profile_);
    std::string why;
    ASSERT_TRUE(Eventually([&] { return server_.Start(why); }, 5s)) << why;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }

  // Runs the row's calls through one tool in a folder of its own; what a
  // script and the user could tell apart, by field.
  Facts Through(const std::string& program, const char* label) {
    const Row& row = GetParam();
    const std::filesystem::path folder = profile_ / label;
    std::filesystem::create_directories(folder);
    for (const std::string& file : row.files) {
      std::ofstream(folder / file) << "picture";
    }
    Facts facts;
    std::string printed;
    std::vector<std::uint32_t> ids; // the server's, of this tool's toasts in turn
    // A toast by when it was shown, so that both tools' ids compare.
    const auto toast = [&ids](std::uint32_t id) {
      const auto found = std::find(ids.begin(), ids.end(), id);
      return id == 0              ? std::string("none")
             : found == ids.end() ? "unknown " + std::to_string(id)
                                  : "toast " + std::to_string(found - ids.begin() + 1);
    };
    for (std::size_t c = 0; c < row.calls.size(); ++c) {
      std::vector<std::string> arguments;
      for (const std::string& each : row.calls[c]) {
        arguments.push_back(Replaced(Replaced(each, "{dir}", folder.string()), "{printed}", printed));
      }
      const std::size_t notifiedBefore = server_.NotifyCalls().size();
      const std::size_t closedBefore = server_.CloseCalls().size();
      const Outcome outcome = RunChild(program, arguments, folder, [&](const std::function<bool()>& running) {
        Befall(row.fate, notifiedBefore, running);
      });
      const std::string call = "call " + std::to_string(c + 1) + " ";
      facts[call + "exit status"] = std::to_string(outcome.status);
      printed = outcome.out.substr(0, outcome.out.find('\n'));
      std::string out = outcome.out;
      if (row.ownText) {
        out = out.empty() ? "nothing" : "a text";
      } else if (Has(arguments, {"-p", "--print-id"}) && !printed.empty() &&
                 printed.find_first_not_of("0123456789") == std::string::npos) {
        out = "a decimal id" + out.substr(printed.size());
      }
      facts[call + "stdout"] = out;
      facts[call + "stderr"] = outcome.err.empty() ? "nothing" : "a message";
      facts[call + "CloseNotification calls"] = std::to_string(server_.CloseCalls().size() - closedBefore);
      const auto notified = server_.NotifyCalls();
      facts[call + "Notify calls"] = std::to_string(notified.size() - notifiedBefore);
      for (std::size_t n = notifiedBefore; n < notified.size(); ++n) {
        const standin::NotifyCall& sent = notified[n].call;
        const std::string at = call + "Notify " + std::to_string(n - notifiedBefore + 1) + " ";
        facts[at + "summary"] = sent.summary;
        facts[at + "body"] = sent.body;
        std::string actions;
        for (const std::string& each : sent.actions) {
          actions += "[" + each + "]";
        }
        facts[at + "actions"] = actions;
        if (Has(arguments, {"-a", "--app-name"})) {
          facts[at + "app_name"] = sent.appName;
        }
        facts[at + "app_icon"] = IconOf(sent.appIcon, folder);
        facts[at + "replaces_id"] = toast(sent.replacesId);
        if (std::find(ids.begin(), ids.end(), notified[n].id) == ids.end()) {
          ids.push_back(notified[n].id);
        }
        facts[at + "shown as"] = toast(notified[n].id);
        facts[at + "expire_timeout"] = std::to_string(sent.expireTimeout);
        const std::string hintAt = at + "hint ";
        for (const auto& [name, hint] : notified[n].typedHints) {
          std::string& fact = facts[hintAt + name];
          fact = hint.type;
          fact += name == "sender-pid" && hint.type == "x" ? " (a pid)" : " " + hint.value;
        }
      }
    }
    // Each tool runs in a folder of its own.
    for (auto& each : facts) {
      each.second = Replaced(each.second, folder.string(), "{dir}");
    }
    return facts;
  }

  // The row's fate for the toast that the running call shows, unless it
  // ends without one.
  void Befall(const Fate& fate, std::size_t notifiedBefore, const std::function<bool()>& running) {
    if (fate.kind == Fate::Nothing) {
      return;
    }
    const auto shown = [&] { return server_.NotifyCalls().size() > notifiedBefore; };
    if (!Eventually([&] { return shown() || !running(); }, 5s) || !shown()) {
      return;
    }
    std::this_thread::sleep_for(fate.after);
    const std::uint32_t id = server_.NotifyCalls().back().id;
    if (fate.kind == Fate::Press) {
      server_.Activate(id, fate.action, /*stays=*/true);
    } else {
      server_.Close(id, fate.kind == Fate::CloseAsUser ? 2 : 1);
    }
  }

  std::filesystem::path profile_;
  TestServer server_;
};

TEST_P(NotifySendServerTest, AgreesWithNotifySend) {
  const Facts theirs = Through(kNotifySend, "notify-send");
  const Facts ours = Through(BREVANOTE_TOAST_TOOL, "brevanote-toast");
  // Both failing alike on a broken rig would agree: notify-send itself
  // must have shown its toast whenever it succeeded.
  if (!GetParam().ownText && theirs.at("call 1 exit status") == "0") {
    ASSERT_NE(theirs.at("call 1 Notify calls"), "0") << "notify-send reached no server";
  }
  Facts all = theirs;
  all.insert(ours.begin(), ours.end());
  // One line a field, as a table of the differences.
  const auto shown = [](const Facts& facts, const std::string& field) {
    const auto found = facts.find(field);
    if (found == facts.end()) {
      return std::string("(absent)");
    }
    const std::string text = Replaced(found->second, "\n", "\\n");
    return "'" + (text.size() > 100 ? text.substr(0, 100) + "..." : text) + "'";
  };
  for (const auto& each : all) {
    const std::string notifySend = shown(theirs, each.first);
    const std::string brevanoteToast = shown(ours, each.first);
    if (notifySend != brevanoteToast) {
      ADD_FAILURE() << each.first << ": notify-send " << notifySend << ", brevanote-toast " << brevanoteToast;
    }
  }
}

const Row kRows[] = {
    {"SummaryAndBody", {{"Tea", "is ready"}}},
    {"SummaryAlone", {{"Tea"}}},
    // The body goes as it stands: the server draws its markup.
    {"BodyWithMarkup", {{"Tea", "<b>now</b> & hot"}}},
    {"UrgencyLow", {{"-u", "low", "T"}}},
    {"UrgencyNormal", {{"-u", "normal", "T"}}},
    {"UrgencyCritical", {{"--urgency=critical", "T"}}},
    {"UrgencyInCapitals", {{"-u", "LOW", "T"}}},
    {"UrgencyUnknown", {{"-u", "loud", "T"}}},
    {"Expire3000", {{"-t", "3000", "T"}}},
    {"ExpireNever", {{"-t", "0", "T"}}},
    {"ExpireServersDefault", {{"-t", "-1", "T"}}},
    {"ExpireNotANumber", {{"-t", "soon", "T"}}},
    {"AppName", {{"-a", "Backup Job", "T"}}},
    {"IconNameOfNoTheme", {{"-i", "bn-no-such-icon", "T"}}},
    {"IconAbsoluteFile", {{"-i", "{dir}/cup.png", "T"}}, kStays, {"cup.png"}},
    {"IconRelativeFilePresent", {{"-i", "rel.png", "T"}}, kStays, {"rel.png"}},
    {"IconRelativeFileAbsent", {{"-i", "rel.png", "T"}}},
    {"IconFileUri", {{"-i", "file://{dir}/cup.png", "T"}}, kStays, {"cup.png"}},
    {"Category", {{"-c", "transfer.complete", "T"}}},
    {"Transient", {{"-e", "T"}}},
    {"HintInt", {{"-h", "int:level:7", "T"}}},
    {"HintDouble", {{"-h", "double:ratio:0.25", "T"}}},
    {"HintString", {{"-h", "string:x-canonical-private-synchronous:volume", "T"}}},
    {"HintByte", {{"-h", "byte:value:200", "T"}}},
    {"HintBoolean", {{"-h", "boolean:resident:true", "T"}}},
    {"HintVariantUint32", {{"-h", "variant:count:uint32 5", "T"}}},
    {"HintVariantBoolean", {{"-h", "variant:flag:true", "T"}}},
    {"HintVariantString", {{"-h", "variant:word:'s'", "T"}}},
    {"HintVariantInt64", {{"-h", "variant:delta:int64 -3", "T"}}},
    {"HintLongOption", {{"--hint=int:value:40", "T"}}},
    {"HintsTogether", {{"-h", "int:value:40", "-h", "string:category:im", "T"}}},
    {"HintOverridesUrgency", {{"-h", "byte:urgency:2", "-u", "low", "T"}}},
    // libnotify takes an empty string for no hint.
    {"HintEmptyString", {{"-h", "string:x-dunst-stack-tag:", "T"}}},
    {"HintBadSyntax", {{"-h", "int-value-40", "T"}}},
    {"HintBadType", {{"-h", "float:value:4", "T"}}},
    {"HintBadInt", {{"-h", "int:value:forty", "T"}}},
    {"HintBadByte", {{"-h", "byte:value:300", "T"}}},
    {"PrintId", {{"-p", "T"}}},
    {"PrintIdThenReplace", {{"-p", "First"}, {"-r", "{printed}", "Second"}}},
    {"ReplaceNotAnId", {{"-r", "abc", "T"}}},
    {"ActionsPressed", {{"-A", "yes=Yes", "-A", "no=No", "Proceed?"}}, Pressing("yes")},
    {"ActionsClosed", {{"-A", "yes=Yes", "-A", "no=No", "Proceed?"}}, kClosedByUser},
    {"ActionsWithoutNames", {{"-A", "Yes", "-A", "No", "Proceed?"}}, Pressing("1")},
    {"ActionsExpired", {{"-A", "yes=Yes", "Proceed?"}}, kExpiring},
    {"ActionsAndPrintId", {{"-p", "-A", "yes=Yes", "Proceed?"}}, Pressing("yes")},
    {"WaitClosedByUser", {{"-w", "T"}}, kClosedByUser},
    {"WaitExpired", {{"-w", "-t", "300", "T"}}, kExpiring},
    {"NoArguments", {{}}},
    {"EmptySummary", {{""}}},
    {"EmptySummaryWithBody", {{"", "body"}}},
    {"ThreePositionals", {{"a", "b", "c"}}},
    {"SummaryAfterDoubleDash", {{"--", "-T"}}},
    {"HelpQuestionMark", {{"-?"}}, kStays, {}, true},
    {"HelpLong", {{"--help"}}, kStays, {}, true},
    {"Version", {{"-v"}}, kStays, {}, true},
    {"UnknownOption", {{"-x", "T"}}},
    {"UnknownLongOption", {{"--frobnicate", "T"}}},
};

INSTANTIATE_TEST_SUITE_P(Row, NotifySendServerTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                           return std::string(row.param.name);
                         });

} // namespace
