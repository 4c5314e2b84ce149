// The station window. It reads the file once when it opens and keeps the picture data; the
// charts are the ones zark-plot draws, each in a widget of its own, and "Save picture" writes
// the whole picture through a temporary file as zark-plot does.

#include "station_window.h"

#include "chart_view.h"
#include "engine_failure.h"
#include "file_access.h"
#include "path_identity.h"
#include "result_file.h"
#include "series_statistics.h"
#include "station_charts.h"
#include "station_pictures.h"
#include "summary_formats.h"
#include "text_encoding.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

/// The picture that "Save picture" writes, as zark-plot draws it by default.
constexpr QSize kPictureSize(1600, 1200);

QStringList Split(const std::string& row) {
  return QString::fromStdString(row).split(';');
}

}  // namespace

StationWindow::StationWindow(const QByteArray& path, char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window), m_path(path) {
  setObjectName("StationWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  const qsizetype slash = path.lastIndexOf('/');
  m_fileName = QFile::decodeName(slash < 0 ? path : path.mid(slash + 1));
  resize(1240, 860);
  try {
    m_pictures = std::make_unique<zark::StationPictures>(
        zark::ReadStationPictures(path.toStdString(), decimalSeparator));
  } catch (const zark::EngineFailure& failure) {
    ShowFailure(QFile::decodeName(QByteArray::fromStdString(failure.what())));
    return;
  }
  ShowPictures(decimalSeparator);
}

StationWindow::~StationWindow() = default;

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

void StationWindow::ShowPictures(char decimalSeparator) {
  const zark::StationPictures& pictures = *m_pictures;
  const QString name = StationName(pictures);
  const QString id = StationIdentifier(pictures);
  setWindowTitle(id.isEmpty() ? name : name + " – " + id);

  auto* heading = new QLabel(name.isEmpty() ? m_fileName : name, this);
  heading->setObjectName("lb_StationName");
  heading->setTextFormat(Qt::PlainText);
  QFont headingFont = heading->font();
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  auto* description = new QLabel(StationDescription(pictures, m_fileName), this);
  description->setObjectName("lb_StationDescription");
  description->setTextFormat(Qt::PlainText);

  auto* charts = new QGridLayout;
  charts->setSpacing(6);
  const char* names[] = {"chart_Hydrograph", "chart_FlowDuration", "chart_Rating",
                         "chart_Completeness"};
  std::array<Chart, 4> built = StationCharts(pictures);
  for (int i = 0; i < 4; ++i) {
    auto* view = new ChartView(std::move(built[static_cast<std::size_t>(i)]), this);
    view->setObjectName(names[i]);
    charts->addWidget(view, i / 2, i % 2);
  }

  // The station's row of the summary file, one value a line.
  auto* summary = new QTableWidget(this);
  summary->setObjectName("tbl_Summary");
  summary->setColumnCount(2);
  summary->setHorizontalHeaderLabels({"Summary column", "Value"});
  summary->verticalHeader()->hide();
  summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
  summary->setSelectionBehavior(QAbstractItemView::SelectRows);
  summary->horizontalHeader()->setStretchLastSection(true);
  summary->setWordWrap(false);
  summary->verticalHeader()->setDefaultSectionSize(summary->fontMetrics().height() + 4);
  try {
    zark::StationFile station = pictures.station;
    const std::string path = m_path.toStdString();
    const zark::SeriesSummary statistics =
        zark::ComputeSeriesSummary(station, path, decimalSeparator);
    const QStringList columns = Split(zark::SummaryHeaderLine);
    const QStringList values = Split(
        zark::FormatSummaryRow(station, statistics, m_fileName.toStdString(), decimalSeparator));
    summary->setRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < columns.size() && row < values.size(); ++row) {
      summary->setItem(row, 0, new QTableWidgetItem(columns[row]));
      auto* value = new QTableWidgetItem(values[row]);
      value->setToolTip(values[row]);
      value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      summary->setItem(row, 1, value);
    }
  } catch (const zark::EngineFailure& failure) {
    summary->setRowCount(1);
    summary->setItem(0, 0, new QTableWidgetItem(QString::fromStdString(failure.what())));
  }
  summary->resizeColumnsToContents();
  summary->setFixedWidth(summary->fontMetrics().horizontalAdvance("SSYstd_(T/qkm/a)") * 2 + 40);

  auto* save = new QPushButton("Save picture…", this);
  save->setObjectName("bt_SavePicture");
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &StationWindow::bt_SavePicture_Click);

  auto* body = new QHBoxLayout;
  body->addLayout(charts, 1);
  body->addWidget(summary);
  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(description);
  layout->addLayout(body, 1);
  layout->addLayout(commands);
}

QString StationWindow::savePicture(const QString& file) const {
  if (!m_pictures) return QStringLiteral("the station file could not be read");
  const PictureFormat format =
      file.endsWith(".svg", Qt::CaseInsensitive) ? PictureFormat::kSvg : PictureFormat::kPng;
  if (zark::SameFile(QFile::encodeName(file).toStdString(), m_path.toStdString())) {
    return file + QStringLiteral(": is the station file itself");
  }
  const RenderedPicture picture =
      RenderStationPicture(*m_pictures, m_fileName, kPictureSize, format);
  if (!picture.failure.isEmpty()) return file + QStringLiteral(": ") + picture.failure;
  const QByteArray& bytes = picture.bytes;
  try {
    zark::ResultFile result(QFile::encodeName(file).toStdString());
    result.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    result.Commit();
  } catch (const zark::EngineFailure& failure) {
    return QFile::decodeName(QByteArray::fromStdString(failure.what()));
  }
  return {};
}

void StationWindow::bt_SavePicture_Click() {
  const QFileInfo station(QFile::decodeName(m_path));
  QString filter;
  QString file = QFileDialog::getSaveFileName(
      this, "Save picture", station.dir().filePath(station.completeBaseName() + ".png"),
      "PNG picture (*.png);;SVG picture (*.svg)", &filter);
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += filter.startsWith("SVG") ? ".svg" : ".png";
  const QString failure = savePicture(file);
  if (!failure.isEmpty()) {
    QMessageBox::warning(this, "Save picture", "The picture was not saved:\n" + failure);
  }
}
