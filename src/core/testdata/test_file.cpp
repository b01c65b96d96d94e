// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/testdata/test_file.h"

#include <string>

#include "core/testdata/cipher.h"

namespace miravel::testdata {

using namespace miravel::literals;
using namespace test_keys;

namespace {
// Default of the three header texts; it is returned as is, never decoded.
constexpr std::string_view kOpenError = "Ошибка открытия теста"_w;
}  // namespace

Text QuestionSection(std::int32_t n) { return "qw " + std::to_string(n); }

Text OptionKey(std::int32_t k) { return "va" + std::to_string(k); }

// A present value, even an empty one, is decoded with EnCr, so empty stays empty; only a missing
// key gives def, unchanged.
Text ReadEnciphered(const platform::ProfileDocument& doc, std::string_view section, std::string_view key,
                    std::string_view def) {
  if (auto value = doc.Find(section, key)) return EnCr(*value);
  return Text(def);
}

Text ReadEnciphered(const platform::ProfileFile& file, std::string_view section, std::string_view key,
                    std::string_view def) {
  // Takes a snapshot on each call; reading several values from one snapshot goes through the
  // document overload, as Question does.
  return ReadEnciphered(file.Snapshot(), section, key, def);
}

Text TestFileReader::TestName() const { return ReadEnciphered(file_, kMain, kTestName, kOpenError); }
Text TestFileReader::Description() const { return ReadEnciphered(file_, kMain, kDesc, kOpenError); }
Text TestFileReader::Comments() const { return ReadEnciphered(file_, kMain, kKomment, kOpenError); }

// Read plainly: the count is not enciphered.
Text TestFileReader::QuestionCountText() const { return file_.ReadText(kOption, kQwCount, "00"); }

std::int32_t TestFileReader::QuestionCount(std::int32_t def) const { return file_.ReadNumber(kOption, kQwCount, def); }

std::int32_t TestFileReader::TimeMinutes() const { return file_.ReadNumber(kOption, kTime, 0); }

Text TestFileReader::QuestionText(std::int32_t n) const {
  return ReadEnciphered(file_, QuestionSection(n), kQwTExt, "");
}

Text TestFileReader::OptionText(std::int32_t n, std::int32_t k) const {
  return ReadEnciphered(file_, QuestionSection(n), OptionKey(k), "");
}

QuestionTexts TestFileReader::Question(std::int32_t n) const {
  // One snapshot serves all five reads, so the text and the options come from the same state of
  // the file.
  const platform::ProfileDocument& doc = file_.Snapshot();
  const Text section = QuestionSection(n);
  QuestionTexts q;
  q.text = ReadEnciphered(doc, section, kQwTExt, "");
  // Keys va0..va3; a missing option gives an empty text.
  for (std::int32_t k = 0; k < 4; ++k)
    q.options[static_cast<std::size_t>(k)] = ReadEnciphered(doc, section, OptionKey(k), "");
  return q;
}

Text TestFileReader::RecordedQuestionText(std::int32_t n) const {
  return ReadEnciphered(file_, QuestionSection(n), kQwText, "НЕТ"_w);
}

// chosen = -1 asks for "va-1", a key the layout has none of, so the default is returned.
Text TestFileReader::RecordedGivenAnswer(std::int32_t n, std::int32_t chosen) const {
  return ReadEnciphered(file_, QuestionSection(n), OptionKey(chosen), "нет ответа"_w);
}

Text TestFileReader::RecordedReferenceAnswer(std::int32_t n, std::int32_t correct) const {
  // correct is -1 when the answer code is missing or unknown, so this reads "va-1" and gives
  // "нет".
  return ReadEnciphered(file_, QuestionSection(n), OptionKey(correct), "нет"_w);
}

int TestFileReader::CorrectOption(std::int32_t n) const {
  // The code is read plainly; its default "r" maps to -1 in EnCrypt.
  return EnCrypt(file_.ReadText(QuestionSection(n), kAnswer, "r"));
}

}  // namespace miravel::testdata
