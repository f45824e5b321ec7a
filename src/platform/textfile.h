// Line reader for the text files the program reads (nodelist, Zorvane.cfg,
// Result): CR LF and LF both end a line, a Ctrl-Z ends the text, and every
// line is read whole whatever its length. Positions are byte offsets of the
// file, so a caller can note where a line begins and come back to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  bool lastlinehadend() const { return lasthadend_; }

  // Lines read since the file was opened, rewound or sought to, plus the
  // linesbefore of that seek: after a readline, the number of that line.
  std::int64_t linenumber() const { return lines_; }

  // Offset at which the next line begins.
  std::int64_t tell() const { return filepos_ - static_cast<std::int64_t>(end_ - pos_); }
  // linesbefore: how many lines stand before offset, for linenumber().
  void seek(std::int64_t offset, std::int64_t linesbefore = 0);
  void rewind() { seek(0); }

 private:
  bool fill();

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t filepos_ = 0;  // file offset of buffer_[end_]
  bool eof_ = false;          // end of file or Ctrl-Z reached
  bool lasthadend_ = false;
  std::int64_t lines_ = 0;
};
