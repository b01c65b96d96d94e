// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/profile_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/file_system.h"
#include "fifo_release.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace miravel {
namespace {

using namespace miravel::literals;
namespace stdfs = std::filesystem;

// Makes a fresh folder under the system temp directory for one test and removes it, with
// everything left inside, when the object goes out of scope.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // The random suffix keeps each test's folder apart from the others made in the same run.
    path_ = stdfs::temp_directory_path() / ("miravel-test-" + std::to_string(rd()));
    stdfs::create_directories(path_);
  }
  ~TempDir() { stdfs::remove_all(path_); }
  // Only builds a path and creates nothing; File("") yields the folder itself with a trailing
  // separator, which the FIFO test reads as a non-regular path.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  stdfs::path path_;
};

// Binary mode keeps the bytes exact (no CR is added before LF on Windows), and trunc drops any
// earlier content, so one path can be reused across cases; the temporary stream closes at the end
// of the statement, so the bytes are on disk before the next line runs.
void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the file back byte for byte, so tests can compare the exact line ends and quoting a write
// produced.
std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One row of the read table: a label for failure messages, the file's bytes, the section and key
// asked for, and the expected value.
struct ReadCase {
  const char* what;
  std::string content;
  std::string section;
  std::string key;
  std::optional<std::string> value;  // nothing: the key is missing
};

// A section of `keys` keys k0, k1... with values v0, v1..., then a second k3.
std::string ManyKeys(int keys) {
  std::string content = "[big]\n";
  for (int i = 0; i < keys; ++i) content += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
  // The second k3 comes after every numbered key, so a lookup of k3 must stop at the first match;
  // with keys=2 there is no earlier k3, and k3 reads as "again".
  return content + "k3=again\n[next]\nk=n\n";
}

// Each case is checked four ways, and all must agree: a file on disk, ReadText with a default, a
// document parsed from the same string, and a document after an unrelated Set.
TEST(ProfileRead, Cases) {
  // The explicit length 7 keeps the NUL byte; built from the bare literal, the string would stop
  // at "k=a". The seven bytes are k, =, a, NUL, b, CR, LF.
  const std::string nul_inside("k=a\0b\r\n", 7);
  const ReadCase cases[] = {
      {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"LF line ends", "[s]\nk=v\n", "s", "k", "v"},
      {"no line end at the end", "[s]\nk=v", "s", "k", "v"},
      {"section case", "[Main]\nk=v\n", "mAIN", "k", "v"},
      {"key case", "[s]\nQwText=v\n", "s", "QwTExt", "v"},
      {"Cyrillic section case", std::string("[") + std::string("ВОПРОС№1"_w) + "]\nk=v\n", std::string("Вопрос№1"_w),
       "k", "v"},
      {"Cyrillic key case, Ё", std::string("[s]\n") + std::string("ЁЖ"_w) + "=v\n", "s", std::string("ёж"_w), "v"},
      {"blanks around names and value", "[ \tsec \t]\n \t key \t=\t value  \t\n", "sec", "key", "value"},
      {"inner blanks kept", "[s]\nk=a  b\n", "s", "k", "a  b"},
      {"double quotes", "[s]\nk=\"  v \"\n", "s", "k", "  v "},
      {"single quotes", "[s]\nk=' v'\n", "s", "k", " v"},
      {"mismatched quotes stay", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
      {"one quote stays", "[s]\nk=\"\n", "s", "k", "\""},
      {"only one pair of quotes goes", "[s]\nk=\"\"v\"\"\n", "s", "k", "\"v\""},
      {"backslashes are data", "[s]\nk=\"C:\\new\"\n", "s", "k", "C:\\new"},
      {"empty value is present", "[s]\nk=\n", "s", "k", ""},
      {"comment line", "[s]\n;k=v\n", "s", "k", std::nullopt},
      {"indented comment", "[s]\n  ; k=v\n", "s", "k", std::nullopt},
      {"semicolon in a value", "[s]\nk=a;b\n", "s", "k", "a;b"},
      {"first key wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
      {"first section wins", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "1"},
      {"later duplicate section is not searched", "[s]\nk=1\n[S]\nj=3\n", "s", "j", std::nullopt},
      {"missing section", "[s]\nk=v\n", "t", "k", std::nullopt},
      {"missing key", "[s]\nk=v\n", "s", "j", std::nullopt},
      {"key of another section", "[s]\nk=v\n[t]\n", "t", "k", std::nullopt},
      {"line without =", "[s]\nk\n", "s", "k", std::nullopt},
      {"= in a value", "[s]\nk=a=b\n", "s", "k", "a=b"},
      {"text after ]", "[s] junk\nk=v\n", "s", "k", "v"},
      {"qw and number without the blank", "[qw1]\nk=v\n", "qw 1", "k", std::nullopt},
      {"NUL is data", "[s]\n" + nul_inside, "s", "k", std::string("a\0b", 3)},
      {"bytes above 127", "[s]\nk=\xFF\x80\x98\n", "s", "k", "\xFF\x80\x98"},
      {"lone CR is data", "[s]\nk=a\rb\n", "s", "k", "a\rb"},
      {"escaped form", std::string("[s]\nk=\0\"a\\r\\nb\\0\\\\\"\n", 20), "s", "k", std::string("a\r\nb\0\\", 6)},
      {"malformed escape reads plain", std::string("[s]\nk=\0\"a\\qb\"\n", 14), "s", "k",
       std::string("\0\"a\\qb\"", 7)},
      {"empty file", "", "s", "k", std::nullopt},
      {"lines before the first section", "k=v\n[s]\nk=w\n", "", "k", "v"},
      {"nothing before the first section", "[s]\nk=w\n", "", "k", std::nullopt},
      {"empty section name", "[]\nk=v\n", "", "k", "v"},
      {"indented section line", " \t[s]\nk=v\n", "s", "k", "v"},
      {"section line without ]", "[s\nk=v\n", "s", "k", "v"},
      {"[ inside a line is no section", "[s]\nk=v\n x[t]\nj=w\n", "s", "j", "w"},
      {"[ after a lone CR is no section", "[s]\nk=v\r[t]\nj=w\n", "s", "j", "w"},
      {"last section line without line end", "[s]\nk=v\n[t]", "t", "k", std::nullopt},
      {"CR at the end of a section line", "[s]\nk=v\n[t\r", "t\r", "k", std::nullopt},
      {"a key among few", ManyKeys(20), "big", "k19", "v19"},
      {"a key past the first two dozen", ManyKeys(40), "big", "k39", "v39"},
      {"first key wins past two dozen", ManyKeys(40), "big", "k3", "v3"},
      {"a missing key past two dozen", ManyKeys(40), "big", "k40", std::nullopt},
      {"the section after a large one", ManyKeys(40), "next", "k", "n"},
  };
  // One folder and one file name serve every case, because Put truncates before each write.
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("case.ini");
    Put(path, c.content);
    const platform::ProfileFile file(path);
    EXPECT_EQ(file.Find(c.section, c.key), c.value) << c.what;
    // The default appears only when Find gives nothing, so "empty value is present" must give ""
    // rather than "DEF".
    EXPECT_EQ(file.ReadText(c.section, c.key, "DEF"), c.value.value_or("DEF")) << c.what;
    EXPECT_EQ(platform::ProfileDocument(c.content).Find(c.section, c.key), c.value) << c.what;
    // The same once an edit elsewhere has indexed every line.
    platform::ProfileDocument edited(c.content);
    // No case uses a section named "other", so after this Set every expected value must stay the
    // same.
    edited.Set("other", "x", "1");
    EXPECT_EQ(edited.Find(c.section, c.key), c.value) << c.what << " (edited)";
  }
}

TEST(ProfileRead, ManySectionsOfLikeNames) {
  // Names that differ only in their last digits, as a large test's questions
  // do, each found in its own section; a later one of the same name in
  // other letter case is not searched.
  constexpr int kSections = 20000;
  std::string content;
  // Builds sections "qw 1" to "qw 20000", each with key k whose value is its own number.
  for (int n = 1; n <= kSections; ++n) content += "[qw " + std::to_string(n) + "]\nk=" + std::to_string(n) + "\n";
  // A second spelling of section 7 at the end: its j must stay unfound, because only the first
  // section of a name is searched.
  content += "[QW 7]\nk=later\nj=later\n";
  platform::ProfileDocument doc(content);
  // The first pass runs on the freshly parsed document and the second after the Set at the bottom
  // of the loop, so both states must give the same answers.
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = 1; n <= kSections; ++n) ASSERT_EQ(doc.Find("qw " + std::to_string(n), "k"), std::to_string(n)) << n;
    EXPECT_EQ(doc.Find("Qw 7", "k"), "7");
    EXPECT_EQ(doc.Find("qw 7", "j"), std::nullopt);
    EXPECT_FALSE(doc.HasSection("qw 0"));
    EXPECT_FALSE(doc.HasSection("qw " + std::to_string(kSections + 1)));
    // Duplicates are listed too, in file order and with the file's spelling: 20,001 names, with
    // "qw 2" at index 1 and "QW 7" last.
    const std::vector<std::string_view> names = doc.SectionNames();
    ASSERT_EQ(names.size(), std::size_t{kSections} + 1);
    EXPECT_EQ(names[1], "qw 2");
    EXPECT_EQ(names.back(), "QW 7");
    // Writes the value the section already holds, so the second pass expects exactly what the
    // first did.
    doc.Set("qw 1", "k", "1");  // the second pass on the indexed document
  }
}

TEST(ProfileRead, ValuesAreCutAt2047Bytes) {
  TempDir dir;
  const std::string path = dir.File("long.ini");
  const std::string value(3000, 'x');
  // k holds 3,000 bytes unquoted; q holds exactly 2,047 bytes inside quotes.
  Put(path, "[s]\nk=" + value + "\nq=\"" + std::string(2047, 'y') + "\"\n");
  const platform::ProfileFile file(path);
  EXPECT_EQ(file.ReadText("s", "k", ""), std::string(2047, 'x'));
  // The quoted value is 2,049 bytes on disk but reads as all 2,047 y's, so the quotes do not count
  // toward the cut.
  EXPECT_EQ(file.ReadText("s", "q", ""), std::string(2047, 'y'));
}

TEST(ProfileRead, MissingFileGivesDefaults) {
  // The folder does not exist; every read must return its default and report no section.
  const platform::ProfileFile file("/nonexistent-dir/none.ini");
  EXPECT_EQ(file.ReadText("s", "k", "default"), "default");
  EXPECT_EQ(file.ReadNumber("s", "k", -7), -7);
  EXPECT_FALSE(file.HasSection("s"));
}

TEST(ProfileRead, SeesEveryChangeOnDisk) {
  TempDir dir;
  const std::string path = dir.File("change.ini");
  // The object is made before the file exists, so each later read must look at the disk again.
  const platform::ProfileFile file(path);
  EXPECT_EQ(file.ReadText("s", "k", "none"), "none");
  Put(path, "[s]\nk=aaaa\n");
  EXPECT_EQ(file.ReadText("s", "k", ""), "aaaa");
  // Put rewrites through the same file, so the inode and the size stay the same; the read must
  // still give bbbb.
  Put(path, "[s]\nk=bbbb\n");  // same size, same inode
  EXPECT_EQ(file.ReadText("s", "k", ""), "bbbb");
  stdfs::remove(path);
  EXPECT_EQ(file.ReadText("s", "k", "gone"), "gone");
}

// From the table: leading blanks are skipped but trailing text fails; a sign may come before a hex
// prefix (0x, 0X, x, X or $); hex covers 32 bits and wraps to signed, so 0x80000000 is the minimum
// and 0xFFFFFFFF is -1; decimal outside int32 fails.
TEST(ProfileNumber, Cases) {
  struct Case {
    const char* value;
    std::optional<std::int32_t> number;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"  12", 12},
      {"\t12", 12},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"$ff", 255},
      {"-0x10", -16},
      {"+$10", 16},
      {"0x7FFFFFFF", 2147483647},
      {"0x80000000", std::numeric_limits<std::int32_t>::min()},
      {"0xFFFFFFFF", -1},
      {"$FFFFFFFE", -2},
      {"0x00000000F", 15},
      {"0x100000000", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"0x1G", std::nullopt},
      {"abc", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ParseProfileNumber(c.value), c.number) << '"' << c.value << '"';
}

TEST(ProfileNumber, ReadsThroughTheFile) {
  TempDir dir;
  const std::string path = dir.File("n.ini");
  // Cut is 2,046 zeros followed by "12", 2,048 bytes in all; cutting at 2,047 leaves the zeros and
  // "1", so it reads as 1.
  Put(path, "[Option]\nQwCount = 0x0A \nTime=\"  5\"\nBad=five\nCut=" + std::string(2046, '0') + "12\n");
  const platform::ProfileFile file(path);
  // The blanks around the key and around "0x0A" are trimmed, and the section and key match in any
  // letter case.
  EXPECT_EQ(file.ReadNumber("option", "qwcount", -1), 10);
  EXPECT_EQ(file.ReadNumber("Option", "Time", -1), 5);  // quotes go first, then leading blanks
  EXPECT_EQ(file.ReadNumber("Option", "Bad", -1), -1);
  EXPECT_EQ(file.ReadNumber("Option", "Missing", 3), 3);
  EXPECT_EQ(file.ReadNumber("Option", "Cut", -1), 1);  // only the first 2,047 bytes count
}

TEST(ProfileWrite, CreatesAddsAndKeepsTheRest) {
  TempDir dir;
  const std::string path = dir.File("w.ini");
  platform::ProfileFile file(path);
  file.WriteText("one", "a", "1");
  // A file that did not exist is created with CRLF line ends and a new section.
  EXPECT_EQ(Get(path), "[one]\r\na=1\r\n");
  file.WriteText("two", "b", "2");
  file.WriteText("one", "c", "3");
  file.WriteNumber("two", "n", -15);
  // c joins the end of [one] ahead of [two], and the number is written in decimal, sign included.
  EXPECT_EQ(Get(path), "[one]\r\na=1\r\nc=3\r\n[two]\r\nb=2\r\nn=-15\r\n");
  file.WriteText("ONE", "A", "new");  // replaces, keeping the file's spelling
  EXPECT_EQ(Get(path), "[one]\r\na=new\r\nc=3\r\n[two]\r\nb=2\r\nn=-15\r\n");
}

// The file uses LF, starts with a comment, has an indented key, a line without "=", a blank line
// and a comment before [t], and no line end after the last line.
TEST(ProfileWrite, KeepsCommentsBlanksAndLineEndsOfAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("keep.ini");
  Put(path, "; head\n[s]\n  k = old  \nother line\n\n; about t\n[t]\nx=1");
  platform::ProfileFile file(path);
  file.WriteText("s", "k", "new");
  file.WriteText("s", "added", "v");
  file.WriteText("t", "y", "2");
  file.WriteText("u", "z", "3");
  // The replaced line loses its blanks, and "added" goes before the blank and the comment that
  // lead into [t]. "x=1" gets a line end before y, and [u] goes at the end; every new line uses
  // the file's LF.
  EXPECT_EQ(Get(path), "; head\n[s]\nk=new\nother line\nadded=v\n\n; about t\n[t]\nx=1\ny=2\n[u]\nz=3\n");
  EXPECT_EQ(file.ReadText("t", "x", ""), "1");
}

TEST(ProfileWrite, EveryValueReadsBackByteForByte) {
  // Each value would be changed by a plain write and read: blanks that would be trimmed, quotes
  // that would be stripped, line breaks, NUL, or the NUL-and-quote start of the escaped form.
  const std::vector<std::string> awkward = {
      "",
      " ",
      "  lead",
      "trail\t",
      "\"q\"",
      "'q'",
      "\"",
      "\"a'",
      "a\r\nb",
      "\r",
      "\n",
      std::string(1, '\0'),
      std::string("\0\"x\"", 4),
      "\\r\\n",
      "=;[]",
      "[s]",
      "; not a comment",
      "\"\"",
      "a\\",
      "\\",
  };
  TempDir dir;
  const std::string path = dir.File("rt.ini");
  platform::ProfileFile file(path);
  // Each value goes under its own key, so this also tests adding to a section that grows.
  for (std::size_t i = 0; i < awkward.size(); ++i) file.WriteText("s", "k" + std::to_string(i), awkward[i]);
  const platform::ProfileFile fresh(path);
  for (std::size_t i = 0; i < awkward.size(); ++i) {
    EXPECT_EQ(fresh.ReadText("s", "k" + std::to_string(i), "MISSING"), awkward[i]) << i;
    // The writer's own object must read back what it wrote, just as a fresh object over the same
    // file does.
    EXPECT_EQ(file.ReadText("s", "k" + std::to_string(i), "MISSING"), awkward[i]) << i;
  }
  // Values that need no care are stored plain.
  file.WriteText("plain", "k", "Вопрос №1: 2+2=?"_w);
  // Stored as written, followed by CRLF: neither quotes nor escapes are added.
  EXPECT_NE(Get(path).find(std::string("k=") + std::string("Вопрос №1: 2+2=?"_w) + "\r\n"), std::string::npos);
}

TEST(ProfileWrite, RandomValuesAndKeyOrdersRoundTrip) {
  // A fixed seed makes each run draw the same values, so a failure can be repeated.
  std::mt19937 rng(2026);
  TempDir dir;
  for (int round = 0; round < 20; ++round) {
    const std::string path = dir.File("random" + std::to_string(round) + ".ini");
    platform::ProfileFile file(path);
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> expected;
    // From 1 to 60 writes across 5 sections of 8 keys, at most 40 pairs, so larger rounds
    // overwrite earlier values.
    const int writes = 1 + static_cast<int>(rng() % 60);
    for (int w = 0; w < writes; ++w) {
      const std::string section = "sec" + std::to_string(rng() % 5);
      const std::string key = "key" + std::to_string(rng() % 8);
      // The value is 0 to 39 bytes long; each byte is a byte that needs care or any byte at all,
      // with even odds.
      std::string value(rng() % 40, '\0');
      // Mostly the bytes that need care, and some of everything else.
      const char special[] = {'\0', '\r', '\n', ' ', '\t', '"', '\'', '\\', '=', ';', '['};
      for (auto& c : value) c = rng() % 2 ? special[rng() % sizeof special] : static_cast<char>(rng() & 0xFF);
      file.WriteText(section, key, value);
      // Keeps only the last value written for each pair. The names are all lowercase, so an exact
      // match here matches the file's case-blind match.
      auto it = std::find_if(expected.begin(), expected.end(),
                             [&](const auto& e) { return e.first.first == section && e.first.second == key; });
      if (it == expected.end()) expected.push_back({{section, key}, value});
      else it->second = value;
    }
    const platform::ProfileFile fresh(path);
    for (const auto& [where, value] : expected) {
      ASSERT_EQ(fresh.Find(where.first, where.second), value) << where.first << "/" << where.second;
    }
    // The same answers from a document parsed from the bytes on disk.
    const platform::ProfileDocument doc(Get(path));
    // The parser on the raw bytes must agree with the reads through the file.
    for (const auto& [where, value] : expected) ASSERT_EQ(doc.Find(where.first, where.second), value);
  }
}

TEST(ProfileWrite, FailureRaisesTheWriteErrorAndChangesNothing) {
  TempDir dir;
  const std::string blocker = dir.File("not-a-folder");
  Put(blocker, "x");
  // The path runs through a regular file as if it were a folder, so the write cannot succeed.
  const std::string path = blocker + "/j.ini";
  platform::ProfileFile file(path);
  try {
    file.WriteText("s", "k", "v");
    FAIL() << "no error";
  } catch (const platform::ProfileWriteError& e) {
    // The message is exactly this prefix followed by the path.
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  // After the failed write the key is still missing, so nothing was half-written.
  EXPECT_EQ(file.ReadText("s", "k", "none"), "none");

  // A file that is there but cannot be read is not overwritten.
  const std::string folder = dir.File("folder.ini");
  stdfs::create_directory(folder);
  // The path names a folder, so the file can be neither read nor replaced; the write must throw
  // and the folder must stay.
  platform::ProfileFile dir_file(folder);
  EXPECT_THROW(dir_file.WriteText("s", "k", "v"), platform::ProfileWriteError);
  EXPECT_TRUE(stdfs::is_directory(folder));
}

TEST(ProfileWrite, SeveralKeysInOneStepAsSeparateWritesWould) {
  TempDir dir;
  const std::string content = "; head\r\n[s]\r\nb=old\r\n\r\n[t]\r\nx=1\r\n";
  const std::string one_by_one = dir.File("one.ini");
  const std::string together = dir.File("together.ini");
  Put(one_by_one, content);
  Put(together, content);
  // "a" appears twice, so its last value wins. "B" matches the existing "b" and keeps the file's
  // spelling. " 3 " has blanks at both ends, so it is written quoted.
  const std::vector<platform::ProfileFile::Entry> entries = {{"a", "1"}, {"B", "new"}, {"c", " 3 "}, {"a", "again"}};
  platform::ProfileFile separate(one_by_one);
  for (const auto& e : entries) separate.WriteText("S", e.key, e.value);
  for (const auto& e : entries) separate.WriteText("new", e.key, e.value);
  platform::ProfileFile joined(together);
  joined.WriteTexts("S", entries);
  joined.WriteTexts("new", entries);  // a section that is not there yet
  EXPECT_EQ(Get(together), Get(one_by_one));
  // In [s], b is replaced in place, and a and c go after it, ahead of the blank line. In [new], a
  // keeps its first place with its second value.
  EXPECT_EQ(Get(together),
            "; head\r\n[s]\r\nb=new\r\na=again\r\nc=\" 3 \"\r\n\r\n[t]\r\nx=1\r\n"
            "[new]\r\na=again\r\nB=new\r\nc=\" 3 \"\r\n");

  // Nothing to write leaves even a missing file missing.
  platform::ProfileFile none(dir.File("none.ini"));
  // An empty list must not create the file.
  none.WriteTexts("s", {});
  EXPECT_FALSE(stdfs::exists(dir.File("none.ini")));
}

TEST(ProfileWrite, ReplacesTheFileInOneStep) {
  TempDir dir;
  const std::string path = dir.File("atomic.ini");
  Put(path, "[s]\nk=old\n");
#ifdef _WIN32
  // The file's marks stay, hidden among them (the journal is hidden).
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const DWORD marks = GetFileAttributesA(path.c_str());
#else
  // 0640 differs from the usual default for a new file, so the test can tell whether the
  // replacement kept the old permissions.
  stdfs::permissions(path, stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
#endif
  const auto before = platform::Stamp(path);
  platform::ProfileFile file(path);
  file.WriteText("s", "k", "new");
  const auto after = platform::Stamp(path);
  // A new inode shows that the old file was replaced, not rewritten in place.
  EXPECT_NE(before.inode, after.inode);  // a new file took the old one's place
  EXPECT_EQ(platform::ProfileFile(path).ReadText("s", "k", ""), "new");
#ifdef _WIN32
  EXPECT_EQ(GetFileAttributesA(path.c_str()), marks);
#else
  EXPECT_EQ(stdfs::status(path).permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
#endif
  // Nothing is left beside it.
  int entries = 0;
  // Counts every entry in the folder: exactly one means no temporary file was left beside it.
  for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(stdfs::path(path).parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

#ifndef _WIN32
// Only a regular file is read; a FIFO is never opened for a wait on a
// writer. The read needs the file's size and one byte.
TEST(FileRead, OnlyRegularFilesAreReadAndTheirSizeIsAllItTakes) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FifoRelease release(fifo);
  // The whole loop must finish within two seconds, so no read may block on the FIFO or keep
  // reading /dev/zero.
  const auto start = std::chrono::steady_clock::now();
  // /dev/zero and /dev/null are devices and dir.File("") is the folder; none is a regular file, so
  // each read gives nothing.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.File("")})
    EXPECT_FALSE(platform::ReadWhole(path).has_value()) << path;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(platform::ProfileFile(fifo).ReadText("Main", "TestName", "none"), "none");
  EXPECT_FALSE(platform::Stamp(fifo).regular);
  // Stamp reports the FIFO as existing but not regular.
  EXPECT_TRUE(platform::Stamp(fifo).exists);

#if !defined(__SANITIZE_ADDRESS__)
  // The peak memory of reading and indexing a large sparse file, in a
  // process of its own (the sanitizer's shadow memory would blur it).
  const std::string sparse = dir.File("sparse.ini");
  std::ofstream(sparse).close();
  constexpr std::uint64_t kSize = std::uint64_t{256} << 20;
  // A 256 MiB sparse file: all zeros, using almost no disk, yet its whole size has to be read.
  stdfs::resize_file(sparse, kSize);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // The child measures only its own peak memory. _exit ends it without running exit handlers or
  // flushing output it shares with the parent, and the pipe carries the growth back.
  const pid_t child = ::fork();
  if (child == 0) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    const platform::ProfileFile file(sparse);
    // Zeros contain no section, and the content size equal to kSize proves the whole file was
    // read.
    const bool read = !file.HasSection("Main") && file.Snapshot().Content().size() == kSize;
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kibibytes on Linux. -1 means the read came up short, which the parent
    // reports apart from a wrong size.
    const long grown_kib = read ? usage.ru_maxrss - before : -1;
    ::_exit(::write(pipe_fds[1], &grown_kib, sizeof grown_kib) == sizeof grown_kib ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  // -2 stays only if nothing arrives, but then the read check above fails first.
  long grown_kib = -2;
  ASSERT_EQ(::read(pipe_fds[0], &grown_kib, sizeof grown_kib), static_cast<ssize_t>(sizeof grown_kib));
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  ASSERT_GE(grown_kib, 0) << "the file was not read whole";
  // The peak may exceed the file by at most 32 MiB: 268,435,456 + 33,554,432 = 301,989,888 bytes.
  EXPECT_LE(static_cast<std::uint64_t>(grown_kib) * 1024, kSize + (std::uint64_t{32} << 20));
#endif
}
#endif

TEST(ProfileWrite, ACarriageReturnEndingTheFileStaysData) {
  // A CR with no LF after it is part of the last line; the line end added
  // for the next write must not swallow it.
  struct Case {
    // In each case the last line ends with a lone CR: in a value, in a key ("c\r") or in a section
    // name ("e\r", a different section from "e").
    std::string content, section, key;
  } cases[] = {
      {"[A]\nk=v\r", "A", "k"},
      {"[s]\nc\r=M\r", "s", "c\r"},
      {"[D]\nk=1\n[e\r", "e\r", "k"},
  };
  for (const auto& c : cases) {
    platform::ProfileDocument doc(c.content);
    const auto before = doc.Find(c.section, c.key);
    // Adding [e] must start a new line after the CR, not pair with it as CRLF; the reparse checks
    // the CR is still part of the old value or name.
    doc.Set("e", "x", "1");
    const platform::ProfileDocument reparsed(doc.Content());
    EXPECT_EQ(reparsed.Find(c.section, c.key), before) << c.content;
    EXPECT_EQ(reparsed.Find("e", "x"), "1") << c.content;
    EXPECT_EQ(doc.Find("e", "x"), "1") << c.content;
  }
}

TEST(ProfileWrite, LargeSectionsStayConsistent) {
  // Past a few dozen keys a section gets its own key table; adding and
  // replacing keys must keep it right.
  platform::ProfileDocument doc;
  // 200 keys make one large section, well past the point where it gets its own key table.
  for (int i = 0; i < 200; ++i) doc.Set("big", "k" + std::to_string(i), std::to_string(i));
  // Every third key is replaced through upper-case names, so k0 reads "x0", k3 reads "x3", and k4
  // stays "4".
  for (int i = 0; i < 200; i += 3) doc.Set("BIG", "K" + std::to_string(i), "x" + std::to_string(i));
  doc.Set("other", "k1", "o");
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(doc.Find("big", "k" + std::to_string(i)), (i % 3 ? "" : "x") + std::to_string(i));
  // A fresh parse of the written text must agree with the edited document's own tables.
  const platform::ProfileDocument reparsed(doc.Content());
  EXPECT_EQ(reparsed.Find("big", "k199"), "199");
  EXPECT_EQ(reparsed.Find("other", "k1"), "o");
}

}  // namespace
}  // namespace miravel
