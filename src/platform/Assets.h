#pragma once
// The program's pictures, built into it as resources.
#include <QIcon>
#include <QImage>

// A picture of assets/images by its file name ("print.bmp").
QImage assetImage(const char* name);
// The program's icon, for every window.
QIcon programIcon();
