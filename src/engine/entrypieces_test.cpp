// The list read by the threads in pieces, against the reader and the
// one-thread loop on the same bytes: the same lines with the same numbers
// and line ends, the same findings, records, log lines, checks of the list
// and digest, the same end of the text (a Ctrl-Z and what follows it, a
// line beyond the limit), wherever the pieces' boundaries fall.
#include "engine/entrypieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/entryblocks.h"
#include "engine/entrytesting.h"
#include "nodelist/parser.h"
#include "output/fatal.h"
#include "platform/memorysource.h"

namespace {

struct Read {
  Outcome checked;
  std::vector<std::pair<std::string, std::int64_t>> noted;
  PiecesChecked end;
  std::string damage;
};

// A text in memory that fails once failat bytes of it are read, as a
// damaged archive's member does.
class DamagedSource : public ByteSource {
 public:
  DamagedSource(std::string text, std::size_t failat) : text_(std::move(text)), failat_(failat) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    const std::size_t upto = std::min(failat_, text_.size());
    if (given_ == upto) return upto < text_.size() ? -1 : 0;
    const std::size_t n = std::min({size, upto - given_, std::size_t{5}});
    text_.copy(data, n, given_);
    given_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return given_ >= failat_ ? "broken" : ""; }

 private:
  std::string text_;
  std::size_t failat_;
  std::size_t given_ = 0;
};

// Where the pieces' bytes come from: the text in memory, or the reader's
// source read on (the pieces of a stream), damaged at failat.
struct From {
  bool streamed = false;
  std::size_t failat = std::string::npos;
};

// The one-thread loop over the reader's lines; from the line numbered
// handover on (a part line; 0: never) the pieces of the same bytes.
Read check(const Settings& settings, const std::string& text, std::size_t linemost, std::int64_t handover,
           const PieceRun& run = {}, From from = {}) {
  Findings findings;
  CrossEntryRecords records;
  Log log;
  log.holding = true;
  EntryWork work = startentrywork(settings, findings, records, log);
  ListDigest digest;
  Read read;
  const NoteLine note = [&](std::string_view line, std::int64_t number) {
    read.noted.emplace_back(std::string(line), number);
  };
  TextReader reader;
  if (from.failat == std::string::npos) {
    reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>(text)));
  } else {
    reader.open(std::make_unique<DamagedSource>(text, from.failat));
  }
  reader.limitlines(linemost);
  NodelistEntry entry;
  std::int64_t number = 0;
  bool inpieces = false;
  try {
    for (std::int64_t start = reader.tell(); reader.readline(entry.line); start = reader.tell()) {
      if (++number == handover) {
        ListText list{nullptr, text, nullptr, static_cast<std::size_t>(start), linemost};
        if (from.streamed) {
          reader.unreadline();
          list = ListText{nullptr, {}, &reader, 0, linemost};
        }
        read.end = checkinpieces(settings, work, &digest, entry, number - 1, list, note, run);
        if (from.streamed) read.end.ctrlz = reader.endedatctrlz();
        if (from.streamed) read.end.afterctrlz = reader.bytesafterctrlz();
        inpieces = true;
        break;
      }
      const std::string line = entry.line;
      checklistline(work.list, settings, line, reader.lastlineend());
      if (line.empty() || line[0] == ';') continue;
      note(line, number);
      addentryline(digest, line);
      entry.linenumber = findings.line = number;
      try {
        parseentry(settings, entry, findings);
      } catch (FatalError& fault) {
        if (fault.entryfault) nameentryline(fault, line, number);
        throw;
      }
      runentrysteps(entry, settings, work);
    }
    if (!inpieces) read.end = {false, number, reader.linetoolong(), reader.endedatctrlz(), reader.bytesafterctrlz()};
    read.damage = reader.failure();
    finishentrysteps(settings, work);
  } catch (const FatalError& fault) {
    read.checked.failure = fault.message + " (" + fault.text + ") " + fault.detail;
  }
  const std::string failure = read.checked.failure;
  read.checked = outcome(findings, records, log, work.rules);
  read.checked.failure = failure;
  const ListIntegrityState& l = work.list;
  read.checked.list = {l.lines,          l.crc,
                       l.notcrlf,        l.firstnotcrlf,
                       l.trailingblanks, l.firsttrailingblanks,
                       digest.entries,   static_cast<std::int64_t>(digest.lines.sum())};
  return read;
}

void expectsame(const Read& got, const Read& expected) {
  EXPECT_EQ(got.checked.failure, expected.checked.failure);
  EXPECT_EQ(got.checked.log, expected.checked.log);
  EXPECT_EQ(got.checked.incorrect, expected.checked.incorrect);
  EXPECT_EQ(got.end.lastnumber, expected.end.lastnumber);
  EXPECT_EQ(got.end.toolong, expected.end.toolong);
  EXPECT_EQ(got.damage, expected.damage);
  // Past a line beyond the limit the run ends: what the reader saw of a
  // Ctrl-Z behind it, reading ahead, counts for nothing.
  if (!expected.end.toolong) {
    EXPECT_EQ(got.end.ctrlz, expected.end.ctrlz);
    EXPECT_EQ(got.end.afterctrlz, expected.end.afterctrlz);
  }
  // What a run that ends keeps is never shown; the threads note lines
  // ahead of the checks.
  if (!expected.checked.failure.empty()) return;
  EXPECT_EQ(got.noted, expected.noted);
  EXPECT_EQ(got.checked.findings, expected.checked.findings);
  EXPECT_EQ(got.checked.records, expected.checked.records);
  EXPECT_EQ(got.checked.list, expected.checked.list);
}

// The lines of makelist ended in turn by CR LF, LF alone and, now and
// then, a lone CR inside the line.
std::string textof(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i % 23 == 11) text += "\rinside";
    text += i % 17 == 5 ? "\n" : "\r\n";
  }
  return text;
}

// The number of the first line that starts a part.
std::int64_t firstpart(const Settings& settings, const std::string& text) {
  TextReader reader;
  reader.open(std::make_unique<MemorySource>(std::make_shared<const std::string>(text)));
  std::string line;
  std::string scratch;
  for (std::int64_t number = 1; reader.readline(line); ++number)
    if (startspart(settings, line, scratch)) return number;
  return 0;
}

struct Fixture {
  Log configlog;
  Settings settings = richsettings(configlog);
};

}  // namespace

// A whole list, its end after a Ctrl-Z or not, in pieces of every size from
// a byte (every line a piece of its own, the boundaries inside CR LF and
// inside part lines) to one piece for the whole, on one thread and many.
TEST(EntryPieces, GiveWhatTheReaderAndOneThreadGive) {
  Fixture f;
  for (const unsigned seed : {1u, 2u}) {
    for (const bool bad : {false, true}) {
      for (const char* end : {"", "\x1a", "\x1a\r\nafter", "last line, no end", "last\r"}) {
        const std::string text = textof(makelist(seed, bad)) + end;
        const std::int64_t handover = firstpart(f.settings, text);
        ASSERT_GT(handover, 1);
        const Read expected = check(f.settings, text, 1000, 0);
        ASSERT_FALSE(expected.checked.findings.empty());
        for (const std::size_t piecebytes : {1, 2, 3, 7, 64, 300, 100000}) {
          for (const std::size_t jobs : {1, 3, 8}) {
            for (const bool streamed : {false, true}) {
              SCOPED_TRACE("seed " + std::to_string(seed) + (bad ? " bad" : "") + ", end " +
                           std::to_string(std::string(end).size()) + ", pieces of " + std::to_string(piecebytes) +
                           ", jobs " + std::to_string(jobs) + (streamed ? ", streamed" : ""));
              expectsame(check(f.settings, text, 1000, handover, {jobs, piecebytes}, {streamed}), expected);
            }
          }
        }
      }
    }
  }
}

// Short lists cut at every byte: boundaries at, before and after each CR,
// LF and Ctrl-Z; a list whose first line starts a part (the list's first
// line in the first piece); lone CRs, a Ctrl-Z in a line, right after a CR,
// at a line's start; lines beyond the limit, at it and shortened by a
// Ctrl-Z; a line across many pieces.
TEST(EntryPieces, EveryBoundaryGivesTheReadersLines) {
  Fixture f;
  const std::string net = "Host,100,H,L,S,1-1,300,CM\r\n,1,N,L,S,1-1,300,CM\r\nHub,10,B,L,S,1-1,300,CM\n";
  const std::string longline = ",5,N" + std::string(57, 'x') + ",L,S,1-1,300,CM";  // 76 bytes
  const struct Case {
    std::string text;
    std::size_t linemost;
  } cases[] = {
      {"Zone,1,Z,L,S,1-1,300,CM\r\n" + net + ",2,N\rCR,L,S,1-1,300,CM\r\n\x1a\r\n", 80},
      {";A comment\r\n" + net + ",2,N,L,S,1-1,300,CM\r\x1a\n,3,After\r\n", 80},
      {";A\r\n" + net + ",2,N,L,S,1-1\x1a,300,CM\r\n" + net, 80},
      {";A\r\n" + net + "\x1a" + net, 80},
      {";A\r\n" + net + longline + "\r\n" + net, 76},
      {";A\r\n" + net + longline + "\n" + net, 75},
      {";A\r\n" + net + longline + "\r\n" + net, 75},
      {";A\r\n" + net + longline + "x\x1a" + net, 76},
      {";A\r\n" + net + longline + "x\x1a" + net, 77},
      {";A\r\n" + net + longline + "xy" + net, 76},
      {";A\r\n" + net + longline, 75},
      {";A\r\n" + net + longline + "\r\n" + net + "\r", 1000},
      {"\r\n\r\n" + net, 80},
  };
  for (const Case& c : cases) {
    const std::int64_t handover = firstpart(f.settings, c.text);
    ASSERT_GT(handover, 0);
    const Read expected = check(f.settings, c.text, c.linemost, 0);
    for (std::size_t piecebytes = 1; piecebytes <= c.text.size() + 1; ++piecebytes) {
      for (const bool streamed : {false, true}) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " limit " + std::to_string(c.linemost) + ", pieces of " +
                     std::to_string(piecebytes) + (streamed ? ", streamed" : ""));
        expectsame(check(f.settings, c.text, c.linemost, handover, {3, piecebytes}, {streamed}), expected);
      }
    }
  }
}

// A line far longer than a piece, a part line among them, in a list of
// many pieces: one block takes the pieces it runs across.
TEST(EntryPieces, LongLinesRunAcrossPieces) {
  Fixture f;
  std::vector<std::string> lines = makelist(3, false);
  lines.insert(lines.begin() + 20, "Host,900,H," + std::string(5000, 'L') + ",S,1-1,300,CM");
  lines.insert(lines.begin() + 22, ",5," + std::string(9000, 'N') + ",L,S,1-1,300,CM");
  ASSERT_EQ(lines[22].size(), 9018u);
  const std::string text = textof(lines);
  // The limit beyond both, at the longer and just below it, below both;
  // none.
  for (const std::size_t linemost :
       {std::size_t{1} << 20, std::size_t{9018}, std::size_t{9017}, std::size_t{5000}, static_cast<std::size_t>(-1)}) {
    const Read expected = check(f.settings, text, linemost, 0);
    EXPECT_EQ(expected.end.toolong, linemost < 9018);
    for (const std::size_t piecebytes : {1, 50, 4096}) {
      for (const bool streamed : {false, true}) {
        SCOPED_TRACE("limit " + std::to_string(linemost) + ", pieces of " + std::to_string(piecebytes) +
                     (streamed ? ", streamed" : ""));
        expectsame(check(f.settings, text, linemost, firstpart(f.settings, text), {4, piecebytes}, {streamed}),
                   expected);
      }
    }
  }
}

// A stream that fails (a damaged member) ends before the line it broke
// off, wherever that is: at a line end, inside CR LF, inside a line, in
// the first piece or a later one.
TEST(EntryPieces, DamagedStreamEndsAsTheReadersLines) {
  Fixture f;
  const std::string text = textof(makelist(1, false));
  const std::int64_t handover = firstpart(f.settings, text);
  const std::size_t lines = text.find('\n', text.size() / 2);
  for (const std::size_t failat : {lines, lines + 1, lines - 1, lines + 7, text.size() - 1, text.size() - 300}) {
    const Read expected = check(f.settings, text, 1000, 0, {}, {false, failat});
    ASSERT_EQ(expected.damage, "broken");
    for (const std::size_t piecebytes : {1, 3, 64, 4096}) {
      SCOPED_TRACE("fails at " + std::to_string(failat) + ", pieces of " + std::to_string(piecebytes));
      expectsame(check(f.settings, text, 1000, handover, {3, piecebytes}, {true, failat}), expected);
    }
  }
}
