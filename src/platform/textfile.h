// Line reader for the text files the program reads (nodelist, Zorvane.cfg,
// nodediff): CR LF and LF both end a line, a Ctrl-Z ends the text, and every
// line is read whole whatever its length. Positions are byte offsets of the
// file, so a caller can note where a line begins and come back to it. The
// bytes come from a file, or from a source that cannot seek (an archive
// member, standard input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/fileat.h"

// How a line read was ended.
enum class LineEnd { crlf, lf, none };  // none: by the end of the text

// Where a TextReader's bytes come from when they come from no file.
class ByteSource {
 public:
  ByteSource() = default;
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ByteSource(ByteSource&&) = delete;
  ByteSource& operator=(ByteSource&&) = delete;

  // Up to size bytes into data: how many, 0 at the end, negative when the
  // source failed.
  virtual std::ptrdiff_t read(char* data, std::size_t size) = 0;
  // How many bytes it holds, where that is known before reading (an
  // archive's member that records its size); a claim, not checked.
  virtual std::optional<std::int64_t> size() const { return std::nullopt; }
  // Why the source failed, as a sentence; empty while it has not.
  virtual std::string failure() const = 0;
};

class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;

  // False when the file cannot be opened for reading (or is a directory).
  bool open(const std::string& path);
  // A file of the program directory: false, with errno, unless it is a
  // regular file (openregularfile); a FIFO there is never waited on.
  bool openregular(const AtPath& file);
  // Reads from source, which cannot seek.
  void open(std::unique_ptr<ByteSource> source);
  void close();
  // From here on a source is read on a thread of its own, ahead of the
  // lines (ReadAheadSource): only for one whose reads always end, never a
  // pipe. Nothing for a file.
  void readahead();
  bool isopen() const { return fd_ >= 0 || source_ != nullptr; }

  // Lines longer than most bytes (without their line end) are not read:
  // readline returns false there and linetoolong() tells why. Kept across
  // open(); no limit by default.
  void limitlines(std::size_t most) { linemost_ = most; }
  bool linetoolong() const { return toolong_; }
  std::size_t linelimit() const { return linemost_; }

  // Reads the next line without its line end. False at the end of the text.
  bool readline(std::string& line);
  // The same without a copy: line views the reader's buffer until the next
  // read.
  bool readline(std::string_view& line);
  // Whether the last line read was ended by a line end (not by the end of
  // the text).
  bool lastlinehadend() const { return lastend_ != LineEnd::none; }
  LineEnd lastlineend() const { return lastend_; }
  // The last line as it was read, before a caller changed its copy; valid
  // until the next read.
  std::string_view lastline() const { return {buffer_.get() + lastbegin_, lastsize_}; }
  // Why the source stopped before its end; empty for a file, whose read
  // errors end the text.
  std::string failure() const { return source_ != nullptr ? source_->failure() : std::string(); }
  // Reads a source on to its end, unseen (what follows a Ctrl-Z too), so
  // that its checks at the end are made (an archive's CRC): failure()
  // after them. Nothing for a file.
  std::string readtoend();
  // Once readline has returned false: whether the text ended at a Ctrl-Z,
  // and how many bytes of the file or source follow that Ctrl-Z (from the
  // size of a regular file; a pipe or a source is read to its end on the
  // first call, unless readtoend did it).
  bool endedatctrlz() const { return ctrlz_; }
  std::int64_t bytesafterctrlz();

  // For a source or a pipe read in pieces: the line just read is read
  // again, by readbytes. Only right after a readline.
  void unreadline() {
    pos_ = lastbegin_;
    --lines_;
  }
  // Up to size bytes of the text from the next line on, as they are: how
  // many, 0 at its end. A Ctrl-Z ends the text as for readline (what
  // follows it is counted by bytesafterctrlz), and where the source fails
  // it ends too: failure() says so.
  std::size_t readbytes(char* data, std::size_t size);

  // A regular file read at any offset, for threads to read in pieces;
  // nothing for a source or a pipe. Valid while the reader stays open and
  // in place.
  FileAt fileat() const { return source_ == nullptr ? FileAt(fd_) : FileAt(); }

  // The size of the text as known before it is read: a regular file's as
  // it is now, or what a source says of its own; nothing for a pipe.
  std::optional<std::int64_t> knownsize() const;

  // Lines read since the file was opened, rewound or sought to, plus the
  // linesbefore of that seek: after a readline, the number of that line.
  std::int64_t linenumber() const { return lines_; }

  // Offset at which the next line begins.
  std::int64_t tell() const { return filepos_ - static_cast<std::int64_t>(end_ - pos_); }
  // Files only: a source stays where it is, and so does its linenumber().
  // linesbefore: how many lines stand before offset, for linenumber().
  void seek(std::int64_t offset, std::int64_t linesbefore = 0);
  void rewind() { seek(0); }

 private:
  void start();
  bool nextline();
  bool fill();
  void countrest();
  void resize(std::size_t size);

  struct Free {
    void operator()(char* p) const;
  };

  int fd_ = -1;
  std::unique_ptr<ByteSource> source_;
  // Grown with realloc, which moves a large block by its pages (no copy,
  // no second block), and only the bytes read are ever touched: a long
  // line costs its length here, once.
  std::unique_ptr<char, Free> buffer_;
  std::size_t size_ = 0;
  std::size_t linemost_ = static_cast<std::size_t>(-1);
  bool toolong_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t filepos_ = 0;  // file offset of buffer_[end_]
  bool eof_ = false;          // end of file or Ctrl-Z reached
  LineEnd lastend_ = LineEnd::none;
  std::int64_t lines_ = 0;
  bool ctrlz_ = false;           // eof_ came from a Ctrl-Z
  std::int64_t afterctrlz_ = 0;  // bytes after it (in the last read, until counted)
  bool aftercounted_ = false;    // what follows the text has been counted
  std::size_t lastbegin_ = 0;    // the last line in buffer_
  std::size_t lastsize_ = 0;
};
