// The handoffs the engine tells ThreadSanitizer of: common/handoff.h, where
// the checks' own parallel work finds them too; and the pipelines' run with
// them.
#pragma once

#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <cstddef>

#include "common/handoff.h"

// Runs stages on at most jobs threads with tokens items in flight. The
// starting thread's work is handed over at start to every stage, every
// stage's at end back to the starting thread, also when a stage threw (the
// exception comes out here, the pipeline cancelled).
inline void runpipeline(std::size_t jobs, std::size_t tokens, const tbb::filter<void, void>& stages, const void* start,
                        const void* end) {
  tbb::task_arena arena(static_cast<int>(jobs));
  handingover(start);
  try {
    arena.execute([&] { tbb::parallel_pipeline(tokens, stages); });
  } catch (...) {
    handedover(end);
    throw;
  }
  handedover(end);
}
