// The report against exact rational arithmetic (GMP), and the summed-decades
// extremes against brute force over sampled digit vectors.
#include "report.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "Lines.h"
#include "exact_binary.h"
#include "extended.h"
#include "tables.h"
#include "tuning.h"

namespace dds {
namespace {

// Doubles and words as exact rationals.
mpq_class Q(double value) {
  mpq_class q(value);  // GMP converts a double exactly
  return q;
}
mpq_class Q(std::uint64_t value) { return mpq_class(mpz_class(std::to_string(value))); }

// `value` in fixed point with `decimals` digits, rounded half to even.
std::string Fixed(const mpq_class& value, int decimals) {
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
  const mpq_class scaled = abs(value) * scale;
  mpz_class whole = scaled.get_num() / scaled.get_den();  // floor for non-negative
  const mpq_class rest = scaled - mpq_class(whole);
  if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  std::string digits = whole.get_str();
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits = std::string(static_cast<std::size_t>(decimals) + 1 - digits.size(), '0') + digits;
  }
  if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return (value < 0 && whole != 0 ? "-" : "") + digits;
}

// Whether `d` is the double nearest to `q` (within half a unit of its last place).
bool IsNearestDouble(double d, const mpq_class& q) {
  const double ulp = std::nextafter(std::fabs(d), INFINITY) - std::fabs(d);
  return abs(Q(d) - q) <= Q(ulp) / 2;
}

TEST(ExactBinaryTest, ToFixedRoundsTiesToEven) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.0625, 3, "0.062"},
      {0.1875, 3, "0.188"},
      {-0.0625, 3, "-0.062"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1e-12, 9, "0.000000000"},
      {1e300, 0,
       "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375"
       "0804478640437044438328838781769425232353604305756447921847867069828483872009265758037378302"
       "3379478809005936895323497079994508111903896764088007465274278014249457925878882005684283811"
       "5669472196386865459400540160"},
      {0x1p-20, 20, "0.00000095367431640625"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExactBinary::FromDouble(c.value).ToFixed(c.decimals), c.text);
}

TEST(ExactBinaryTest, ArithmeticAndToDoubleAgreeWithRationals) {
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-1100, 1000);
  for (int i = 0; i < 20000; ++i) {
    const double a = std::ldexp(mantissa(engine), exponent(engine) / 4);
    const double b = std::ldexp(mantissa(engine), exponent(engine) / 4);
    const ExactBinary x = ExactBinary::FromDouble(a), y = ExactBinary::FromDouble(b);
    const mpq_class qa = Q(a), qb = Q(b);
    ASSERT_TRUE(IsNearestDouble((x + y).ToDouble(), qa + qb)) << a << " + " << b;
    ASSERT_TRUE(IsNearestDouble((x - y).ToDouble(), qa - qb)) << a << " - " << b;
    ASSERT_TRUE(IsNearestDouble((x * y).ToDouble(), qa * qb)) << a << " * " << b;
    ASSERT_EQ(x < y, qa < qb);
    ASSERT_EQ((x * y).ToFixed(30), Fixed(qa * qb, 30));
  }
}

class ReportTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ReportTest, RowsAreExact) {
  const auto [clock_text, if_text] = GetParam();
  const Report report = MakeReport(clock_text, if_text);
  const double clock = HzFromMegahertz(NumberFromText(clock_text));
  const double if_hz = HzFromMegahertz(NumberFromText(if_text));
  const mpq_class two32 = Q(std::uint64_t{1} << 32);
  EXPECT_EQ(report.clock_hz, clock);
  EXPECT_EQ(report.resolution_hz.ToFixed(40), Fixed(Q(clock) / two32, 40));

  std::vector<std::pair<double, std::uint32_t>> expected;  // requested, word
  if (if_hz > 0) expected.emplace_back(if_hz, IfTuningWord(clock, if_hz));
  for (const int decade : kDecades) expected.emplace_back(decade, DecadeTuningWord(clock, decade));
  ASSERT_EQ(report.rows.size(), expected.size());
  const nlohmann::json json = nlohmann::json::parse(ReportJson(report));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ReportRow& row = report.rows[i];
    SCOPED_TRACE(row.name);
    const mpq_class actual = Q(std::uint64_t{expected[i].second}) * Q(clock) / two32;
    const mpq_class error = actual - Q(expected[i].first);
    EXPECT_EQ(row.requested_hz, expected[i].first);
    EXPECT_EQ(row.word, expected[i].second);
    EXPECT_EQ(row.actual_hz.ToFixed(60), Fixed(actual, 60));
    EXPECT_EQ(row.error_hz.ToFixed(60), Fixed(error, 60));

    const nlohmann::json& j = json["rows"][i];
    EXPECT_EQ(j["name"], row.name);
    EXPECT_EQ(j["word"].get<std::uint64_t>(), expected[i].second);
    EXPECT_EQ(j["hex"], HexWord(expected[i].second));
    EXPECT_EQ(j["requested_hz"].get<double>(), expected[i].first);
    EXPECT_TRUE(IsNearestDouble(j["actual_hz"].get<double>(), actual));
    EXPECT_TRUE(IsNearestDouble(j["error_hz"].get<double>(), error));
  }
  EXPECT_EQ(json["clock_hz"].get<double>(), clock);
  EXPECT_TRUE(IsNearestDouble(json["resolution_hz"].get<double>(), Q(clock) / two32));
  EXPECT_TRUE(json["warnings"].is_array());
  EXPECT_TRUE(json["summed_decades"]["max_error_at_hz"].is_number_unsigned());
}

TEST_P(ReportTest, SummedDecadesBoundEverySampledFrequency) {
  const auto [clock_text, if_text] = GetParam();
  const Report report = MakeReport(clock_text, if_text);
  const double clock = report.clock_hz;
  std::vector<mpq_class> word_hz;  // what one unit of each decade's word produces
  for (const int decade : kDecades) {
    word_hz.push_back(Q(std::uint64_t{DecadeTuningWord(clock, decade)}) * Q(clock) /
                      Q(std::uint64_t{1} << 32));
  }
  // The error of f from its summed word, computed from the words themselves.
  auto error_of = [&](std::uint64_t f) -> mpq_class {
    mpq_class actual = 0;
    std::uint64_t rest = f / 10;
    for (std::size_t k = 0; k < word_hz.size(); ++k, rest /= 10) {
      actual += mpq_class(static_cast<long>(rest % 10)) * word_hz[k];
    }
    return actual - Q(f);
  };
  const SummedDecades& s = report.summed_decades;
  const mpq_class max = error_of(s.max_error_at_hz), min = error_of(s.min_error_at_hz);
  EXPECT_EQ(s.max_error_hz.ToFixed(60), Fixed(max, 60));
  EXPECT_EQ(s.min_error_hz.ToFixed(60), Fixed(min, 60));
  EXPECT_EQ(s.max_error_at_hz % 10, 0u);
  EXPECT_LT(s.max_error_at_hz, 100000000u);

  std::mt19937_64 engine(12);
  std::uniform_int_distribution<std::uint64_t> digits(1, 9999999);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t f = digits(engine) * 10;
    const mpq_class e = error_of(f);
    ASSERT_LE(e, max) << f;
    ASSERT_GE(e, min) << f;
  }
  // And every frequency with only digits 0 and 9, which holds both extremes.
  for (unsigned mask = 1; mask < 128; ++mask) {
    std::uint64_t f = 0;
    for (unsigned k = 0, decade = 10; k < 7; ++k, decade *= 10) f += (mask >> k & 1) * 9 * decade;
    ASSERT_LE(error_of(f), max) << f;
    ASSERT_GE(error_of(f), min) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ReportTest,
    ::testing::Values(std::pair{"50", "10.7"}, std::pair{"180", "10.7"}, std::pair{"180", "0.455"},
                      std::pair{"125", "9"}, std::pair{"30", "1.6"}, std::pair{"4294.967296", "0"},
                      std::pair{"0.0001", "0"},  // a 100 Hz clock: decades wrap
                      std::pair{"3.14159", "2"}));

TEST(ReportWarningsTest, SayWhy) {
  struct Case {
    const char* clock;
    const char* if_text;
    std::set<std::string> starts;  // the first words of each warning
  };
  const std::string wrap = "The IF word wrapped", alias = "The IF is above half",
                    clock = "The clock is above";
  const Case cases[] = {
      {"50", "10.7", {}},
      {"50", "25", {}},  // exactly half: not above
      {"50", "30", {alias}},
      {"50", "50", {wrap, alias}},
      // 1 Hz steps: 4294967295.7 Hz rounds to the word 2^32, below the clock.
      {"4294.967296", "4294.9672957", {wrap, alias, clock}},
      {"4294.967296", "4294.9672953", {alias, clock}},
      {"180", "10.7", {}},
      {"180.000001", "10.7", {clock}},
  };
  for (const Case& c : cases) {
    std::set<std::string> starts;
    for (const std::string& warning : MakeReport(c.clock, c.if_text).warnings) {
      for (const std::string& start : {wrap, alias, clock}) {
        if (warning.rfind(start, 0) == 0) starts.insert(start);
      }
    }
    EXPECT_EQ(starts, c.starts) << c.clock << " / " << c.if_text;
  }
}

TEST(ReportTest, FailsAsARunFails) {
  EXPECT_THROW(MakeReport("", "10.7"), DivisionByZeroError);
  EXPECT_THROW(MakeReport(std::string(400, '9'), "10.7"), OverflowError);
}

}  // namespace
}  // namespace dds
