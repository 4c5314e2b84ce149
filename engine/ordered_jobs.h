// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace zark {

/// Runs `work(index)` for each index from 0 to `count` - 1 and hands each result to
/// `consume(index, result)` on the calling thread, in index order, until `consume` returns
/// false. With several jobs, that many worker threads run `work` at once and run at most a few
/// results ahead of `consume`; with one job everything runs on the calling thread. `work` must
/// not throw (it runs on a worker thread); `consume` may, which stops the workers.
template <typename Work, typename Consume>
void RunInOrder(std::size_t count, unsigned jobs, Work&& work, Consume&& consume) {
  using Result = std::invoke_result_t<Work&, std::size_t>;
  const std::size_t threads = std::min<std::size_t>(std::max(jobs, 1u), count);
  if (threads <= 1) {
    for (std::size_t index = 0; index < count; ++index) {
      if (!consume(index, work(index))) return;
    }
    return;
  }

  const std::size_t window = 4 * threads;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> results(count);
  std::size_t nextToClaim = 0;
  std::size_t nextToConsume = 0;
  bool stop = false;

  const auto worker = [&] {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
          return stop || nextToClaim >= count || nextToClaim < nextToConsume + window;
        });
        if (stop || nextToClaim >= count) return;
        index = nextToClaim++;
      }
      Result result = work(index);
      {
        std::lock_guard lock(mutex);
        results[index] = std::move(result);
      }
      changed.notify_all();
    }
  };

  std::vector<std::jthread> workers;
  // Declared after the workers, so it is destroyed first: the workers stop before they join,
  // however this function is left.
  struct StopOnExit {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~StopOnExit() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
    }
  } stopOnExit{mutex, changed, stop};
  for (std::size_t j = 0; j < threads; ++j) workers.emplace_back(worker);

  for (std::size_t index = 0; index < count; ++index) {
    std::optional<Result> result;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return results[index].has_value(); });
      result = std::move(results[index]);
      results[index].reset();
      nextToConsume = index + 1;
    }
    changed.notify_all();
    if (!consume(index, std::move(*result))) return;
  }
}

}  // namespace zark
