#pragma once

class QAbstractButton;
class QAction;
class QCheckBox;
class QString;

// Makes the button show the action's caption, image and enabled state, and run the action
// when pressed, as a button bound to an action does. An "&" in the caption marks the Alt+letter
// mnemonic; the accessible name is the caption as shown, without it.
void BindButtonToAction(QAbstractButton* button, QAction* action);

// Makes the check box show the action's checked and enabled state and choose the action when
// clicked; its caption stays its own (a narrow place may break it in lines).
void BindCheckBoxToAction(QCheckBox* box, QAction* action);

// The caption as shown: each "&" that marks a mnemonic removed, "&&" kept as one "&".
QString SemMnemonico(const QString& caption);
