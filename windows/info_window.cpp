// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_window.h"

#include "frame.h"
#include "twips.h"
#include "window_fonts.h"

#include <QLabel>
#include <QPushButton>

// The parts are joined by three spaces, not line breaks; the word-wrapping label breaks the text
// to its own width.
QString Info::InformationText() {
  const QString gap = "   ";
  return QString("ZARK Sediment-Database Reader 1.1") + gap + ZARK_CREDIT + gap +
         "Purpose is the analysis of data from the ZARK Sediment-Database " + ZARK_WEB_ADDRESS +
         gap + ZARK_CONTACT_ADDRESS;
}

Info::Info(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Info");
  // Closing deletes the window, so Main's QPointer to it turns null and the next Info click builds
  // a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("ZARK Sediment-Database Reader");
  setFont(RegularFont());
  resize(TwipsSize(3888, 2352));
  move(Twips(5940), Twips(4740));

  frm_Information = new Frame("Information", this);
  frm_Information->setObjectName("frm_Information");
  frm_Information->setFont(BoldFont());
  frm_Information->setGeometry(TwipsRect(240, 120, 3375, 1575));

  // As a child of the frame, the label is placed in the frame's coordinates, not the window's.
  lb_Information = new QLabel(InformationText(), frm_Information);
  lb_Information->setObjectName("lb_Information");
  lb_Information->setFont(RegularFont());
  lb_Information->setWordWrap(true);
  lb_Information->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lb_Information->setGeometry(TwipsRect(360, 240, 2895, 1215));

  bt_Info = new QPushButton("OK", this);
  bt_Info->setObjectName("bt_Info");
  bt_Info->setFont(RegularFont());
  bt_Info->setAutoDefault(false);
  bt_Info->setGeometry(TwipsRect(1440, 1800, 1092, 372));
  connect(bt_Info, &QPushButton::clicked, this, &Info::bt_Info_Click);
  // Focus starts on OK, so Space closes the window at once.
  bt_Info->setFocus();
}

// Close rather than hide: with WA_DeleteOnClose set, this deletes the window.
void Info::bt_Info_Click() {
  close();
}
