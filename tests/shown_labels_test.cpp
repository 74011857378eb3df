// The file of shown labels that a later process finds a tagged toast by:
// what it keeps and for which server, how far it grows, and that only a
// sound file of the user's own, in a folder of the user's own, is read.
#include "platform/standin/desktop/progress_call.h"
#include "platform/standin/desktop/shown_labels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using standin::ExactLabel;
using standin::FindShownLabel;
using standin::ForgetShownLabel;
using standin::RecordShownLabel;
using standin::TakeShownLabels;

namespace {

constexpr char kServer[] = "bus-1 :1.7";

class ShownLabelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    runtime_ = fs::temp_directory_path() / ("brevanote-labels-" + std::to_string(::getpid()));
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old == nullptr ? "" : old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    std::error_code ignored;
    fs::remove_all(runtime_, ignored);
  }
  fs::path Folder() const { return runtime_ / "brevanote"; }
  fs::path File() const { return Folder() / "shown-labels"; }
  static std::uint32_t Find(const std::string& tag, const std::string& group = "g",
                            const std::string& server = kServer) {
    const standin::ShownOn shown = FindShownLabel("app", tag, group);
    return shown.server == server ? shown.id : 0;
  }
  std::string Contents() const {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path runtime_;
  std::string saved_;
};

TEST_F(ShownLabelsTest, KeepsTheLastIdOfEachLabelForItsServer) {
  RecordShownLabel(kServer, {"app", "t", "g", 5});
  RecordShownLabel(kServer, {"app", "t", "other", 6});
  RecordShownLabel(kServer, {"app", "u", "g", 7});
  RecordShownLabel(kServer, {"app", "t", "g", 8}); // replaced with a new id
  EXPECT_EQ(Find("t"), 8u);
  EXPECT_EQ(Find("t", "other"), 6u);
  EXPECT_EQ(FindShownLabel("another app", "t", "g").id, 0u);
  // The same id under new labels: the server replaced that toast.
  RecordShownLabel(kServer, {"app", "v", "g", 7});
  EXPECT_EQ(Find("u"), 0u);
  EXPECT_EQ(Find("v"), 7u);

  ForgetShownLabel(kServer, 8);
  EXPECT_EQ(Find("t"), 0u);
  // Another server's ids are void: the first change for it starts afresh.
  ForgetShownLabel("bus-1 :1.9", 1);
  EXPECT_EQ(Find("t", "other"), 0u);
  EXPECT_EQ(Find("t", "other", "bus-1 :1.9"), 0u);
  EXPECT_FALSE(fs::exists(File())) << "an empty table leaves no file";
}

TEST_F(ShownLabelsTest, TakesOutWhatTagAndGroupMatch) {
  const auto recordAll = [] {
    RecordShownLabel(kServer, {"app", "a", "g", 1});
    RecordShownLabel(kServer, {"app", "b", "g", 2});
    RecordShownLabel(kServer, {"app", "a", "h", 3});
    RecordShownLabel(kServer, {"other", "a", "g", 4});
  };
  const std::string a = "a";
  const std::string g = "g";
  struct Case {
    const std::string* tag;
    const std::string* group;
    std::vector<std::uint32_t> taken;
  } const cases[] = {
      {&a, &g, {1}},
      {nullptr, &g, {1, 2}},
      {nullptr, nullptr, {1, 2, 3}},
  };
  for (const Case& each : cases) {
    recordAll();
    EXPECT_EQ(TakeShownLabels(kServer, "app", each.tag, each.group), each.taken);
    EXPECT_EQ(TakeShownLabels(kServer, "app", each.tag, each.group), std::vector<std::uint32_t>{})
        << "taken once";
    EXPECT_EQ(FindShownLabel("other", "a", "g").id, 4u) << "another program's stay";
    ForgetShownLabel(kServer, 4);
    TakeShownLabels(kServer, "app", nullptr, nullptr);
  }
}

TEST_F(ShownLabelsTest, LabelsOfAnyTextSurviveAndTheOldestLeaveBeyondTheBound) {
  const std::string odd = "a b\n%20\t\xC3\xA9 ";
  RecordShownLabel(kServer, {"app", odd, "", 1});
  EXPECT_EQ(Find(odd, ""), 1u);
  EXPECT_EQ(Find("a", ""), 0u);
  for (std::uint32_t id = 2; id <= standin::kMaxShownLabels + 10; ++id) {
    RecordShownLabel(kServer, {"app", "t" + std::to_string(id), "g", id});
  }
  EXPECT_EQ(Find(odd, ""), 0u);
  // 10 over the bound: ids 1 to 10 left.
  EXPECT_EQ(Find("t10"), 0u);
  EXPECT_EQ(Find("t11"), 11u);
  EXPECT_EQ(Find("t" + std::to_string(standin::kMaxShownLabels + 10)), standin::kMaxShownLabels + 10);

  struct stat status {};
  ASSERT_EQ(::stat(Folder().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(File().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Every tag is kept exactly, unpaired surrogates too, which no UTF-8 text
// holds: a tag of one never finds a toast of another.
TEST_F(ShownLabelsTest, TagsWithUnpairedSurrogatesStayApart) {
  const std::u16string tags[] = {
      {0xD800},         {0xDC00},         {0xDFFF},       {0xFFFD},         {0xD800, 0xDC00},
      {0xDC00, 0xD800}, {0xD800, 0xD800}, {u'a', 0xDBFF}, {0xDBFF, 0xDFFF}, u"",
  };
  std::uint32_t id = 1;
  for (const std::u16string& tag : tags) {
    RecordShownLabel(kServer, {"app", ExactLabel(tag), ExactLabel(u"g"), id++});
  }
  id = 1;
  for (const std::u16string& tag : tags) {
    EXPECT_EQ(Find(ExactLabel(tag)), id) << id;
    ++id;
  }
  // Well-formed text as UTF-8.
  EXPECT_EQ(ExactLabel(u"d\u00E9j\u00E0 \U0001F600"), "d\xC3\xA9j\xC3\xA0 \xF0\x9F\x98\x80");
  EXPECT_EQ(ExactLabel(std::u16string{0xD800}), "\xED\xA0\x80");
  const std::string low = ExactLabel(std::u16string{0xDC00});
  EXPECT_EQ(TakeShownLabels(kServer, "app", &low, nullptr), std::vector<std::uint32_t>{2});
  EXPECT_EQ(Find(ExactLabel(std::u16string{0xD800})), 1u);
}

// A toast with a progress bar keeps its call beside its labels, with any
// bytes; one longer than the bound is not kept, and the file stays within
// its size by leaving out the oldest entries.
TEST_F(ShownLabelsTest, StoredCallsAreKeptExactlyAndWithinTheBounds) {
  std::string call;
  for (int byte = 0; byte < 256; ++byte) {
    call += static_cast<char>(byte);
  }
  RecordShownLabel(kServer, {"app", "bar", "g", 1, call});
  EXPECT_EQ(FindShownLabel("app", "bar", "g").call, call);
  RecordShownLabel(kServer, {"app", "long", "g", 2, std::string(standin::kMaxStoredCallBytes + 1, 'x')});
  EXPECT_EQ(Find("long"), 2u);
  EXPECT_EQ(FindShownLabel("app", "long", "g").call, "");
  EXPECT_EQ(FindShownLabel("app", "bar", "g").call, call) << "the file still reads";

  // Each of these entries takes about 12 KB as %XX: the file keeps the
  // newest that fit in its megabyte.
  const std::string largest(standin::kMaxStoredCallBytes, '\n');
  for (std::uint32_t id = 3; id < 3 + standin::kMaxShownLabels; ++id) {
    RecordShownLabel(kServer, {"app", "t" + std::to_string(id), "g", id, largest});
  }
  EXPECT_LE(fs::file_size(File()), std::uintmax_t{1024} * 1024);
  const std::uint32_t newest = 2 + standin::kMaxShownLabels;
  EXPECT_EQ(FindShownLabel("app", "t" + std::to_string(newest), "g").call, largest);
  EXPECT_EQ(Find("t3"), 0u);
  EXPECT_EQ(Find("bar"), 0u);
}

// What a progress update of another process sends again: every hint of
// its own type, the markup flag, but not the showing process's pid.
TEST(StoredProgressCallTest, HintsOfEveryTypeAndTheMarkupFlagReadBackAsStored) {
  standin::ProgressCall base;
  base.call.summary = "backup.tar";
  base.call.body = "<b>To</b> the disk";
  base.call.numberHints = {{"x-small", std::int16_t{-3}},
                           {"x-port", std::uint16_t{8080}},
                           {"x-count", std::uint32_t{4294967295u}},
                           {"x-total", std::int64_t{-9000000000}},
                           {"x-big", std::uint64_t{18446744073709551615u}},
                           {"x-ratio", 0.1}};
  base.bodyMarkup = true;
  base.title = "Backup";
  const std::optional<standin::ProgressCall> read =
      standin::ReadProgressCall(standin::StoreProgressCall(base));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->call.numberHints, base.call.numberHints);
  EXPECT_TRUE(read->bodyMarkup);
  EXPECT_EQ(read->call.body, base.call.body);
  base.bodyMarkup = false;
  base.call.numberHints["sender-pid"] = std::int64_t{42};
  const std::optional<standin::ProgressCall> plain =
      standin::ReadProgressCall(standin::StoreProgressCall(base));
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->bodyMarkup);
  EXPECT_EQ(plain->call.numberHints.count("sender-pid"), 0u) << "an update's process is another";
}

// A file written before unpaired surrogates were kept still reads: U+FFFD
// stood in their place, and its entries are the labels of a tag with it.
TEST_F(ShownLabelsTest, AFileOfTheEarlierFormReads) {
  fs::create_directory(Folder());
  fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(File(), std::ios::trunc)
      << "brevanote shown labels 1\nserver " << kServer << "\n3 app \xEF\xBF\xBD g\n4 app a%20b g\n";
  EXPECT_EQ(Find(ExactLabel(std::u16string{0xFFFD})), 3u);
  EXPECT_EQ(Find("a b"), 4u);
  EXPECT_EQ(Find(ExactLabel(std::u16string{0xD800})), 0u);
}

// Another process that holds the lock past the wait does not hold up a
// change: it goes on without the file and says so.
TEST_F(ShownLabelsTest, AChangeGoesOnWithoutAFileAnotherProcessHolds) {
  RecordShownLabel(kServer, {"app", "t", "g", 5});
  const std::string before = Contents();
  const int held = ::open((Folder() / "shown-labels.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0); // a description of its own, as another process has
  auto changes = std::async(std::launch::async, [] {
    const std::string tag = "t";
    return !RecordShownLabel(kServer, {"app", "u", "g", 6}) && !ForgetShownLabel(kServer, 5) &&
           !TakeShownLabels(kServer, "app", &tag, nullptr).has_value();
  });
  const bool returned = changes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ::close(held);
  ASSERT_TRUE(returned) << "a change waited for the lock without end";
  EXPECT_TRUE(changes.get()) << "a change said it reached the file";
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(Find("t"), 5u) << "read without the lock";
  // Once free, the lock is taken again.
  EXPECT_TRUE(RecordShownLabel(kServer, {"app", "u", "g", 6}));
  EXPECT_EQ(Find("u"), 6u);
}

TEST_F(ShownLabelsTest, ADamagedFileReadsAsEmptyAndIsWrittenAnew) {
  RecordShownLabel(kServer, {"app", "t", "g", 5});
  const std::string sound = Contents();
  ASSERT_FALSE(sound.empty());
  const fs::path elsewhere = runtime_ / "elsewhere";
  struct Case {
    const char* name;
    std::function<void()> damage;
  } const cases[] = {
      {"cut short", [&] { std::ofstream(File(), std::ios::trunc) << sound.substr(0, sound.size() - 1); }},
      {"another format", [&] { std::ofstream(File(), std::ios::trunc) << "brevanote shown labels 3\n"; }},
      {"id 0",
       [&] {
         std::ofstream(File(), std::ios::trunc)
             << sound.substr(0, sound.rfind('\n', sound.size() - 2) + 1) << "0 app t g\n";
       }},
      {"id too large",
       [&] {
         std::ofstream(File(), std::ios::trunc)
             << sound.substr(0, sound.rfind('\n', sound.size() - 2) + 1) << "4294967296 app t g\n";
       }},
      {"bad escape", [&] { std::ofstream(File(), std::ios::trunc) << sound << "6 app %4 g\n"; }},
      {"a field too many", [&] { std::ofstream(File(), std::ios::trunc) << sound << "6 app t g x y\n"; }},
      {"an empty call", [&] { std::ofstream(File(), std::ios::trunc) << sound << "6 app t g \n"; }},
      {"a call in the first version",
       [&] {
         std::ofstream(File(), std::ios::trunc)
             << "brevanote shown labels 1\nserver " << kServer << "\n6 app t g x\n";
       }},
      {"too large",
       [&] {
         std::ofstream(File(), std::ios::trunc)
             << sound << std::string(std::size_t{1100} * 1024, 'x') << "\n";
       }},
      {"a link to a sound file",
       [&] {
         std::ofstream(elsewhere, std::ios::trunc) << sound;
         fs::remove(File());
         fs::create_symlink(elsewhere, File());
       }},
      {"a FIFO",
       [&] {
         fs::remove(File());
         ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
       }},
      {"a folder",
       [&] {
         fs::remove(File());
         fs::create_directory(File());
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::error_code ignored;
    fs::remove_all(File(), ignored);
    RecordShownLabel(kServer, {"app", "t", "g", 5});
    each.damage();
    EXPECT_EQ(Find("t"), 0u);
    // The next change replaces whatever was there with a sound file.
    fs::remove_all(File(), ignored);
    RecordShownLabel(kServer, {"app", "u", "g", 6});
    EXPECT_EQ(Find("u"), 6u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
  }
}

TEST_F(ShownLabelsTest, AFolderOthersMayEnterIsNotUsed) {
  for (const fs::perms mode : {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                               fs::perms::owner_all | fs::perms::others_exec}) {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    fs::create_directory(Folder());
    fs::permissions(Folder(), mode, fs::perm_options::replace);
    RecordShownLabel(kServer, {"app", "t", "g", 5});
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(Find("t"), 0u);
  }
  // Nor a link to a folder, even a private one.
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  const fs::path target = runtime_ / "target";
  fs::create_directory(target);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(target, Folder());
  RecordShownLabel(kServer, {"app", "t", "g", 5});
  EXPECT_TRUE(fs::is_empty(target));
}

} // namespace
