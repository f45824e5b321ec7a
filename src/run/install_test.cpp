// The installed program: cmake --install into a temporary prefix lays out
// bin/, share/man/, share/zorvane/ and share/doc/, and an ordinary user
// (uid 65534) checks a nodelist with --dir on a directory of their own, or
// in the program directory the installed copy makes in their data home,
// running the README's examples as written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/archivewriter.h"
#include "testsupport/programdir.h"

namespace fs = std::filesystem;

namespace {

constexpr int nobody = 65534;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A directory for the test; removed with everything in it.
struct ScratchDir {
  std::string path;  // ends in "/"
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "zorvane-install-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = tmpl + "/";
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

RunOutput install(const std::string& prefix) {
  return runcommand(shellquoted(ZORVANE_CMAKE) + " --install " + shellquoted(ZORVANE_BUILD_DIR) + " --prefix " +
                    shellquoted(prefix));
}

// The start of a command line that runs what follows as uid and gid 65534
// without groups, in an environment of environment alone ("HOME=/x").
std::string asnobody(const std::vector<std::string>& environment) {
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups env -i";
  for (const std::string& e : environment) command += " " + shellquoted(e);
  return command + " ";
}

// The installed program run as nobody, with only PATH set unless
// environment is given.
RunOutput runasnobody(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {"PATH=/usr/bin:/bin"}) {
  std::string command = "cd " + shellquoted(cwd) + " && exec " + asnobody(environment) + shellquoted(program);
  for (const std::string& a : args) command += " " + shellquoted(a);
  return runcommand(command);
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> treeof(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(Install, OrdinaryUserRunsTheInstalledProgramWithDir) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs as root only: it switches to uid 65534 with setpriv";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  ScratchDir prefix;
  ScratchDir work;
  ASSERT_EQ(::chmod(prefix.path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(work.path.c_str(), 0755), 0);

  RunOutput out = install(prefix.path);
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_EQ(treeof(prefix.path),
            (std::vector<std::string>{"bin/zorvane", "share/doc/zorvane/README.md",
                                      "share/doc/zorvane/doc/configuration.md", "share/doc/zorvane/doc/files.md",
                                      "share/doc/zorvane/doc/messages.md", "share/doc/zorvane/doc/performance.md",
                                      "share/doc/zorvane/doc/report.md", "share/doc/zorvane/doc/running.md",
                                      "share/man/man1/zorvane.1", "share/zorvane/Zorvane.cfg"}));
  // The reference is installed as it is in the source tree.
  for (const char* doc : {"configuration.md", "files.md", "messages.md", "performance.md", "report.md", "running.md"})
    EXPECT_EQ(readfile(prefix.path + "share/doc/zorvane/doc/" + doc), sourcefile(std::string("doc/") + doc)) << doc;
  EXPECT_EQ(sourcefile("config/Zorvane.cfg"), [&] {
    std::ifstream in(prefix.path + "share/zorvane/Zorvane.cfg");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());

  // The user's own program directory, beside the nodelist.
  const std::string home = work.path + "fido/";
  fs::create_directories(home);
  {
    std::ofstream list(home + "nodelist.352", std::ios::binary);
    list << sourcefile("examples/nodelist.352");
  }
  ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);

  const std::string program = prefix.path + "bin/zorvane";
  out = runasnobody(home, program, {"--dir", home, "nodelist.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(out.console, " Created " + home + "Zorvane.cfg from the template " + prefix.path +
                                        "share/zorvane/Zorvane.cfg; edit it to suit your network.\n"))
      << out.console;
  EXPECT_TRUE(out.console.ends_with(" Errors found: 15 (no earlier list to compare with).\n")) << out.console;
  {
    std::ifstream in(home + "results/nodelist.352.0");
    const std::string report(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(maskstamps(report), sourcefile("src/run/testdata/nodelist.352.report"));
  }
  struct stat st {};
  ASSERT_EQ(::stat((home + "ZORVN.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, static_cast<uid_t>(nobody));

  // Without --dir and without a HOME the installed bin/ is the program
  // directory: not the user's to write, and the message says what to do.
  out = runasnobody(home, program, {"nodelist.352"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(contains(
      out.console, "Could not open log file.\n Give --dir DIR or set ZORVANE_DIR to use another program directory.\n"))
      << out.console;

  // A reinstall leaves the edited configuration of the program directory.
  {
    std::ofstream config(home + "Zorvane.cfg", std::ios::app);
    config << "; edited\n";
  }
  ASSERT_EQ(install(prefix.path).exitcode, 0);
  std::ifstream in(home + "Zorvane.cfg");
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}).ends_with("; edited\n"));
}

// The installed copy run as an ordinary user with HOME alone: its program
// directory is made in ~/.local/share/zorvane, and the README's examples
// work as written (the lists under a scratch /fido).
TEST(Install, InstalledCopyRunsTheReadmeExamplesInTheUsersDataHome) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs as root only: it switches to uid 65534 with setpriv";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  ScratchDir prefix;
  ScratchDir work;
  ASSERT_EQ(::chmod(prefix.path.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(work.path.c_str(), 0755), 0);
  ASSERT_EQ(install(prefix.path).exitcode, 0);
  const std::string program = prefix.path + "bin/zorvane";
  const std::string templatefile = prefix.path + "share/zorvane/Zorvane.cfg";

  const std::string home = work.path + "home/nobody";
  fs::create_directories(home);
  ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);
  const std::string fido = work.path + "fido/";
  fs::create_directories(fido + "nodelist");
  fs::create_directories(fido + "inbound");
  const std::string sample = sourcefile("examples/nodelist.352");
  {
    std::ofstream list(fido + "nodelist/nodelist.352", std::ios::binary);
    list << sample;
  }
  ASSERT_TRUE(writearchive(fido + "inbound/NODELIST.Z52", ArchiveFormat::zip, {{"NODELIST.352", sample}}));
  const std::vector<std::string> onlyhome = {"HOME=" + home};
  const std::string datahome = home + "/.local/share/zorvane/";

  // zorvane /fido/nodelist/nodelist.352: the first run makes the home.
  RunOutput out = runasnobody(work.path, program, {fido + "nodelist/nodelist.352"}, onlyhome);
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(out.console, " Created " + datahome + "Zorvane.cfg from the template " + templatefile +
                                        "; edit it to suit your network.\n"))
      << out.console;
  EXPECT_TRUE(contains(out.console, " Checking nodelist " + fido + "nodelist/nodelist.352\n")) << out.console;
  EXPECT_TRUE(out.console.ends_with(" Errors found: 15 (no earlier list to compare with).\n")) << out.console;
  for (const std::string& dir : {home + "/.local", home + "/.local/share", datahome}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
    EXPECT_EQ(st.st_uid, static_cast<uid_t>(nobody)) << dir;
  }
  EXPECT_EQ(readfile(datahome + "Zorvane.cfg"), sourcefile("config/Zorvane.cfg"));
  std::string expected = sourcefile("src/run/testdata/nodelist.352.report");
  expected.replace(expected.find("Nodelist:    nodelist.352"), 25, "Nodelist:    " + fido + "nodelist/nodelist.352");
  EXPECT_EQ(maskstamps(readfile(datahome + "results/nodelist.352.0")), expected);
  EXPECT_TRUE(contains(readfile(datahome + "ZORVN.log"), "Configuration file created from template " + templatefile));

  // The other examples of the README, as written; the user's copy stays.
  struct Example {
    std::vector<std::string> args;
    const char* checking;  // what " Checking nodelist " names, after the scratch /fido/
  } examples[] = {
      {{fido + "nodelist/nodelist.*"}, "nodelist/nodelist.352"},
      {{fido + "inbound/NODELIST.Z52"}, "inbound/NODELIST.Z52 (NODELIST.352)"},
      {{fido + "inbound/NODELIST.*"}, "inbound/NODELIST.Z52 (NODELIST.352)"},
      {{fido + "nodelist/NODELIST.*"}, "nodelist/nodelist.352"},
  };
  for (const Example& e : examples) {
    out = runasnobody(work.path, program, e.args, onlyhome);
    EXPECT_EQ(out.exitcode, 0) << out.console;
    EXPECT_TRUE(contains(out.console, " Checking nodelist " + fido + e.checking + "\n")) << out.console;
    EXPECT_FALSE(contains(out.console, "template")) << out.console;
  }
  // A list from a pipe: sed 's/,Pvt,/,,/' /fido/nodelist/nodelist.352 | zorvane -
  out = runcommand("cd " + shellquoted(work.path) + " && sed 's/,Pvt,/,,/' " +
                   shellquoted(fido + "nodelist/nodelist.352") + " | " + asnobody(onlyhome) + shellquoted(program) +
                   " -");
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_TRUE(contains(out.console, " Checking nodelist standard input\n")) << out.console;
  // The cron line, the program named by its full path: the summary alone.
  const std::string cron = "out=$(" + shellquoted(program) + " -q --fail-on-findings " +
                           shellquoted(fido + "nodelist/nodelist.*") + ") || echo \"$out\"";
  out = runcommand("cd " + shellquoted(work.path) + " && " + asnobody(onlyhome) + "sh -c " + shellquoted(cron));
  EXPECT_EQ(out.exitcode, 0) << out.console;
  // The mail names the list, and the summary.
  EXPECT_TRUE(out.console.starts_with(" Checking nodelist " + fido + "nodelist/nodelist.352\n")) << out.console;
  EXPECT_TRUE(out.console.ends_with("\n Errors found: 15 (no earlier list to compare with).\n")) << out.console;
  EXPECT_EQ(readfile(datahome + "Zorvane.cfg"), sourcefile("config/Zorvane.cfg"));
  EXPECT_EQ(treeof(datahome + "results").size(), 7u);

  // A home the user cannot write in is named with the reason.
  out = runasnobody(work.path, program, {fido + "nodelist/nodelist.352"}, {"HOME=" + work.path + "fido"});
  EXPECT_EQ(out.exitcode, 8);
  EXPECT_TRUE(contains(out.console, " Could not use program directory (" + work.path +
                                        "fido/.local/share/zorvane/)\n Permission denied.\n"))
      << out.console;
}
