// SPDX-License-Identifier: MIT
// The plan drawn as one SVG chart. Every coordinate is an exact value rounded
// once to 0.1 px, so that every platform and the page write the same bytes.
// The chart sets its look by attributes alone: a <style> element in an SVG
// shown inline would style the page around it too.
#include <algorithm>
#include <array>

#include "plan.h"

namespace dds {

namespace {

// The canvas and the plot area in it, in px.
constexpr int kWidth = 900, kHeight = 560;
constexpr int kLeft = 84, kTop = 76, kRight = 690, kBottom = 484;
constexpr int kLegend = 714;

// Beyond this many folds across the band, an alias sweeps up and down faster
// than the plot's pixels can show: it is drawn as the area it fills.
constexpr int kMostFolds = (kRight - kLeft) / 3;

constexpr const char* kLoColour = "#1f3b73";
constexpr std::array<const char*, 8> kHarmonicColours = {
    "#d62728", "#ff7f0e", "#a6a614", "#2ca02c", "#17a2b8", "#9467bd", "#8c564b", "#e377c2"};
const char* HarmonicColour(int k) { return kHarmonicColours[static_cast<std::size_t>(k - 2)]; }

const Rational kMega = 1000000;

std::string Px(const Rational& value) { return FixedText(value, 1); }

// Steps of 1, 2 or 5 × 10^e Hz that split `span` into 4 to 10 parts; and the
// MHz decimals that show them.
struct Step {
  Rational hz;
  int decimals = 0;
};
Step NiceStep(const Rational& span) {
  Rational decade = 1;
  int e = 0;
  while (span / decade >= 10) decade *= 10, ++e;
  while (span / decade < 1) decade /= 10, --e;
  const Rational parts = span / decade;  // 1 <= parts < 10
  if (parts >= 4) return {decade, std::max(0, 6 - e)};
  const Rational tenth = decade / 10;
  return {tenth * (parts >= 2 ? 5 : 2), std::max(0, 7 - e)};
}

// The multiples of `step` from `low` to `high`, both included.
std::vector<Rational> Ticks(const Rational& low, const Rational& high, const Rational& step) {
  std::vector<Rational> ticks;
  for (Integer n = Ceil(low / step); Rational(n) * step <= high; ++n) ticks.emplace_back(n * step);
  return ticks;
}

class Chart {
 public:
  explicit Chart(const Plan& plan)
      : plan_(plan),
        clock_(ExactValue(plan.clock_hz)),
        if_hz_(ExactValue(plan.if_hz)),
        half_(clock_ / 2),
        rf_from_(plan.band.from_hz),
        rf_to_(plan.band.to_hz) {
    // A band of one step still gets an axis 20 Hz wide.
    x_from_ = rf_from_ < rf_to_ ? rf_from_ : rf_from_ - 10;
    x_to_ = rf_from_ < rf_to_ ? rf_to_ : rf_to_ + 10;
    lo_at_0_ = RequestedLo(plan.lo, 0, if_hz_);
    lo_slope_ = RequestedLo(plan.lo, 1, if_hz_) - lo_at_0_;
  }

  std::string Svg() {
    Open();
    Shade();
    Grid();
    Limits();
    for (int k = kLargestHarmonic; k >= 2; --k) Alias(k);
    Lo();
    Crossings();
    Legend();
    out_ += "</svg>\n";
    return std::move(out_);
  }

 private:
  static constexpr int kLargestHarmonic = 9;

  Rational X(const Rational& rf) const {
    return kLeft + (rf - x_from_) * (kRight - kLeft) / (x_to_ - x_from_);
  }
  Rational Y(const Rational& f) const { return kBottom - f * (kBottom - kTop) / half_; }
  std::string Point(const Rational& rf, const Rational& f) const {
    return Px(X(rf)) + "," + Px(Y(f));
  }
  Rational Lo(const Rational& rf) const { return lo_at_0_ + lo_slope_ * rf; }
  Rational RfOf(const Rational& lo) const { return (lo - lo_at_0_) / lo_slope_; }

  // `f` folded into 0 … clock / 2, as the synthesizer's output shows it.
  Rational Folded(const Rational& f) const {
    const Rational rest = f - clock_ * Floor(f / clock_);
    return rest > half_ ? clock_ - rest : rest;
  }

  void Text(int x, int y, const std::string& text, const std::string& attributes = "") {
    out_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" +
            (attributes.empty() ? "" : " " + attributes) + ">" + text + "</text>\n";
  }

  void Open() {
    const std::string caption = "clock " + MegahertzText(clock_) + " MHz, IF " +
                                MegahertzText(if_hz_) + " MHz, " +
                                std::string(LoFormula(plan_.lo)) + ", RF " +
                                MegahertzText(rf_from_) + " to " + MegahertzText(rf_to_) + " MHz";
    const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h +
            "\" width=\"" + w + "\" height=\"" + h +
            "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"12\" "
            "fill=\"#222\">\n";
    out_ += "<title>Frequency plan: " + caption + "</title>\n";
    out_ += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#fff\"/>\n";
    Text(kLeft, 32, "Frequency plan", "font-size=\"18\" font-weight=\"bold\"");
    Text(kLeft, 54, caption, "font-size=\"13\" fill=\"#555\"");
  }

  void Grid() {
    const std::string left = std::to_string(kLeft), right = std::to_string(kRight);
    const std::string top = std::to_string(kTop), bottom = std::to_string(kBottom);
    const Step x_step = NiceStep(x_to_ - x_from_);
    for (const Rational& rf : Ticks(x_from_, x_to_, x_step.hz)) {
      const std::string x = Px(X(rf));
      out_ += "<line x1=\"" + x + "\" y1=\"" + top + "\" x2=\"" + x + "\" y2=\"" + bottom +
              "\" stroke=\"#e6e6e6\"/>\n";
      out_ += "<text x=\"" + x + "\" y=\"" + std::to_string(kBottom + 18) +
              "\" text-anchor=\"middle\">" + FixedText(rf / kMega, x_step.decimals) + "</text>\n";
    }
    const Step y_step = NiceStep(half_);
    for (const Rational& f : Ticks(0, half_, y_step.hz)) {
      const std::string y = Px(Y(f));
      out_ += "<line x1=\"" + left + "\" y1=\"" + y + "\" x2=\"" + right + "\" y2=\"" + y +
              "\" stroke=\"#e6e6e6\"/>\n";
      out_ += "<text x=\"" + std::to_string(kLeft - 8) + "\" y=\"" + y +
              "\" dy=\"0.35em\" text-anchor=\"end\">" + FixedText(f / kMega, y_step.decimals) +
              "</text>\n";
    }
    out_ += "<rect x=\"" + left + "\" y=\"" + top + "\" width=\"" + std::to_string(kRight - kLeft) +
            "\" height=\"" + std::to_string(kBottom - kTop) +
            "\" fill=\"none\" stroke=\"#888\"/>\n";
    Text((kLeft + kRight) / 2, kBottom + 44, "RF (MHz)", "text-anchor=\"middle\" font-size=\"13\"");
    const std::string middle = std::to_string((kTop + kBottom) / 2);
    out_ += "<text transform=\"translate(26 " + middle +
            ") rotate(-90)\" text-anchor=\"middle\" font-size=\"13\">Frequency (MHz)</text>\n";
  }

  // From 40 % of the clock up the output filter has little room left.
  void Shade() {
    out_ += "<rect x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTop) +
            "\" width=\"" + std::to_string(kRight - kLeft) + "\" height=\"" +
            Px(Y(clock_ * 2 / 5) - kTop) + "\" fill=\"#f3f3f3\"/>\n";
  }

  // Half the clock, where the output turns into an alias, and 40 % of it.
  void Limits() {
    for (const bool half : {true, false}) {
      const Rational f = half ? half_ : clock_ * 2 / 5;
      const std::string y = Px(Y(f));
      out_ += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + y + "\" x2=\"" +
              std::to_string(kRight) + "\" y2=\"" + y +
              "\" stroke=\"#444\" stroke-width=\"1.2\" stroke-dasharray=\"7 5\"/>\n";
      out_ += "<text x=\"" + std::to_string(kRight - 6) + "\" y=\"" + Px(Y(f) + (half ? 15 : -6)) +
              "\" text-anchor=\"end\" fill=\"#444\" stroke=\"#fff\" stroke-width=\"3\" "
              "paint-order=\"stroke\">" +
              (half ? "half the clock, " : "40 % of the clock, ") + MegahertzText(f) +
              " MHz</text>\n";
    }
  }

  // The alias of harmonic k: k × LO folded, a zigzag between 0 and half the
  // clock with a corner wherever k × LO passes a multiple of half the clock.
  void Alias(int k) {
    const Rational g_from = k * Lo(rf_from_), g_to = k * Lo(rf_to_);
    const Integer first = Floor(std::min(g_from, g_to) / half_) + 1;
    const Integer last = Ceil(std::max(g_from, g_to) / half_) - 1;
    const std::string head = "class=\"alias\" data-harmonic=\"" + std::to_string(k) + "\"";
    if (last - first + 1 > kMostFolds) {
      out_ += "<path " + head + " d=\"M" + Point(rf_from_, 0) + "H" + Px(X(rf_to_)) + "V" +
              Px(Y(half_)) + "H" + Px(X(rf_from_)) + "Z\" fill=\"" + HarmonicColour(k) +
              "\" fill-opacity=\"0.14\" stroke=\"none\"/>\n";
      return;
    }
    std::vector<Rational> corners;  // in RF
    for (Integer j = first; j <= last; ++j) corners.push_back(RfOf(Rational(j) * half_ / k));
    std::sort(corners.begin(), corners.end());
    std::string points = Point(rf_from_, Folded(g_from));
    for (const Rational& rf : corners) points += " " + Point(rf, Folded(k * Lo(rf)));
    points += " " + Point(rf_to_, Folded(g_to));
    out_ += "<polyline " + head + " points=\"" + points + "\" fill=\"none\" stroke=\"" +
            HarmonicColour(k) +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
  }

  // The LO as far as it stays within the chart, at or below half the clock.
  void Lo() {
    Rational from = rf_from_, to = rf_to_;
    const bool from_inside = Lo(from) <= half_, to_inside = Lo(to) <= half_;
    std::string points;
    if (from_inside || to_inside) {
      if (!from_inside) from = RfOf(half_);
      if (!to_inside) to = RfOf(half_);
      points = Point(from, Lo(from)) + " " + Point(to, Lo(to));
    } else {
      Text((kLeft + kRight) / 2, kTop + 40, "The LO is above half the clock all across the band.",
           "text-anchor=\"middle\" fill=\"" + std::string(kLoColour) + "\"");
    }
    out_ += "<polyline class=\"lo\" points=\"" + points + "\" fill=\"none\" stroke=\"" + kLoColour +
            "\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n";
  }

  void Crossings() {
    Rational last_label = -1000;  // the x of the last fraction written, px
    for (const Crossing& crossing : plan_.crossings) {
      const Rational x = X(crossing.rf_hz), y = Y(crossing.lo_hz);
      const std::string fraction = FractionText(crossing);
      out_ += "<circle class=\"crossing\" cx=\"" + Px(x) + "\" cy=\"" + Px(y) +
              "\" r=\"5\" fill=\"#fff\" stroke=\"#111\" stroke-width=\"2\"><title>LO " +
              MegahertzText(crossing.lo_hz) + " MHz = clock × " + fraction + " at RF " +
              MegahertzText(crossing.rf_hz) + " MHz: harmonics " + HarmonicsText(crossing) +
              "</title></circle>\n";
      // Fractions closer than that would run into each other.
      if (abs(x - last_label) >= 30) {
        out_ += "<text x=\"" + Px(x) + "\" y=\"" + Px(y - 10) +
                "\" text-anchor=\"middle\" font-size=\"11\" stroke=\"#fff\" stroke-width=\"3\" "
                "paint-order=\"stroke\">" +
                fraction + "</text>\n";
        last_label = x;
      }
    }
  }

  void Legend() {
    int y = kTop + 6;
    auto entry = [&](const std::string& mark, const std::string& label) {
      out_ += mark;
      Text(kLegend + 34, y + 4, label);
      y += 22;
    };
    auto line = [&](const char* colour, const char* width, const char* dashes = nullptr) {
      return "<line x1=\"" + std::to_string(kLegend) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" +
             std::to_string(kLegend + 24) + "\" y2=\"" + std::to_string(y) + "\" stroke=\"" +
             colour + "\" stroke-width=\"" + width + "\"" +
             (dashes ? " stroke-dasharray=\"" + std::string(dashes) + "\"" : "") + "/>\n";
    };
    entry(line(kLoColour, "3"), "LO");
    for (int k = 2; k <= kLargestHarmonic; ++k) {
      entry(line(HarmonicColour(k), "1.5"), "alias of " + std::to_string(k) + " × LO");
    }
    entry("<circle cx=\"" + std::to_string(kLegend + 12) + "\" cy=\"" + std::to_string(y) +
              "\" r=\"5\" fill=\"#fff\" stroke=\"#111\" stroke-width=\"2\"/>\n",
          "crossing, clock × p/q");
    entry(line("#444", "1.2", "7 5"), "half, 40 % of clock");
  }

  const Plan& plan_;
  const Rational clock_, if_hz_, half_;
  const Rational rf_from_, rf_to_;
  Rational x_from_, x_to_;       // the x axis, in RF
  Rational lo_at_0_, lo_slope_;  // LO = lo_at_0_ + lo_slope_ × RF
  std::string out_;
};

}  // namespace

std::string PlanSvg(const Plan& plan) { return Chart(plan).Svg(); }

}  // namespace dds
