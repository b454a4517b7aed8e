// Information messages of the colour reduction, shown in a box.
#pragma once
#include "palette/ColorReduce.h"

class QWidget;

// A notice for the colour reduction that tells the user in a box owned by
// the window (over no busy cursor) before an unsupported conversion gives up.
TInformationNotice InformationBox(QWidget* owner);
