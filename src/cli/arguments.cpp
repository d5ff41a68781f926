// SPDX-License-Identifier: MIT
#include "arguments.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <vector>

#include "text.h"

namespace cli {

namespace {

// Every option, in the order of kOptions.
enum Id : std::size_t {
  kClock,
  kIf,
  kOutputDir,
  kQuiet,
  kStrict,
  kCHeader,
  kReport,
  kCalibrate,
  kPlan,
  kCheck,
  kTune,
  kFormat,
  kFrom,
  kTo,
  kSet,
  kMeasured,
  kLo,
  kRegion,
  kMsbFirst,
  kLsbFirst,
  kHelp,
  kVersion,
  kIdCount
};

struct Definition {
  const char* name;  // the long name, without its "--"
  char letter;       // the short option, or 0 for none
  bool takes_value;
};

constexpr Definition kOptions[kIdCount] = {
    {"clock", 'c', true},    {"if", 'i', true},       {"output-dir", 'o', true},
    {"quiet", 'q', false},   {"strict", 0, false},    {"c-header", 0, false},
    {"report", 0, false},    {"calibrate", 0, false}, {"plan", 0, false},
    {"check", 0, false},     {"tune", 0, false},      {"format", 0, true},
    {"from", 0, true},       {"to", 0, true},         {"set", 0, true},
    {"measured", 0, true},   {"lo", 0, true},         {"region", 0, true},
    {"msb-first", 0, false}, {"lsb-first", 0, false}, {"help", 'h', false},
    {"version", 'V', false},
};

// getopt_long's value for a long option: above every character (musl gives
// a code point for a short option), so that a long option and its short
// form come back apart, and an error's optopt tells which of the two the
// user typed.
constexpr int kLongBase = 0x110000;

constexpr std::array<option, kIdCount + 1> LongOptions() {
  std::array<option, kIdCount + 1> options{};  // the last one all zero, as getopt_long needs
  for (std::size_t id = 0; id < kIdCount; ++id) {
    options[id] = {kOptions[id].name, kOptions[id].takes_value ? required_argument : no_argument,
                   nullptr, kLongBase + static_cast<int>(id)};
  }
  return options;
}

// A leading ':' makes getopt_long tell a missing value apart, and print
// nothing: every message is ours.
constexpr std::array<char, 2 * kIdCount + 2> ShortOptions() {
  std::array<char, 2 * kIdCount + 2> letters{':'};  // and zeros, which end the string
  std::size_t end = 1;
  for (const Definition& definition : kOptions) {
    if (definition.letter == 0) continue;
    letters[end++] = definition.letter;
    if (definition.takes_value) letters[end++] = ':';
  }
  return letters;
}

constexpr std::array<option, kIdCount + 1> kLongOptions = LongOptions();
constexpr std::array<char, 2 * kIdCount + 2> kShortOptions = ShortOptions();

// The option of a short option's letter, one that getopt_long returned.
std::size_t IdOfLetter(int letter) {
  std::size_t id = 0;
  while (kOptions[id].letter != letter) ++id;
  return id;
}

// The short option in optopt, as the byte the user typed: glibc and
// mingw-w64 give the byte (signed or not, as char is), musl in the C locale
// U+DF80 plus the byte for a byte above 0x7F.
std::string ShortOption(int c) {
  if (c >= 0xDF80 && c <= 0xDFFF) c &= 0xFF;
  return {'-', static_cast<char>(c)};
}

std::string LongName(std::size_t id) { return std::string("--") + kOptions[id].name; }

// The user's text in a message: quoted, and unable to forge lines or
// terminal sequences.
std::string Quoted(std::string_view text) { return "'" + dds::EscapeControls(text) + "'"; }

// The message for getopt_long's ':' or '?'. The two return codes are not
// trusted to tell the cases apart, as C libraries differ in which they give
// for "--quiet=1"; optopt and the option's own definition are.
std::string Mistake(char** argv) {
  if (optopt >= kLongBase && optopt < kLongBase + static_cast<int>(kIdCount)) {
    const auto id = static_cast<std::size_t>(optopt - kLongBase);
    return "option " + Quoted(LongName(id)) +
           (kOptions[id].takes_value ? " requires an argument" : " doesn't allow an argument");
  }
  if (optopt != 0) {
    const std::string option = ShortOption(optopt);
    for (const Definition& definition : kOptions) {
      // A short option that exists can only have missed its value.
      if (definition.letter == optopt) {
        return "option " + Quoted(option) + " requires an argument";
      }
    }
    return "unrecognized option " + Quoted(option);
  }
  // A long option that is unknown or ambiguous; getopt_long has stepped past it.
  const std::string_view whole = argv[optind - 1];
  // The name alone, as a value cannot be at fault ("--=x" has no name).
  std::string_view given = whole.substr(0, whole.find('='));
  if (given.size() <= 2 || given.substr(0, 2) != "--") {
    return "unrecognized option " + Quoted(whole);
  }
  given.remove_prefix(2);
  std::string candidates;
  int count = 0;
  for (std::size_t id = 0; id < kIdCount && !given.empty(); ++id) {
    if (std::string_view(kOptions[id].name).substr(0, given.size()) == given) {
      candidates += " " + Quoted(LongName(id));
      ++count;
    }
  }
  const std::string option = Quoted(whole.substr(0, given.size() + 2));
  if (count < 2) return "unrecognized option " + option;
  return "option " + option + " is ambiguous; possibilities:" + candidates;
}

// The mode that each mode option chooses.
Mode ModeOf(std::size_t id) {
  switch (id) {
    case kReport:
      return Mode::kReport;
    case kCalibrate:
      return Mode::kCalibrate;
    case kPlan:
      return Mode::kPlan;
    case kTune:
      return Mode::kTune;
    default:
      return Mode::kCheck;
  }
}

// The formats a mode prints: the plan's chart besides text and JSON.
Format FormatNamed(std::string_view name, Mode mode) {
  if (name == "text") return Format::kText;
  if (name == "json") return Format::kJson;
  if (mode == Mode::kPlan) {
    if (name == "svg") return Format::kSvg;
    throw UsageError("invalid argument " + Quoted(name) + " for '--format' (text, json or svg)");
  }
  throw UsageError("invalid argument " + Quoted(name) + " for '--format' (text or json)");
}

using Given = std::array<bool, kIdCount>;

// Options that make no sense together, and options for a mode not chosen;
// then what the chosen mode needs. `mode_option` is the option that chose it
// (kIdCount for none).
void CheckCombinations(const Options& options, const Given& given, std::size_t mode_option,
                       const std::vector<std::string_view>& operands) {
  if (!operands.empty() && options.mode != Mode::kCheck && options.mode != Mode::kTune) {
    throw UsageError("extra operand " + Quoted(operands.front()));
  }
  if (mode_option != kIdCount) {
    const std::string mode = LongName(mode_option);
    // A calibration prints a result as a writing run prints its message, so
    // -q means there what it means for a writing run; --strict refuses any
    // warning wherever it is taken.
    std::vector<Id> writing_only = {kOutputDir, kCHeader};
    if (options.mode != Mode::kCalibrate) writing_only.insert(writing_only.begin() + 1, kQuiet);
    for (const Id id : writing_only) {
      if (given[id]) throw UsageError(mode + " writes no files: it takes no " + LongName(id));
    }
  } else if (given[kFormat]) {
    throw UsageError("--format needs --report, --calibrate, --plan, --check or --tune");
  }
  // Each option that belongs to some modes only, and the modes it belongs to.
  struct Belonging {
    Id id;
    std::vector<Mode> modes;
    const char* needs;
  };
  const Belonging belongings[] = {
      {kFrom, {Mode::kReport, Mode::kPlan}, "--report or --plan"},
      {kTo, {Mode::kReport, Mode::kPlan}, "--report or --plan"},
      {kSet, {Mode::kCalibrate}, "--calibrate"},
      {kMeasured, {Mode::kCalibrate}, "--calibrate"},
      {kLo, {Mode::kPlan, Mode::kTune}, "--plan or --tune"},
      {kRegion, {Mode::kPlan}, "--plan"},
      {kMsbFirst, {Mode::kCheck}, "--check"},
      {kLsbFirst, {Mode::kCheck}, "--check"},
  };
  for (const Belonging& belonging : belongings) {
    if (given[belonging.id] && std::find(belonging.modes.begin(), belonging.modes.end(),
                                         options.mode) == belonging.modes.end()) {
      throw UsageError(LongName(belonging.id) + " needs " + belonging.needs);
    }
  }
  // Tables for a clock nobody typed are tables for the wrong clock.
  if (options.mode == Mode::kWrite && !given[kClock]) {
    throw UsageError("writing the tables needs --clock, the DDS clock in MHz (as -c 180)");
  }
  if (options.mode == Mode::kCalibrate) {
    if (given[kIf]) throw UsageError("--calibrate takes no --if: it needs the clock alone");
    for (const Id id : {kSet, kMeasured}) {
      if (!given[id]) throw UsageError("--calibrate needs " + LongName(id));
    }
    // -q leaves only the clock, which a script reads whole; JSON is for
    // scripts that want every value.
    if (options.quiet && options.format == Format::kJson) {
      throw UsageError("--quiet and --format json exclude each other");
    }
  }
  if (options.mode == Mode::kPlan) {
    for (const Id id : {kFrom, kTo}) {
      if (!given[id]) throw UsageError("--plan needs " + LongName(id));
    }
  }
  if (options.mode == Mode::kCheck) {
    if (given[kIf]) throw UsageError("--check takes no --if: the tables hold the IF's word");
    if (operands.empty()) throw UsageError("--check needs a FILE to read (- for standard input)");
    if (std::count(operands.begin(), operands.end(), "-") > 1) {
      throw UsageError("--check reads standard input (-) only once");
    }
    if (given[kLsbFirst] && given[kMsbFirst]) {
      throw UsageError("--lsb-first and --msb-first exclude each other");
    }
  }
  if (options.mode == Mode::kTune) {
    if (given[kLo] && !given[kIf]) {
      throw UsageError(
          "--tune takes --lo only with --if: without an IF each word is the "
          "frequency's own");
    }
    if (operands.empty()) {
      throw UsageError("--tune needs a frequency in MHz to tune to (- for standard input)");
    }
    if (std::count(operands.begin(), operands.end(), "-") > 1) {
      throw UsageError("--tune reads standard input (-) only once");
    }
    // The words are the firmware's only for the clock it was built for.
    if (!given[kClock]) {
      throw UsageError("--tune needs --clock, the DDS clock in MHz (as -c 180)");
    }
  }
}

// For --help and --version, which read nothing else.
Options Answering(Mode mode) {
  Options options;
  options.mode = mode;
  return options;
}

}  // namespace

Options ParseArguments(int argc, char** argv) {
  opterr = 0;
  optind = 0;  // a scan from argv[1] with getopt_long's state reset
  Options options;
  Given given{};
  std::size_t mode_option = kIdCount;  // the option that chose the mode, until one does
  std::string_view format;             // read once the mode is known
  for (;;) {
    const int got = getopt_long(argc, argv, kShortOptions.data(), kLongOptions.data(), nullptr);
    if (got == -1) break;
    if (got == ':' || got == '?') throw UsageError(Mistake(argv));
    const std::size_t id =
        got >= kLongBase ? static_cast<std::size_t>(got - kLongBase) : IdOfLetter(got);
    given[id] = true;
    switch (id) {
      case kClock:
        options.clock = optarg;
        break;
      case kIf:
        options.intermediate = optarg;
        break;
      case kOutputDir:
        // An empty name is no folder: the current one is the one without -o.
        if (*optarg == '\0') {
          throw UsageError(
              "the output folder's name is empty: leave out -o to write into the current folder");
        }
        options.output_dir = optarg;
        break;
      case kQuiet:
        options.quiet = true;
        break;
      case kStrict:
        options.strict = true;
        break;
      case kCHeader:
        options.c_header = true;
        break;
      case kReport:
      case kCalibrate:
      case kPlan:
      case kCheck:
      case kTune:
        if (mode_option != kIdCount && mode_option != id) {
          throw UsageError(LongName(mode_option) + " and " + LongName(id) + " exclude each other");
        }
        mode_option = id;
        options.mode = ModeOf(id);
        break;
      case kFormat:
        format = optarg;
        break;
      case kFrom:
        options.from = optarg;
        break;
      case kTo:
        options.to = optarg;
        break;
      case kSet:
        options.set = optarg;
        break;
      case kMeasured:
        options.measured = optarg;
        break;
      case kLo:
        options.lo = optarg;
        break;
      case kRegion:
        options.region = optarg;
        break;
      case kMsbFirst:
        options.msb_first = true;
        break;
      case kLsbFirst:
        options.lsb_first = true;
        break;
      case kHelp:
        return Answering(Mode::kHelp);
      case kVersion:
        return Answering(Mode::kVersion);
    }
  }
  if (given[kFormat] && mode_option != kIdCount) options.format = FormatNamed(format, options.mode);
  // After the scan getopt_long has moved the operands to the end.
  std::vector<std::string_view> operands(argv + optind, argv + argc);
  CheckCombinations(options, given, mode_option, operands);
  if (options.mode == Mode::kCheck) {
    if (given[kClock]) options.check_clock = options.clock;
    options.files.assign(operands.begin(), operands.end());
  }
  if (options.mode == Mode::kTune) {
    if (given[kIf]) options.tune_if = options.intermediate;
    options.frequencies.assign(operands.begin(), operands.end());
  }
  return options;
}

std::string_view UsageText() {
  // The usage lines open the help; its first line that is neither one nor
  // the continuation of one ends them.
  const std::string_view help = HelpText();
  std::size_t end = 0;
  while (end < help.size() && (help.substr(end, 6) == "Usage:" || help[end] == ' ')) {
    end = help.find('\n', end) + 1;
  }
  return help.substr(0, end);
}

std::string_view HelpText() {
  return "Usage: dds-tables -c TEXT [-i TEXT] [-o DIR] [-q] [--strict] [--c-header]\n"
         "  or:  dds-tables --report [-c TEXT] [-i TEXT] [--from MHZ] [--to MHZ]\n"
         "                  [--format text|json] [--strict]\n"
         "  or:  dds-tables --calibrate -c CLOCK --set MHZ --measured MHZ [-q] [--strict]\n"
         "                  [--format text|json]\n"
         "  or:  dds-tables --plan -c CLOCK -i IF --from MHZ --to MHZ\n"
         "                  [--lo rf+if|rf-if|if-rf] [--region 1|2|3]\n"
         "                  [--format text|json|svg] [--strict]\n"
         "  or:  dds-tables --check [-c CLOCK] [--lsb-first|--msb-first]\n"
         "                  [--format text|json] [--strict] FILE...\n"
         "  or:  dds-tables --tune -c CLOCK [-i IF [--lo rf+if|rf-if|if-rf]]\n"
         "                  [--format text|json] [--strict] MHZ...\n"
         "Write the AD9851 tuning-word tables iftable.inc and decades.inc of PIC firmware\n"
         "into the current directory, as the calculator window's Calculate does.\n"
         "\n"
         "  -c, --clock=TEXT        reference clock in MHz, read as the window reads it;\n"
         "                            needed to write the tables and for --tune\n"
         "                            (default 50 for --report, --calibrate and\n"
         "                            --plan)\n"
         "  -i, --if=TEXT           intermediate frequency in MHz, 0 for no iftable.inc\n"
         "                            (default 10.7)\n"
         "  -o, --output-dir=DIR    write the files there, not into the current one\n"
         "  -q, --quiet             print nothing on success; with --calibrate, only the\n"
         "                            clock to type in\n"
         "      --strict            treat every warning as an error\n"
         "      --c-header          also write dds_tables.h, for C firmware\n"
         "      --report            write no files: show what each word produces\n"
         "      --from=MHZ          report: lowest summed frequency (default 10 Hz);\n"
         "                            plan: lowest RF\n"
         "      --to=MHZ            report: highest summed frequency (default the last\n"
         "                            10 Hz step below half the clock); plan: highest RF\n"
         "      --calibrate         write no files: the true clock from a measurement\n"
         "      --set=MHZ           calibrate: the frequency the firmware is tuned to\n"
         "      --measured=MHZ      calibrate: what a counter reads at --set\n"
         "      --plan              write no files: a receiver's LO across the band, its\n"
         "                            error, its image and the spur crossings\n"
         "      --lo=MODE           plan and tune: LO = RF + IF (rf+if, the default),\n"
         "                            RF - IF (rf-if) or IF - RF (if-rf)\n"
         "      --region=N          plan: the IARU region whose amateur bands it shows,\n"
         "                            1, 2 or 3 (default 1)\n"
         "      --check             write no files: what the tables in the FILEs (- for\n"
         "                            standard input) give, and the clock they were\n"
         "                            made for, unless -c gives it\n"
         "      --lsb-first         check: each word's least significant byte first\n"
         "      --msb-first         check: each word's most significant byte first\n"
         "                            (without either, the order that explains the\n"
         "                            words best)\n"
         "      --tune              write no files: the word the firmware sends for each\n"
         "                            MHZ (- for a list on standard input, one a line),\n"
         "                            what it gives, and the nearest word; with -i, the\n"
         "                            LO's (--lo as for --plan)\n"
         "      --format=text|json  the report, calibration, plan, check or tuning as\n"
         "                            text or as JSON; the plan also as svg, a chart\n"
         "                            (default text)\n"
         "  -h, --help              show this help and exit\n"
         "  -V, --version           show the version and exit\n"
         "\n"
         "Long options may be shortened while they stay unique: --cal is --calibrate.\n"
         "Exit status: 0 done, 1 failed, 2 a mistake in the arguments.\n";
}

}  // namespace cli
