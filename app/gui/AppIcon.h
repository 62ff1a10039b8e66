#pragma once

#include <QIcon>

namespace korvane {

// The application's icon: a clock face with a tick, drawn at each size asked for.
QIcon AppIcon();

}  // namespace korvane
