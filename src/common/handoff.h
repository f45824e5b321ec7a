// What ThreadSanitizer cannot see of oneTBB's handoffs: the library as the
// system ships it is not instrumented, so the order it guarantees (a
// serial stage's items one after the other, an item's stages in turn, a
// task before the thread that waits for it) is told to the sanitizer at
// each handoff. Nothing in any other build.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZORVANE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZORVANE_THREAD_SANITIZER 1
#endif

#ifdef ZORVANE_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

// What was done before handingover(tag) is seen after a later
// handedover(tag) on another thread.
inline void handingover([[maybe_unused]] const void* tag) {
#ifdef ZORVANE_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(tag));
#endif
}

inline void handedover([[maybe_unused]] const void* tag) {
#ifdef ZORVANE_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(tag));
#endif
}

// One piece of work handed over by the library: sees what the starting
// thread did before start, and what was done under each of the tags
// before (a serial stage's earlier items, the item's earlier stages);
// hands what it did on under the same tags and end when it is done, also
// when it throws.
class Handoff {
 public:
  Handoff(const void* start, const void* end, const void* stage = nullptr) : end_(end), stage_(stage) {
    handedover(start);
    if (stage_ != nullptr) handedover(stage_);
  }
  ~Handoff() {
    if (item_ != nullptr) handingover(item_);
    if (stage_ != nullptr) handingover(stage_);
    handingover(end_);
  }
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  // The item the work is on, seen from its earlier stages.
  void item(const void* item) {
    item_ = item;
    handedover(item_);
  }

 private:
  const void* end_;
  const void* stage_;
  const void* item_ = nullptr;
};
