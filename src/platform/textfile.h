// Line reader for the text files the program reads (nodelist, Zorvane.cfg,
// Result): CR LF and LF both end a line, a Ctrl-Z ends the text, and every
// line is read whole whatever its length. Positions are byte offsets of the
// file, so a caller can note where a line begins and come back to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a line read was ended.
enum class LineEnd { crlf, lf, none };  // none: by the end of the text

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
  void close();
  bool isopen() const { return fd_ >= 0; }

  // Reads the next line without its line end. False at the end of the text.
  bool readline(std::string& line);
  // Whether the last line read was ended by a line end (not by the end of
  // the text).
  bool lastlinehadend() const { return lastend_ != LineEnd::none; }
  LineEnd lastlineend() const { return lastend_; }
  // Once readline has returned false: whether the text ended at a Ctrl-Z,
  // and how many bytes of the file follow that Ctrl-Z (from the size of a
  // regular file; a pipe is read to its end on the first call).
  bool endedatctrlz() const { return ctrlz_; }
  std::int64_t bytesafterctrlz();

  // Offset at which the next line begins.
  std::int64_t tell() const { return filepos_ - static_cast<std::int64_t>(end_ - pos_); }
  void seek(std::int64_t offset);
  void rewind() { seek(0); }

 private:
  bool fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t filepos_ = 0;  // file offset of buffer_[end_]
  bool eof_ = false;          // end of file or Ctrl-Z reached
  LineEnd lastend_ = LineEnd::none;
  bool ctrlz_ = false;           // eof_ came from a Ctrl-Z
  std::int64_t afterctrlz_ = 0;  // bytes after it (in the last read, until counted)
  bool aftercounted_ = false;    // the rest of the file has been counted
};
