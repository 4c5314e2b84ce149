// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class Frame;
class QLabel;
class QPushButton;

/// The information window: what the program is for and whom to contact. Its OK button
/// closes and deletes it.
class Info : public QWidget {
  Q_OBJECT
public:
  explicit Info(QWidget* parent = nullptr);

  /// The information text: title and version, credit, purpose and web address, contact.
  static QString InformationText();

private:
  void bt_Info_Click();

  Frame* frm_Information;
  QLabel* lb_Information;
  QPushButton* bt_Info;
};
