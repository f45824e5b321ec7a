/*
 * Builds one self-contained HTML page from a run's findings: a table of facts, an optional SVG
 * trend chart, a table of nets, the findings about the list as a whole, then one section per net
 * that has anything to show. The write functions append in page order to a shared Out, which
 * gathers text in memory and passes it to the FILE in large pieces. Text taken from the list goes
 * through appendhtml, which makes it ASCII or UTF-8 and harmless as markup. A failed write doesn't
 * stop the page; it is remembered and comes back as the result of writehtmlpage.
 */
#include "report/htmlpage.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <vector>

#include "output/fatal.h"
#include "platform/localtime.h"

namespace {

// How many findings are written between two looks at whether the run was
// interrupted.
constexpr std::size_t interruptinterval = 4096;
// A threshold, not a cap: the buffer grows past 64 KiB until the next flushifull, which the page
// calls after a finding's row and after a net's section.
constexpr std::size_t bufferfull = std::size_t{1} << 16;

// Goes into the page unescaped. The class names here are repeated by hand in the markup below, and
// the s- and pt- ones are put together from Series::name, so a rename has to be made in both
// places. The text must not contain a closing parenthesis followed by a double quote, which would
// end the raw literal.
const char* const style = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,Helvetica,Arial,sans-serif;margin:1.5em;color:#1b1b1b;background:#fff;line-height:1.35}
h1{font-size:1.5em;margin:0 0 .4em}h1 small{font-weight:normal;color:#555;font-size:.6em}
h2{font-size:1.15em;margin:1.6em 0 .4em;border-bottom:1px solid #ccc;padding-bottom:.15em}
h2 .head{font-weight:normal;color:#444;font-size:.85em}
table{border-collapse:collapse;margin:.3em 0 .8em}
th,td{border:1px solid #d4d4d4;padding:.2em .45em;vertical-align:top;text-align:left}
th{background:#eef2f6}
td.n{text-align:right;font-variant-numeric:tabular-nums}
table.facts th{width:11em}
table.findings{width:100%;table-layout:auto}
td.entry,td.addr,td.line{font-family:ui-monospace,"DejaVu Sans Mono",Menlo,Consolas,monospace;font-size:.9em}
td.entry{word-break:break-all;max-width:32em}
td.new{color:#b03020;font-weight:bold}
td.addr,td.line,td.since,td.new,td.check{white-space:nowrap}
tr.clean td{color:#666}
.note{color:#555}
a.top{font-size:.85em;font-weight:normal;margin-left:.6em}
svg.trend{max-width:100%;height:auto;border:1px solid #ddd}
svg.trend text{font-family:inherit;font-size:11px;fill:#333}
svg.trend .title{font-size:14px;font-weight:bold}
svg.trend .grid{stroke:#e4e4e4}svg.trend .axis{stroke:#333}
svg.trend .s-total{stroke:#1f4e79;fill:none;stroke-width:2}svg.trend .pt-total{fill:#1f4e79}
svg.trend .s-new{stroke:#c0392b;fill:none;stroke-width:1.5}svg.trend .pt-new{fill:#c0392b}
svg.trend .s-fixed{stroke:#1e8449;fill:none;stroke-width:1.5;stroke-dasharray:5 3}svg.trend .pt-fixed{fill:#1e8449}
@media print{
body{margin:0;font-size:9pt}
a{color:inherit;text-decoration:none}a.top{display:none}
table{width:100%}th,td{padding:1px 3px}
tr{break-inside:avoid}h2{break-after:avoid}
td.entry{max-width:none}
svg.trend{width:100%;border:none}
}
)";

// Writes the page's text and remembers whether every write arrived.
class Out {
 public:
  // The extra 4096 bytes give the row that crosses the threshold room to finish without the string
  // having to reallocate.
  explicit Out(std::FILE* file) : file_(file) { text_.reserve(bufferfull + 4096); }
  std::string& text() { return text_; }
  // Appends the part as it is. Use it for markup and text known to need no escaping; text from the
  // list goes through esc.
  Out& operator<<(std::string_view part) {
    text_ += part;
    return *this;
  }
  Out& operator<<(std::int64_t number) {
    // The longest 64-bit number takes 20 characters with its minus sign, so to_chars can't run out
    // of room and its error code needs no check.
    char digits[24];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    return *this;
  }
  // The text of the list, escaped.
  Out& esc(std::string_view part) {
    appendhtml(text_, part);
    return *this;
  }
  void flushifull() {
    if (text_.size() >= bufferfull) flush();
  }
  // Has to be the last call: there is no destructor that flushes, so text still in the buffer
  // would be lost without it. The result covers the earlier flushes too, since failed_ is never
  // reset.
  bool finish() {
    flush();
    return !failed_;
  }

 private:
  void flush() {
    // A short write counts as a failure. The buffer is emptied either way, so after an error the
    // page goes on being built without the memory growing.
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) failed_ = true;
    text_.clear();
  }
  std::FILE* file_;
  std::string text_;
  bool failed_ = false;
};

// ReportItem::text holds the message, one separating character and then the detail; messagesize
// says where the message ends. With a messagesize of 5 and a text of 9 characters, the message is
// characters 0 to 4 and the detail 6 to 8. The min keeps a messagesize beyond the text from
// reading past its end.
std::string_view messageof(const ReportItem& item) {
  return item.text.view().substr(0, std::min<std::size_t>(item.messagesize, item.text.size()));
}
std::string_view detailof(const ReportItem& item) {
  // The start is clamped to the text's size, because substr throws when it begins beyond the end.
  // A text that ends with its message therefore gives an empty detail.
  return item.text.view().substr(std::min<std::size_t>(item.text.size(), item.messagesize + std::size_t{1}));
}

// The entry as it stands in the list, given to the items the page takes;
// empty for a finding about the list.
std::string_view entryof(const ReportItem& item) { return item.entry; }

// Writes one row with eight cells, in the order of the columns in findingshead; a change to one
// needs the same change in the other. Cells without a value stay empty but are still written, so
// the columns keep their places.
void writefinding(Out& out, const ReportItem& item, SeasonDate since, SeasonDate today, bool compared) {
  out << "<tr class=\"finding\"><td class=\"addr\">";
  // A finding with Keyword::none belongs to no entry, so it has no address to print.
  if (item.position.keyword != Keyword::none)
    out << std::int64_t{item.position.zone} << ":" << std::int64_t{item.position.net} << "/"
        << std::int64_t{item.position.node};
  out << "</td><td class=\"line n\">";
  if (item.line > 0) out << item.line;
  out << "</td><td class=\"entry\">";
  out.esc(entryof(item));
  out << "</td><td class=\"message\">";
  out.esc(messageof(item));
  out << "</td><td class=\"detail\">";
  out.esc(detailof(item));
  out << "</td><td class=\"check\">";
  out.esc(item.check);
  out << "</td><td class=\"new\">" << (compared && item.isnew ? "new" : "") << "</td><td class=\"since\">";
  // Shown only for a finding that goes back to an earlier list. A since of 0 means unknown, and
  // without a season today is 0 as well, which leaves the cell empty.
  if (since > 0 && since < today) out << seasondatetext(since);
  out << "</td></tr>\n";
}

// Leaves the table and its tbody open; whoever writes this must close both after the rows.
const char* const findingshead =
    "<table class=\"findings\"><thead><tr><th>Address</th><th>Line</th><th>Entry</th><th>Message</th>"
    "<th>Detail</th><th>Check</th><th>New</th><th>Since</th></tr></thead><tbody>\n";

void writefixed(Out& out, std::span<const ReportItem> fixed, const std::string& previousdate) {
  if (fixed.empty()) return;
  out << "<p class=\"note\">Fixed since the list of " << previousdate << ": " << static_cast<std::int64_t>(fixed.size())
      << "</p>\n<table "
         "class=\"fixed\"><thead><tr><th>Address</th><th>Message</th><th>Detail</th></tr></thead><tbody>\n";
  for (const ReportItem& item : fixed) {
    out << "<tr class=\"gone\"><td class=\"addr\">";
    if (item.position.keyword != Keyword::none)
      out << std::int64_t{item.position.zone} << ":" << std::int64_t{item.position.net} << "/"
          << std::int64_t{item.position.node};
    out << "</td><td>";
    out.esc(messageof(item));
    out << "</td><td>";
    out.esc(detailof(item));
    out << "</td></tr>\n";
  }
  out << "</tbody></table>\n";
}

// A round step for about five lines of the grid up to top.
std::int64_t gridstep(std::int64_t top) {
  // Tries 1, 2 and 5 times each power of ten and takes the first step for which five steps reach
  // top. A top of 5 gives 1, 6 gives 2, 23 gives 5, 26 gives 10 and 120 gives 50.
  std::int64_t step = 1;
  while (step * 5 < top) {
    if (step * 2 * 5 >= top) return step * 2;
    if (step * 5 * 5 >= top) return step * 5;
    step *= 10;
  }
  return step;
}

// One decimal is enough for the drawing and keeps it small. to_chars ignores the locale, so the
// decimal mark is a point, as SVG requires, even where the locale uses a comma.
std::string coordinate(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  return std::string(text, end);
}

// The plot's frame and scale: where a list and a count are drawn.
struct Plot {
  // The width and height are repeated as the literals 900 and 330 in the svg tag of writetrend;
  // change them together. The margins leave a plot of 788 by 222.
  static constexpr double width = 900, height = 330, left = 64, right = 48, top = 44, bottom = 64;
  static constexpr double plotwidth = width - left - right;
  static constexpr double plotheight = height - top - bottom;
  std::size_t lists = 0;
  std::int64_t step = 1;
  std::int64_t ceiling = 1;

  // Lists are spaced evenly by index, not by date: three lists stand at 64, 458 and 852. There
  // must be at least two, or this divides by zero; writetrend returns early for fewer.
  double x(std::size_t i) const { return left + plotwidth * static_cast<double>(i) / static_cast<double>(lists - 1); }
  double y(std::int64_t v) const {
    // SVG counts y downwards, hence the 1.0 minus: a count of 0 lies at 266, the bottom of the
    // plot, and the ceiling at 44, its top.
    return top + plotheight * (1.0 - static_cast<double>(v) / static_cast<double>(ceiling));
  }
};

Plot plotof(const std::vector<SeasonPoint>& points) {
  Plot plot;
  plot.lists = points.size();
  // Starting at 1 keeps the ceiling above zero, which y() divides by, even if every count is zero
  // or negative.
  std::int64_t highest = 1;
  for (const SeasonPoint& p : points) highest = std::max({highest, p.total, p.added, p.fixed});
  plot.step = gridstep(highest);
  // Rounds the highest count up to a whole number of steps, so that the top grid line falls
  // exactly on the plot's upper edge. A highest of 120 has step 50 and gives (120 + 49) / 50 * 50
  // = 150.
  plot.ceiling = (highest + plot.step - 1) / plot.step * plot.step;
  return plot;
}

// The grid with its counts, the axes, the dates along the bottom and the
// axes' labels.
void writeaxes(Out& out, const Plot& plot, const std::vector<SeasonPoint>& points) {
  for (std::int64_t v = 0; v <= plot.ceiling; v += plot.step) {
    const std::string at = coordinate(plot.y(v));
    out << "<line class=\"grid\" x1=\"" << coordinate(Plot::left) << "\" x2=\"" << coordinate(Plot::width - Plot::right)
        << "\" y1=\"" << at << "\" y2=\"" << at << "\"/><text x=\"" << coordinate(Plot::left - 6) << "\" y=\"" << at
        << "\" dy=\"4\" text-anchor=\"end\">" << v << "</text>\n";
  }
  const double bottom = Plot::top + Plot::plotheight;
  out << "<line class=\"axis\" x1=\"" << coordinate(Plot::left) << "\" x2=\"" << coordinate(Plot::left) << "\" y1=\""
      << coordinate(Plot::top) << "\" y2=\"" << coordinate(bottom) << "\"/>\n<line class=\"axis\" x1=\""
      << coordinate(Plot::left) << "\" x2=\"" << coordinate(Plot::width - Plot::right) << "\" y1=\""
      << coordinate(bottom) << "\" y2=\"" << coordinate(bottom) << "\"/>\n";
  // About eight dates along the axis, the last always.
  const std::size_t every = std::max<std::size_t>(1, (points.size() + 7) / 8);
  // Every multiple of the stride gets a date, and the final list gets one too if it is at least
  // half a stride past the last multiple. With 21 lists the stride is 3 and index 20 is 2 past 18,
  // so it is dated; with 20 lists index 19 is only 1 past 18 and is left out, as the two texts
  // would crowd each other.
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The last one too, where it keeps clear of the one before.
    const bool last = i + 1 == points.size() && (i % every) * 2 >= every;
    if (i % every != 0 && !last) continue;
    out << "<text class=\"date\" x=\"" << coordinate(plot.x(i)) << "\" y=\"" << coordinate(bottom + 16)
        << "\" text-anchor=\"middle\">" << seasondatetext(points[i].date) << "</text>\n";
  }
  // The label for the counts is turned by -90 degrees, which turns its x into a negated height on
  // the page: -155 puts it at the middle of the plot, 16 from the left edge.
  out << "<text x=\"" << coordinate(Plot::left + Plot::plotwidth / 2) << "\" y=\"" << coordinate(Plot::height - 14)
      << "\" text-anchor=\"middle\">Date of the list</text>\n<text transform=\"rotate(-90)\" x=\""
      << coordinate(-(Plot::top + Plot::plotheight / 2)) << "\" y=\"16\" text-anchor=\"middle\">Findings</text>\n";
}

struct Series {
  const char* name;
  const char* label;
  // A pointer to the member of SeasonPoint that holds the count, so one loop can draw all the
  // series.
  std::int64_t SeasonPoint::*value;
};
constexpr Series trendseries[] = {{"total", "total", &SeasonPoint::total},
                                  {"new", "new", &SeasonPoint::added},
                                  {"fixed", "fixed", &SeasonPoint::fixed}};

// One series as a line with a point per list that has its count, and the
// legend, top right.
void writeseries(Out& out, const Plot& plot, const std::vector<SeasonPoint>& points) {
  for (const Series& s : trendseries) {
    std::string line;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::int64_t v = points[i].*s.value;
      // A negative count means the list has none for this series. The point is left out and the
      // line runs straight from the neighbour before it to the one after.
      if (v < 0) continue;
      line += coordinate(plot.x(i)) + "," + coordinate(plot.y(v)) + " ";
    }
    // A series with no counts gets neither line nor points, but it still appears in the legend.
    if (line.empty()) continue;
    line.pop_back();
    out << "<polyline class=\"s-" << s.name << "\" points=\"" << line << "\"/>\n";
    // The circles come after the line so that they are painted on top of it. Each title shows as a
    // tooltip with the date and the count.
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::int64_t v = points[i].*s.value;
      if (v < 0) continue;
      out << "<circle class=\"pt-" << s.name << "\" cx=\"" << coordinate(plot.x(i)) << "\" cy=\""
          << coordinate(plot.y(v)) << "\" r=\"3\"><title>" << seasondatetext(points[i].date) << ": " << v << " "
          << s.label << "</title></circle>\n";
    }
  }
  // The three legend entries start at 622, 700 and 778, which keeps them inside the right margin;
  // a further series would need a start further left.
  double at = Plot::width - Plot::right - 230;
  for (const Series& s : trendseries) {
    out << "<line class=\"s-" << s.name << "\" x1=\"" << coordinate(at) << "\" x2=\"" << coordinate(at + 22)
        << "\" y1=\"34\" y2=\"34\"/><text x=\"" << coordinate(at + 27) << "\" y=\"38\">" << s.label << "</text>\n";
    at += 78;
  }
}

void writetrend(Out& out, const Season& season) {
  const std::vector<SeasonPoint>& points = season.points;
  out << "<section id=\"trend\"><h2>Trend</h2>\n";
  // One point can't make a line, and Plot::x needs two. The section is closed here because the
  // normal end is skipped.
  if (points.size() < 2) {
    out << "<p class=\"note\">The trend needs two lists of the series; this is the first one stored.</p>\n"
           "</section>\n";
    return;
  }
  const Plot plot = plotof(points);
  out << "<svg class=\"trend\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 900 330\" width=\"900\" "
         "height=\"330\""
         " role=\"img\" aria-labelledby=\"trend-title\">\n<title id=\"trend-title\">Findings per list, "
      << seasondatetext(points.front().date) << " to " << seasondatetext(points.back().date) << "</title>\n"
      << "<text class=\"title\" x=\"" << coordinate(Plot::width / 2)
      << "\" y=\"22\" text-anchor=\"middle\">Findings per list (" << static_cast<std::int64_t>(points.size())
      << " lists)</text>\n";
  writeaxes(out, plot, points);
  writeseries(out, plot, points);
  out << "</svg>\n</section>\n";
}

void writefacts(Out& out, const HtmlInput& input) {
  // Writes one row. The id, where given, marks the cell that holds the figure.
  const auto fact = [&](std::string_view name, auto value, const char* id = nullptr) {
    out << "<tr><th>" << name << "</th><td";
    if (id != nullptr) out << " id=\"" << id << "\"";
    out << ">";
    // Only a value of exactly std::int64_t is printed as a number; anything else goes to esc and
    // has to convert to a string_view. That is why the size of the fixed list is cast below.
    if constexpr (std::is_same_v<decltype(value), std::int64_t>)
      out << value;
    else
      out.esc(value);
    out << "</td></tr>\n";
  };
  out << "<table class=\"facts\">\n";
  fact("Nodelist", std::string_view(input.subject.nodelistpath));
  fact("Identification", std::string_view(input.subject.idline));
  const SeasonDate listdate = seasondate(input.date.year, input.date.month, input.date.day);
  // A date that seasondate doesn't turn into a positive number is shown as unknown, though a day
  // number is still added if there is one.
  std::string date = listdate > 0 ? seasondatetext(listdate) : "unknown";
  if (input.date.daynumber > 0) date += ", day number " + std::to_string(input.date.daynumber);
  fact("Date of the list", std::string_view(date));
  std::string checked = reporttimestamp(localnow());
  // Drops the timestamp's last character. The check matters because pop_back on an empty string is
  // undefined.
  if (!checked.empty()) checked.pop_back();
  fact("Checked", std::string_view(checked));
  if (!input.range.empty()) fact("Range", std::string_view(input.range));
  fact("Findings", input.total, "total");
  const ReportChanges* changes = input.changes;
  // Null changes leave out the comparison rows altogether, while changes without a comparison say
  // that there was no earlier list.
  if (changes != nullptr) {
    if (changes->compared) {
      // The view refers to a temporary string, which lives until the end of this statement and so
      // outlasts the call.
      fact("Compared with", std::string_view("the list of " + changes->previousdate));
      fact("New", changes->added, "new");
      fact("Fixed", static_cast<std::int64_t>(changes->fixed.size()), "fixed");
    } else {
      fact("Compared with", std::string_view("no earlier list"));
    }
  }
  if (input.accepted > 0) fact("Accepted, left out", input.accepted, "accepted");
  out << "</table>\n";
}

// Decides both whether the table of nets links to a section and whether that section is written.
// Using the same test in both places keeps links from pointing at nothing. A net whose findings
// are all fixed still gets a section.
bool hassection(const NetRow& row) { return row.total > 0 || row.fixed > 0; }

void writenettable(Out& out, const HtmlInput& input, bool compared) {
  out << "<section id=\"nets\"><h2>Nets</h2>\n<table class=\"nets\"><thead><tr><th>Net</th><th>Name</th>"
         "<th>Sysop</th><th>Total</th><th>New</th><th>Fixed</th><th>Report file</th></tr></thead><tbody>\n";
  for (const NetRow& row : input.rows) {
    out << (hassection(row) ? "<tr>" : "<tr class=\"clean\">") << "<td>";
    if (hassection(row)) {
      out << "<a href=\"#" << htmlsectionid(row) << "\">" << row.address << "</a>";
    } else {
      out << row.address;
    }
    out << "</td><td>";
    if (row.head != nullptr) out.esc(row.head->name);
    out << "</td><td>";
    if (row.head != nullptr) out.esc(row.head->sysop);
    out << "</td><td class=\"n\">" << row.total << "</td><td class=\"n\">";
    // Left empty rather than 0 when there was nothing to compare with, so that it can't be read as
    // no change.
    if (compared) out << row.added;
    out << "</td><td class=\"n\">";
    if (compared) out << row.fixed;
    out << "</td><td>" << row.file << "</td></tr>\n";
  }
  out << "</tbody></table>\n</section>\n";
}

}  // namespace

// Reads each byte as one Latin-1 character, so the result is valid UTF-8 whatever the input holds.
// Quotes are escaped as well, which makes the text fit for attribute values. It appends to out and
// leaves what is already there.
void appendhtml(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      default: break;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // U+2400 + code, U+2421 for DEL: E2 90 80+.
      out += '\xE2';
      out += '\x90';
      // Control characters become visible symbols instead of being dropped: a line feed, 0x0A,
      // gives E2 90 8A, which is U+240A.
      out += static_cast<char>(byte == 0x7F ? 0xA1 : 0x80 + byte);
    } else {
      // Bytes from 0x80 up become two bytes, the upper two bits in the first and the lower six in
      // the second: 0xE9 gives C3 A9.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
}

std::string htmltext(std::string_view text) {
  std::string out;
  appendhtml(out, text);
  return out;
}

std::string htmlsectionid(const NetRow& row) {
  // The name of the row's report file without its last extension: a.b.txt gives net-a.b. A name
  // with no dot is taken whole, since rfind then returns npos. The link and its section both call
  // this, so the two ids agree.
  std::string id = "net-" + row.file.substr(0, row.file.rfind('.'));
  return id;
}

// Returns false if any write to file failed. The file is neither opened nor closed here.
bool writehtmlpage(std::FILE* file, const HtmlInput& input) {
  Out out(file);
  // Once this is true, input.changes is known not to be null, and the code below relies on that.
  const bool compared = input.changes != nullptr && input.changes->compared;
  const Season* season = input.season;
  const SeasonDate today = season != nullptr ? season->date : 0;
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Zorvane: ";
  out.esc(input.subject.nodelistpath);
  out << "</title>\n<style>" << style << "</style>\n</head>\n<body>\n<header id=\"top\">\n"
      << "<h1>Zorvane report <small>FTN Nodelist Auditor</small></h1>\n";
  writefacts(out, input);
  out << "</header>\n";
  if (season != nullptr && season->on) writetrend(out, *season);
  writenettable(out, input, compared);

  // Fixed findings that belong to no entry have no net section to appear in, so they are gathered
  // here for the section on the whole list.
  std::vector<ReportItem> listfixed;
  if (compared) {
    for (const ReportItem& item : input.changes->fixed)
      if (item.position.keyword == Keyword::none) listfixed.push_back(item);
  }
  if (!input.list.empty() || !listfixed.empty()) {
    out << "<section id=\"list\" class=\"net\"><h2>The list as a whole</h2>\n" << findingshead;
    for (std::size_t k = 0; k < input.list.size(); ++k) {
      // listsince runs parallel to input.list by index. An index beyond its end gives 0, which
      // leaves the Since cell empty.
      const SeasonDate since = season != nullptr && k < season->listsince.size() ? season->listsince[k] : 0;
      writefinding(out, input.list[k], since, today, compared);
    }
    out << "</tbody></table>\n";
    // Without a comparison changes may be null, so its date must not be read; listfixed is empty
    // then and writefixed writes nothing.
    writefixed(out, listfixed, compared ? input.changes->previousdate : "");
    out << "</section>\n";
  }
  std::size_t written = 0;
  for (const NetRow& row : input.rows) {
    if (!hassection(row)) continue;
    std::string title = rowtitle(row);
    // Capitalises by ASCII arithmetic, n to N, which requires that rowtitle returns a text
    // beginning with a lowercase letter from a to z.
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    out << "<section id=\"" << htmlsectionid(row) << "\" class=\"net\"><h2>" << title;
    if (row.head != nullptr) {
      out << " <span class=\"head\">";
      out.esc(row.head->name);
      out << ", ";
      out.esc(row.head->sysop);
      out << ", " << row.address << "/0</span>";
    }
    out << "<a class=\"top\" href=\"#nets\">nets</a></h2>\n<p class=\"note\">Findings: " << row.total;
    if (compared) out << ", " << row.added << " new, " << row.fixed << " fixed";
    out << ".</p>\n";
    if (row.total > 0) {
      out << findingshead;
      // Each run is a half-open range of indexes into input.entries, so a net's findings may lie
      // in several separate stretches. The same index selects the finding's date in entrysince.
      for (const auto& [first, end] : row.runs) {
        for (std::size_t k = first; k < end; ++k) {
          // The counter runs across all nets, so the look happens at the 1st finding, the 4097th
          // and so on, however small the single nets are.
          if (written++ % interruptinterval == 0) stopifinterrupted();
          const SeasonDate since = season != nullptr && k < season->entrysince.size() ? season->entrysince[k] : 0;
          writefinding(out, input.entries[k], since, today, compared);
          out.flushifull();
        }
      }
      out << "</tbody></table>\n";
    }
    if (compared) {
      // Copies the net's separate runs into one vector so that they come out as one table with one
      // total.
      std::vector<ReportItem> gone;
      for (const auto& [first, end] : row.fixedruns)
        gone.insert(gone.end(), input.fixed.begin() + static_cast<std::ptrdiff_t>(first),
                    input.fixed.begin() + static_cast<std::ptrdiff_t>(end));
      writefixed(out, gone, input.changes->previousdate);
    }
    out << "</section>\n";
    out.flushifull();
  }
  out << "</body>\n</html>\n";
  // A last look before the rest is written, which also serves a page with no net findings, where
  // the loop above never looked.
  stopifinterrupted();
  return out.finish();
}

void writehtmlfile(const AtPath& at, JsonPlace place, const HtmlInput& input) {
  // The page's result goes back to writeoutputfile through the lambda, so a failed write is
  // reported to the function that supplied the file.
  writeoutputfile(at, place, "HTML", [&](std::FILE* file) { return writehtmlpage(file, input); });
}
