/*
 * Copies a stream aside while it is being read and plays the copy back. SpoolingSource hands each
 * chunk it reads to Spool::add, which buffers, writes or discards it by state. keep() moves the
 * buffer to a temporary file ahead of later chunks, and replay() rewinds that file for a
 * ReplaySource. Reading on from the spooling source during a replay would disturb the shared file
 * position.
 */
#include "platform/spool.h"

#include <utility>

namespace {

// Undecided, more than this is dropped rather than held in memory: the
// keeping is decided before the lines are read.
constexpr std::size_t pendingmax = std::size_t{1} << 20;

class SpoolingSource : public ByteSource {
 public:
  SpoolingSource(std::unique_ptr<ByteSource> inner, Spool& spool) : inner_(std::move(inner)), spool_(spool) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    const std::ptrdiff_t n = inner_->read(data, size);
    if (n > 0) spool_.add(data, static_cast<std::size_t>(n));
    return n;
  }
  std::optional<std::int64_t> size() const override { return inner_->size(); }
  std::string failure() const override { return inner_->failure(); }

 private:
  std::unique_ptr<ByteSource> inner_;
  Spool& spool_;
};

class ReplaySource : public ByteSource {
 public:
  explicit ReplaySource(std::FILE* file) : file_(file) {}
  std::ptrdiff_t read(char* data, std::size_t size) override {
    const std::size_t n = std::fread(data, 1, size, file_);
    if (n == 0 && std::ferror(file_) != 0) return -1;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string failure() const override { return std::ferror(file_) != 0 ? "Could not read it again." : ""; }

 private:
  std::FILE* file_;  // the spool's
};

}  // namespace

void Spool::keep() {
  if (state_ != State::undecided) return;
  state_ = State::keeping;
  std::string pending = std::move(pending_);
  pending_.clear();
  if (!pending.empty()) write(pending.data(), pending.size());
}

// Closes the file that a ReplaySource still points to, so none may be in use.
void Spool::drop() {
  state_ = State::dropped;
  pending_ = std::string();
  file_.reset();
}

void Spool::add(const char* data, std::size_t size) {
  switch (state_) {
    case State::dropped: return;
    case State::keeping: write(data, size); return;
    case State::undecided:
      // Exactly 1048576 bytes are still held; one byte more discards the earlier ones too, as a
      // replay must start at the first byte.
      if (pending_.size() + size > pendingmax) {
        drop();
        return;
      }
      pending_.append(data, size);
      return;
  }
}

void Spool::write(const char* data, std::size_t size) {
  if (failed_) return;
  // Unlinked from the start: nothing is left behind, however the run ends.
  if (file_ == nullptr) file_.reset(std::tmpfile());
  // A short write leaves a gap, so the failure is final and replay() gives nothing.
  if (file_ == nullptr || std::fwrite(data, 1, size, file_.get()) != size) failed_ = true;
}

std::unique_ptr<ByteSource> Spool::replay() {
  if (state_ != State::keeping) return nullptr;
  // A kept but empty stream never reached write(); creating the file here makes the replay an
  // empty source, not null.
  if (file_ == nullptr && !failed_) file_.reset(std::tmpfile());
  if (failed_ || file_ == nullptr || std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)
    return nullptr;
  return std::make_unique<ReplaySource>(file_.get());
}

std::unique_ptr<ByteSource> spoolingsource(std::unique_ptr<ByteSource> inner, Spool& spool) {
  return std::make_unique<SpoolingSource>(std::move(inner), spool);
}
