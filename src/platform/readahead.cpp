/*
 * Reads the inner source on a second thread and passes its bytes on in chunks. fill queues filled
 * chunks in ready_, read copies out of current_ and returns used buffers through spare_, and
 * mutex_ guards what both sides touch. The end, a failure or an exception is recorded beside the
 * queue and reaches the reader only after the queued bytes.
 */
#include "platform/readahead.h"

#include <algorithm>
#include <utility>

namespace {

// 262144 bytes, so a full queue of four holds 1 MiB.
constexpr std::size_t chunksize = std::size_t{1} << 18;
// Chunks read and not yet taken, at most.
constexpr std::size_t chunksahead = 4;

}  // namespace

// The inner source is asked for its size before the thread starts, because from then on only the
// thread uses it.
ReadAheadSource::ReadAheadSource(std::unique_ptr<ByteSource> inner)
    : inner_(std::move(inner)), size_(inner_->size()), thread_([this] { fill(); }) {}

ReadAheadSource::~ReadAheadSource() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that fill cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  emptied_.notify_all();
  // A read of the inner source already under way is waited for; inner_ must outlive it.
  thread_.join();
}

void ReadAheadSource::fill() {
  try {
    for (;;) {
      std::vector<char> chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        emptied_.wait(lock, [&] { return stopping_ || ready_.size() < chunksahead; });
        if (stopping_) return;
        if (!spare_.empty()) {
          chunk = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      chunk.resize(chunksize);
      // A chunk filled whole, so that the reader takes few; what the source
      // throws comes after the bytes it gave before.
      std::size_t filled = 0;
      // Starts at 1 only to enter the loop; afterwards 0 means the end and a negative value a
      // failure.
      std::ptrdiff_t n = 1;
      std::exception_ptr thrown;
      try {
        while (filled < chunk.size() && n > 0) {
          n = inner_->read(chunk.data() + filled, chunk.size() - filled);
          if (n > 0) filled += static_cast<std::size_t>(n);
        }
      } catch (...) {
        thrown = std::current_exception();
        n = 0;
      }
      chunk.resize(filled);
      std::string failure = n < 0 ? inner_->failure() : std::string();
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Empty chunks are not queued, so a chunk the reader takes has at least one byte.
        if (filled > 0) ready_.push_back(std::move(chunk));
        if (n <= 0) {
          ended_ = true;
          endresult_ = n < 0 ? -1 : 0;
          innerfailure_ = std::move(failure);
          thrown_ = thrown;
        }
      }
      filled_.notify_one();
      if (n <= 0) return;
    }
  } catch (...) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // Reached when, for example, a chunk cannot be allocated; an exception leaving the thread's
      // function would terminate the process.
      thrown_ = std::current_exception();
      ended_ = true;
    }
    filled_.notify_one();
  }
}

std::ptrdiff_t ReadAheadSource::read(char* data, std::size_t size) {
  if (size == 0) return 0;
  while (taken_ == current_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Empty on the first call and after the end, when there is no buffer to give back.
    if (!current_.empty()) {
      spare_.push_back(std::move(current_));
      current_.clear();
      taken_ = 0;
      emptied_.notify_one();
    }
    filled_.wait(lock, [&] { return !ready_.empty() || ended_; });
    // Looked at before the end state, so queued bytes come first. Nothing here is reset, so a
    // further read gives the same result.
    if (ready_.empty()) {
      // What went wrong on the thread goes wrong here, where it would have.
      if (thrown_) std::rethrow_exception(thrown_);
      if (endresult_ < 0) failure_ = innerfailure_;
      return endresult_;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    taken_ = 0;
  }
  const std::size_t n = std::min(size, current_.size() - taken_);
  std::copy_n(current_.data() + taken_, n, data);
  taken_ += n;
  return static_cast<std::ptrdiff_t>(n);
}
