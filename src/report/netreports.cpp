/*
 * Writes a directory of text reports, one file for each row of netindex, with an index as text and
 * as CSV. writenetreports picks the fixed findings, builds the rows, and fills a temporary
 * directory beside the target, which is published under the final name once its files are written
 * and synced. The runs in a row are positions in the entries and in the sorted fixed findings, so
 * the same sequences must serve for indexing and for writing.
 */
#include "report/netreports.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/workdirectory.h"

namespace {

const char* const rule = "----------------------------------------\n";

// The temporary directory, removed with its files unless it was renamed
// into place.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(AtPath path) : path_(std::move(path)) {}
  // Runs on every way out of the scope that unwinds, so a report broken off halfway takes its
  // files with it.
  ~TemporaryDirectory() {
    if (!kept_) removeworkdirectory(path_);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const AtPath& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  AtPath path_;
  bool kept_ = false;
};

// Unlike the test for a part's head, this one looks at the hub too, since it judges single
// findings. With resultzone at -1 the narrower limits are not looked at.
bool inrange(const EntryPosition& p, const Settings& s) {
  if (s.resultzone == -1) return true;
  return p.zone == s.resultzone && (s.resultregion == -1 || p.region == s.resultregion) &&
         (s.resulthost == -1 || p.host == s.resulthost) && (s.resulthub == -1 || p.hub == s.resulthub);
}

// Joins a row's runs into one vector, in run order: runs [0, 2) and [5, 6) give items 0, 1 and 5.
// Runs are not checked against the size, so they must come from the same sequence or one parallel
// to it.
template <typename T>
std::vector<T> gather(std::span<const T> all, std::span<const std::pair<std::size_t, std::size_t>> runs) {
  std::vector<T> part;
  // An optional sequence such as since may be empty while the runs are not; adding offsets to its
  // begin would then go out of bounds.
  if (all.empty()) return part;
  for (const auto& [first, end] : runs) part.insert(part.end(), all.begin() + first, all.begin() + end);
  return part;
}

bool put(std::FILE* file, std::string_view text) {
  // A short write counts as failure; an empty text succeeds, as 0 equals 0.
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// A dash tells "not compared" from a comparison that found 0.
std::string counttext(std::int64_t count, bool compared) { return compared ? std::to_string(count) : "-"; }

// A CSV field, quoted when it must be.
std::string csvfield(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::vector<ReportItem> fixedentries(const Settings& settings, const ReportChanges* changes) {
  std::vector<ReportItem> fixed;
  // Without a comparison there is nothing fixed to tell, so callers get an empty vector and need
  // no check of their own.
  if (changes == nullptr || !changes->compared) return fixed;
  for (const ReportItem& item : changes->fixed)
    if (item.position.keyword != Keyword::none && inrange(item.position, settings)) fixed.push_back(item);
  // netindex builds its runs from neighbours, so the order matters here. The sort is skipped when
  // the items already stand right, and it keeps equal ones in their given order.
  if (!std::is_sorted(fixed.begin(), fixed.end(), reportitembefore))
    std::stable_sort(fixed.begin(), fixed.end(), reportitembefore);
  return fixed;
}

std::string netreportheader(const ReportSubject& subject, const NetRow& row, const ReportChanges* changes) {
  const std::string title = rowtitle(row);
  std::string text = reportheadtext(subject);
  text += "Report for " + title;
  // A part known just from its findings has no head, and its title then stands without name, sysop
  // and address.
  if (row.head != nullptr) text += " (" + row.head->name + ", " + row.head->sysop + ", " + row.address + "/0)";
  text += "\nTotal number of errors in " + title + ": " + std::to_string(row.total) + "\n";
  if (changes != nullptr && changes->compared)
    text += "Compared with the list of " + changes->previousdate + ": " + std::to_string(row.added) + " new, " +
            std::to_string(row.fixed) + " fixed.\n";
  text += rule;
  text += "\n\n";
  return text;
}

std::string netindextext(const ReportSubject& subject, std::span<const NetRow> rows, bool compared) {
  std::vector<std::vector<std::string>> table;
  table.push_back({"Net", "Name", "Sysop", "Total", "New", "Fixed", "File"});
  for (const NetRow& row : rows) {
    table.push_back({row.address, row.head != nullptr ? row.head->name : "", row.head != nullptr ? row.head->sysop : "",
                     std::to_string(row.total), counttext(row.added, compared), counttext(row.fixed, compared),
                     row.file});
  }
  // One width for each of the seven columns. The heading row is measured with the others, so no
  // cell is wider than its column and the padding below cannot go negative. Widths count bytes.
  std::vector<std::size_t> widths(7, 0);
  for (const auto& line : table)
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  std::string text = "Nodelist:    " + subject.nodelistpath + "\nNodelist-ID: " + subject.idline +
                     "\nNets:        " + std::to_string(rows.size()) + "\n\n";
  for (const auto& line : table) {
    std::string out;
    for (std::size_t c = 0; c < line.size(); ++c) {
      const std::string pad(widths[c] - line[c].size(), ' ');
      // The counts right-aligned, the rest left; two blanks between.
      const bool number = c >= 3 && c <= 5;
      // The last column gets no padding, which keeps blanks off the line ends.
      out += number ? pad + line[c] : line[c] + (c + 1 < line.size() ? pad : "");
      if (c + 1 < line.size()) out += "  ";
    }
    text += out + "\n";
  }
  return text;
}

std::string netindexcsv(std::span<const NetRow> rows, bool compared) {
  std::string text = "net,name,sysop,total,new,fixed,file\r\n";
  for (const NetRow& row : rows) {
    text += csvfield(row.address) + "," + csvfield(row.head != nullptr ? row.head->name : "") + "," +
            csvfield(row.head != nullptr ? row.head->sysop : "") + "," + std::to_string(row.total) + "," +
            (compared ? std::to_string(row.added) : "") + "," + (compared ? std::to_string(row.fixed) : "") + "," +
            csvfield(row.file) + "\r\n";
  }
  return text;
}

std::size_t writenetreports(const ReportSubject& subject, const Settings& settings, const NetReportInput& input,
                            const AtPath& at) {
  const std::string& dir = at.path;
  const std::vector<ReportItem> fixed = fixedentries(settings, input.changes);
  // Stands in when no directory was given: the rows then come from the findings alone.
  const NetDirectory none;
  const std::vector<NetRow> rows =
      netindex(input.directory != nullptr ? *input.directory : none, settings, input.entries, fixed);
  const bool compared = input.changes != nullptr && input.changes->compared;
  stopifinterrupted();
  const std::size_t slash = at.name.rfind('/');
  // What a killed run left at the temporary name goes first.
  const AtPath temporaryname =
      besidefile(at, "." + at.name.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp");
  if (!removeworkdirectory(temporaryname) || !createnewdirectory(temporaryname))
    fatal("Could not create net report directory.", dir);
  // Taken over after the directory was created, so the destructor has just this run's directory to
  // remove.
  TemporaryDirectory temporary(temporaryname);
  // Its files are made in the directory made, whatever is put at its name
  // meanwhile.
  const Directory made = opensubdirectory(temporaryname);
  const auto writefile = [&](const std::string& file, const auto& fill) {
    File out = createnewfile(AtPath(made, file));
    if (!out) fatal("Could not create net report directory.", dir);
    bool written = fill(out.get());
    // Syncing comes before the close, while the handle is still open, and is skipped once a write
    // has failed.
    written = written && syncfile(out.get()) && !std::ferror(out.get());
    // fclose stands first in the condition so that the file is closed even after a failed write,
    // and its own result counts because buffered data may fail there. release() hands the handle
    // over, so File does not close it a second time.
    if (std::fclose(out.release()) != 0 || !written) fatal("Could not write net report.", dir + "/" + file);
  };
  for (const NetRow& row : rows) {
    stopifinterrupted();
    writefile(row.file, [&](std::FILE* file) {
      bool written = put(file, netreportheader(subject, row, input.changes));
      const std::string title = rowtitle(row);
      // A part without findings still gets its file, so each file named in the index exists.
      if (row.total > 0) {
        const std::vector<ReportItem> items = gather(input.entries, row.runs);
        // since runs parallel to the entries, so the same runs cut it; when it is empty,
        // writegroupedtext gets an empty vector.
        const std::vector<std::int32_t> since = gather(input.since, row.runs);
        written = written &&
                  put(file, "Report for " + row.range + "   " + std::to_string(row.total) + " errors.\n\nErrors: \n\n");
        written = written && writegroupedtext(file, items, since);
      } else {
        written = written && put(file, "No errors in " + title + ".\n");
      }
      if (compared) {
        // fixedruns index the sorted vector made above, not the list in changes, whose order and
        // length may differ.
        const std::vector<ReportItem> gone = gather(std::span<const ReportItem>(fixed), row.fixedruns);
        written = written && put(file, "\nFixed since the list of " + input.changes->previousdate + ":    " +
                                           std::to_string(row.fixed) + " errors.\n\n");
        written = written && writegroupedtext(file, gone);
      }
      return written;
    });
  }
  writefile("index.txt", [&](std::FILE* file) { return put(file, netindextext(subject, rows, compared)); });
  writefile("index.csv", [&](std::FILE* file) { return put(file, netindexcsv(rows, compared)); });
  // The directory's own entries are synced before it is published, so the final name does not
  // appear ahead of its contents.
  syncdirectory(made);
  if (!publishdirectory(temporary.path(), dir)) fatal("Could not create net report directory.", dir);
  // Set after publishing has succeeded; until then the destructor is still to clear the temporary
  // directory away.
  temporary.keep();
  return rows.size();
}
