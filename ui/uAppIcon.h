#pragma once
// The program's icon, built into the program so that it shows without an installation.
#include <QIcon>

// The icon from the program's resources; a null icon only when the resources were not linked.
QIcon QXAppIcon();
