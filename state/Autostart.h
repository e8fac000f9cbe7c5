#pragma once

#include <QString>

// Whether the program starts with the user's desktop session, as the XDG autostart entries say:
// the user's own entry ($XDG_CONFIG_HOME/autostart/vexloged-printer.desktop) where there is one,
// otherwise the system-wide one the administrator may switch on ($XDG_CONFIG_DIRS/autostart).
class TAutostart {
public:
    TAutostart() = delete;

    static constexpr const char* EntryName = "vexloged-printer.desktop";

    static QString userEntryPath();
    static bool enabled();
    // On writes the user's entry. Off removes it, and where a system-wide entry is on, writes
    // one that hides it. False with the reason in error when the file cannot be written.
    static bool setEnabled(bool on, QString* error = nullptr);

    // The program the entry starts; by default the one running. Tests point it elsewhere.
    static void setProgram(const QString& path);
    // The Exec value that starts the program: its name where PATH finds this same program (an
    // installed one), otherwise its path, quoted as desktop entries quote.
    static QString execValue(const QString& program);
};
