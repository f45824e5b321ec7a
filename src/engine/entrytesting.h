// What the engine's tests of the pipelines share: settings with every
// check on, a list that exercises them, and what a check leaves, to be
// compared with the one-thread loop's. Tests only.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/configreader.h"
#include "engine/steps.h"
#include "output/findings.h"
#include "output/log.h"
#include "platform/textfile.h"
#include "testsupport/programdir.h"
#include "testsupport/workfiles.h"

// The shipped configuration with every check on, and case-sensitive rules
// whose word values are written in upper case, not reached by every entry.
inline Settings richsettings(Log& log) {
  std::string text = sourcefile("config/Zorvane.cfg");
  // Each section is read once: the keys and rules go into the shipped ones.
  std::string keys;
  for (const char* key :
       {"checkrules", "checkredundanthub sysop", "checkholddown", "checksysopversusnet", "checkduplicateaka",
        "checkphoneversusnet", "checkncflag", "reportnoflags", "checkcasesensitive"})
    keys += std::string(key) + "\n";
  text.insert(text.find("\n[checks]\n") + 10, keys);
  std::string rules;
  for (const char* rule : {"if flag(CM) then keyword (Node,Hold)", "if keyword(Hub) then not keyword or (Zone,Hub)",
                           "if keyword(Hold) then position (ZIA,Host)", "if connect(Analog) then connect (ISDN)",
                           "if flag(V34) then keyword (Bogus)", "if node(*_bbs) then not baud or (1200,2400)"})
    rules += std::string(rule) + "\n";
  text.insert(text.find("\n[rules]\n") + 9, rules);
  TestFiles files;
  const std::string path = files.writefile("Zorvane.cfg", text);
  TextReader reader;
  Settings settings;
  EXPECT_TRUE(reader.open(path)) << path;
  readconfiguration(reader, settings, log);
  EXPECT_GT(text.size(), 1000u);
  return settings;
}

// A list of parts of every size, hubs repeated and not, shared sysops and
// phones, repeated addresses, points, held and down nodes; with bad, one
// illegal entry near its middle.
inline std::vector<std::string> makelist(unsigned seed, bool bad) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const char* const flags[] = {"CM", "XA", "V34", "IBN", "MO", "U,ZEC", "V34,U,NEC", "ICM", "X75", ""};
  const char* const sysops[] = {"Hub_Sysop", "Same_Sysop", "Other_One", "Third_Bbs"};
  std::vector<std::string> lines{";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 0"};
  const auto entry = [&](const std::string& keyword, int number) {
    return keyword + "," + std::to_string(number) + ",Sys_" + std::to_string(pick(0, 3)) + ",Town," +
           sysops[pick(0, 3)] + "," + (pick(0, 4) == 0 ? "-Unpublished-" : "49-30-" + std::to_string(pick(1, 6))) +
           "," + (pick(0, 3) == 0 ? "2400" : "300") + (pick(0, 9) == 0 ? "" : std::string(",") + flags[pick(0, 9)]);
  };
  for (int zone = 1; zone <= 2; ++zone) {
    lines.push_back(entry("Zone", zone));
    for (int host = 1; host <= 6; ++host) {
      lines.push_back(entry(pick(0, 3) == 0 ? "Region" : "Host", zone * 100 + host));
      const int nodes = pick(0, 12);
      for (int n = 0; n < nodes; ++n) {
        const int kind = pick(0, 11);
        const std::string keyword = kind == 0   ? "Hub"
                                    : kind == 1 ? "Hold"
                                    : kind == 2 ? "Down"
                                    : kind == 3 ? "Pvt"
                                    : kind == 4 ? "Point"
                                                : "";
        lines.push_back(entry(keyword, pick(1, 8)));
        if (pick(0, 15) == 0) lines.push_back("; a comment");
        if (pick(0, 20) == 0) lines.push_back(",7,Short");
        if (pick(0, 25) == 0) lines.push_back(",8,Trailing,Blank,S,1-1,300,CM ");
        if (pick(0, 30) == 0) lines.emplace_back();
      }
    }
  }
  if (bad) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2), "Hubx,3,A,B,C,D,300");
  return lines;
}

struct Outcome {
  std::vector<std::string> findings;
  std::vector<std::int64_t> list;  // the checks of the list as a whole, and the digest
  std::vector<std::vector<unsigned char>> records;
  std::string log;
  std::string failure;  // message and detail of the end of the run, if any
  bool incorrect = false;
};

inline std::vector<unsigned char> bytesof(const RecordStore& store) {
  std::vector<unsigned char> bytes;
  for (const std::vector<unsigned char>& part : store.parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

inline Outcome outcome(const Findings& findings, const CrossEntryRecords& records, const Log& log,
                       const RuleState& rules) {
  Outcome out;
  for (const Finding& finding : findings.records) {
    const RecordText r = recordtext(findings, finding);
    const EntryPosition p = positionof(findings, finding);
    out.findings.push_back(std::to_string(p.zone) + ":" + std::to_string(p.region) + ":" + std::to_string(p.host) +
                           ":" + std::to_string(p.hub) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) +
                           "/" + std::to_string(codeof(p.keyword)) + " " + std::string(r.text) + "|" +
                           std::to_string(r.line) + "|" + std::string(r.check) + "|" + std::to_string(r.messagesize));
  }
  for (const RecordStore* store : {&records.aka, &records.sysop, &records.phone, &records.holddown})
    out.records.push_back(bytesof(*store));
  out.log = maskstamps(log.held);
  out.incorrect = metincorrectvalue(rules);
  return out;
}
