/*
 * Gives the program's icon from its compiled-in Qt resource path.
 */
#include "ui/uAppIcon.h"

QIcon QXAppIcon() { return QIcon(":/icons/quorix.png"); }
