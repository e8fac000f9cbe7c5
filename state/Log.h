#pragma once

#include <QLoggingCategory>

// The program's log, for the administrator of a workstation. Warnings and errors go to standard
// error by default (the desktop session's journal keeps them); QT_LOGGING_RULES turns on more,
// as in QT_LOGGING_RULES="vexlo.*.debug=true". No line ever holds a token, a password, the
// passphrase or a remembered value.
Q_DECLARE_LOGGING_CATEGORY(lcService) // "vexlo.service": requests to the document service
Q_DECLARE_LOGGING_CATEGORY(lcPrint) // "vexlo.print": print jobs
Q_DECLARE_LOGGING_CATEGORY(lcJournal) // "vexlo.journal": prints waiting for the service
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // "vexlo.settings": configuration and settings file
Q_DECLARE_LOGGING_CATEGORY(lcDesktop) // "vexlo.desktop": desktop notifications and the tray

// The message layout of the programs: category and severity before the text. QT_MESSAGE_PATTERN
// still overrides it.
void installLogPattern();
