// The documentation against the program: every sample output marked in
// README.md and doc/*.md ("<!-- sample: NAME -->" before its block) is
// what the program prints on the bundled sample with the bundled
// configuration, and every relative link and #anchor of the Markdown files
// leads somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The Markdown files of the documentation, relative to the source tree.
std::vector<std::string> docfiles() {
  std::vector<std::string> files{"README.md"};
  for (const auto& e : fs::directory_iterator(std::string(ZORVANE_SOURCE_DIR) + "/doc"))
    if (e.path().extension() == ".md") files.push_back("doc/" + e.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

bool isfence(const std::string& line) { return line.starts_with("```"); }

struct Sample {
  std::string file;
  std::string name;
  Lines lines;
};

// The block after each sample marker: a fenced block, or the indented
// block with its indent of four taken off.
std::vector<Sample> samplesin(const std::string& file) {
  static const std::string open = "<!-- sample: ";
  static const std::string close = " -->";
  std::vector<Sample> samples;
  const Lines lines = splitlines(sourcefile(file));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& marker = lines[i];
    if (!marker.starts_with(open) || !marker.ends_with(close)) continue;
    Sample sample{file, marker.substr(open.size(), marker.size() - open.size() - close.size()), {}};
    std::size_t at = i + 1;
    while (at < lines.size() && lines[at].empty()) ++at;
    if (at < lines.size() && isfence(lines[at])) {
      for (++at; at < lines.size() && !isfence(lines[at]); ++at) sample.lines.push_back(lines[at]);
    } else {
      for (; at < lines.size() && (lines[at].empty() || lines[at].starts_with("    ")); ++at)
        sample.lines.push_back(lines[at].empty() ? "" : lines[at].substr(4));
      while (!sample.lines.empty() && sample.lines.back().empty()) sample.lines.pop_back();
    }
    samples.push_back(std::move(sample));
  }
  return samples;
}

// Whether the block, in which a line "..." stands for any run of lines,
// is a run of lines of the output.
bool matchesat(const Lines& block, std::size_t b, const Lines& output, std::size_t o) {
  if (b == block.size()) return true;
  if (block[b] == "...") {
    for (std::size_t skip = o; skip <= output.size(); ++skip)
      if (matchesat(block, b + 1, output, skip)) return true;
    return false;
  }
  return o < output.size() && block[b] == output[o] && matchesat(block, b + 1, output, o + 1);
}

bool isexcerpt(const Lines& block, const Lines& output) {
  for (std::size_t o = 0; o <= output.size(); ++o)
    if (matchesat(block, 0, output, o)) return true;
  return false;
}

std::string replaceall(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A first run of the sample in a program directory of its own, the list
// at examples/nodelist.352 as in the source tree; the directory's path
// shown as the docs show it.
struct SampleRun {
  TempProgramDir dir;
  RunOutput out;
  SampleRun(const std::vector<std::string>& args, const std::string& config = sourcefile("config/Zorvane.cfg"),
            Streams streams = Streams::merged) {
    dir.write("Zorvane.cfg", config);
    dir.write("examples/nodelist.352", sourcefile("examples/nodelist.352"));
    out = dir.run(args, "", streams);
  }
  std::string shown(const std::string& text, const std::string& docpath) const {
    return replaceall(text, dir.path(), docpath);
  }
};

const std::string builddir = "/home/you/zorvane/build/";

// The outputs the docs show, by sample name; the configuration of the
// sample "problems" is the docs' block "problems.cfg".
std::map<std::string, std::string> sampleoutputs(const std::vector<Sample>& samples) {
  std::map<std::string, std::string> outputs;
  {
    const SampleRun run({"examples/nodelist.352"});
    EXPECT_EQ(run.out.exitcode, 0) << run.out.console;
    outputs["console"] = run.shown(run.out.console, builddir);
    outputs["report"] = run.dir.read("results/nodelist.352.0");
    outputs["log"] = run.dir.log();
  }
  {
    const SampleRun run({"--json", "-", "examples/nodelist.352"}, sourcefile("config/Zorvane.cfg"), Streams::apart);
    EXPECT_EQ(run.out.exitcode, 0) << run.out.errors;
    outputs["json"] = run.out.console;
  }
  {
    const SampleRun run({"--format", "gnu", "examples/nodelist.352"});
    EXPECT_EQ(run.out.exitcode, 0) << run.out.console;
    outputs["gnu"] = run.out.console;
  }
  {
    const SampleRun run({"--check-config"});
    EXPECT_EQ(run.out.exitcode, 0) << run.out.console;
    outputs["check-config"] = run.shown(run.out.console, builddir);
  }
  {
    const SampleRun run({"--list-checks"});
    EXPECT_EQ(run.out.exitcode, 0) << run.out.console;
    outputs["list-checks"] = run.shown(run.out.console, builddir);
  }
  std::string faulty;
  for (const Sample& s : samples)
    if (s.name == "problems.cfg")
      for (const std::string& line : s.lines) faulty += line + "\n";
  EXPECT_FALSE(faulty.empty()) << "no block problems.cfg";
  {
    const SampleRun run({"--check-config", "--quiet"}, faulty);
    EXPECT_EQ(run.out.exitcode, 1) << run.out.console;
    outputs["problems"] = run.shown(run.out.console, "/home/you/fido/zorvane/");
  }
  return outputs;
}

}  // namespace

// Each sample block is an excerpt of the program's output, dates and times
// masked; every output has a block, and every block an output.
TEST(Docs, SampleOutputsAreTheProgramsOwn) {
  std::vector<Sample> samples;
  for (const std::string& file : docfiles())
    for (Sample& s : samplesin(file)) samples.push_back(std::move(s));
  const std::map<std::string, std::string> outputs = sampleoutputs(samples);
  std::set<std::string> shown;
  for (const Sample& s : samples) {
    if (s.name == "problems.cfg") continue;
    const auto output = outputs.find(s.name);
    if (output == outputs.end()) {
      ADD_FAILURE() << s.file << ": no output is named " << s.name;
      continue;
    }
    shown.insert(s.name);
    std::string block;
    for (const std::string& line : s.lines) block += line + "\n";
    EXPECT_FALSE(s.lines.empty()) << s.file << ": " << s.name;
    EXPECT_TRUE(isexcerpt(splitlines(maskstamps(block)), splitlines(maskstamps(output->second))))
        << s.file << ": sample " << s.name << " is not the program's output.\nThe docs:\n"
        << block << "The program:\n"
        << output->second;
  }
  for (const auto& [name, text] : outputs) EXPECT_TRUE(shown.contains(name)) << "no sample block " << name;
}

namespace {

// The anchor GitHub gives a heading: lower case, punctuation dropped,
// blanks as hyphens, a repeated one numbered.
std::string anchorof(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '-' || c == '_') anchor += static_cast<char>(std::tolower(u));
    if (c == ' ') anchor += '-';
  }
  return anchor;
}

// The lines outside code blocks (fenced or indented).
Lines prose(const std::string& text) {
  Lines lines;
  bool fenced = false;
  for (const std::string& line : splitlines(text)) {
    if (isfence(line)) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && !line.starts_with("    ")) lines.push_back(line);
  }
  return lines;
}

std::set<std::string> anchorsof(const std::string& text) {
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  for (const std::string& line : prose(text)) {
    const std::size_t level = line.find_first_not_of('#');
    if (level == 0 || level == std::string::npos || line[level] != ' ') continue;
    const std::string anchor = anchorof(line.substr(level + 1));
    const int n = seen[anchor]++;
    anchors.insert(n == 0 ? anchor : anchor + "-" + std::to_string(n));
  }
  return anchors;
}

// The targets of the inline links "[text](target)" of a line, inline
// code left out.
std::vector<std::string> linksof(std::string line) {
  for (std::size_t at = line.find('`'); at != std::string::npos; at = line.find('`')) {
    const std::size_t end = line.find('`', at + 1);
    line.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  std::vector<std::string> targets;
  for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
    const std::size_t end = line.find(')', at + 2);
    if (end != std::string::npos) targets.push_back(line.substr(at + 2, end - at - 2));
  }
  return targets;
}

}  // namespace

TEST(Docs, AnchorsAreGithubs) {
  EXPECT_EQ(anchorof("The week's nodediff"), "the-weeks-nodediff");
  EXPECT_EQ(anchorof("Week over week (`checkchanges`)"), "week-over-week-checkchanges");
  EXPECT_EQ(anchorof("`[rules]`"), "rules");
  EXPECT_EQ(anchorof("One run at a time, no links, no work files"), "one-run-at-a-time-no-links-no-work-files");
  EXPECT_EQ(anchorsof("# A\n\n## A\n    # not a heading\n"), (std::set<std::string>{"a", "a-1"}));
  EXPECT_EQ(linksof("see [x](a.md#b) and `[y](no)` or [z](https://e.org)"),
            (std::vector<std::string>{"a.md#b", "https://e.org"}));
}

// Every relative link of the Markdown files names a file of the tree, and
// every #anchor a heading of its file.
TEST(Docs, RelativeLinksAndAnchorsResolve) {
  std::vector<std::string> files = docfiles();
  files.insert(files.end(), {"ARCHITECTURE.md", "bench/README.md"});
  int links = 0;
  for (const std::string& file : files) {
    const fs::path base = fs::path(file).parent_path();
    for (const std::string& line : prose(sourcefile(file))) {
      for (const std::string& target : linksof(line)) {
        if (target.starts_with("http://") || target.starts_with("https://") || target.starts_with("mailto:")) continue;
        ++links;
        const std::size_t hash = target.find('#');
        const std::string path = target.substr(0, hash);
        const std::string linked = path.empty() ? file : (base / path).lexically_normal().string();
        if (!fs::exists(std::string(ZORVANE_SOURCE_DIR) + "/" + linked)) {
          ADD_FAILURE() << file << ": " << target << " names no file";
          continue;
        }
        if (hash == std::string::npos) continue;
        EXPECT_TRUE(anchorsof(sourcefile(linked)).contains(target.substr(hash + 1)))
            << file << ": " << target << " names no heading of " << linked;
      }
    }
  }
  EXPECT_GT(links, 0);
}
