#pragma once

class QAbstractButton;
class QAction;

// Makes the button show the action's caption, image and enabled state, and run the action
// when pressed, as a button bound to an action does.
void BindButtonToAction(QAbstractButton* button, QAction* action);
