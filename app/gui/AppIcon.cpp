#include "app/gui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvane {

QPixmap AppIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2b, 0x5d, 0x8c));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setBrush(QColor(0xf4, 0xf1, 0xe8));
  p.drawEllipse(QPointF(32, 32), 22, 22);
  p.setPen(QPen(QColor(0x2b, 0x5d, 0x8c), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32, 32), QPointF(32, 17));
  p.drawLine(QPointF(32, 32), QPointF(42, 36));
  p.setPen(QPen(QColor(0x3c, 0xb3, 0x4a), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(34, 50);
  tick.lineTo(42, 57);
  tick.lineTo(58, 38);
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
  return pixmap;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(AppIconPixmap(size));
  return icon;
}

}  // namespace korvane
