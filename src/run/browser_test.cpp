// The HTML page in a real browser: Debian's chromium, headless, on the
// sample's page and on a generated list of a few thousand entries checked
// week after week. The page must load without a console message, draw
// something, plot one point per stored list, reach every section it links
// to, list every finding of the report once, and show the list's texts
// (markup, ampersands, bytes above 127) as text. Skipped, with a message,
// where chromium is not on PATH; the sample's screenshot is kept in the
// build directory (browser/sample-page.png) for the README (doc/sample-page.png).
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The lists the plot can show: those of the series' history in
// LastRun.dat, this one among them.
constexpr std::size_t storedlists = 104;

std::optional<std::string> findchromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// chromium headless on a file, with a profile of its own in profile;
// what it says on stderr in errors.
RunOutput browse(const std::string& chromium, const std::string& profile, const std::vector<std::string>& options,
                 const std::string& page) {
  std::string command = "timeout 180 " + shellquoted(chromium) +
                        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --enable-logging=stderr --v=0"
                        " --user-data-dir=" +
                        shellquoted(profile);
  // The sandbox cannot start as root.
  if (::geteuid() == 0) command += " --no-sandbox";
  for (const std::string& option : options) command += " " + shellquoted(option);
  command += " " + shellquoted("file://" + page);
  return runcommand(command, Streams::apart);
}

// The console messages of the page: chromium logs each as
// "CONSOLE...] "text", source: URL (line)".
Strings consolemessages(const std::string& errors) {
  Strings messages;
  std::stringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.find(":CONSOLE") != std::string::npos) messages.push_back(line);
  return messages;
}

Strings matches(const std::string& text, const std::string& pattern) {
  Strings found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// Text of serialized HTML back to its characters.
std::string unescaped(std::string text) {
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (text.compare(i, entity.size(), entity) == 0) {
        out += character;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string utf8oflatin1(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// The report's findings, "ADDRESS MESSAGE DETAIL" in UTF-8, without the
// mark of a new one; the list's as "MESSAGE DETAIL".
Strings reportfindings(const std::string& report) {
  Strings found;
  const std::size_t list = report.find("\nNodelist as a whole:");
  const std::size_t range = report.find("\nReport for ");
  if (list != std::string::npos) {
    Strings lines = splitlines(report.substr(list, range - list));
    for (std::size_t i = 2; i < lines.size(); ++i) {
      std::string line = lines[i];
      if (line.starts_with("+ ")) line = line.substr(2);
      if (!line.empty() && line != "No earlier list to compare with.") found.push_back(" " + utf8oflatin1(line));
    }
  }
  const std::size_t errors = report.find("\nErrors: \n");
  const std::size_t fixed = report.find("\nFixed since");
  if (errors == std::string::npos) return found;
  for (std::string line : splitlines(report.substr(errors, fixed == std::string::npos ? fixed : fixed - errors))) {
    if (line.starts_with("+ ")) line = line.substr(2);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') found.push_back(utf8oflatin1(line));
  }
  return found;
}

// The page's findings as the DOM holds them, the same way.
Strings pagefindings(const std::string& dom) {
  Strings found;
  for (const std::string& row : matches(dom, "<tr class=\"finding\">(.*?)</tr>")) {
    const Strings cells = matches(row, "<td[^>]*>(.*?)</td>");
    EXPECT_EQ(cells.size(), 8u) << row;
    if (cells.size() != 8) continue;
    found.push_back(unescaped(cells[0]) + " " + unescaped(cells[3]) + " " + unescaped(cells[4]));
  }
  return found;
}

// A PNG as chromium writes it (8-bit RGB or RGBA, not interlaced), as
// RGBA pixels; empty when it is none.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

std::uint32_t bigendian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

Image readpng(const std::string& bytes) {
  Image image;
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return image;
  std::string data;
  int channels = 0;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = bigendian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return {};
    if (type == "IHDR") {
      image.width = bigendian(bytes, at + 8);
      image.height = bigendian(bytes, at + 12);
      const int depth = static_cast<unsigned char>(bytes[at + 16]);
      const int colour = static_cast<unsigned char>(bytes[at + 17]);
      const int interlace = static_cast<unsigned char>(bytes[at + 20]);
      if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) return {};
      channels = colour == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      data.append(bytes, at + 8, length);
    }
    at += 12 + length;
  }
  if (channels == 0) return {};
  const std::size_t stride = std::size_t{image.width} * static_cast<std::size_t>(channels);
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())) !=
          Z_OK ||
      size != raw.size())
    return {};
  std::vector<unsigned char> previous(stride, 0), row(stride);
  const auto bpp = static_cast<std::size_t>(channels);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const unsigned char* line = &raw[y * (stride + 1)];
    const int filter = line[0];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= bpp ? row[x - bpp] : 0;
      const int b = previous[x];
      const int c = x >= bpp ? previous[x - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      row[x] = static_cast<unsigned char>(line[1 + x] + predicted);
    }
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const unsigned char* p = &row[x * bpp];
      image.pixels.push_back((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
                             (bpp == 4 ? p[3] : 255u));
    }
    previous = row;
  }
  return image;
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> found = findchromium();
    if (!found) GTEST_SKIP() << "chromium is not on PATH: the page is not tried in a browser";
    chromium = *found;
  }

  // The page's checks in the browser: loaded without a console message,
  // drawn, its plot, links and findings; returns the screenshot's path.
  void checkpage(const TempProgramDir& dir, const std::string& page, const std::string& report, std::size_t points,
                 const std::string& screenshot) {
    const RunOutput dom = browse(chromium, dir.path() + "profile-dom", {"--dump-dom"}, dir.path() + page);
    ASSERT_EQ(dom.exitcode, 0) << dom.errors;
    EXPECT_EQ(consolemessages(dom.errors), Strings{}) << dom.errors;
    const std::string& html = dom.console;
    ASSERT_NE(html.find("</html>"), std::string::npos) << html.substr(0, 500);
    // No markup of the list's texts became an element.
    EXPECT_EQ(html.find("<script"), std::string::npos);

    // One point per stored list.
    EXPECT_EQ(matches(html, "<circle class=\"pt-total\"[^>]*>(<)").size(), points);

    // Every link reaches an element of the page.
    const Strings ids = matches(html, " id=\"([^\"]*)\"");
    const std::set<std::string> idset(ids.begin(), ids.end());
    const Strings links = matches(html, "href=\"#([^\"]*)\"");
    EXPECT_FALSE(links.empty());
    for (const std::string& link : links) EXPECT_TRUE(idset.contains(link)) << link;
    EXPECT_EQ(matches(html, "href=\"([^#][^\"]*)\"").size(), 0u) << "a link out of the page";

    // Every finding of the report once.
    Strings shown = pagefindings(html);
    Strings listed = reportfindings(report);
    EXPECT_FALSE(listed.empty());
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(shown, listed);

    const RunOutput shot =
        browse(chromium, dir.path() + "profile-shot",
               {"--screenshot=" + screenshot, "--window-size=1200,1500", "--hide-scrollbars"}, dir.path() + page);
    ASSERT_EQ(shot.exitcode, 0) << shot.errors;
    EXPECT_EQ(consolemessages(shot.errors), Strings{}) << shot.errors;
    std::ifstream in(screenshot, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Image image = readpng(png);
    ASSERT_EQ(image.width, 1200u);
    ASSERT_EQ(image.height, 1500u);
    // Not blank: many pixels off the background, in several colours.
    const std::uint32_t background = image.pixels.front();
    const auto drawn =
        std::count_if(image.pixels.begin(), image.pixels.end(), [&](std::uint32_t p) { return p != background; });
    EXPECT_GT(drawn, static_cast<std::ptrdiff_t>(image.pixels.size() / 50)) << "a blank screenshot";
    const std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 16u);
  }

  std::string chromium;
};

// A net of a few thousand entries, the faults of week w differing from
// week to week; one system name carries markup, an ampersand and bytes
// above 127.
std::string generatedlist(int week, int nets, int nodes) {
  const int day = 2 + 7 * week;
  const char* const months[] = {"January", "February", "March"};
  const int month = (day - 1) / 31;
  std::string text = ";A Generated Nodelist for Friday, " + std::string(months[month]) + " " +
                     std::to_string((day - 1) % 31 + 1) + ", 2026 -- Day number " + std::to_string(day) + " : 1\r\n";
  text += "Zone,2,Zone_Two,Town,Zed,49-30-1,300,CM\r\nRegion,24,Region_24,Town,Rolf,49-30-2,300,CM\r\n";
  for (int net = 0; net < nets; ++net) {
    const int number = 2400 + net;
    const std::string name = net == 1 ? "Caf\xE9_<script>alert(1)</script>_&_\xDC" : "Net_" + std::to_string(number);
    text += "Host," + std::to_string(number) + "," + name + ",Town,Host_" + std::to_string(number) + ",49-30-" +
            std::to_string(number) + ",300,CM\r\n";
    for (int n = 1; n <= nodes; ++n) {
      const int id = net * nodes + n;
      const bool nophone = (id * 7 + week * 3) % 97 == 0;
      const bool badbaud = (id * 13 + week * 5) % 211 == 0;
      text += "," + std::to_string(n) + ",Node_" + std::to_string(n) + ",Town,Sysop_" + std::to_string(id) + "," +
              (nophone ? "" : "49-30-" + std::to_string(100000 + id)) + "," + (badbaud ? "2400" : "9600") +
              ",CM,XA\r\n";
    }
  }
  return text;
}

}  // namespace

// The check of the console itself: a page that logs an error is caught.
TEST_F(Browser, ConsoleMessagesAreSeen) {
  TempProgramDir dir;
  dir.write("probe.html",
            "<!DOCTYPE html><html><body><p>probe</p><script>console.error('zorvane probe')</script></body></html>");
  const RunOutput out = browse(chromium, dir.path() + "profile", {"--dump-dom"}, dir.path() + "probe.html");
  ASSERT_EQ(out.exitcode, 0) << out.errors;
  const Strings messages = consolemessages(out.errors);
  ASSERT_EQ(messages.size(), 1u) << out.errors;
  EXPECT_NE(messages[0].find("zorvane probe"), std::string::npos);
}

// The sample with two earlier weeks of its series (the same list with the
// dates of the weeks before): the page the README shows.
TEST_F(Browser, SamplePage) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  const std::string sample = sourcefile("examples/nodelist.352");
  const std::string date = "December 18, 2026 -- Day number 352";
  ASSERT_NE(sample.find(date), std::string::npos);
  const std::vector<std::pair<std::string, std::string>> weeks = {
      {"nodelist.338", "December 4, 2026 -- Day number 338"}, {"nodelist.345", "December 11, 2026 -- Day number 345"}};
  for (const auto& [name, earlier] : weeks) {
    std::string text = sample;
    text.replace(text.find(date), date.size(), earlier);
    dir.write(name, text);
    ASSERT_EQ(dir.run({"--quiet", name}).exitcode, 0);
  }
  dir.write("nodelist.352", sample);
  const RunOutput out = dir.run({"--html", dir.path() + "sample.html", "nodelist.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const fs::path kept = fs::path(ZORVANE_BUILD_DIR) / "browser";
  fs::create_directories(kept);
  checkpage(dir, "sample.html", dir.read("results/nodelist.352.0"), std::min<std::size_t>(3, storedlists),
            (kept / "sample-page.png").string());
}

TEST_F(Browser, GeneratedListOverSixWeeks) {
  TempProgramDir dir;
  std::string cfg = sourcefile("config/Zorvane.cfg");
  // The list has no CRC of its own to check.
  cfg.replace(cfg.find("\ncheckcrc\n"), 10, "\n; checkcrc\n");
  dir.write("Zorvane.cfg", cfg);
  constexpr int weeks = 6;
  for (int week = 0; week < weeks; ++week) {
    const int day = 2 + 7 * week;
    const std::string name = std::string("generated.0") + (day < 10 ? "0" : "") + std::to_string(day);
    dir.write(name, generatedlist(week, 40, 80));
    const std::vector<std::string> args = week + 1 == weeks
                                              ? std::vector<std::string>{"--html", dir.path() + "generated.html", name}
                                              : std::vector<std::string>{"--quiet", name};
    const RunOutput out = dir.run(args);
    ASSERT_EQ(out.exitcode, 0) << out.console;
  }
  const std::string report = dir.read("results/generated.037.0");
  checkpage(dir, "generated.html", report, std::min<std::size_t>(weeks, storedlists), dir.path() + "generated.png");
  // The system name is text: its markup, its ampersand, its bytes.
  const RunOutput dom = browse(chromium, dir.path() + "profile-text", {"--dump-dom"}, dir.path() + "generated.html");
  ASSERT_EQ(dom.exitcode, 0) << dom.errors;
  EXPECT_NE(dom.console.find("<td>Caf\xC3\xA9_&lt;script&gt;alert(1)&lt;/script&gt;_&amp;_\xC3\x9C</td>"),
            std::string::npos);
  EXPECT_NE(dom.console.find("<span class=\"head\">Caf\xC3\xA9_&lt;script&gt;"), std::string::npos);
}
