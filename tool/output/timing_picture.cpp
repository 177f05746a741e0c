#include "tool/output/timing_picture.h"

#include <cmath>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "resdata/reader.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/output/diagnostic_output.h"
#include "tool/output/format.h"
#include "tool/text/text_form.h"

namespace {

constexpr double kLeft = 40;
constexpr double kBarWidth = 800;  // the whole line, or frame, to scale
constexpr double kBarHeight = 36;
constexpr double kPulseHeight = 14;
constexpr int kWidth = 880;
constexpr const char* kMarkColour = "#d0021b";
constexpr const char* kFont = "font-family=\"sans-serif\" font-size=\"12\"";

struct Segment {
  const char* id;
  const char* name;
  std::uint32_t value;
  std::size_t recordValue;  // its place in the record, for the marks
  const char* colour;
};

std::string Number(double v) { return Printf("%.1f", v); }

const PictureMark* MarkOf(const TimingPicture& p, std::size_t value) {
  for (const PictureMark& m : p.marks) {
    if (m.value == value) return &m;
  }
  return nullptr;
}

// One bar: its segments to scale, each labelled, the sync pulse above.
std::string Bar(const TimingPicture& p, const char* axis, const Segment (&segments)[4], bool positive, double y,
                bool standard, const Segment* compared) {
  std::uint32_t total = 0;
  for (const Segment& s : segments) total += s.value;
  if (total == 0) return std::string();
  const double scale = kBarWidth / total;
  std::string svg;
  double x = kLeft;
  for (std::size_t i = 0; i < 4; ++i) {
    const Segment& s = segments[i];
    const double w = s.value * scale;
    const PictureMark* mark = standard ? nullptr : MarkOf(p, s.recordValue);
    const bool differs = compared && compared[i].value != s.value;
    svg += Printf("<rect id=\"%s%s-%s\" x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"%s\"%s%s/>\n",
                  standard ? "std-" : "", axis, s.id, Number(x).c_str(), Number(y).c_str(), Number(w).c_str(),
                  Number(kBarHeight).c_str(), s.colour, standard ? " fill-opacity=\"0.45\"" : "",
                  mark || differs ? Printf(" stroke=\"%s\" stroke-width=\"3\"", kMarkColour).c_str() : "");
    // Labels under the bar, a row each, so that narrow segments keep theirs apart.
    const double labelY = y + kBarHeight + 14 + i * 14.0;
    std::string label = std::string(s.name) + " " + std::to_string(s.value);
    if (differs) label += " (here " + std::to_string(compared[i].value) + ")";
    if (mark) label += " [" + mark->code + "]";
    svg += Printf("<text x=\"%s\" y=\"%s\" text-anchor=\"middle\" %s%s>%s</text>\n", Number(x + w / 2).c_str(),
                  Number(labelY).c_str(), kFont, mark || differs ? Printf(" fill=\"%s\"", kMarkColour).c_str() : "",
                  XmlEscaped(label).c_str());
    if (i == 2 && !standard) {
      // The sync pulse: up for positive polarity, down for negative.
      const double base = y - 10;
      const double top = positive ? base - kPulseHeight : base + kPulseHeight - 6;
      const PictureMark* polarity = MarkOf(p, axis[0] == 'h' ? 7 : 14);
      svg += Printf(
          "<polyline id=\"%s-pulse\" points=\"%s,%s %s,%s %s,%s %s,%s %s,%s %s,%s\" fill=\"none\" "
          "stroke=\"%s\" stroke-width=\"2\"/>\n",
          axis, Number(kLeft).c_str(), Number(base).c_str(), Number(x).c_str(), Number(base).c_str(), Number(x).c_str(),
          Number(top).c_str(), Number(x + w).c_str(), Number(top).c_str(), Number(x + w).c_str(), Number(base).c_str(),
          Number(kLeft + kBarWidth).c_str(), Number(base).c_str(), polarity ? kMarkColour : "#333333");
    }
    x += w;
  }
  return svg;
}

}  // namespace

StandardTiming TimingOfRecord(const CrtTimingRecord& record) {
  const auto count = [&](std::size_t value) {
    const auto n = static_cast<std::int32_t>(record.words[value - 1]);
    return n < 0 ? 0u : static_cast<std::uint32_t>(n);
  };
  StandardTiming t{};
  t.method = TimingMethod::kDmt;
  t.clockKhz = record.words[0] * 10;
  t.width = count(2);
  t.hFront = count(3);
  t.hSync = count(4);
  t.hBack = count(5);
  t.hPositive = record.words[6] != 0;
  t.height = count(9);
  t.vFront = count(10);
  t.vSync = count(11);
  t.vBack = count(12);
  t.vPositive = record.words[13] != 0;
  return t;
}

std::string TimingSvg(const TimingPicture& p) {
  const StandardTiming& t = p.timing;
  const bool compare =
      p.haveStandard && (p.standard.width != t.width || p.standard.hFront != t.hFront || p.standard.hSync != t.hSync ||
                         p.standard.hBack != t.hBack || p.standard.height != t.height ||
                         p.standard.vFront != t.vFront || p.standard.vSync != t.vSync || p.standard.vBack != t.vBack);
  const auto segments = [](const char* axis, const StandardTiming& s, Segment(&out)[4]) {
    const bool h = axis[0] == 'h';
    out[0] = Segment{"active", "active", h ? s.width : s.height, h ? 2u : 9u, "#4a90d9"};
    out[1] = Segment{"front", "front porch", h ? s.hFront : s.vFront, h ? 3u : 10u, "#f5a623"};
    out[2] = Segment{"sync", "sync", h ? s.hSync : s.vSync, h ? 4u : 11u, "#9013fe"};
    out[3] = Segment{"back", "back porch", h ? s.hBack : s.vBack, h ? 5u : 12u, "#7ed321"};
  };
  constexpr double kStandardRow = 112;  // under a bar and its four rows of labels
  const double rowHeight = compare ? 2 * kStandardRow + 36 : 150;
  std::string svg = Printf("<text x=\"%s\" y=\"24\" %s font-weight=\"bold\">%s</text>\n", Number(kLeft).c_str(), kFont,
                           XmlEscaped(p.title).c_str());
  Segment h[4];
  Segment v[4];
  Segment hs[4];
  Segment vs[4];
  segments("h", t, h);
  segments("v", t, v);
  segments("h", p.standard, hs);
  segments("v", p.standard, vs);
  double y = 70;
  const double hTotal = t.HTotal();
  const double vTotal = t.VTotal();
  const PictureMark* clock = MarkOf(p, 1);
  const PictureMark* refresh = MarkOf(p, 8);
  // A bar under its heading, and the standard's beneath it when they differ.
  const std::string standardLabel =
      XmlEscaped(p.standardName + (p.standardName.rfind("the ", 0) == 0 ? "" : ", the standard"));
  const auto row = [&](const char* axis, const char* heading, std::uint32_t total, const char* unit,
                       std::size_t totalValue, const Segment(&own)[4], bool positive, const Segment(&standard)[4],
                       bool standardPositive) {
    const PictureMark* mark = MarkOf(p, totalValue);
    svg += Printf("<text x=\"%s\" y=\"%s\" %s>%s: %u %s%s</text>\n", Number(kLeft).c_str(), Number(y - 26).c_str(),
                  kFont, heading, total, unit, mark ? (" [" + XmlEscaped(mark->code) + "]").c_str() : "");
    svg += Bar(p, axis, own, positive, y, false, nullptr);
    if (!compare) return;
    y += kStandardRow;
    svg += Printf("<text x=\"%s\" y=\"%s\" %s>%s</text>\n", Number(kLeft).c_str(), Number(y - 8).c_str(), kFont,
                  standardLabel.c_str());
    svg += Bar(p, axis, standard, standardPositive, y, true, own);
  };
  row("h", "the line", t.HTotal(), "pixels", kHorizontalTotalValue, h, t.hPositive, hs, p.standard.hPositive);
  y += compare ? rowHeight - kStandardRow : rowHeight;
  row("v", "the frame", t.VTotal(), "lines", kVerticalTotalValue, v, t.vPositive, vs, p.standard.vPositive);
  y += compare ? rowHeight - kStandardRow : rowHeight - 20;
  const double clockMhz = t.clockKhz / 1000.0;
  const double lineKhz = hTotal > 0 ? t.clockKhz / hTotal : 0;
  const double frameHz = hTotal > 0 && vTotal > 0 ? t.clockKhz * 1000.0 / (hTotal * vTotal) : 0;
  svg += Printf(
      "<text id=\"rates\" x=\"%s\" y=\"%s\" %s%s>pixel clock %.2f MHz%s, line rate %.2f kHz, refresh "
      "%.2f Hz (value 8: %u Hz%s)</text>\n",
      Number(kLeft).c_str(), Number(y).c_str(), kFont,
      clock || refresh ? Printf(" fill=\"%s\"", kMarkColour).c_str() : "", clockMhz,
      clock ? (" [" + XmlEscaped(clock->code) + "]").c_str() : "", lineKhz, frameHz, p.refresh,
      refresh ? (" [" + XmlEscaped(refresh->code) + "]").c_str() : "");
  const int height = static_cast<int>(y) + 30;
  return Printf(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
             "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
             kWidth, height, kWidth, height) +
         svg + "</svg>\n";
}

std::vector<DrawnTiming> PicturesOfCheck(const FileCheck& c) {
  std::vector<DrawnTiming> drawn;
  if (!c.bytes) return drawn;
  OwnedCatalogue catalogue;
  ReadResolutionDataFromBytes(catalogue, c.bytes->data(), c.bytes->size());
  if (!c.lines) c.lines.emplace(*c.bytes, LineSpan::kContent);
  for (const TimingEntry* t = FirstTiming(catalogue); t; t = t->next) {
    if (t->line == 0) continue;
    const std::string_view header = c.lines->Content(t->line);
    // The section's lines: to the empty line that ends it.
    std::uint32_t last = t->line;
    while (last < c.lines->Count() && !c.lines->Content(last + 1).empty()) ++last;
    std::vector<PictureMark> marks;
    bool any = false;
    for (const Diagnostic* d : c.diagnostics) {
      if (d->parent || d->line < t->line || d->line > last) continue;
      any = true;
      // Which value the line holds: the "=" lines counted from the header.
      std::size_t value = 0;
      for (std::uint32_t n = t->line + 1; n <= d->line; ++n)
        value += c.lines->Content(n).find('=') != std::string_view::npos;
      if (d->line > t->line && value >= 1 && value <= kCrtTimingWordCount)
        marks.push_back(PictureMark{value, CodeOf(*d)});
    }
    if (!any) continue;
    CrtTimingRecord record{};
    DecodeCrtTiming(t->block, 0, &record);
    const StandardTiming timing = TimingOfRecord(record);
    const std::uint32_t rate = record.words[kRefreshWord];
    // Beside the EDID's own timing of its size and rate, with --edid; else the standard's.
    StandardTiming standard{};
    bool haveStandard = false;
    std::string standardName;
    for (std::size_t i = 0; c.limits && i < c.limits->ownCount && !haveStandard; ++i) {
      const StandardTiming& own = c.limits->own[i];
      if (own.width == timing.width && own.height == timing.height && std::lround(own.Rate()) == static_cast<long>(rate)) {
        standard = own;
        haveStandard = true;
        standardName = "the EDID's own";
      }
    }
    if (!haveStandard) {
      haveStandard = StandardTimingFor(timing.width, timing.height, rate, std::string_view(), &standard);
      standardName = haveStandard ? StandardTimingComment(standard) : std::string();
      standardName = standardName.substr(0, standardName.find(','));
    }
    std::string_view title = header;
    while (!title.empty() && (title.back() == '\r' || title.back() == '\n')) title.remove_suffix(1);
    const TimingPicture picture{
        AnsiToUtf8(title), timing, rate, haveStandard, standard, standardName.substr(0, standardName.find(',')), marks};
    drawn.push_back(DrawnTiming{AnsiToUtf8(TimingNameOf(header)), t->line, TimingSvg(picture)});
  }
  return drawn;
}
