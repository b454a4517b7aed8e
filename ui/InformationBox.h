// Information messages of the colour reduction, shown in a box.
#pragma once
class QWidget;

// From now on an unsupported colour reduction tells the user in a box
// owned by the window before it gives up.
void InstallInformationBox(QWidget* owner);
