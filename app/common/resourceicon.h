#pragma once

#include <QIcon>
#include <QString>

// An icon from one of the program's own PNG resources, read when it is first drawn. Built the
// usual way, every icon of the form is decoded as the window is constructed, menus' included,
// and the first one makes Qt look through every image plugin for a reader: both cost the start.
QIcon resourceIcon(const QString& path);
