// SPDX-License-Identifier: GPL-3.0-or-later
// zark-plot: the pictures of station files, for reports and for looking through many stations.
//
//   zark-plot [-o DIR] [--format png|svg] [--size WxH] [--decimal-separator SEP] [--keep-going]
//             [--jobs N] [--input-format F] PATH...
//
// One picture per station file, DIR/<file name without extension>.png (or .svg, where the build
// has Qt Svg): the daily hydrograph, the flow-duration curve, the sediment rating curve,
// completeness by year and the annual load. Delimited tables, USGS RDB and GRDC files are drawn
// too; an RDB file of several sites gives one picture per site, DIR/<name>_<site>.png.
// Drawn without a display. Pictures are drawn on several threads and written in the order of
// the files, each through a temporary file, so that no half picture is ever left.
//
// Exit status: 0 when every file was drawn, 1 when a file failed (each failure is printed as
// PATH:LINE: reason), 2 for a usage error.

#include "command_line.h"
#include "file_access.h"
#include "ordered_jobs.h"
#include "path_identity.h"
#include "result_file.h"
#include "station_charts.h"
#include "station_pictures.h"
#include "svg_picture.h"
#include "system/path_text.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <charconv>
#include <iostream>
#include <set>

namespace {

constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 600;
constexpr int kMaximumSide = 8000;

/// Reads "WxH"; empty for any other text.
std::optional<QSize> SizeFromText(const std::string& text) {
  const std::size_t cross = text.find_first_of("xX");
  if (cross == std::string::npos) return std::nullopt;
  int width = 0;
  int height = 0;
  const char* end = text.data() + text.size();
  const auto w = std::from_chars(text.data(), text.data() + cross, width);
  const auto h = std::from_chars(text.data() + cross + 1, end, height);
  if (w.ec != std::errc() || w.ptr != text.data() + cross || h.ec != std::errc() || h.ptr != end) {
    return std::nullopt;
  }
  return QSize(width, height);
}

/// A picture's name after the file's: the station identifier joins it when a file holds several
/// stations, with every character but letters, digits, '-' and '.' as '_', so that no
/// identifier can lead the name out of the picture directory.
std::string PictureSuffix(const std::string& stationId) {
  std::string suffix = "_";
  for (const char ch : stationId) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
    suffix += plain ? ch : '_';
  }
  return suffix;
}

/// The pictures of one file as drawn (one per station in it, with its name suffix), or why
/// they could not be.
struct Drawn {
  std::vector<std::pair<std::string, QByteArray>> pictures;
  std::optional<zark::EngineFailure> failure;
};

Drawn Draw(const zark::SummaryInput& input, QSize size, PictureFormat format,
           const zark::RecordOptions& options) {
  const auto failed = [&](const std::string& reason) {
    return Drawn{{}, zark::EngineFailure(zark::PathText(input.path), 0, reason)};
  };
  try {
    const std::vector<zark::StationPictures> stations =
        zark::ReadRecordPictures(input.path, options);
    Drawn drawn;
    for (const zark::StationPictures& pictures : stations) {
      RenderedPicture picture =
          RenderStationPicture(pictures, QString::fromStdString(input.fileName), size, format);
      if (!picture.failure.isEmpty()) return failed(picture.failure.toStdString());
      drawn.pictures.emplace_back(
          stations.size() > 1 ? PictureSuffix(pictures.station.idText) : std::string(),
          std::move(picture.bytes));
    }
    return drawn;
  } catch (const zark::EngineFailure& failure) {
    return {{}, failure};
  } catch (const std::bad_alloc&) {
    return failed("not enough memory to draw the picture");
  } catch (const std::exception& other) {
    return failed(other.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  zark::PrepareProcess();
  zark::CommandLine line{
      "Draws a picture of each ZARK sediment station file (or delimited table, USGS RDB or GRDC "
      "daily file): daily hydrograph, flow-duration curve, sediment rating curve, completeness "
      "by year and annual load.",
      "zark-plot"};
  std::string output = ".";
  std::string format = "png";
  std::string sizeText = "1600x1200";
  bool keepGoing = false;
  unsigned jobs = 1;
  std::vector<std::string> paths;
  zark::AddOutputOption(line, output,
                        "Directory for the pictures, made when it does not exist (default: the "
                        "current directory)");
  // SVG needs Qt Svg, which not every build has (the static Qt of the Windows build lacks it).
  if (CanWriteSvg()) {
    line.Option("--format", format, "png or svg").ShowDefault().OneOf({"png", "svg"});
  } else {
    line.Option("--format", format, "png (this build writes no SVG: it has no Qt Svg)")
        .ShowDefault()
        .OneOf({"png"});
  }
  line.Option("--size", sizeText, "Picture size in pixels, WIDTHxHEIGHT")
      .ShowDefault()
      .Check(
          [](const std::string& text) -> std::string {
            const auto size = SizeFromText(text);
            if (!size || size->width() < kMinimumWidth || size->height() < kMinimumHeight ||
                size->width() > kMaximumSide || size->height() > kMaximumSide) {
              return "size must be WIDTHxHEIGHT, from " + std::to_string(kMinimumWidth) + "x" +
                     std::to_string(kMinimumHeight) + " to " + std::to_string(kMaximumSide) + "x" +
                     std::to_string(kMaximumSide) + ": " + text;
            }
            return {};
          },
          "WxH");
  std::string separator;
  zark::AddDecimalSeparatorOption(
      line, separator,
      "Decimal separator of the latitudes and longitudes in the station files: . or , "
      "(default: the regional settings')");
  zark::AddKeepGoingFlag(line, keepGoing);
  zark::AddJobsOption(line, jobs, "Pictures drawn at once");
  zark::InputOptionTexts inputTexts;
  zark::AddInputOptions(line, inputTexts);
  zark::AddPathsOption(line, paths);
  if (const auto status = line.Parse(argc, argv)) return *status;
  zark::RecordOptions records;
  if (const auto error = zark::ReadInputOptions(inputTexts, separator, records)) {
    std::cerr << "zark-plot: " << *error << '\n';
    return zark::kExitUsage;
  }

  // Pictures are drawn in memory: no display is needed, nor used when there is one.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Standard error is for failures: Qt's notes about its environment stay out of it.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::cerr << "zark-plot: " << message.toStdString() << '\n';
    }
  });
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication application(qtArgc, qtArgv);

  // Qt spreads large fills over its global thread pool and waits for them: a pool thread that
  // cannot be started (no memory for its stack) would leave it waiting for ever. One pool
  // thread, started now and kept, serves every fill; our own threads draw the pictures.
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(1);
  pool->setExpiryTimeout(-1);
  static QSemaphore started;
  pool->start([] { started.release(); });
  if (!started.tryAcquire(1, 10000)) {
    std::cerr << "zark-plot: cannot start a drawing thread\n";
    return zark::kExitFailure;
  }

  const QSize size = *SizeFromText(sizeText);
  const PictureFormat pictureFormat = format == "svg" ? PictureFormat::kSvg : PictureFormat::kPng;
  const std::string extension = "." + format;

  try {
    const std::filesystem::path directory = zark::PathFromText(output);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory)) {
      std::cerr << output << ": cannot make the picture directory"
                << (error ? ": " + error.message() : std::string()) << '\n';
      return zark::kExitFailure;
    }

    std::vector<zark::SummaryInput> inputs;
    for (auto& input : zark::ExpandPaths(paths)) {
      if (input.leaveOutSummary && !input.failure && zark::IsSummaryFile(input.path)) {
        continue;
      }
      inputs.push_back(std::move(input));
    }
    // No picture may replace a station file, however the two paths are spelled.
    zark::FilesOfPaths inputFiles;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (!inputs[i].failure) inputFiles.Add(inputs[i].path, i);
    }

    // Drawing runs ahead on up to `jobs` threads; results are taken in order.
    std::set<std::filesystem::path> written;
    bool failed = false;
    const auto draw = [&](std::size_t i) {
      const zark::SummaryInput& input = inputs[i];
      if (input.failure) return Drawn{{}, input.failure};
      return Draw(input, size, pictureFormat, records);
    };
    zark::RunInOrder(inputs.size(), jobs, draw, [&](std::size_t i, Drawn&& drawn) {
      const zark::SummaryInput& input = inputs[i];
      try {
        if (drawn.failure) throw *drawn.failure;
        for (const auto& [suffix, bytes] : drawn.pictures) {
          const std::filesystem::path picture =
              directory /
              zark::PathFromText(input.fileName).stem().concat(suffix).concat(extension);
          if (!inputFiles.Reached(picture).empty()) {
            throw zark::EngineFailure(
                zark::PathText(input.path), 0,
                "picture " + zark::PathText(picture) + " is one of the station files");
          }
          // Known by the file it leads to: a link to an earlier picture is that picture.
          const zark::PathEnd end = zark::ResolvePath(picture);
          if (!end.error && !written.insert(end.path).second) {
            throw zark::EngineFailure(zark::PathText(input.path), 0,
                                      "picture " + zark::PathText(picture) +
                                          " was drawn from an earlier file of the same name");
          }
          zark::ResultFile file(picture);
          file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
          file.Commit();
        }
      } catch (const zark::EngineFailure& failure) {
        std::cerr << failure.what() << '\n';
        failed = true;
        // Pictures still being drawn after a stop are waited for and dropped.
        if (!keepGoing) return false;
      }
      return true;
    });
    return failed ? zark::kExitFailure : zark::kExitSuccess;
  } catch (const std::exception& other) {
    std::cerr << "zark-plot: " << other.what() << '\n';
    return zark::kExitFailure;
  }
}
