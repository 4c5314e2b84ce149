// SPDX-License-Identifier: GPL-3.0-or-later
// zark-plot as a user runs it: the real binary, the pictures it writes, stderr and exit status.

#include "calculation_run.h"
#include "tool_paths.h"
#include "tool_run.h"

#include <QImage>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

namespace zark {
namespace {

using testing::DatedLine;
using testing::StationHeader;

using testing::Outcome;

/// A station of `days` days from 1990-01-01 on, its discharge following a yearly wave scaled
/// by `scale`, concentration rising with it, a few days missing.
std::string Station(const std::string& name, int days, double scale) {
  // Builds the text as a header and then one dated line a day. Example with 800 days: day index
  // 730 is 1992-01-01, 761 is 1992-02-01, 790 is 1992-03-01 because 1992 has a 29th of February,
  // and the last index, 799, is 1992-03-10.
  std::string text = StationHeader(name);
  int year = 1990;
  int month = 1;
  int day = 1;
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int i = 0; i < days; ++i) {
    // The slow sine repeats about every 365 days (2π / 0.0172), and the fast one adds short swings
    // of half its height. For example, day 0 gives q = 1.2 × scale.
    const double q = scale * (1.2 + std::sin(i * 0.0172) + 0.5 * std::sin(i * 0.31));
    // Discharge is written as -99, a missing day, on days 5, 42, 79 and so on, every 37 days.
    const std::string qText = i % 37 == 5 ? "-99" : std::to_string(q);
    // Concentration is missing on days 3, 26, 49 and so on. Otherwise it is 3·q^0.8, so it rises
    // with discharge, while the third value (q × 0.5) is never missing.
    const std::string cText = i % 23 == 3 ? "-99" : std::to_string(3 * std::pow(q, 0.8));
    text += DatedLine(year, month, day, qText, cText, std::to_string(q * 0.5));
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // A leap February gets one day more, since the bool adds 1. The rule is the Gregorian one:
    // divisible by 4, but not by 100 unless also by 400.
    if (++day > monthDays[month - 1] + (month == 2 && leap)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  return text;
}

class ZarkPlot : public testing::ToolTest {
protected:
  /// Runs the tool in the test directory with `arguments` (shell words).
  Outcome Run(const std::string& arguments, const std::string& before = "") {
    // `before` goes ahead of the env command, so a shell step such as a ulimit applies to the tool
    // as well. Unsetting DISPLAY runs the tool without an X display, and LC_ALL=C keeps its
    // messages in the untranslated form that the tests compare.
    return RunTool(ZARK_PLOT, arguments, before + "env -u DISPLAY LC_ALL=C");
  }

  /// The names in a directory of the test, in order.
  std::vector<std::string> Names(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / directory)) {
      names.push_back(entry.path().filename().string());
    }
    // The iteration order of a directory is unspecified, so the names are sorted before they are
    // compared with sorted lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Counts the distinct colours at every third pixel in each direction, which is 534 × 400 samples
  // for 1600 × 1200. A blank or nearly blank picture gives only a few colours.
  static int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
  }
};

TEST_F(ZarkPlot, DrawsOnePictureAStationAtTheAskedSize) {
  Write("a.txt", Station("ALPHA RIVER", 800, 1));
  Write("b.txt", Station("BETA RIVER", 1500, 20));
  struct Case {
    std::string options;
    int width;
    int height;
  };
  // No --size gives 1600 × 1200, and the separator between width and height may be x or X.
  const Case cases[] = {
      {"", 1600, 1200},
      {"--size 1200x900", 1200, 900},
      {"--size 800X600 --jobs 1", 800, 600},
  };
  for (const Case& c : cases) {
    // Each case writes both stations into out, which the tool creates, and removes that directory
    // at the end so that the next case lists only its own pictures.
    const Outcome outcome = Run(c.options + " -o out a.txt b.txt");
    EXPECT_EQ(outcome.status, 0) << c.options;
    EXPECT_EQ(outcome.err, "") << c.options;
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"a.png", "b.png"}));
    const QImage a(QString::fromStdString((dir / "out" / "a.png").string()), "PNG");
    const QImage b(QString::fromStdString((dir / "out" / "b.png").string()), "PNG");
    EXPECT_EQ(a.size(), QSize(c.width, c.height)) << c.options;
    EXPECT_EQ(b.size(), QSize(c.width, c.height)) << c.options;
    // A real picture, and each station's own.
    EXPECT_GT(Colours(a), 50) << c.options;
    // QImage compares pixels, so stations with different data must give pictures that differ.
    EXPECT_NE(a, b) << c.options;
    std::filesystem::remove_all(dir / "out");
  }

  // SVG: the same picture as vector graphics, its view box the asked size.
  ASSERT_EQ(Run("--format svg --size 1000x800 a.txt").status, 0);
  const std::string svg = Read(dir / "a.svg");
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 100);
  EXPECT_NE(svg.find("viewBox=\"0 0 1000 800\""), std::string::npos);
  EXPECT_NE(svg.find("ALPHA RIVER"), std::string::npos);
}

TEST_F(ZarkPlot, EveryTextOfTheFileIsEscapedInSvg) {
  // The name holds markup, an ampersand, CR, VT, ESC and a NUL. It is appended as a char so that
  // the NUL and the "x" after it stay in the string.
  const std::string name =
      std::string("</title><script>alert(1)</script><title> AT&T \r\v\x1b") + '\0' + "x";
  Write("a.txt", Station(name, 100, 1));
  Write("b&<c>.txt", Station("B", 100, 1));
  // Single quotes keep the shell from reading & and < in the file name.
  ASSERT_EQ(Run("--format svg a.txt 'b&<c>.txt'").status, 0);
  for (const char* picture : {"a.svg", "b&<c>.svg"}) {
    QXmlStreamReader svg(QByteArray::fromStdString(Read(dir / picture)));
    QStringList elements;
    QString title;
    while (!svg.atEnd()) {
      if (svg.readNext() != QXmlStreamReader::StartElement) continue;
      elements << svg.name().toString();
      if (svg.name() == QStringLiteral("title")) title = svg.readElementText();
    }
    // A name written unescaped would either break the XML or add elements, so the file must parse
    // and contain no script and only one title.
    EXPECT_FALSE(svg.hasError()) << picture << ": " << svg.errorString().toStdString();
    EXPECT_FALSE(elements.contains("script")) << picture;
    EXPECT_EQ(elements.count("title"), 1) << picture;
    if (picture == std::string("a.svg")) {
      // The markup and the ampersand come back as text. Each of the four control characters (CR,
      // VT, ESC, NUL) becomes U+FFFD, and the "x" after the NUL is kept.
      EXPECT_EQ(title, QString::fromUtf8("</title><script>alert(1)</script><title> AT&T "
                                         "\uFFFD\uFFFD\uFFFD\uFFFDx"));
    }
  }
}

TEST_F(ZarkPlot, ADirectoryStandsForItsStationFilesNotForSummariesOrPictures) {
  std::filesystem::create_directory(dir / "in");
  Write("in/a.txt", Station("ALPHA", 400, 1));
  Write("in/b.dat", Station("BETA", 400, 2));
  // This file holds only the summary header. It is not a station, and the run must leave it out
  // rather than fail.
  Write("in/zark.sed", SummaryHeaderLine + "\r\n");
  // Pictures written into the directory they are drawn from are left out the next time.
  for (int run = 0; run < 2; ++run) {
    const Outcome outcome = Run("-o in in");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
  ASSERT_EQ(Run("-o in --format svg in").status, 0);
  EXPECT_EQ(Run("-o in in").status, 0);
  // After PNG, SVG and PNG runs over the same directory, only the two stations' pictures exist in
  // both formats, and nothing is drawn from zark.sed or from an earlier picture.
  EXPECT_EQ(Names("in"), (std::vector<std::string>{"a.png", "a.svg", "a.txt", "b.dat", "b.png",
                                                   "b.svg", "zark.sed"}));
}

TEST_F(ZarkPlot, FailuresNameFileAndLineAndKeepGoingGoesOn) {
  Write("a.txt", Station("ALPHA", 100, 1));
  Write("b.txt", Station("BETA", 100, 1) + "7 1990 4 11 1 2 0 3\r\n");
  // This line ends with a space but has ten fields.
  Write("c.txt", Station("GAMMA", 100, 1) + "7 1990 4 11 1 2 0 3 4 5 \r\n");
  Write("d.txt", Station("DELTA", 100, 1));
  const std::string bFailure = "b.txt:110: data line does not end with a space\n";
  const std::string cFailure = "c.txt:110: data line has more than nine fields\n";
  struct Case {
    std::string options;
    std::string err;
    std::vector<std::string> pictures;
  };
  const Case cases[] = {
      {"--jobs 1", bFailure, {"a.png"}},
      {"--jobs 3", bFailure, {"a.png"}},
      {"--jobs 1 --keep-going", bFailure + cFailure, {"a.png", "d.png"}},
      {"--jobs 4 --keep-going", bFailure + cFailure, {"a.png", "d.png"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "out");
    const Outcome outcome = Run(c.options + " -o out a.txt b.txt c.txt d.txt");
    EXPECT_EQ(outcome.status, 1) << c.options;
    EXPECT_EQ(outcome.err, c.err) << c.options;
    EXPECT_EQ(Names("out"), c.pictures) << c.options;
  }

  // A missing input is reported with the system's reason, and with --keep-going a.txt is still
  // drawn.
  const Outcome missing = Run("--keep-going -o out missing.txt a.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "missing.txt: cannot open: No such file or directory\n");
}

TEST_F(ZarkPlot, NoPictureReplacesAStationFileOrAnEarlierPicture) {
  std::filesystem::create_directory(dir / "sub");
  Write("a.txt", Station("ALPHA", 100, 1));
  Write("sub/a.txt", Station("ALPHA TOO", 100, 2));
  const std::string station = Station("PNG NAMED", 100, 3);
  Write("x.txt", Station("EX", 100, 1));
  Write("x.png", station);
  // Without -o both a.txt files map to ./a.png, so the second one is refused. x.txt and x.png both
  // map to ./x.png, which is itself an input, so both are refused.
  const Outcome outcome = Run("--keep-going a.txt sub/a.txt x.txt x.png");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "sub/a.txt: picture ./a.png was drawn from an earlier file of the same name\n"
            "x.txt: picture ./x.png is one of the station files\n"
            "x.png: picture ./x.png is one of the station files\n");
  // The station text saved as x.png stays byte for byte.
  EXPECT_EQ(Read(dir / "x.png"), station);
  EXPECT_EQ(Names("."), (std::vector<std::string>{"a.png", "a.txt", "sub", "x.png", "x.txt"}));
}

TEST_F(ZarkPlot, NoSpellingOfAPictureLeadsToAStationFileOrAnEarlierPicture) {
  std::filesystem::create_directory(dir / "pics");
  const std::string station = Station("ALPHA", 100, 1);
  Write("a.txt", station);
  Write("b.txt", Station("BETA", 100, 2));
  Write("c.txt", Station("GAMMA", 100, 3));
  // A picture name that is a link to nowhere: text rules would drop `nox/..` and land on a.txt.
  std::filesystem::create_symlink("nox/../../a.txt", dir / "pics" / "a.png");
  // A picture that is a link to another picture of the same run.
  std::filesystem::create_symlink("b.png", dir / "pics" / "c.png");
  // The system resolves the dangling link through the missing `nox`, so creating pics/a.png fails
  // and a.txt is not touched. Writing pics/c.png would go through the link to b.png, so c.txt is
  // refused as a second picture of the same name.
  const Outcome outcome = Run("--keep-going -o pics a.txt b.txt c.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "pics/a.png: cannot create result file: No such file or directory\n"
            "c.txt: picture pics/c.png was drawn from an earlier file of the same name\n");
  EXPECT_EQ(Read(dir / "a.txt"), station);
  EXPECT_TRUE(QImage(QString::fromStdString((dir / "pics" / "b.png").string())).width() > 0);
  // The picture of b is intact, and the link stays a link.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "pics" / "a.png"));
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit too small for the picture: the run fails with the reason and the
// earlier picture stays, instead of a picture of no bytes or a run that never ends.
TEST_F(ZarkPlot, APictureThatCannotBeDrawnReplacesNothing) {
  Write("a.txt", Station("ALPHA", 400, 1));
  // A normal run first gives an earlier picture to compare against.
  ASSERT_EQ(Run("a.txt").status, 0);
  const std::string earlier = Read(dir / "a.png");
  // The shell limits the address space before the tool starts, so allocating the 8000 × 8000
  // picture fails.
  const Outcome outcome = Run("--size 8000x8000 a.txt", "ulimit -v 340000 && ");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "a.txt: not enough memory for a picture of 8000 × 8000 pixels\n");
  EXPECT_EQ(Read(dir / "a.png"), earlier);
  // No temporary or partial file is left beside the input and the earlier picture.
  EXPECT_EQ(Names("."), (std::vector<std::string>{"a.png", "a.txt"}));
}
#endif

TEST_F(ZarkPlot, ReadsPositionsWithTheDecimalSeparatorThatTheSummaryReads) {
  std::string station = Station("COMMA", 100, 1);
  station.replace(station.find("450000"), 6, "403512,5");
  Write("a.txt", station);
  const Outcome point = Run("a.txt");
  // With the default point separator, "403512,5" is not a whole number. With --decimal-separator ,
  // it is read.
  EXPECT_EQ(point.status, 1);
  EXPECT_EQ(point.err, "a.txt:4: latitude is not a whole number\n");
  EXPECT_EQ(Run("--decimal-separator , a.txt").status, 0);
  EXPECT_EQ(Names("."), (std::vector<std::string>{"a.png", "a.txt"}));
}

// Lines whose date is no calendar day are left out of the charts and counted in a note; the
// station is still drawn. A constant discharge gets no rating curve.
TEST_F(ZarkPlot, DrawsAStationWithLinesWithoutACalendarDate) {
  // Month 13 and February 30 are no calendar days. The station still gets 100 good days.
  Write("a.txt", Station("ALPHA", 100, 1) + DatedLine(1990, 13, 1, "1", "2", "3") +
                     DatedLine(1990, 2, 30, "1", "2", "3"));
  std::string flat = testing::StationHeader("FLAT");
  for (int day = 1; day <= 20; ++day)
    flat += DatedLine(1990, 1, day, "1.005", std::to_string(day), "1");
  Write("flat.txt", flat);
  const Outcome outcome = Run("--format svg a.txt flat.txt");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_NE(Read(dir / "a.svg").find("2 lines without a calendar date left out"),
            std::string::npos);
  const std::string flatPicture = Read(dir / "flat.svg");
  EXPECT_EQ(flatPicture.find("Least-squares fit"), std::string::npos);
  // Neither the fit's legend nor its R² is drawn for the flat station.
  EXPECT_EQ(flatPicture.find("R²"), std::string::npos);
}

TEST_F(ZarkPlot, DrawsOtherFormatsAndEachSiteOfAnRdbFile) {
  // Two sites are named in the header comments. The second site number holds "../", and both sites
  // share one data table.
  std::string rdb =
      "#    USGS 01 FIRST CREEK\n#    USGS ../x SECOND CREEK\n"
      "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_00060_00003_cd\n5s\t15s\t20d\t14n\t10s\n";
  for (const char* site : {"01", "../x"}) {
    for (int day = 1; day <= 9; ++day) {
      // Each site gets nine days, 2001-01-01 to 2001-01-09, with values 10 to 90 and the code A.
      rdb += std::string("USGS\t") + site + "\t2001-01-0" + std::to_string(day) + "\t" +
             std::to_string(day * 10) + "\tA\n";
    }
  }
  Write("sites.rdb", rdb);
  // A semicolon CSV whose values use a decimal comma, read here because of --decimal-separator ,.
  Write("flow.csv", "date;discharge\n2001-01-01;1,5\n2001-01-02;2,5\n");
  Write("notes.txt", "name,value\nx,1\n");
  const Outcome outcome =
      Run("--format svg --keep-going --decimal-separator , -o out sites.rdb flow.csv notes.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "notes.txt: no station file, CSV, RDB or GRDC header\n");
  // A site number never leads a picture out of its directory.
  EXPECT_EQ(Names("out"), (std::vector<std::string>{"flow.svg", "sites_.._x.svg", "sites_01.svg"}));
  EXPECT_NE(Read(dir / "out/sites_01.svg").find("FIRST CREEK"), std::string::npos);
  EXPECT_NE(Read(dir / "out/sites_.._x.svg").find("SECOND CREEK"), std::string::npos);
  EXPECT_NE(Read(dir / "out/flow.svg").find("2001-01-01 to 2001-01-02"), std::string::npos);
}

TEST_F(ZarkPlot, UsageErrorsEndWithStatusTwoAndDrawNothing) {
  Write("a.txt", Station("ALPHA", 100, 1));
  // The cases are: widths and heights just below the smallest accepted (800 × 600) or above 8000,
  // a size with one or three numbers or none, an unknown format, zero jobs, a separator that is
  // refused, and an unknown option.
  const std::string cases[] = {
      "",  // no path
      "--size 799x600 a.txt",
      "--size 800x599 a.txt",
      "--size 800x8001 a.txt",
      "--size 1600 a.txt",
      "--size 1600x1200x3 a.txt",
      "--size x a.txt",
      "--format gif a.txt",
      "--jobs 0 a.txt",
      "--decimal-separator ';' a.txt",
      "--no-such-option a.txt",
  };
  for (const std::string& arguments : cases) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_NE(outcome.err, "") << arguments;
  }
  EXPECT_EQ(Run("--help").status, 0);
  // None of the refused runs, and not --help either, wrote a picture.
  EXPECT_EQ(Names("."), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace zark
