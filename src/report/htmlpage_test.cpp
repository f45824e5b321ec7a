// The HTML page parsed back: its texts escaped, every finding once in the
// tables, the plot's points those of the season, every link reaching its
// section.
#include "report/htmlpage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testsupport/workfiles.h"

namespace {

using Strings = std::vector<std::string>;

// Round trip through an anonymous temporary file, because the writer takes a FILE* and the tests
// want a string. The page comes back byte for byte in blocks of up to 4096, so a NUL or a UTF-8
// sequence cut by a block border survives.
std::string pageof(const HtmlInput& input) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(writehtmlpage(file, input));
  std::string text;
  // Needed between writing and reading the same stream: it flushes what was written and goes back
  // to the first byte.
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Gives capture group 1 of each match, in page order, so a pattern passed in should have a group.
// In this regex grammar a dot matches no line break, so a pattern with .*? finds only what stands
// on one line.
Strings matches(const std::string& text, const std::string& pattern) {
  Strings found;
  // Named rather than made in the loop, since the iterator keeps a pointer to the regex.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// The items' texts, which outlive them.
ItemText kept(std::string_view text) {
  // Static, so the views last to the end of the program. An ItemText copies nothing, and the
  // strings that finding() joins are gone at the end of their statement.
  static ItemTextArena arena;
  return arena.keep(text);
}

// An entry finding in zone 2, region 24, with host also used as the net, so finding(240, 1, ...)
// shows as 2:240/1.
ReportItem finding(std::int32_t host, std::int32_t node, const std::string& message, const std::string& detail,
                   bool isnew = false, std::int64_t line = 10) {
  ReportItem item;
  item.position = EntryPosition{Level::none, Keyword::node, 2, 24, host, 0, host, node};
  item.text = kept(message + " " + detail);
  // The length without the joining space; the detail begins one past it. "Illegal baud rate 2400"
  // has 17 here and its detail at 18. With an empty detail the text ends in the space.
  item.messagesize = static_cast<std::uint32_t>(message.size());
  item.check = kept("checkphonefieldempty");
  item.line = line;
  item.isnew = isnew;
  return item;
}

// A list of three nets, one clean, two weeks stored before this one.
struct Page {
  Page() {
    const Settings settings = defaultsettings();
    // The name of net 241 holds a Latin-1 byte, tags and a ready-made &amp;, which has to be
    // escaped once more rather than passed through. Net 242 gets no finding below and is the clean
    // one. The lines are numbered from 1.
    for (const std::string line : {"Zone,2,Z<2>,L,Zed", "Region,24,R24,L,Rolf", "Host,240,Net_240,L,Host_Sysop",
                                   "Host,241,Caf\xE9 <b>&amp;</b>,L,S", "Host,242,Clean,L,C"})
      notenetline(directory, settings, line, ++lines);
    // A finding about the list as a whole: no position and no line are set, so its address and
    // line cells are expected empty. The text ends in a space that messagesize leaves out, so
    // there is no detail.
    list = {[] {
      ReportItem item;
      item.text = kept("CRC mismatch <script>alert(1)</script> ");
      item.messagesize = static_cast<std::uint32_t>(item.text.size() - 1);
      item.check = kept("checkcrc");
      return item;
    }()};
    entries = {finding(240, 1, "Empty phone field.", ""), finding(240, 3, "Illegal baud rate", "2400", true),
               finding(241, 2, "Unknown normal flag", "X&Y\x01\xFC")};
    fixed = {finding(241, 5, "Illegal baud rate", "1200")};
    // Needs both vectors filled first: net 241 has one finding still there and one fixed.
    rows = netindex(directory, settings, entries, fixed);
    changes.compared = true;
    changes.previousdate = "March 20, 1998";
    changes.added = 1;
    changes.fixed = fixed;
    season.on = true;
    season.date = 19980327;
    // Date, total, new, fixed, with -1 for unknown. The totals add up from list to list: 5 + 1 - 2
    // = 4, then 4 + 1 - 1 = 4.
    season.points = {{19980313, 5, -1, -1}, {19980320, 4, 1, 2}, {19980327, 4, 1, 1}};
    season.listsince = {19980313};
    // One date per item of entries, in the same order. Only the first is shown: 0 is no date, and
    // 19980327 is the date of this list itself.
    season.entrysince = {19980313, 0, 19980327};
    input.subject = ReportSubject{"nodelist.086", ";A Net & <Friends> \xE9", ""};
    input.date.year = 1998;
    input.date.month = 3;
    input.date.day = 27;
    // One finding about the list and three of entries; the fixed one does not count.
    input.total = 4;
    // The spans are taken once the vectors are complete, as a vector that grew later could move
    // its items away from under them.
    input.list = list;
    input.entries = entries;
    input.rows = rows;
    input.fixed = fixed;
    input.changes = &changes;
    input.season = &season;
  }
  NetDirectory directory;
  std::int64_t lines = 0;
  std::vector<ReportItem> list, entries, fixed;
  std::vector<NetRow> rows;
  ReportChanges changes;
  Season season;
  // Views and points into the members above. A copied Page would have an input that still refers
  // to the one it was copied from, so each test builds its own in place.
  HtmlInput input;
};

}  // namespace

TEST(HtmlText, EscapedAndLatin1) {
  struct Case {
    std::string text;
    std::string html;
  };
  // Two literals need care. The NUL case gives its length, 8, or the string would end at the NUL.
  // Its expected text is split before "del", because d and e would be read as further digits of
  // \x80. DEL has its own picture, U+2421, not 2400 plus its code.
  const std::vector<Case> cases = {
      {"plain 2:240/1", "plain 2:240/1"},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"A & \"B\"", "A &amp; &quot;B&quot;"},
      {"Caf\xE9 \xFC\xA0", "Caf\xC3\xA9 \xC3\xBC\xC2\xA0"},
      {"tab\there\r\n", "tab\xE2\x90\x89here\xE2\x90\x8D\xE2\x90\x8A"},
      {std::string("nul\0del\x7F", 8),
       "nul\xE2\x90\x80"
       "del\xE2\x90\xA1"},
  };
  for (const Case& c : cases) EXPECT_EQ(htmltext(c.text), c.html) << c.text;
}

TEST(HtmlPage, EveryFindingOnceWithItsCells) {
  Page page;
  const std::string html = pageof(page.input);
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>\n")) << html.substr(0, 100);
  ASSERT_TRUE(html.ends_with("</html>\n"));
  // Self-contained: no script, nothing fetched.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  // The SVG namespace is a name and is not fetched, so the search starts 10 characters into that
  // attribute, past the h of its address at 7. On a page without the attribute, npos + 10 wraps to
  // 9 and nearly the whole page is searched.
  EXPECT_EQ(html.find("http://", html.find("xmlns=\"http://www.w3.org/2000/svg\"") + 10), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);

  const Strings rows = matches(html, "<tr class=\"finding\">(.*?)</tr>");
  const Strings expected = {
      "<td class=\"addr\"></td><td class=\"line n\"></td><td class=\"entry\"></td><td class=\"message\">CRC mismatch "
      "&lt;script&gt;alert(1)&lt;/script&gt;</td><td class=\"detail\"></td><td class=\"check\">checkcrc</td>"
      "<td class=\"new\"></td><td class=\"since\">1998-03-13</td>",
      "<td class=\"addr\">2:240/1</td><td class=\"line n\">10</td><td class=\"entry\"></td><td class=\"message\">Empty "
      "phone field.</td><td class=\"detail\"></td><td class=\"check\">checkphonefieldempty</td><td class=\"new\"></td>"
      "<td class=\"since\">1998-03-13</td>",
      "<td class=\"addr\">2:240/3</td><td class=\"line n\">10</td><td class=\"entry\"></td><td "
      "class=\"message\">Illegal "
      "baud rate</td><td class=\"detail\">2400</td><td class=\"check\">checkphonefieldempty</td><td "
      "class=\"new\">new</td><td class=\"since\"></td>",
      // A since of this list's own date is no age.
      "<td class=\"addr\">2:241/2</td><td class=\"line n\">10</td><td class=\"entry\"></td><td "
      "class=\"message\">Unknown "
      "normal flag</td><td class=\"detail\">X&amp;Y\xE2\x90\x81\xC3\xBC</td><td "
      "class=\"check\">checkphonefieldempty</td>"
      "<td class=\"new\"></td><td class=\"since\"></td>",
  };
  // Comparing the whole vectors checks number, order and cells together: a finding listed twice or
  // left out fails here.
  EXPECT_EQ(rows, expected);
  // The fixed finding in its net's section; the list's header texts escaped.
  EXPECT_NE(html.find("<tr class=\"gone\"><td class=\"addr\">2:241/5</td><td>Illegal baud rate</td><td>1200</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<td>;A Net &amp; &lt;Friends&gt; \xC3\xA9</td>"), std::string::npos);
  EXPECT_NE(html.find("<td id=\"total\">4</td>"), std::string::npos);
  EXPECT_NE(html.find("<td id=\"new\">1</td>"), std::string::npos);
  EXPECT_NE(html.find("<td id=\"fixed\">1</td>"), std::string::npos);
}

TEST(HtmlPage, NetTableLinksReachTheirSections) {
  Page page;
  const std::string html = pageof(page.input);
  const Strings links = matches(html, "href=\"#([^\"]*)\"");
  const Strings ids = matches(html, " id=\"([^\"]*)\"");
  // The set drops duplicates, so it is smaller than ids as soon as one id occurs twice.
  const std::set<std::string> idset(ids.begin(), ids.end());
  EXPECT_EQ(idset.size(), ids.size()) << "an id twice";
  for (const std::string& link : links) EXPECT_TRUE(idset.contains(link)) << link;
  // Nets with findings or fixed ones link; the clean one and the zone and
  // region without findings do not, and have no section.
  const Strings netlinks = matches(html, "<td><a href=\"#(net-[^\"]*)\">");
  EXPECT_EQ(netlinks, (Strings{"net-2-240", "net-2-241"}));
  EXPECT_NE(html.find("<tr class=\"clean\"><td>2:242</td><td>Clean</td><td>C</td><td class=\"n\">0</td>"),
            std::string::npos);
  EXPECT_EQ(idset.count("net-2-242"), 0u);
  EXPECT_NE(html.find("<td>Caf\xC3\xA9 &lt;b&gt;&amp;amp;&lt;/b&gt;</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>Z&lt;2&gt;</td>"), std::string::npos);
}

TEST(HtmlPage, PlotHasAPointPerStoredList) {
  Page page;
  const std::string html = pageof(page.input);
  EXPECT_EQ(matches(html, "<circle class=\"pt-total\"[^>]*><title>([^<]*)</title>"),
            (Strings{"1998-03-13: 5 total", "1998-03-20: 4 total", "1998-03-27: 4 total"}));
  // New and fixed unknown for the oldest list: no point there.
  EXPECT_EQ(matches(html, "<circle class=\"pt-new\"[^>]*><title>([^<]*)</title>").size(), 2u);
  EXPECT_EQ(matches(html, "<circle class=\"pt-fixed\"[^>]*><title>([^<]*)</title>").size(), 2u);
  const Strings dates = matches(html, "<text class=\"date\"[^>]*>([^<]*)</text>");
  EXPECT_EQ(dates, (Strings{"1998-03-13", "1998-03-20", "1998-03-27"}));
  EXPECT_NE(html.find(">Date of the list</text>"), std::string::npos);
  EXPECT_NE(html.find(">Findings</text>"), std::string::npos);

  // Many lists: about eight dates along the axis, the first and the last.
  page.season.points.clear();
  // The input points to page.season, so the new points show without building it again. The
  // remainder keeps the dates real days, 19980101 to 19980128; they repeat, and week 28 is the
  // first of January again.
  for (int week = 0; week < 104; ++week) page.season.points.push_back({19980101 + week % 28, week, 0, 0});
  const std::string many = pageof(page.input);
  // Only the number of circles matters here, so the group takes just the bracket that follows
  // each.
  EXPECT_EQ(matches(many, "<circle class=\"pt-total\"[^>]*>(<)").size(), 104u);
  const Strings labels = matches(many, "<text class=\"date\"[^>]*>([^<]*)</text>");
  EXPECT_GE(labels.size(), 7u);
  EXPECT_LE(labels.size(), 9u);

  // One list: a sentence in its place; no comparison: no trend at all.
  page.season.points.resize(1);
  const std::string one = pageof(page.input);
  EXPECT_EQ(one.find("<svg"), std::string::npos);
  EXPECT_NE(one.find("The trend needs two lists"), std::string::npos);
  page.input.season = nullptr;
  page.input.changes = nullptr;
  const std::string none = pageof(page.input);
  EXPECT_EQ(none.find("id=\"trend\""), std::string::npos);
  // The entry 2:240/3 still has isnew set, yet without a comparison no cell may say so.
  EXPECT_EQ(none.find("class=\"new\">new<"), std::string::npos);
}
