/*
 * Defines the log categories, which let warnings and errors through by default, and the message
 * layout: a warning in lcPrint reads "vexlo.print: warning: " and then its text.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcService, "vexlo.service", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrint, "vexlo.print", QtWarningMsg)
Q_LOGGING_CATEGORY(lcJournal, "vexlo.journal", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "vexlo.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDesktop, "vexlo.desktop", QtWarningMsg)

void installLogPattern()
{
    // Messages logged without a category get no category prefix.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}"
                                      "%{if-debug}debug: %{endif}%{if-info}info: %{endif}"
                                      "%{if-warning}warning: %{endif}%{if-critical}error: %{endif}"
                                      "%{if-fatal}fatal: %{endif}%{message}"));
}
