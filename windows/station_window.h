// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_failure.h"
#include "station_checks.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class ChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

namespace zark {
struct StationPictures;
}

/// The pictures of one station file (or a delimited table, USGS RDB or GRDC file; of one of
/// several sites, the first): the daily hydrograph, the flow-duration curve, the
/// sediment rating curve, completeness by year and the annual load; beside them in tabs the
/// station's summary values, its statistics and the checks' warnings with its completeness;
/// and a command that saves the picture as PNG or, where the build has Qt Svg, SVG. A file that
/// cannot be read shows why.
class StationWindow : public QWidget {
  Q_OBJECT
public:
  /// Reads the station file that the file system spells `path`. `decimalSeparator` is the one
  /// the summary values are written with.
  StationWindow(const QByteArray& path, char decimalSeparator, QWidget* parent = nullptr);
  ~StationWindow() override;

  /// The station file, as the file system spells it.
  QByteArray path() const { return m_path; }
  /// Whether the file was read; otherwise the window shows why not.
  bool hasPictures() const { return m_pictures != nullptr; }
  /// Writes the picture to `file`, as SVG when its name ends in ".svg" (which fails where the
  /// build has no SVG), else as PNG. Gives the failure's text, empty on success. An earlier file
  /// there stays until the picture is whole.
  QString savePicture(const QString& file) const;
  /// The same on a thread of its own, so that the window stays responsive while a long record
  /// is drawn; Save picture… is disabled meanwhile, and pictureSaved tells the outcome. Does
  /// nothing while a picture is being saved.
  void startSavingPicture(const QString& file);
  /// Whether a picture is being saved.
  bool savingPicture() const { return m_saving != nullptr; }

Q_SIGNALS:
  /// A picture started by startSavingPicture is saved (`failure` empty) or not.
  void pictureSaved(const QString& file, const QString& failure);

private:
  void bt_SavePicture_Click();
  void ShowPictures(char decimalSeparator);
  void ShowFailure(const QString& text);
  QTableWidget* StatisticsTable(const zark::StationPictures& pictures);
  QWidget* WarningsPage();
  QTableWidget* ValueTable(const char* name, const QStringList& headers);

  QByteArray m_path;
  QString m_fileName;
  std::unique_ptr<zark::StationPictures> m_pictures;  ///< of the file's first station
  int m_stations = 0;                                 ///< stations in the file
  /// The file's checks (a station file read a piece at a time), or why it could not be checked.
  std::vector<zark::StationCheck> m_checks;
  std::optional<zark::EngineFailure> m_checkFailure;
  QThread* m_saving = nullptr;  ///< the picture being saved
  QPushButton* m_save = nullptr;
};
