// SPDX-License-Identifier: MIT
// The tables of a C, C++ or Arduino source: arrays of 32-bit words or of
// bytes, and constants (#define, const, constexpr), each word's frequency
// stated by the comment on its line.
#include <algorithm>
#include <array>

#include "table_parts.h"
#include "text.h"

namespace dds {

namespace {

// The code of a source without its comments, and the comment of each line.
struct Uncommented {
  std::vector<std::string_view> code_lines;
  std::string code;                                       // every line, comments as blanks
  std::vector<std::optional<std::string_view>> comments;  // the first of each line
  std::vector<std::string_view> lines;                    // as written, for messages
};

// Where a quoted literal that starts at `i` ends (after its closing quote).
std::size_t LiteralEnd(std::string_view text, std::size_t i) {
  const char quote = text[i];
  for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
    if (text[i] == '\\') ++i;
  }
  return std::min(i + 1, text.size());
}

// Blanks out the comments of `text` (keeping its line ends), noting each
// line's first comment.
Uncommented Uncomment(std::string_view text) {
  Uncommented out;
  out.code = std::string(text);
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  out.comments.assign(starts.size(), std::nullopt);
  std::size_t line = 0;
  auto note = [&](std::size_t from, std::size_t to) {
    while (line + 1 < starts.size() && starts[line + 1] <= from) ++line;
    if (!out.comments[line]) out.comments[line] = text.substr(from, to - from);
    for (std::size_t k = from; k < to; ++k) {
      if (out.code[k] != '\n') out.code[k] = ' ';
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"' || text[i] == '\'') {
      i = LiteralEnd(text, i);
    } else if (text.substr(i, 2) == "//") {
      const std::size_t end = std::min(text.find('\n', i), text.size());
      note(i, end);
      out.comments[line] = text.substr(i + 2, end - i - 2);
      i = end;
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t close = text.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? text.size() : close + 2;
      const std::size_t first_end = std::min({text.find('\n', i), end, text.size()});
      note(i, end);
      out.comments[line] = text.substr(i + 2, std::min(first_end, end - 2) - i - 2);
      i = end;
    } else {
      ++i;
    }
  }
  const std::string_view code = out.code;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : text.size();
    out.code_lines.push_back(code.substr(starts[k], end - starts[k]));
    out.lines.push_back(text.substr(starts[k], end - starts[k]));
  }
  return out;
}

// One token of C code, and its line (counted from 1).
struct Token {
  std::string_view text;
  int line;
};

std::vector<Token> Tokens(std::string_view code, int line) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    std::size_t end = i + 1;
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (IsWordChar(c)) {
      // A number's digit separators (1'000'000) are part of it.
      while (end < code.size() &&
             (IsWordChar(code[end]) || (IsDigit(c) && code[end] == '\'' && end + 1 < code.size() &&
                                        IsWordChar(code[end + 1]))))
        ++end;
    } else if (c == '"' || c == '\'') {
      end = LiteralEnd(code, i);
    }
    tokens.push_back({code.substr(i, end - i), line});
    i = end;
  }
  return tokens;
}

// The value of a C integer literal (0x1F, 0b101, 017, 1'000'000, with its
// U, L, UL, ULL suffix), or none for any other token.
std::optional<std::uint64_t> LiteralValue(std::string_view token) {
  if (token.empty() || !IsDigit(token[0])) return std::nullopt;
  while (!token.empty() && (Lower(token.back()) == 'u' || Lower(token.back()) == 'l'))
    token.remove_suffix(1);
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && (Lower(token[1]) == 'x' || Lower(token[1]) == 'b')) {
    base = Lower(token[1]) == 'x' ? 16 : 2;
    token.remove_prefix(2);
  } else if (token.size() > 1 && token[0] == '0') {
    base = 8;
  }
  std::uint64_t value = 0;
  for (const char c : token) {
    if (c == '\'') continue;
    const int digit = IsDigit(c)                           ? c - '0'
                      : Lower(c) >= 'a' && Lower(c) <= 'f' ? Lower(c) - 'a' + 10
                                                           : 99;
    if (digit >= base) return std::nullopt;
    if (value > (std::uint64_t{1} << 40)) return std::uint64_t{1} << 40;  // past any word
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  return value;
}

// What a declaration's type says its elements are.
enum class Element { kWord, kByte, kOther };

Element ElementOf(const std::vector<std::string_view>& type) {
  static constexpr std::array<std::string_view, 8> kWords = {
      "uint32_t", "int32_t", "u32", "uint32", "DWORD", "ulong", "uint_least32_t", "uint_fast32_t"};
  static constexpr std::array<std::string_view, 6> kBytes = {"uint8_t", "int8_t", "u8",
                                                             "byte",    "BYTE",   "uint8"};
  const auto has = [&](std::string_view word) {
    return std::find(type.begin(), type.end(), word) != type.end();
  };
  for (const std::string_view word : kWords) {
    if (has(word)) return Element::kWord;
  }
  for (const std::string_view word : kBytes) {
    if (has(word)) return Element::kByte;
  }
  if (has("long") && std::count(type.begin(), type.end(), "long") == 1) return Element::kWord;
  if (has("char")) return Element::kByte;
  return Element::kOther;
}

// A declaration with an initializer: the words of its type, its name,
// whether it is an array.
struct Declaration {
  std::vector<std::string_view> type;
  std::string_view name;
  int line = 0;
  bool array = false;
};

// Words that say where or how a value is kept, not what it is.
bool IsQualifier(std::string_view word) {
  static constexpr std::array<std::string_view, 7> kQualifiers = {
      "PROGMEM", "__flash", "static", "volatile", "extern", "inline", "const"};
  return std::find(kQualifiers.begin(), kQualifiers.end(), word) != kQualifiers.end();
}

// The declaration whose "=" is tokens[equals], if its tokens from the
// statement's start declare a name and nothing else.
std::optional<Declaration> DeclarationAt(const std::vector<Token>& tokens, std::size_t equals) {
  std::size_t start = equals;
  while (start > 0 && tokens[start - 1].text != ";" && tokens[start - 1].text != "{" &&
         tokens[start - 1].text != "}")
    --start;
  Declaration declared;
  bool constant = false;
  for (std::size_t i = start; i < equals; ++i) {
    const std::string_view text = tokens[i].text;
    if (text == "[") {
      declared.array = true;
      while (i < equals && tokens[i].text != "]") ++i;
      if (i == equals) return std::nullopt;
    } else if (IsLetter(text[0]) || text[0] == '_') {
      constant = constant || text == "const" || text == "constexpr" || text == "PROGMEM";
      if (IsQualifier(text) || text == "constexpr") continue;
      if (!declared.name.empty()) declared.type.push_back(declared.name);
      declared.name = text;
      declared.line = tokens[i].line;
    } else {
      return std::nullopt;  // an expression, a pointer, a call
    }
  }
  if (declared.name.empty() || declared.type.empty() || (!declared.array && !constant))
    return std::nullopt;
  return declared;
}

// The value of one initializer: a literal, perhaps in parentheses.
std::optional<std::uint64_t> InitializerValue(const std::vector<Token>& tokens, std::size_t from,
                                              std::size_t to) {
  while (to - from >= 3 && tokens[from].text == "(" && tokens[to - 1].text == ")") {
    ++from;
    --to;
  }
  if (to - from != 1) return std::nullopt;
  return LiteralValue(tokens[from].text);
}

// The reading of a whole C source.
class CReader {
 public:
  explicit CReader(const TableSource& source) : tables_(source), text_(Uncomment(source.text)) {}

  ParsedSource Read();

 private:
  void ReadPreprocessor(std::string_view code, int line);
  std::size_t ReadDeclaration(const std::vector<Token>& tokens, std::size_t equals);
  std::size_t ReadArray(const std::vector<Token>& tokens, std::size_t open,
                        const Declaration& declared);
  void AddElement(const std::vector<Token>& tokens, std::size_t from, std::size_t to,
                  Element element, int& last_line);
  std::string Where(int line) const {
    return tables_.name() + ", line " + std::to_string(line) + ": \"" +
           ShownLine(text_.lines[static_cast<std::size_t>(line - 1)]) + "\": ";
  }
  std::vector<std::pair<int, std::string_view>> CommentsOf(int line) const {
    const auto& comment = text_.comments[static_cast<std::size_t>(line - 1)];
    if (!comment) return {};
    return {{line, *comment}};
  }

  TableCollector tables_;
  Uncommented text_;
  int conditional_line_ = 0;
};

void CReader::ReadPreprocessor(std::string_view code, int line) {
  std::size_t at = 1;
  while (at < code.size() && IsBlank(code[at])) ++at;
  std::size_t end = at;
  while (end < code.size() && IsWordChar(code[end])) ++end;
  const std::string_view directive = code.substr(at, end - at);
  if (directive == "if" || directive == "ifdef" || directive == "ifndef" || directive == "elif" ||
      directive == "else") {
    if (conditional_line_ == 0) conditional_line_ = line;
    return;
  }
  if (directive != "define") return;
  const std::vector<Token> tokens = Tokens(code.substr(end), line);
  if (tokens.size() < 2 || !(IsLetter(tokens[0].text[0]) || tokens[0].text[0] == '_')) return;
  if (tokens[1].text == "(" && tokens[0].text.end() == tokens[1].text.begin()) return;  // a macro
  const auto value = InitializerValue(tokens, 1, tokens.size());
  if (!value || *value > 0xFFFFFFFFu) return;
  tables_.AddNamedWord(tokens[0].text, line, static_cast<Word>(*value), CommentsOf(line), false);
}

std::size_t CReader::ReadDeclaration(const std::vector<Token>& tokens, std::size_t equals) {
  const std::optional<Declaration> declared = DeclarationAt(tokens, equals);
  if (!declared) return equals + 1;
  const Element element = ElementOf(declared->type);
  if (declared->array) {
    if (equals + 1 >= tokens.size() || tokens[equals + 1].text != "{") return equals + 1;
    if (element == Element::kOther) return equals + 1;
    return ReadArray(tokens, equals + 1, *declared);
  }
  std::size_t end = equals + 1;
  while (end < tokens.size() && tokens[end].text != ";") ++end;
  const auto value = InitializerValue(tokens, equals + 1, end);
  if (element == Element::kWord && value && *value <= 0xFFFFFFFFu) {
    tables_.AddNamedWord(declared->name, declared->line, static_cast<Word>(*value),
                         CommentsOf(declared->line), false);
  }
  return end;
}

// Reads the array whose "{" is tokens[open]; where it ends.
std::size_t CReader::ReadArray(const std::vector<Token>& tokens, std::size_t open,
                               const Declaration& declared) {
  std::size_t close = open + 1;
  while (close < tokens.size() && tokens[close].text != "}") {
    if (tokens[close].text == "{") return close;  // an array of structures: no table of words
    ++close;
  }
  if (close == tokens.size()) return close;
  tables_.Label(declared.name);
  const Element element = ElementOf(declared.type);
  int last_line = 0;
  try {
    for (std::size_t from = open + 1; from < close;) {
      std::size_t to = from;
      while (to < close && tokens[to].text != ",") ++to;
      if (to > from) AddElement(tokens, from, to, element, last_line);
      from = to + 1;
    }
  } catch (const LineFault& fault) {
    tables_.FailTable(ByteKind::kArray, fault.what);
  }
  tables_.EndTable();
  return close + 1;
}

// One element of an array: a word, or a byte of the words in an arrangement.
// Only the first element of a line takes that line's comment.
void CReader::AddElement(const std::vector<Token>& tokens, std::size_t from, std::size_t to,
                         Element element, int& last_line) {
  const int line = tokens[from].line;
  const auto value = InitializerValue(tokens, from, to);
  const std::uint64_t most = element == Element::kWord ? 0xFFFFFFFFu : 0xFFu;
  if (!value || *value > most) {
    throw LineFault{
        Where(line) + Quoted(tokens[from].text) +
        (value ? std::string(element == Element::kWord ? " is more than one word (0 to 0xFFFFFFFF)"
                                                       : " is more than one byte (0 to 255)")
               : std::string(" is not one number: write each word as a number, "
                             "such as 0x36C8B439")) +
        "."};
  }
  const bool first = line != last_line;
  last_line = line;
  const auto& comment = text_.comments[static_cast<std::size_t>(line - 1)];
  const std::optional<std::string_view> stated = first ? comment : std::nullopt;
  if (element == Element::kWord) {
    tables_.AddArrayWord(line, static_cast<Word>(*value), stated);
  } else {
    tables_.AddBytes(ByteKind::kArray, line, text_.lines[static_cast<std::size_t>(line - 1)],
                     {static_cast<std::uint8_t>(*value)}, stated);
  }
}

ParsedSource CReader::Read() {
  std::string code;  // the lines outside the preprocessor's
  code.reserve(text_.code.size());
  for (std::size_t k = 0; k < text_.code_lines.size(); ++k) {
    const std::string_view line = Trimmed(text_.code_lines[k]);
    if (!line.empty() && line[0] == '#') {
      ReadPreprocessor(line, static_cast<int>(k + 1));
      code += '\n';
    } else {
      code.append(text_.code_lines[k]);
      code += '\n';
    }
  }
  const std::vector<Token> tokens = Tokens(code, 1);
  for (std::size_t i = 0; i < tokens.size();) {
    i = tokens[i].text == "=" ? ReadDeclaration(tokens, i) : i + 1;
  }
  if (conditional_line_ != 0) {
    tables_.Warn(tables_.name() + ": the lines of its conditional compilation (the first on line " +
                 std::to_string(conditional_line_) +
                 ") were read as written, every branch alike: the check cannot tell which "
                 "branches the compiler keeps, so it checks the tables of all of them.");
  }
  return tables_.Finish(
      " has no array of 32-bit words and no constant that states its frequency, so it holds no "
      "table to check.");
}

}  // namespace

ParsedSource ParseCTables(const TableSource& source) { return CReader(source).Read(); }

bool IsCSource(const TableSource& source) {
  static constexpr std::array<std::string_view, 10> kEndings = {
      ".c", ".h", ".cpp", ".cc", ".cxx", ".hpp", ".hh", ".hxx", ".ino", ".pde"};
  const std::string name = LowerText(source.name);
  for (const std::string_view ending : kEndings) {
    if (name.size() > ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".asm") == 0 ||
                          name.compare(name.size() - 4, 4, ".inc") == 0))
    return false;
  // Text without a telling name (pasted, or read from standard input): C
  // when a line starts as only C does.
  std::size_t c_lines = 0, assembler_lines = 0;
  for (std::size_t start = 0; start < source.text.size();) {
    std::size_t end = std::min(source.text.find('\n', start), source.text.size());
    const std::string_view line = Trimmed(std::string_view(source.text).substr(start, end - start));
    start = end + 1;
    const std::string lower = LowerText(line.substr(0, 10));
    if (line.rfind("//", 0) == 0 || line.rfind("/*", 0) == 0 || lower.rfind("const ", 0) == 0 ||
        lower.rfind("constexpr ", 0) == 0 || lower.rfind("static ", 0) == 0 ||
        lower.rfind("uint32_t ", 0) == 0 || line.find('{') != std::string_view::npos) {
      ++c_lines;
    } else if (line.rfind(";", 0) == 0 || lower.rfind("retlw", 0) == 0 ||
               lower.rfind("dt ", 0) == 0 || lower.find(" equ ") != std::string::npos) {
      ++assembler_lines;
    }
  }
  return c_lines > assembler_lines;
}

}  // namespace dds
