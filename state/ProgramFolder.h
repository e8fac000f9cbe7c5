#pragma once

#include <QString>

// The folder of the running program (no trailing separator). Tools and tests may point it
// elsewhere; otherwise it is the folder of the executable.
QString programFolder();
void setProgramFolder(const QString& folder);
