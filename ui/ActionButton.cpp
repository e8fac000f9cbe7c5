/*
 * Ties buttons and check boxes to a QAction: the action's changed signal refreshes the widget, and
 * a click triggers the action, which stays the one holder of state.
 */
#include "ActionButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>

void BindButtonToAction(QAbstractButton* button, QAction* action)
{
    auto sync = [button, action] {
        button->setText(action->text());
        button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
        button->setAccessibleName(SemMnemonico(action->text()));
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

void BindCheckBoxToAction(QCheckBox* box, QAction* action)
{
    auto sync = [box, action] {
        box->setChecked(action->isChecked());
        box->setEnabled(action->isEnabled());
    };
    sync();
    box->setAccessibleName(SemMnemonico(action->text()));
    QObject::connect(action, &QAction::changed, box, sync);
    // The click has already flipped the box; triggering flips the action too, and its change
    // brings both into step. setChecked() emits no clicked(), so no loop arises.
    QObject::connect(box, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

QString SemMnemonico(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 == caption.size())
                break;
            // Takes the character after the mark as it is: "&Abrir" gives "Abrir", "A && B" gives
            // "A & B".
            ++i;
        }
        shown += caption[i];
    }
    return shown;
}
