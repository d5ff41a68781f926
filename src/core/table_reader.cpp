// SPDX-License-Identifier: MIT
#include "table_reader.h"

#include <algorithm>
#include <array>

#include "figures.h"
#include "text.h"

namespace dds {

namespace {

constexpr int kHexadecimal = 16;

// A line that cannot be read; the line loop adds the file, the line and its text.
struct LineFault {
  std::string what;
};

// A CR is a blank to the assembler, as a tab is: only LF ends a line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Put together by appending: GCC 12 at -O3 warns falsely (-Wrestrict) of a
// literal put before a string.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += EscapeControls(text);
  quoted += '"';
  return quoted;
}

// The value of a digit in `base`, or -1 for a character that is none of its digits.
int DigitValue(char c, int base) {
  const char lower = Lower(c);
  const int value = IsDigit(lower)                 ? lower - '0'
                    : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                   : -1;
  return value < base ? value : -1;
}

const char* BaseName(int base) {
  switch (base) {
    case 2:
      return "binary";
    case 8:
      return "octal";
    case 10:
      return "decimal";
    default:
      return "hexadecimal";
  }
}

// The value of `digits` in `base`; `token` is the whole operand, for the fault.
// Past 2^32 the value only grows, which is all a byte check needs.
std::uint64_t DigitsValue(std::string_view digits, int base, std::string_view token) {
  if (digits.empty()) throw LineFault{Quoted(token) + " has no digits"};
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = DigitValue(c, base);
    if (digit < 0) {
      throw LineFault{Quoted(token) + " is not a " + BaseName(base) +
                      " number: " + Quoted(std::string_view(&c, 1)) + " is none of its digits"};
    }
    if (value <= 0xFFFFFFFFu)
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  return value;
}

// A character literal's one character. Escapes are left out: the assemblers
// do not agree on them (one reads A'\n' as a backslash).
std::uint64_t CharacterValue(std::string_view inside, std::string_view token) {
  if (inside.size() == 1 && inside[0] != '\\' && inside[0] != '\'' && inside[0] != '"') {
    return static_cast<unsigned char>(inside[0]);
  }
  if (!inside.empty() && inside[0] == '\\') {
    throw LineFault{Quoted(token) +
                    " is an escape sequence, which is not read here: write the byte as a number"};
  }
  throw LineFault{Quoted(token) + " is not one character"};
}

// The base that a letter before a quoted number or after the digits names
// (B'', 101b; D'', 57d; H'', 39h; O'' or Q'', 71o), or 0.
int BaseOfLetter(char letter) {
  switch (Lower(letter)) {
    case 'b':
      return 2;
    case 'd':
      return 10;
    case 'h':
      return 16;
    case 'o':
    case 'q':
      return 8;
    default:
      return 0;
  }
}

// How an operand was written, as far as a warning needs it.
struct Operand {
  std::uint64_t value = 0;
  bool radix_dependent = false;  // a plain number whose value depends on the radix
};

// An operand in any of the notations the assembler takes for one number.
Operand ReadOperand(std::string_view token, int radix) {
  const std::string_view fix = "write the byte itself as one number, such as 039h or .57";
  if (token.empty()) throw LineFault{"a byte is missing: " + std::string(fix)};
  // B'…', D'…', H'…', O'…', Q'…' and A'c'.
  if (token.size() >= 2 && token[1] == '\'' && IsLetter(token[0])) {
    if (token.size() < 3 || token.back() != '\'')
      throw LineFault{Quoted(token) + " has no closing quote"};
    const std::string_view inside = token.substr(2, token.size() - 3);
    if (Lower(token[0]) == 'a') return {CharacterValue(inside, token)};
    const int base = BaseOfLetter(token[0]);
    if (base == 0) {
      throw LineFault{Quoted(token) + " is no notation of a number: B'', D'', H'', O'' or A'' are"};
    }
    return {DigitsValue(inside, base, token)};
  }
  if (token[0] == '\'' || token[0] == '"') {
    if (token.size() < 2 || token.back() != token[0])
      throw LineFault{Quoted(token) + " has no closing quote"};
    return {CharacterValue(token.substr(1, token.size() - 2), token)};
  }
  for (const char c : token.substr(token[0] == '.' ? 1 : 0)) {
    if (!IsWordChar(c)) throw LineFault{Quoted(token) + " is not one number: " + std::string(fix)};
  }
  if (token.size() > 2 && token[0] == '0' && Lower(token[1]) == 'x') {
    return {DigitsValue(token.substr(2), 16, token)};
  }
  if (token[0] == '.') return {DigitsValue(token.substr(1), 10, token)};
  if (!IsDigit(token[0])) {
    bool hex_digits = true;
    for (const char c : token) hex_digits = hex_digits && DigitValue(c, 16) >= 0;
    if (hex_digits) {
      throw LineFault{Quoted(token) +
                      " is a name to the assembler, not a number: a hexadecimal number starts "
                      "with a digit, as in 0" +
                      std::string(token) + "h"};
    }
    throw LineFault{Quoted(token) + " is a name, not a number: " + std::string(fix)};
  }
  // A letter after the digits marks the radix; in the hexadecimal radix "b"
  // and "d" are digits, as the assembler reads them ("12d" is 12Dh there).
  const int base = BaseOfLetter(token.back());
  if (base != 0 && (radix != kHexadecimal || base == 8 || base == 16)) {
    return {DigitsValue(token.substr(0, token.size() - 1), base, token)};
  }
  // A plain number: what it means depends on the radix in force where the
  // firmware includes the file. Octal is left out where its digits do not
  // fit, as hardly any firmware uses it.
  Operand plain{DigitsValue(token, radix, token)};
  for (const int other : {8, 10, 16}) {
    if (other == radix) continue;
    bool valid = true;
    for (const char c : token) valid = valid && DigitValue(c, other) >= 0;
    if (valid ? DigitsValue(token, other, token) != plain.value : other != 8) {
      plain.radix_dependent = true;
    }
  }
  return plain;
}

std::uint8_t ReadByte(std::string_view token, int radix, bool& radix_dependent) {
  const Operand operand = ReadOperand(token, radix);
  if (operand.value > 0xFF) {
    std::string what = Quoted(token) + " is ";
    if (operand.value <= 0xFFFFFFFFu) what += std::to_string(operand.value) + ", ";
    what += "more than one byte (0 to 255)";
    const char last = Lower(token.back());
    if (radix == kHexadecimal && IsDigit(token[0]) && (last == 'b' || last == 'd')) {
      what +=
          ": in the hexadecimal radix a final \"b\" or \"d\" is a digit, so write a binary "
          "byte as B'00111001' and a decimal one as D'57' or .57";
    }
    throw LineFault{what};
  }
  radix_dependent = radix_dependent || operand.radix_dependent;
  return static_cast<std::uint8_t>(operand.value);
}

// A line cut at its comment: the first ";" outside quotes.
struct CodeAndComment {
  std::string_view code;
  std::optional<std::string_view> comment;
};

CodeAndComment SplitComment(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return {line.substr(0, i), line.substr(i + 1)};
    }
  }
  return {line, std::nullopt};
}

// Whether a CR inside `line` stands before code. The assembler reads such
// code on this line, or in the comment before it, never as a line of its
// own: the line of an old Macintosh file, or of texts pasted together from
// several editors, that the writer meant as two.
bool CodeAfterCr(std::string_view line) {
  for (std::size_t cr = line.find('\r'); cr != std::string_view::npos;) {
    const std::size_t next = line.find('\r', cr + 1);
    const std::string_view after =
        Trimmed(line.substr(cr + 1, next == std::string_view::npos ? next : next - cr - 1));
    if (!after.empty() && after.front() != ';') return true;
    cr = next;
  }
  return false;
}

// The pieces of a `dt` operand list, split at commas outside quotes.
std::vector<std::string_view> SplitOperands(std::string_view list) {
  std::vector<std::string_view> operands;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ',') {
      operands.push_back(Trimmed(list.substr(start, i - start)));
      start = i + 1;
    }
  }
  return operands;
}

int RadixNamed(std::string_view name) {
  const std::string lower = LowerText(Trimmed(name));
  if (lower == "hex" || lower == "hexadecimal") return 16;
  if (lower == "dec" || lower == "decimal") return 10;
  if (lower == "oct" || lower == "octal") return 8;
  throw LineFault{Quoted(Trimmed(name)) + " is no radix of the assembler: hex, dec or oct are"};
}

// What a directive that changes which lines are assembled, or how often,
// would need; the check reads every line once, so it refuses them.
std::optional<std::string> Unfollowed(std::string_view instruction) {
  static constexpr std::array<std::string_view, 6> kConditional = {"if",   "ifdef", "ifndef",
                                                                   "else", "elif",  "endif"};
  if (!instruction.empty() && instruction[0] == '#') instruction.remove_prefix(1);
  for (const std::string_view name : kConditional) {
    if (instruction == name) {
      return "conditional assembly is not followed here: check a copy that holds only the lines "
             "the assembler keeps";
    }
  }
  if (instruction == "macro" || instruction == "endm" || instruction == "while" ||
      instruction == "endw") {
    return "macros and loops are not followed here: check a copy with the lines written out";
  }
  if (instruction == "include") return "an included file is not read from here: check it itself";
  return std::nullopt;
}

// Instructions and directives that may stand in the first column, where
// anything else is a label.
bool IsInstructionInFirstColumn(std::string_view lower) {
  return lower == "retlw" || lower == "dt" || lower == "radix" || lower == "list" ||
         lower == "end" || (!lower.empty() && lower[0] == '#') || Unfollowed(lower).has_value();
}

// A number's digits with blanks between groups of three ("10 700 000"), and
// where that number ends.
std::string GroupedDigits(std::string_view text, std::size_t& i) {
  std::string digits;
  while (i < text.size() && IsDigit(text[i])) digits += text[i++];
  if (digits.empty() || digits.size() > 3) return digits;
  while (i + 3 < text.size() && text[i] == ' ' && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
         IsDigit(text[i + 3]) && (i + 4 == text.size() || !IsDigit(text[i + 4]))) {
    digits.append(text.substr(i + 1, 3));
    i += 4;
  }
  return digits;
}

// The frequency a comment starts with, if it states one; where it starts
// with a number that is not read as one, why.
struct StatedNumber {
  std::optional<Rational> hz;
  // A comma follows the number, which reads two ways (10,7 or 10,700,000).
  bool comma = false;
  // The number's digits, its leading zeros aside, where there are more than
  // kMostStatedDigits.
  std::size_t too_many_digits = 0;
};

StatedNumber StatedHz(std::string_view comment) {
  std::size_t i = 0;
  while (i < comment.size() && IsBlank(comment[i])) ++i;
  const std::string whole = GroupedDigits(comment, i);
  std::string fraction;
  if (i < comment.size() && comment[i] == '.') {
    ++i;
    while (i < comment.size() && IsDigit(comment[i])) fraction += comment[i++];
  }
  if (whole.empty() && fraction.empty()) return {};
  if (i + 1 < comment.size() && comment[i] == ',' && IsDigit(comment[i + 1])) {
    return {std::nullopt, true};
  }
  std::size_t unit_start = i;
  while (unit_start < comment.size() && IsBlank(comment[unit_start])) ++unit_start;
  std::size_t unit_end = unit_start;
  while (unit_end < comment.size() && IsWordChar(comment[unit_end])) ++unit_end;
  const std::string unit = LowerText(comment.substr(unit_start, unit_end - unit_start));
  Rational scale = 1;
  if (unit == "hz") {
    scale = 1;
  } else if (unit == "khz") {
    scale = 1000;
  } else if (unit == "mhz") {
    scale = 1000000;
  } else if (unit == "ghz") {
    scale = 1000000000;
  } else if (unit_start == i && !unit.empty()) {
    return {};  // "39h", "0x39", "4th": not a frequency
  }
  // Reading a number costs time in proportion to the square of its digits,
  // and every clock the check tries grows with them: a bound keeps a hostile
  // comment from holding up the check for minutes.
  const std::size_t digits =
      whole.size() - std::min(whole.find_first_not_of('0'), whole.size()) + fraction.size();
  if (digits > kMostStatedDigits) return {std::nullopt, false, digits};
  const Rational fraction_scale =
      boost::multiprecision::pow(Integer(10), static_cast<unsigned>(fraction.size()));
  return {Rational(IntegerFromDigits(whole + fraction)) / fraction_scale * scale};
}

}  // namespace

std::string ShownLine(std::string_view text) {
  constexpr std::size_t kLimit = 60;
  std::string line(Trimmed(text));
  std::replace(line.begin(), line.end(), '\t', ' ');  // as the editor shows them, near enough
  text = line;
  if (text.size() <= kLimit) return EscapeControls(text);
  std::size_t cut = kLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // mid-character
  return EscapeControls(text.substr(0, cut)) + "...";
}

void RefuseOversizedTable(const TableSource& source) {
  static_assert(kLargestTable == std::size_t{1} << 20, "the message names 1 MiB");
  if (source.text.size() > kLargestTable) {
    throw TableReadError("Cannot read " + EscapeControls(source.name) +
                         ": it is larger than 1 MiB, far larger than any table of tuning words.");
  }
}

namespace {

// A line's parts as the assembler sees them.
struct SourceLine {
  std::optional<std::string_view> label;
  std::string instruction;  // lower case; empty for a line without one
  std::string_view operand;
  std::optional<std::string_view> comment;
};

std::string_view NextWord(std::string_view code, std::size_t& at) {
  while (at < code.size() && IsBlank(code[at])) ++at;
  const std::size_t from = at;
  while (at < code.size() && !IsBlank(code[at])) ++at;
  return code.substr(from, at - from);
}

SourceLine SplitLine(std::string_view line) {
  const CodeAndComment parts = SplitComment(line);
  const std::string_view code = parts.code;
  SourceLine split{std::nullopt, {}, {}, parts.comment};
  std::size_t at = 0;
  const bool first_column = !code.empty() && !IsBlank(code[0]);
  std::string_view word = NextWord(code, at);
  if (word.empty()) return split;
  split.instruction = LowerText(word);
  const std::size_t after_first = at;
  const std::string second = LowerText(NextWord(code, at));
  at = after_first;
  // A label: in the first column, or ending in ":", or before retlw or dt.
  const std::string& first = split.instruction;
  if (first.back() == ':' || (first_column && !IsInstructionInFirstColumn(first)) ||
      (first != "retlw" && first != "dt" && (second == "retlw" || second == "dt"))) {
    split.label = word.back() == ':' ? word.substr(0, word.size() - 1) : word;
    split.instruction = LowerText(NextWord(code, at));
  }
  split.operand = Trimmed(code.substr(at));
  return split;
}

// The reading of one source, line by line.
class Parser {
 public:
  explicit Parser(const TableSource& source) { parsed_.name = EscapeControls(source.name); }

  // Reads `line`, numbered `number`; false after `end`, where the assembler
  // reads no further. Throws LineFault.
  bool Read(std::string_view line, int number);

  // The tables and warnings, once every line is read. Throws TableReadError
  // for a source without a table.
  ParsedSource Finish();

 private:
  bool ReadDirective(const SourceLine& split);
  void ReadBytes(const SourceLine& split, std::string_view line, int number);
  void ReadComment(std::string_view comment, int number, std::size_t first_byte);
  ParsedTable& Current();

  ParsedSource parsed_;
  std::optional<std::string> label_;  // the last label, for the next table
  bool table_open_ = false;           // bytes would go on the last table
  int radix_ = kHexadecimal;          // the assembler's default, until the file sets one
  bool radix_set_ = false;
  int radix_dependent_line_ = 0, radix_dependent_count_ = 0;
};

bool Parser::Read(std::string_view line, int number) {
  if (CodeAfterCr(line)) {
    throw LineFault{
        "a CR without LF stands inside this line, so the assembler reads what "
        "follows it as part of this line; save the file with CR LF or LF line ends"};
  }
  const SourceLine split = SplitLine(line);
  if (split.label) label_ = std::string(*split.label);
  if (split.instruction.empty()) return true;
  if (const auto why = Unfollowed(split.instruction)) throw LineFault{*why};
  if (split.instruction == "end") return false;
  if (!ReadDirective(split)) ReadBytes(split, line, number);
  return true;
}

// Reads a directive that sets the radix; false for any other line.
bool Parser::ReadDirective(const SourceLine& split) {
  if (split.instruction == "radix") {
    radix_ = RadixNamed(split.operand);
    radix_set_ = true;
    return true;
  }
  if (split.instruction != "list") return false;
  for (const std::string_view option : SplitOperands(split.operand)) {
    const std::size_t equals = option.find('=');
    if (equals != std::string_view::npos && LowerText(Trimmed(option.substr(0, equals))) == "r") {
      radix_ = RadixNamed(option.substr(equals + 1));
      radix_set_ = true;
    }
  }
  return true;
}

ParsedTable& Parser::Current() {
  if (!table_open_) {
    parsed_.tables.push_back({});
    parsed_.tables.back().label = label_;
    table_open_ = true;
  }
  return parsed_.tables.back();
}

// Reads the bytes of a retlw or dt line; any other line gives none.
void Parser::ReadBytes(const SourceLine& split, std::string_view line, int number) {
  std::vector<std::string_view> operands;
  if (split.instruction == "retlw") {
    if (split.operand.empty()) throw LineFault{"retlw has no byte after it"};
    operands.push_back(split.operand);
  } else if (split.instruction == "dt") {
    operands = SplitOperands(split.operand);
  } else {
    return;  // another instruction, or a directive that emits no table byte
  }
  ParsedTable& table = Current();
  const std::size_t first_byte = table.bytes.size();
  for (const std::string_view token : operands) {
    bool dependent = false;
    table.bytes.push_back(ReadByte(token, radix_, dependent));
    if (dependent && !radix_set_ && radix_dependent_count_++ == 0) radix_dependent_line_ = number;
  }
  table.runs.push_back({number, first_byte});
  if (table.last_lines.size() == 4) table.last_lines.erase(table.last_lines.begin());
  table.last_lines.emplace_back(number, ShownLine(line));
  if (split.comment) ReadComment(*split.comment, number, first_byte);
}

void Parser::ReadComment(std::string_view comment, int number, std::size_t first_byte) {
  const auto [hz, comma, too_many_digits] = StatedHz(comment);
  const std::string unread = parsed_.name + ", line " + std::to_string(number) +
                             ": the comment \"" + ShownLine(comment) +
                             "\" was not read as a frequency: ";
  if (comma) {
    parsed_.warnings.push_back(unread +
                               "a comma there could be a decimal point or a thousands separator; "
                               "write the Hz with a point and without separators.");
  }
  if (too_many_digits > 0) {
    parsed_.warnings.push_back(unread + "its number has " +
                               Grouped(std::to_string(too_many_digits)) +
                               " digits, and no table states a frequency with more than " +
                               std::to_string(kMostStatedDigits) + ".");
  }
  if (hz) parsed_.tables.back().stated.push_back({number, first_byte, *hz});
}

ParsedSource Parser::Finish() {
  if (parsed_.tables.empty()) {
    throw TableReadError(parsed_.name + " has no retlw line, so it holds no table to check.");
  }
  if (radix_dependent_count_ > 0) {
    const std::string line = std::to_string(radix_dependent_line_);
    parsed_.warnings.push_back(
        parsed_.name + ": " +
        (radix_dependent_count_ == 1
             ? "the number without a radix mark on line " + line + " was read as hexadecimal"
             : std::to_string(radix_dependent_count_) +
                   " numbers without a radix mark (the first on line " + line +
                   ") were read as hexadecimal") +
        ", the assembler's default; if the firmware sets another radix before it includes this "
        "file, those bytes differ.");
  }
  return std::move(parsed_);
}

// The word of one entry, and its control byte where it has one.
Word EntryWord(const std::uint8_t* entry, Arrangement arrangement,
               std::optional<std::uint8_t>& control) {
  Word word = 0;
  switch (arrangement) {
    case Arrangement::kFourLeastFirst:
      for (int k = 3; k >= 0; --k) word = word << 8 | entry[k];
      break;
    case Arrangement::kFourMostFirst:
      for (int k = 0; k < 4; ++k) word = word << 8 | entry[k];
      break;
    case Arrangement::kSerialFive:
      for (int k = 3; k >= 0; --k) word = word << 8 | entry[k];
      control = entry[4];
      break;
    case Arrangement::kParallelFive:
      control = entry[0];
      for (int k = 1; k < 5; ++k) word = word << 8 | entry[k];
      break;
  }
  return word;
}

void RefuseIncompleteWord(const ParsedSource& parsed, const ParsedTable& table, std::size_t width) {
  const std::size_t left = table.bytes.size() % width;
  // The line of the incomplete word's first byte, among the last lines.
  std::size_t run = table.runs.size();
  while (run > 0 && table.runs[run - 1].first_byte > table.bytes.size() - left) --run;
  const int line = table.runs[run - 1].line;
  std::string shown;
  for (const auto& [number, text] : table.last_lines) {
    if (number == line) shown = text;
  }
  throw TableReadError(parsed.name + ": its " + std::to_string(table.bytes.size()) +
                       " bytes do not make whole words of " + std::to_string(width) +
                       " bytes: the last word, from line " + std::to_string(line) + " (\"" + shown +
                       "\"), has " + std::to_string(left) + ".");
}

// The words of one table of bytes, with their stated frequencies.
void GroupTable(const ParsedSource& parsed, const ParsedTable& table, Arrangement arrangement,
                ReadTable& read) {
  const std::size_t width = BytesPerWord(arrangement);
  if (table.bytes.size() % width != 0) RefuseIncompleteWord(parsed, table, width);
  const std::size_t first_word = read.words.size();
  auto run = table.runs.begin();
  for (std::size_t i = 0; i < table.bytes.size(); i += width) {
    while (std::next(run) != table.runs.end() && std::next(run)->first_byte <= i) ++run;
    ReadWord word{run->line, 0, std::nullopt, StatedBy::kComment, table.label, std::nullopt};
    word.word = EntryWord(table.bytes.data() + i, arrangement, word.control);
    read.words.push_back(std::move(word));
  }
  std::vector<int> stated_on(read.words.size() - first_word, 0);
  for (const StatedComment& comment : table.stated) {
    const std::size_t index = comment.first_byte / width;
    ReadWord& word = read.words[first_word + index];
    if (stated_on[index] == 0) {
      word.stated_hz = comment.hz;
      stated_on[index] = comment.line;
    } else if (comment.hz != *word.stated_hz) {
      read.warnings.push_back(parsed.name + ", line " + std::to_string(comment.line) +
                              ": its comment states another frequency for the word of line " +
                              std::to_string(stated_on[index]) +
                              " than that line's comment; the first was read.");
    }
  }
}

}  // namespace

std::size_t BytesPerWord(Arrangement arrangement) {
  return arrangement == Arrangement::kSerialFive || arrangement == Arrangement::kParallelFive ? 5
                                                                                              : 4;
}

ParsedSource ParseTables(const TableSource& source) {
  RefuseOversizedTable(source);
  Parser parser(source);
  const std::string_view text = source.text;
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // LF ends a line, and the CR of CR LF is a blank before it, as they are
    // to the assembler.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    try {
      if (!parser.Read(line, number)) break;
    } catch (const LineFault& fault) {
      throw TableReadError(EscapeControls(source.name) + ", line " + std::to_string(number) +
                           ": \"" + ShownLine(line) + "\": " + fault.what + ".");
    }
  }
  return parser.Finish();
}

std::vector<Arrangement> WholeWordArrangements(const ParsedSource& parsed) {
  std::vector<Arrangement> whole;
  for (const Arrangement arrangement : {Arrangement::kFourLeastFirst, Arrangement::kFourMostFirst,
                                        Arrangement::kSerialFive, Arrangement::kParallelFive}) {
    const bool fits =
        std::all_of(parsed.tables.begin(), parsed.tables.end(), [&](const ParsedTable& table) {
          return table.bytes.size() % BytesPerWord(arrangement) == 0;
        });
    if (fits) whole.push_back(arrangement);
  }
  const bool any_bytes = std::any_of(parsed.tables.begin(), parsed.tables.end(),
                                     [](const ParsedTable& table) { return !table.bytes.empty(); });
  if (!any_bytes) whole.resize(1);
  return whole;
}

ReadTable GroupWords(const ParsedSource& parsed, Arrangement arrangement) {
  ReadTable read;
  read.warnings = parsed.warnings;
  for (const ParsedTable& table : parsed.tables) {
    if (table.bytes.empty()) {
      read.words.insert(read.words.end(), table.words.begin(), table.words.end());
    } else {
      GroupTable(parsed, table, arrangement, read);
    }
  }
  return read;
}

ReadTable ReadTableWords(const TableSource& source, ByteOrder order) {
  return GroupWords(ParseTables(source), order == ByteOrder::kLeastSignificantFirst
                                             ? Arrangement::kFourLeastFirst
                                             : Arrangement::kFourMostFirst);
}

}  // namespace dds
