// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/authoring/text.h"

#include <algorithm>

namespace miravel::authoring::text {

// Strips only spaces and tabs, so a CR or other whitespace stays in the view; an all-blank input
// gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

bool IsControl(char c) {
  const unsigned char b = Byte(c);
  return b < 0x20 || b == 0x7F || b == 0x98;
}

// Fills the digits from the right with the low nibble of each step, so any bits beyond `digits`
// nibbles are dropped: Hex(0x1F, 2) gives "1F", Hex(0x1F, 1) gives "F".
std::string Hex(unsigned value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xFu];
    value >>= 4;
  }
  return out;
}

// The Latin letters are compared as chars and the Cyrillic ones as bytes. The С byte lies outside
// the А..Г range, so it gets its own branch and maps to index 2. `letter` keeps the byte as typed.
std::optional<OptionLetter> OptionLetterOf(char c) {
  const unsigned char b = Byte(c);
  if (c >= 'A' && c <= 'D') return OptionLetter{Alphabet::kLatin, static_cast<std::size_t>(c - 'A'), c};
  if (b >= kCyrillicCapitalA && b < kCyrillicCapitalA + 4)
    return OptionLetter{Alphabet::kCyrillic, static_cast<std::size_t>(b - kCyrillicCapitalA), c};
  if (b == kCyrillicCapitalEs) return OptionLetter{Alphabet::kCyrillic, 2, c};
  return std::nullopt;
}

// Only the first two bytes are checked, and only capitals count: "B) x" gives index 1, while "b)
// x" gives nothing.
std::optional<OptionLetter> OptionLineLetter(std::string_view t) {
  if (t.size() < 2 || !IsLetterMark(t[1])) return std::nullopt;
  return OptionLetterOf(t[0]);
}

// The option-line check comes first because the Cyrillic С lies inside Д..Я; without it, "С."
// would count as a fifth option.
bool IsFifthOptionLine(std::string_view t) {
  if (t.size() < 2 || !IsLetterMark(t[1]) || IsOptionLine(t)) return false;
  const unsigned char b = Byte(t[0]);
  return (t[0] > 'D' && t[0] <= 'Z') || (b >= kCyrillicCapitalDe && b <= kCyrillicCapitalYa);
}

// Maps by a fixed offset, for example 'c' to 'C'. The small Cyrillic с is not mapped.
std::optional<char> CapitalOptionLetter(char c) {
  const unsigned char b = Byte(c);
  if (c >= 'a' && c <= 'd') return static_cast<char>(c - 'a' + 'A');
  if (b >= kCyrillicSmallA && b < kCyrillicSmallA + 4)
    return static_cast<char>(b - kCyrillicSmallA + kCyrillicCapitalA);
  return std::nullopt;
}

// Blanks may stand between the keyword and the colon, and the rest is not trimmed: "Answer : B"
// gives " B", while "Answers: B" gives nothing.
std::optional<std::string_view> AnswerRest(std::string_view t) {
  for (const std::string_view keyword : {std::string_view("answer"), "ответ"_w}) {
    if (t.size() < keyword.size() || !EqualsNoCase(t.substr(0, keyword.size()), keyword)) continue;
    const std::string_view rest = TrimLeft(t.substr(keyword.size()));
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    return rest.substr(1);
  }
  return std::nullopt;
}

namespace {

struct HeaderKeyword {
  std::string_view name;  // Windows-1251
  Field field;
};
// Each field has one English and one Russian keyword, matched in a linear scan.
constexpr std::array<HeaderKeyword, 8> kHeaderKeywords = {{
    {"Title", Field::kTitle},
    {"Description", Field::kDescription},
    {"Comments", Field::kComments},
    {"Time", Field::kTime},
    {"Название"_w, Field::kTitle},
    {"Описание"_w, Field::kDescription},
    {"Комментарии"_w, Field::kComments},
    {"Время"_w, Field::kTime},
}};

}  // namespace

// Splits at the first colon, so a value may contain colons: "Time : 1:2" gives Time with " 1:2".
std::optional<HeaderLine> MatchHeaderLine(std::string_view t) {
  const auto colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(t.substr(0, colon));
  for (const auto& keyword : kHeaderKeywords)
    if (EqualsNoCase(key, keyword.name)) return HeaderLine{keyword.field, t.substr(colon + 1)};
  return std::nullopt;
}

// Always gives at least one piece. An empty text gives one empty piece, and a trailing kLineBreak
// gives a last empty piece, so joining the pieces with kLineBreak rebuilds the input exactly. A
// lone LF does not split.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t pos = 0;;) {
    const auto end = text.find(kLineBreak, pos);
    pieces.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    if (end == std::string_view::npos) return pieces;
    pos = end + kLineBreak.size();
  }
}

// Input is Windows-1251 and output is UTF-8: each unescaped byte is converted, and a control byte
// such as 0x01 becomes \x01.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (IsControl(c)) out += "\\x" + Hex(Byte(c), 2);
        else platform::cp1251::AppendUtf8(out, platform::cp1251::ToUnicode(Byte(c)));
    }
  }
  out += '"';
  return out;
}

// An empty piece counts as plain. A blank at either end is excluded because the reader trims it.
bool IsPlainPiece(std::string_view piece) {
  if (std::any_of(piece.begin(), piece.end(), IsControl)) return false;
  if (!piece.empty() && (IsBlank(piece.front()) || IsBlank(piece.back()))) return false;
  return piece.empty() || piece.front() != '"';
}

// A Cyrillic letter is built as its Windows-1251 byte and then converted; `option` is taken to be
// 0..3.
std::string LetterName(Alphabet alphabet, std::size_t option) {
  if (alphabet == Alphabet::kLatin) return std::string(1, static_cast<char>('A' + option));
  return Utf8(std::string(1, static_cast<char>(kCyrillicCapitalA + option)));
}

std::string LetterList(Alphabet alphabet) {
  std::string out;
  for (std::size_t option = 0; option < 4; ++option) out += (option ? ", " : "") + LetterName(alphabet, option);
  return out;
}

}  // namespace miravel::authoring::text
