// A byte source read on a thread of its own, a few chunks ahead of its
// reader: what reading it costs (an archive's inflating) runs beside the
// work on the bytes it gave. The reader sees the bytes, the end and the
// failure just as the source gives them.
//
// A thread of its own rather than a task of oneTBB's: the same work as a
// task (a task_group's task filling a concurrent_bounded_queue) took as
// long (the zipped list of 1,000,000 entries, default jobs, medians of 11
// alternated runs: 0.857 s here, 0.862 s as a task; inflating in the
// pipeline's first stage instead, 1.006 s), and a task that blocks while
// its reader waits for it may never be started: the scheduler owes no
// worker to it while the pipeline's arena holds the others. A thread runs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/textfile.h"

class ReadAheadSource : public ByteSource {
 public:
  explicit ReadAheadSource(std::unique_ptr<ByteSource> inner);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;
  ReadAheadSource(ReadAheadSource&&) = delete;
  ReadAheadSource& operator=(ReadAheadSource&&) = delete;

  std::ptrdiff_t read(char* data, std::size_t size) override;
  // Once the reader has met the failure, not before.
  std::string failure() const override { return failure_; }
  std::optional<std::int64_t> size() const override { return size_; }

 private:
  void fill();

  std::unique_ptr<ByteSource> inner_;
  std::optional<std::int64_t> size_;
  // The reader's side.
  std::vector<char> current_;
  std::size_t taken_ = 0;  // of current_
  std::string failure_;
  // Shared with the thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable filled_;   // a chunk is ready, or the source ended
  std::condition_variable emptied_;  // a chunk was given back, or the reader goes
  std::deque<std::vector<char>> ready_;
  std::vector<std::vector<char>> spare_;
  bool ended_ = false;
  std::ptrdiff_t endresult_ = 0;  // 0 at the end, negative when the source failed
  std::string innerfailure_;
  std::exception_ptr thrown_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything else is
};
