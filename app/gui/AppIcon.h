#pragma once

#include <QIcon>
#include <QPixmap>

namespace korvane {

// The application's icon: a clock face with a tick, drawn at each size asked for.
QIcon AppIcon();

// The icon drawn at size pixels square (packaging/korvane.svg draws the same).
QPixmap AppIconPixmap(int size);

}  // namespace korvane
