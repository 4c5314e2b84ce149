// SPDX-License-Identifier: GPL-3.0-or-later
// The station window. It reads the file once when it opens and keeps the picture data; the
// charts are the ones zark-plot draws, each in a widget of its own, and "Save picture" writes
// the whole picture through a temporary file as zark-plot does.

#include "station_window.h"

#include "calendar.h"
#include "chart_view.h"
#include "engine_failure.h"
#include "file_access.h"
#include "native_path.h"
#include "path_identity.h"
#include "result_file.h"
#include "series_statistics.h"
#include "station_charts.h"
#include "station_checks.h"
#include "station_pictures.h"
#include "stats_run.h"
#include "summary_formats.h"
#include "svg_picture.h"
#include "text_encoding.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

/// The picture that "Save picture" writes, as zark-plot draws it by default.
constexpr QSize kPictureSize(1600, 1200);

// Splits one summary row into its fields at every ';'. For example, "a;b;c" gives three strings,
// and an empty row gives a list of one empty string.
QStringList Split(const std::string& row) {
  return QString::fromStdString(row).split(';');
}

}  // namespace

// The two readings fail apart from each other. A failed check is only kept, and the Warnings tab
// shows it. A failed picture read shows the failure page instead of the charts and leaves
// m_pictures null, so hasPictures() is false and savePicture refuses.
StationWindow::StationWindow(const QByteArray& path, char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window), m_path(path) {
  setObjectName("StationWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  // Takes the name after the last '/': "/data/a.txt" has its slash at 5 and gives "a.txt". A path
  // without '/' is used whole.
  const qsizetype slash = path.lastIndexOf('/');
  m_fileName = ShownPath(slash < 0 ? path : path.mid(slash + 1));
  resize(1240, 860);
  // The checks first, then the pictures: a long record's checks and pictures are never held
  // at once.
  try {
    zark::RecordOptions options;
    options.decimalSeparator = decimalSeparator;
    m_checks = zark::CheckFileInPieces(FileSystemPath(path), options);
    // Turning an empty result into a failure keeps a rule that WarningsPage relies on: when
    // m_checkFailure is unset, m_checks holds at least one station, so front() is valid.
    if (m_checks.empty()) throw zark::EngineFailure(path.toStdString(), 0, "no station in file");
  } catch (const zark::EngineFailure& failure) {
    m_checkFailure = failure;
  }
  try {
    zark::RecordOptions options;
    options.decimalSeparator = decimalSeparator;
    std::vector<zark::StationPictures> stations =
        zark::ReadRecordPictures(FileSystemPath(path), options, true);
    // Counted before the first station is moved out; ShowPictures uses the count to say that only
    // the first of several is shown.
    m_stations = static_cast<int>(stations.size());
    if (stations.empty()) throw zark::EngineFailure(path.toStdString(), 0, "no station in file");
    m_pictures = std::make_unique<zark::StationPictures>(std::move(stations.front()));
  } catch (const zark::EngineFailure& failure) {
    // Returning here skips ShowPictures, so this window gets exactly one layout, the failure
    // page's.
    ShowFailure(ShownText(failure.what()));
    return;
  }
  ShowPictures(decimalSeparator);
}

// m_saving is this window's child, so QObject deletes it only after this wait, once its run has
// ended.
StationWindow::~StationWindow() {
  // A picture being saved reads the pictures: it is let finish before they go.
  if (m_saving) m_saving->wait();
}

// Called only when the pictures could not be read, and then in place of ShowPictures, never after
// it.
void StationWindow::ShowFailure(const QString& text) {
  setWindowTitle(m_fileName + " – cannot be read");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      QStringLiteral("This station file cannot be read:\n\n%1\n\n(file, line, reason)").arg(text),
      this);
  label->setObjectName("lb_Failure");
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  resize(640, 240);
}

// Needs m_pictures set. The title is "name – id", or only the name when the station has no
// identifier.
void StationWindow::ShowPictures(char decimalSeparator) {
  const zark::StationPictures& pictures = *m_pictures;
  const QString name = StationName(pictures);
  const QString id = StationIdentifier(pictures);
  setWindowTitle(id.isEmpty() ? name : name + " – " + id);

  // A station without a name is headed by its file name.
  auto* heading = new QLabel(name.isEmpty() ? m_fileName : name, this);
  heading->setObjectName("lb_StationName");
  heading->setTextFormat(Qt::PlainText);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  QString descriptionText = StationDescription(pictures, m_fileName);
  // The note is added only for files with two or more stations.
  if (m_stations > 1) {
    descriptionText += QStringLiteral(
                           "   ·   the first of %1 stations in the file (zark-plot "
                           "draws each)")
                           .arg(m_stations);
  }
  auto* description = new QLabel(descriptionText, this);
  description->setObjectName("lb_StationDescription");
  description->setTextFormat(Qt::PlainText);

  // The charts where the picture has them: the hydrograph across two of three columns.
  auto* charts = new QGridLayout;
  charts->setSpacing(6);
  struct Place {
    const char* name;
    int row, column, columns;
  };
  // Entry i places built[i]. The hydrograph spans columns 0–1 of row 0, and the flow-duration
  // curve takes column 2 of that row. The other three fill row 1.
  const Place places[kStationCharts] = {{"chart_Hydrograph", 0, 0, 2},
                                        {"chart_FlowDuration", 0, 2, 1},
                                        {"chart_Rating", 1, 0, 1},
                                        {"chart_Completeness", 1, 1, 1},
                                        {"chart_AnnualLoad", 1, 2, 1}};
  std::array<Chart, kStationCharts> built = StationCharts(pictures);
  for (std::size_t i = 0; i < kStationCharts; ++i) {
    auto* view = new ChartView(std::move(built[i]), this);
    view->setObjectName(places[i].name);
    charts->addWidget(view, places[i].row, places[i].column, 1, places[i].columns);
  }
  // With equal stretch on all three columns, the hydrograph's two columns come out twice as wide
  // as any other chart.
  for (int column = 0; column < 3; ++column) charts->setColumnStretch(column, 1);

  // The station's row of the summary file, one value a line.
  auto* summary = ValueTable("tbl_Summary", {"Summary column", "Value"});
  if (!pictures.fromStationFile) {
    summary->setRowCount(1);
    summary->setItem(0, 0, new QTableWidgetItem("The summary is made from station files only."));
  } else {
    try {
      // Rethrows a copy of the stored failure. A failed summary and a missing one both end in the
      // catch below as a one-line message.
      if (pictures.summaryFailure) throw *pictures.summaryFailure;
      if (!pictures.summary) throw zark::EngineFailure(m_path.toStdString(), 0, "no summary");
      const zark::StationDescription& station = pictures.station;
      const zark::SeriesSummary& statistics = *pictures.summary;
      const std::vector<zark::SummaryColumn>& columns = zark::SummaryColumns();
      const QStringList values = Split(
          zark::FormatSummaryRow(station, statistics, m_fileName.toStdString(), decimalSeparator));
      summary->setRowCount(static_cast<int>(columns.size()));
      // Stops at the shorter of the column list and the split row, so a row with fewer fields
      // leaves the last rows' cells empty.
      for (int row = 0; row < static_cast<int>(columns.size()) && row < values.size(); ++row) {
        const zark::SummaryColumn& column = columns[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(QString::fromStdString(column.sedName));
        // The CSV's name of the column, and its unit.
        name->setToolTip(QString::fromStdString(
            column.csvName + (column.unit.empty() ? std::string() : ", " + column.unit)));
        summary->setItem(row, 0, name);
        auto* value = new QTableWidgetItem(values[row]);
        value->setToolTip(values[row]);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        summary->setItem(row, 1, value);
      }
    } catch (const zark::EngineFailure& failure) {
      summary->setRowCount(1);
      summary->setItem(0, 0, new QTableWidgetItem(ShownText(failure.what())));
    }
  }
  summary->resizeColumnsToContents();

  // Beside the summary: the statistics of zark-stats, and the warnings of zark-check.
  auto* values = new QTabWidget(this);
  values->setObjectName("tab_StationValues");
  values->addTab(summary, "Summary");
  values->addTab(StatisticsTable(pictures), "Statistics");
  QWidget* warnings = WarningsPage();
  values->addTab(warnings, warnings->windowTitle());
  // The width is taken from the text width of that column name, so it grows with the font. It is
  // twice that width plus 60 pixels.
  values->setFixedWidth(summary->fontMetrics().horizontalAdvance("load_amle_se_t_d") * 2 + 60);

  auto* save = new QPushButton("Save picture…", this);
  save->setObjectName("bt_SavePicture");
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &StationWindow::bt_SavePicture_Click);
  // Kept so that startSavingPicture can disable the button. It stays null in a failure window,
  // which is why every use checks it.
  m_save = save;

  auto* body = new QHBoxLayout;
  body->addLayout(charts, 1);
  body->addWidget(values);
  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(description);
  layout->addLayout(body, 1);
  layout->addLayout(commands);
}

QTableWidget* StationWindow::StatisticsTable(const zark::StationPictures& pictures) {
  const std::vector<std::string> names = zark::StatsTable::ColumnNames(false);
  const std::vector<std::string> cells =
      zark::StatsTable::StationCells(m_fileName.toStdString(), pictures.stats);
  auto* table = ValueTable("tbl_Statistics", {"Statistic", "Value"});
  // Records too long to compute statistics for get one explanatory row instead of the table.
  if (pictures.statsLeftOut) {
    table->setRowCount(1);
    table->setItem(0, 0,
                   new QTableWidgetItem("Not computed here for records over 1000 years or "
                                        "366,000 lines: see zark-stats"));
    return table;
  }
  // The file, identifier and name are in the window's heading already.
  constexpr std::size_t kFirst = 3;
  // With 10 column names this makes 7 rows, and name k goes to row k − 3.
  table->setRowCount(static_cast<int>(names.size() - kFirst));
  for (std::size_t k = kFirst; k < names.size() && k < cells.size(); ++k) {
    const int row = static_cast<int>(k - kFirst);
    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(names[k])));
    // An empty statistic shows as a dash, never as a blank cell.
    const QString text = cells[k].empty() ? QStringLiteral("–") : QString::fromStdString(cells[k]);
    auto* value = new QTableWidgetItem(text);
    value->setToolTip(text);
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, 1, value);
  }
  table->resizeColumnsToContents();
  return table;
}

// The page's windowTitle becomes the tab's label. It stays "Warnings" when the checks failed and
// gains the warning count when they succeeded.
QWidget* StationWindow::WarningsPage() {
  auto* page = new QWidget(this);
  page->setObjectName("page_Warnings");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* completeness = new QLabel(page);
  completeness->setObjectName("lb_Completeness");
  completeness->setTextFormat(Qt::PlainText);
  completeness->setWordWrap(true);
  auto* table = ValueTable("tbl_Warnings", {"Line", "Kind", "Message"});
  layout->addWidget(completeness);
  layout->addWidget(table, 1);
  page->setWindowTitle("Warnings");
  try {
    // Rethrows the check failure kept by the constructor, so it reaches the same catch as any
    // other failure here.
    if (m_checkFailure) throw *m_checkFailure;
    const std::vector<zark::StationCheck>& checks = m_checks;
    const zark::StationCheck& check = checks.front();
    const zark::Completeness& days = check.period;
    // Gives a share of the period's days as a percentage with one decimal: 292 of 365 days gives
    // "80.0". The max with 1 keeps an empty period from dividing by zero.
    const auto share = [&](long count) {
      return QString::number(
          100.0 * static_cast<double>(count) / static_cast<double>(std::max(days.daysInPeriod, 1L)),
          'f', 1);
    };
    completeness->setText(
        days.daysInPeriod == 0
            ? QStringLiteral("No line with a calendar date.")
            : QStringLiteral("%1 to %2, %3 days: Q on %4 %, C on %5 %, L on %6 % of them; "
                             "%7 gaps without Q, the longest %8 days.")
                  .arg(QString::fromStdString(zark::IsoDate(days.firstDay)),
                       QString::fromStdString(zark::IsoDate(days.lastDay)))
                  .arg(days.daysInPeriod)
                  .arg(share(days.daysQ), share(days.daysC), share(days.daysL))
                  .arg(days.gaps)
                  .arg(days.longestGapDays));
    // The tab title below uses check.warningCount, not this row count.
    table->setRowCount(static_cast<int>(check.warnings.size()));
    for (std::size_t k = 0; k < check.warnings.size(); ++k) {
      const zark::StationWarning& warning = check.warnings[k];
      const int row = static_cast<int>(k);
      auto* line = new QTableWidgetItem(QString::number(warning.line));
      line->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(row, 0, line);
      table->setItem(row, 1, new QTableWidgetItem(zark::WarningKindName(warning.kind)));
      auto* message = new QTableWidgetItem(QString::fromStdString(zark::ToUtf8(warning.message)));
      message->setToolTip(message->text());
      table->setItem(row, 2, message);
    }
    page->setWindowTitle(QStringLiteral("Warnings (%1)").arg(check.warningCount));
  } catch (const zark::EngineFailure& failure) {
    completeness->setText(ShownText(failure.what()));
  }
  table->resizeColumnsToContents();
  return page;
}

// Makes a read-only table with whole-row selection and no row numbers. Each row is one line tall
// (the font height plus 4), and the last column stretches.
QTableWidget* StationWindow::ValueTable(const char* name, const QStringList& headers) {
  auto* table = new QTableWidget(this);
  table->setObjectName(name);
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setWordWrap(false);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  return table;
}

// Runs on the saving thread, so it only reads the window's state. The order matters: no pictures,
// then the station file itself, then drawing, then writing. Each failure returns its text, and
// success returns empty.
QString StationWindow::savePicture(const QString& file) const {
  if (!m_pictures) return QStringLiteral("the station file could not be read");
  const PictureFormat format =
      file.endsWith(".svg", Qt::CaseInsensitive) ? PictureFormat::kSvg : PictureFormat::kPng;
  // Compares files, not spellings, so no spelling of the station's own path can overwrite the
  // record. The check is made before any drawing.
  if (zark::SameFile(FileSystemPath(NativePathOf(file)), FileSystemPath(m_path))) {
    return file + QStringLiteral(": is the station file itself");
  }
  const RenderedPicture picture =
      RenderStationPicture(*m_pictures, m_fileName, kPictureSize, format);
  if (!picture.failure.isEmpty()) return file + QStringLiteral(": ") + picture.failure;
  const QByteArray& bytes = picture.bytes;
  try {
    zark::ResultFile result(FileSystemPath(NativePathOf(file)));
    result.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Only Commit makes the new file final; a Write that throws never reaches it.
    result.Commit();
  } catch (const zark::EngineFailure& failure) {
    return ShownText(failure.what());
  }
  return {};
}

void StationWindow::bt_SavePicture_Click() {
  const QFileInfo station(ShownPath(m_path));
  QString filter;
  // Suggests the station's directory and name with ".png": "/d/x.tar.txt" gives "/d/x.tar.png".
  // SVG is offered only where CanWriteSvg allows it.
  QString file = QFileDialog::getSaveFileName(
      this, "Save picture", station.dir().filePath(station.completeBaseName() + ".png"),
      CanWriteSvg() ? "PNG picture (*.png);;SVG picture (*.svg)" : "PNG picture (*.png)", &filter);
  if (file.isEmpty()) return;
  // Adds an extension only to a name without one, taken from the chosen filter: "plot" with the
  // SVG filter becomes "plot.svg". A name such as "plot.jpg" is kept and written as PNG.
  if (QFileInfo(file).suffix().isEmpty()) file += filter.startsWith("SVG") ? ".svg" : ".png";
  // A single-shot connection disconnects after its first pictureSaved, so each click's handler
  // reports only that click's save.
  connect(
      this, &StationWindow::pictureSaved, this,
      [this](const QString&, const QString& failure) {
        if (!failure.isEmpty()) {
          QMessageBox::warning(this, "Save picture", "The picture was not saved:\n" + failure);
        }
      },
      Qt::SingleShotConnection);
  startSavingPicture(file);
}

void StationWindow::startSavingPicture(const QString& file) {
  if (m_saving) return;
  // Shared by the worker, which writes it, and the finished handler, which reads it. The handler
  // runs only after the thread has finished, so the two never touch it at once.
  auto failure = std::make_shared<QString>();
  m_saving = QThread::create([this, file, failure] { *failure = savePicture(file); });
  // The window's child: one closed while the picture is saved waits for it, then deletes it.
  m_saving->setParent(this);
  if (m_save) {
    m_save->setEnabled(false);
    m_save->setText("Saving picture…");
  }
  setCursor(Qt::BusyCursor);
  // With this as context, the handler runs on the window's thread. m_saving is cleared before the
  // signal, so a receiver of pictureSaved can already start another save.
  connect(m_saving, &QThread::finished, this, [this, file, failure] {
    m_saving->deleteLater();
    m_saving = nullptr;
    if (m_save) {
      m_save->setEnabled(true);
      m_save->setText("Save picture…");
    }
    unsetCursor();
    Q_EMIT pictureSaved(file, *failure);
  });
  // Started only after the finished connection is made, so the thread cannot finish unobserved.
  m_saving->start();
}
