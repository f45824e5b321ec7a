/*
 * Puts a segment, one Zone, Region, Host or Hub part, into a full nodelist in memory, and turns
 * what is then found in the joined text back into line numbers of the segment or of the list.
 * mergesegment reads both texts into Lines, finds the list's parts and the one place the segment
 * fits, joins the pieces and reopens the caller's reader on the result. The scope it returns says
 * where the segment's lines lie and which addresses they name; keepsegmentitems and
 * namesegmentline need it to translate lines. A segment without a single fitting place ends in a
 * fatal error.
 */
#include "run/segment.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/text.h"
#include "nodelist/keywords.h"
#include "output/fatal.h"
#include "platform/memorysource.h"
#include "run/selection.h"

namespace {

// A text read whole, line by line, each line with its end.
struct Lines {
  std::string text;
  // Held as an offset and a size, not as a view, because the text can move in memory while
  // readlines still appends to it.
  struct Line {
    std::size_t begin = 0;
    std::size_t size = 0;
    LineEnd end = LineEnd::none;
  };
  std::vector<Line> lines;
  bool ctrlz = false;  // the text ended at a Ctrl-Z
  // The view points into text, so it holds only while this Lines lives and its text is unchanged.
  // The index is not checked.
  std::string_view at(std::size_t index) const { return {text.data() + lines[index].begin, lines[index].size}; }
};

// The known size only reserves memory. The loop stops when readline returns false, which does not
// tell a whole text from a damaged one, so mergesegment asks the reader for damage afterwards.
Lines readlines(TextReader& reader) {
  Lines read;
  if (const std::optional<std::int64_t> size = reader.knownsize()) read.text.reserve(static_cast<std::size_t>(*size));
  std::string_view line;
  while (reader.readline(line)) {
    // Must come before the append: the size of the text so far is the offset at which this line
    // will start.
    read.lines.push_back({read.text.size(), line.size(), reader.lastlineend()});
    read.text += line;
  }
  read.ctrlz = reader.endedatctrlz();
  return read;
}

// A line that starts a part: its level and number.
struct PartStart {
  Level level = Level::none;
  std::int32_t number = 0;
};

// The keyword and number of an entry line; level none for a comment or an
// empty line too.
PartStart entrystart(std::string_view line, bool casesensitive, Keyword& keyword) {
  keyword = Keyword::none;
  if (line.empty() || line.front() == ';') return {};
  std::string field(line.substr(0, line.find(',')));
  if (!casesensitive) lowercase(field);
  // An empty first field, as in ",1,Node_1", and a word that keywordnamed does not know both count
  // as a node, so an unknown keyword is not an error here.
  keyword = field.empty() ? Keyword::node : keywordnamed(field, casesensitive).value_or(Keyword::node);
  const std::size_t comma = line.find(',');
  const std::int32_t number = comma == std::string_view::npos ? 0 : readinteger(line.substr(comma + 1));
  return {levelof(keyword), number};
}

bool isentry(std::string_view line) { return !line.empty() && line.front() != ';'; }

// Where an entry stands, as the parser carries it from entry to entry.
struct Context {
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t net = 0;
};

// A zone line clears the region and makes its own number the net; a region line makes its number
// the net too. After Zone 2, Region 24 and Host 240 the net has been 2, 24 and 240 in turn. Hubs
// and plain nodes change nothing and so stay in the net above them.
void carry(Context& context, Level level, std::int32_t number) {
  switch (level) {
    case Level::zone: context = Context{number, 0, number}; break;
    case Level::region:
      context.region = number;
      context.net = number;
      break;
    case Level::host: context.net = number; break;
    case Level::hub:
    case Level::none: break;
  }
}

// A part of the list: its line, level and number, where it stands, and
// the line before which it ends (the next part line of its level or a
// higher one).
struct Part {
  std::size_t begin = 0;
  std::size_t end = 0;
  Level level = Level::none;
  std::int32_t number = 0;
  Context context;  // after its own line
};

// The first pass lets every part run to the end of the list; the second cuts it at the next part
// whose level code is the same or lower, a lower code being a higher level. With Zone 2 at index
// 1, Host 240 at 2, Host 241 at 6 and 10 lines in all, the hosts end at 6 and 10 and the zone at
// 10. Comment lines just before a part line thus belong to the part before it.
std::vector<Part> partsof(const Lines& list, bool casesensitive) {
  std::vector<Part> parts;
  Context context;
  Keyword keyword = Keyword::none;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    // Every part's keyword begins with one of these: most lines are passed
    // over at their first byte.
    const std::string_view line = list.at(i);
    if (line.empty() || std::string_view("ZRHzrh").find(line.front()) == std::string_view::npos) continue;
    const PartStart start = entrystart(line, casesensitive, keyword);
    if (start.level == Level::none) continue;
    carry(context, start.level, start.number);
    parts.push_back({i, list.lines.size(), start.level, start.number, context});
  }
  for (std::size_t k = 0; k < parts.size(); ++k)
    for (std::size_t later = k + 1; later < parts.size(); ++later)
      if (codeof(parts[later].level) <= codeof(parts[k].level)) {
        parts[k].end = parts[later].begin;
        break;
      }
  return parts;
}

std::string_view levelname(Level level) {
  switch (level) {
    case Level::zone: return "Zone";
    case Level::region: return "Region";
    case Level::host: return "Host";
    case Level::hub: return "Hub";
    case Level::none: break;
  }
  return "";
}

// "Zone 2", "Region 2:24", "Host 2:240", "Hub 2:240/100".
std::string partname(Level level, std::int32_t number, const Context& above) {
  const std::string n = std::to_string(number);
  const std::string zone = std::to_string(above.zone);
  switch (level) {
    case Level::zone: return "Zone " + n;
    case Level::region: return "Region " + zone + ":" + n;
    case Level::host: return "Host " + zone + ":" + n;
    case Level::hub: return "Hub " + zone + ":" + std::to_string(above.net) + "/" + n;
    case Level::none: break;
  }
  return std::to_string(number);
}

std::string partname(const Part& part) {
  Context above = part.context;
  if (part.level == Level::zone) above.zone = part.number;
  return partname(part.level, part.number, above);
}

// --zone Z[:R[:H]]; 0 for a part not given.
struct ZoneOption {
  std::int32_t zone = 0;
  std::int32_t region = 0;
  std::int32_t net = 0;
};

// Takes one to three numbers with single colons between them and nothing after. "2:" fails because
// no number follows the colon, "2:24:240:1" because the loop ends after three, and a number too
// large for 32 bits because from_chars reports an error. Zero is refused, which keeps 0 free to
// mean "not given".
std::optional<ZoneOption> readzoneoption(const std::string& text) {
  std::int32_t values[3] = {0, 0, 0};
  std::size_t count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (count < 3) {
    const auto [next, error] = std::from_chars(at, end, values[count]);
    if (error != std::errc() || values[count] < 1) return std::nullopt;
    ++count;
    at = next;
    if (at == end) return ZoneOption{values[0], values[1], values[2]};
    if (*at != ':') return std::nullopt;
    ++at;
  }
  return std::nullopt;
}

// The option limits a part only as deep as the part's own level: with 2:24:240, Zone 2 and Region
// 2:24 match as well as Host 240 and its hubs. placeof relies on this when it looks for the part
// above a new one.
bool matches(const Part& part, const std::optional<ZoneOption>& option) {
  if (!option) return true;
  if (part.context.zone != option->zone) return false;
  if (part.level == Level::zone) return true;
  if (option->region > 0 && part.context.region != option->region) return false;
  if (part.level == Level::region) return true;
  return option->net == 0 || part.context.net == option->net;
}

std::string joinednames(const std::vector<const Part*>& parts) {
  std::string names;
  // Seven parts give five names and " and 2 more", so the message stays short in a list with many
  // candidates.
  constexpr std::size_t shownmax = 5;
  for (std::size_t i = 0; i < parts.size() && i < shownmax; ++i) names += (i == 0 ? "" : ", ") + partname(*parts[i]);
  if (parts.size() > shownmax) names += " and " + std::to_string(parts.size() - shownmax) + " more";
  return names;
}

// The segment as read: its part line and level.
struct Segment {
  Lines lines;
  std::size_t partline = 0;
  Level level = Level::none;
  std::int32_t number = 0;
};

// Comments and empty lines may stand before the part line, and they are merged with the rest. The
// first entry has to be the part line, and later ones have to be of a lower level: a Host segment
// may hold Hub lines, but not another Host or a Region.
Segment readsegment(TextReader& reader, const std::string& name, bool casesensitive) {
  Segment segment;
  segment.lines = readlines(reader);
  Keyword keyword = Keyword::none;
  bool found = false;
  for (std::size_t i = 0; i < segment.lines.lines.size(); ++i) {
    const std::string_view line = segment.lines.at(i);
    if (!isentry(line)) continue;
    const PartStart start = entrystart(line, casesensitive, keyword);
    const std::string where = name + " line " + std::to_string(i + 1);
    if (!found) {
      if (start.level == Level::none)
        fatalwithdetail("Segment has no part line", where, ConsoleForm::messagewithtext,
                        "Line " + std::to_string(i + 1) + " of " + name +
                            " is an entry before any Zone, Region, Host or Hub line.");
      found = true;
      segment.partline = i;
      segment.level = start.level;
      segment.number = start.number;
      continue;
    }
    if (start.level != Level::none && codeof(start.level) <= codeof(segment.level))
      fatalwithdetail("Segment holds a second part", where, ConsoleForm::messagewithtext,
                      "Line " + std::to_string(i + 1) + " of " + name + " is a " + std::string(levelname(start.level)) +
                          " line; a segment is one part (its " + std::string(levelname(segment.level)) +
                          " line is line " + std::to_string(segment.partline + 1) + ").");
  }
  if (!found)
    fatalwithdetail("Segment has no part line", name, ConsoleForm::messagewithtext,
                    name + " holds no Zone, Region, Host or Hub line.");
  return segment;
}

// Where the segment goes: the lines [begin, end) of the list it takes the
// place of (none when added), and where it stands.
struct Place {
  std::size_t begin = 0;
  std::size_t end = 0;
  Context context;  // of the part above it
};

// Must not return: placeof takes the first element of its parents right after this call would have
// stopped it for an empty list.
[[noreturn]] void failplace(const std::string& name, const std::string& why) {
  fatalwithdetail("Segment has no unique place", name, ConsoleForm::messagewithtext,
                  why + ": name it with --zone Z[:R[:H]].");
}

// First looks for the part the segment replaces, by level and number, then for a single part a new
// one can be added to. More than one candidate in either step is fatal, as is a new part with no
// parent; a new Zone needs none and goes at the end of the list.
Place placeof(const Segment& segment, const std::vector<Part>& parts, std::size_t listlines,
              const std::optional<ZoneOption>& option, const std::string& name, const std::string& listname) {
  const Level level = segment.level;
  // The part's own number is the segment's: --zone's parts at its level
  // and below say nothing of which one it is.
  std::optional<ZoneOption> around = option;
  // For a Host segment 240, --zone 2:24:240 is narrowed to 2:24 here, so the net in the option
  // does not have to equal the segment's number.
  if (around && level == Level::region) around->region = around->net = 0;
  if (around && level == Level::host) around->net = 0;
  std::vector<const Part*> same;
  for (const Part& part : parts)
    if (part.level == level && part.number == segment.number && (level == Level::zone || matches(part, around)))
      same.push_back(&part);
  // The context here is the one after the old part's own line. The segment's part line has the
  // same level and number, so carrying it again gives the same context.
  if (same.size() == 1) return Place{same.front()->begin, same.front()->end, same.front()->context};
  const std::string what = std::string(levelname(level)) + " " + std::to_string(segment.number);
  if (same.size() > 1) failplace(name, what + " stands in " + listname + " as " + joinednames(same));
  // A new part, at the end of the part above it.
  if (level == Level::zone) return Place{listlines, listlines, Context{}};
  // Relies on the level codes being consecutive, with each level one above the next: a hub looks
  // for a host, a region for a zone.
  Level above = static_cast<Level>(codeof(level) - 1);
  const auto countof = [&](Level wanted) {
    return std::count_if(parts.begin(), parts.end(), [&](const Part& p) { return p.level == wanted; });
  };
  // A Host may stand under its zone where the list has no regions, or
  // where --zone names the zone alone.
  if (level == Level::host && ((option && option->region == 0) || (!option && countof(Level::region) == 0)))
    above = Level::zone;
  std::vector<const Part*> parents;
  for (const Part& part : parts)
    if (part.level == above && matches(part, option)) parents.push_back(&part);
  if (parents.size() != 1)
    failplace(name,
              listname + " has no " + what +
                  (parents.empty() ? " and no part it could join" : ", and it could join " + joinednames(parents)));
  const Part& parent = *parents.front();
  // Equal begin and end mean that nothing of the list is removed. A new hub for a host that spans
  // indexes 2 to 6 goes in before index 6, after the host's last line.
  return Place{parent.end, parent.end, parent.context};
}

// A --zone that names no zone, region or net of the list is a mistake,
// whatever the segment.
void checkzoneoption(const ZoneOption& option, const std::vector<Part>& parts, const std::string& text,
                     const std::string& listname) {
  // The last argument says whether the region must match too. It is set only for the host lookup,
  // so a net that exists in the zone but under another region is reported as missing.
  const auto has = [&](Level level, std::int32_t number, bool region) {
    return std::any_of(parts.begin(), parts.end(), [&](const Part& p) {
      return p.level == level && p.number == number && p.context.zone == option.zone &&
             (!region || option.region == 0 || p.context.region == option.region);
    });
  };
  std::string missing;
  if (!has(Level::zone, option.zone, false))
    missing = "Zone " + std::to_string(option.zone);
  else if (option.region > 0 && !has(Level::region, option.region, false))
    missing = "Region " + std::to_string(option.zone) + ":" + std::to_string(option.region);
  else if (option.net > 0 && !has(Level::host, option.net, true))
    missing =
        "Host " + std::to_string(option.zone) + ":" + std::to_string(option.net) +
        (option.region > 0 ? " in Region " + std::to_string(option.zone) + ":" + std::to_string(option.region) : "");
  if (!missing.empty())
    fatalwithdetail("Zone option names no part of the list", "--zone " + text, ConsoleForm::messagewithtext,
                    listname + " has no " + missing + ".");
}

// The merged text, each line with its own end; a line that ended at the
// end of its text is ended by CR LF once another follows it.
class Merged {
 public:
  // The missing line end is added only when a further line comes, so a last line without an end
  // keeps its form. Without this, a segment lacking a final line end would run into the list line
  // after it.
  void add(std::string_view line, LineEnd end) {
    if (open_) text_ += "\r\n";
    text_ += line;
    if (end == LineEnd::crlf) text_ += "\r\n";
    if (end == LineEnd::lf) text_ += '\n';
    open_ = end == LineEnd::none;
  }
  void addall(const Lines& from, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) add(from.at(i), from.lines[i].end);
  }
  // Text added through this reference passes by open_; mergesegment appends only the closing
  // Ctrl-Z this way, after the last line.
  std::string& text() { return text_; }

 private:
  std::string text_;
  bool open_ = false;
};

}  // namespace

// The option's form is checked before any file is opened, and both texts are checked for damage
// before they are joined. The list reader is read to its end on the way and then opened again on
// the merged text, so the caller goes on with the same reader.
SegmentRun mergesegment(const std::string& path, const std::optional<std::string>& zone, const Settings& settings,
                        TextReader& list, const std::string& listname, bool listinarchive) {
  std::optional<ZoneOption> option;
  if (zone) {
    option = readzoneoption(*zone);
    if (!option)
      fatalwithdetail("Incorrect use of program.", "", ConsoleForm::help,
                      "Option needs Z[:R[:H]], numbers from 1 (--zone " + *zone + ").");
  }
  TextReader reader;
  OpenedNodelist opened;
  const std::string problem = opentext(path, MemberChoice::nodelist, reader, opened);
  if (!problem.empty())
    fatalwithdetail("Could not open segment", path, ConsoleForm::messagewithtext, problem, path + ": " + problem);
  const bool casesensitive = settings.checkcasesensitive;
  const Segment segment = readsegment(reader, opened.name, casesensitive);
  const std::string damage = opened.archive ? reader.readtoend() : reader.failure();
  if (!damage.empty())
    fatalwithdetail("Could not read segment", opened.name, ConsoleForm::messagewithtext, damage,
                    opened.name + ": " + damage);

  const Lines listlines = readlines(list);
  const std::string listdamage = listinarchive ? list.readtoend() : list.failure();
  if (!listdamage.empty())
    fatalwithdetail("Could not read nodelist", listname, ConsoleForm::messagewithtext, listdamage,
                    listname + ": " + listdamage);
  const std::vector<Part> parts = partsof(listlines, casesensitive);
  if (option) checkzoneoption(*option, parts, *zone, listname);
  const Place place = placeof(segment, parts, listlines.lines.size(), option, opened.name, listname);

  Merged merged;
  merged.text().reserve(listlines.text.size() + segment.lines.text.size() + listlines.lines.size() * 2);
  merged.addall(listlines, 0, place.begin);
  merged.addall(segment.lines, 0, segment.lines.lines.size());
  merged.addall(listlines, place.end, listlines.lines.size());
  // Only the list's Ctrl-Z is put back, at the very end. One from the segment is dropped, since it
  // would stand in the middle of the text.
  if (listlines.ctrlz) merged.text() += '\x1a';

  SegmentRun run;
  run.scope.first = static_cast<std::int64_t>(place.begin) + 1;
  run.scope.lines = static_cast<std::int64_t>(segment.lines.lines.size());
  run.scope.replaced = static_cast<std::int64_t>(place.end - place.begin);
  // The segment's addresses, carried as the parser carries positions.
  Context context = place.context;
  Keyword keyword = Keyword::none;
  for (std::size_t i = segment.partline; i < segment.lines.lines.size(); ++i) {
    const std::string_view line = segment.lines.at(i);
    if (!isentry(line)) continue;
    const PartStart start = entrystart(line, casesensitive, keyword);
    carry(context, start.level, start.number);
    // Zone, region and host lines are addressed as node 0 of their net, so Host 240 in zone 2
    // becomes 2:240/0; hubs and nodes keep their own number.
    const bool coordinator = start.level == Level::zone || start.level == Level::region || start.level == Level::host;
    run.scope.addresses.push_back({context.zone, context.net, coordinator ? 0 : start.number});
  }
  // keepsegmentitems searches these addresses with binary_search, which needs them sorted.
  std::sort(run.scope.addresses.begin(), run.scope.addresses.end());
  Context above = place.context;
  // A zone that was added has an empty context, so its number has to come from the segment.
  if (segment.level == Level::zone) above.zone = segment.number;
  run.name = opened.name;
  run.reportname = opened.reportname;
  run.shown = opened.name + " (" + partname(segment.level, segment.number, above) + ") in " + listname;
  run.text = std::make_shared<const std::string>(std::move(merged.text()));
  // The source and the returned run share the text, so it lives as long as either needs it.
  list.open(std::make_unique<MemorySource>(run.text));
  return run;
}

// Changes the caller's settings in place. The merged text mixes lines of two files and may have
// gained a CR LF, so checks of the list as a whole file do not fit it.
void checkassegment(Settings& settings) {
  settings.checkcrc = false;
  settings.checkdaynumber = false;
  settings.checklineends = false;
}

// Items arrive with line numbers of the merged text. Those on the segment's lines are kept and
// counted from its own first line; of the others only duplicate findings for an address the
// segment also names stay, with the line they have in the list as it was. The rest are removed,
// and the order of the kept ones is unchanged.
void keepsegmentitems(std::vector<ReportItem>& items, const SegmentScope& scope) {
  const std::int64_t last = scope.first + scope.lines - 1;
  const auto listline = [&](std::int64_t line) {
    return line < scope.first ? line : line - scope.lines + scope.replaced;
  };
  std::size_t kept = 0;
  for (ReportItem& item : items) {
    const std::int64_t line = item.line;
    if (line >= scope.first && line <= last) {
      item.line = line - scope.first + 1;
    } else {
      const EntryPosition& p = item.position;
      const bool shared = line > 0 && std::string_view(item.check) == "checkduplicateaka" &&
                          std::binary_search(scope.addresses.begin(), scope.addresses.end(),
                                             SegmentScope::Address{p.zone, p.net, p.node});
      if (!shared) continue;
      item.line = listline(line);
    }
    // Skips moving an item onto itself, which happens until the first item is dropped and could
    // leave it without its contents.
    if (&items[kept] != &item) items[kept] = std::move(item);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

void namesegmentline(FatalError& failure, const SegmentScope& scope) {
  if (!failure.entryfault || failure.line <= 0) return;
  const std::string named = "Nodelist line " + std::to_string(failure.line);
  if (!failure.detail.starts_with(named)) return;
  const std::int64_t line = failure.line;
  const bool insegment = line >= scope.first && line < scope.first + scope.lines;
  const std::int64_t renamed = insegment            ? line - scope.first + 1
                               : line < scope.first ? line
                                                    : line - scope.lines + scope.replaced;
  failure.line = renamed;
  failure.detail.replace(0, named.size(), (insegment ? "Segment line " : "Nodelist line ") + std::to_string(renamed));
}
