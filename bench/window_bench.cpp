// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the window's file list on a large directory, shown on Qt's offscreen platform:
// listing a directory, and listing it again after a run with many files selected. Each
// measured step ends when the list is laid out and painted, when the window takes input again.
//
//   window_bench [--benchmark_filter=REGEX] ...
//
// The files are empty and live in a temporary directory made on the first use.

#include "file_list.h"

#include <QApplication>
#include <QFile>
#include <QItemSelection>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kFiles = 100'000;

/// A directory of kFiles empty files, made once for all benchmarks.
const QTemporaryDir& LargeDirectory() {
  static const std::unique_ptr<QTemporaryDir> directory = [] {
    auto made = std::make_unique<QTemporaryDir>();
    if (!made->isValid()) {
      std::fprintf(stderr, "window_bench: cannot make a temporary directory\n");
      std::exit(1);
    }
    char name[32];
    for (int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, "/station-%06d.txt", i);
      QFile file(made->path() + name);
      if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "window_bench: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
      }
    }
    return made;
  }();
  return *directory;
}

/// Runs the event loop until the list has been laid out and painted.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

void BM_SetDirectory(benchmark::State& state) {
  const QString path = LargeDirectory().path();
  FileList list;
  list.resize(200, 300);
  list.show();
  Settle();
  for (auto _ : state) {
    list.setDirectory(path);
    Settle();
  }
  if (list.count() != kFiles) state.SkipWithError("the list does not show every file");
  state.counters["files"] = list.count();
}
BENCHMARK(BM_SetDirectory)->Unit(benchmark::kMillisecond);

/// refresh() with range(0) files selected: the first ones as one range (a Shift selection), or
/// every n-th one (Ctrl selections) when range(1) is 1.
void BM_Refresh(benchmark::State& state) {
  const int selected = static_cast<int>(state.range(0));
  const bool spread = state.range(1) != 0;
  FileList list;
  list.resize(200, 300);
  list.show();
  list.setDirectory(LargeDirectory().path());
  Settle();
  const int step = spread ? kFiles / selected : 1;
  QItemSelection selection;
  for (int i = 0; i < selected; ++i) {
    const QModelIndex index = list.model()->index(i * step, 0);
    if (spread) {
      selection.select(index, index);
    } else if (i == selected - 1) {
      selection.select(list.model()->index(0, 0), index);
    }
  }
  list.selectionModel()->select(selection, QItemSelectionModel::Select);
  for (auto _ : state) {
    list.refresh();
    Settle();
  }
  if (list.selectedItems().size() != selected) state.SkipWithError("the selection changed");
}
BENCHMARK(BM_Refresh)
    ->ArgNames({"selected", "spread"})
    ->Args({10'000, 0})
    ->Args({20'000, 0})
    ->Args({10'000, 1})
    ->Args({20'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
