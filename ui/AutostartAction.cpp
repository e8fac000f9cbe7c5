/*
 * Keeps a check item in step with the autostart entry, reading it back after each attempt to
 * change it.
 */
#include "AutostartAction.h"

#include "Autostart.h"
#include "Dialogs.h"

#include <QApplication>

TAutostartAction::TAutostartAction(QObject* parent)
    : QAction(tr("Iniciar com a sessão"), parent)
{
    setCheckable(true);
    refresh();
    // triggered() comes from a choice, not from setChecked(), so refresh() never calls apply().
    connect(this, &QAction::triggered, this, &TAutostartAction::apply);
}

void TAutostartAction::refresh()
{
    setChecked(TAutostart::enabled());
}

void TAutostartAction::apply(bool on)
{
    QString error;
    if (!TAutostart::setEnabled(on, &error))
        TDialogs::ShowError(QApplication::activeWindow(), error);
    refresh();
}
