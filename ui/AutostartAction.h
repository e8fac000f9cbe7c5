#pragma once

#include <QAction>

// "Iniciar com a sessão": a check item that shows whether the program starts with the desktop
// session and, when chosen, writes or removes the user's autostart entry. A failure is told and
// the item shows what the entries say.
class TAutostartAction : public QAction {
    Q_OBJECT

public:
    explicit TAutostartAction(QObject* parent = nullptr);

    // Reads the entries again: the user or the administrator may have changed them meanwhile.
    void refresh();

private:
    void apply(bool on);
};
