#pragma once

#include <QString>

// Where an account's files live: the journal of prints waiting for the service and the print
// history, side by side in one folder. Their names and that folder are decided here alone.
struct TAccountFiles {
    QString journal;
    QString history; // its rotated files are history.1, history.2, ...

    // The files in folder (vexloged-settings --state).
    static TAccountFiles In(const QString& folder);
    // The account's own: beside the program where the account may write there (a build tree);
    // otherwise, as installed, in the account's state folder ($XDG_STATE_HOME, else
    // ~/.local/state, then vexloged-printer/), which is made and kept readable by the account alone.
    static TAccountFiles Own();
    // The journal that earlier installed versions shared between the accounts of a workstation;
    // empty where the journal still lives beside the program.
    static QString SharedJournalOfEarlierVersions();
};
