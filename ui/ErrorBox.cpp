/*
 * Runs an action and turns the two exception kinds caught here into an error box and false;
 * another type passes through to the caller.
 */
#include "ErrorBox.h"

#include "Dialogs.h"
#include "VexloError.h"

#include <QString>
#include <exception>

bool RunShowingErrors(QWidget* parent, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const VexloError& error) {
        TDialogs::ShowError(parent, error.message());
    } catch (const std::exception& error) {
        TDialogs::ShowError(parent, QString::fromLocal8Bit(error.what()));
    }
    return false;
}
