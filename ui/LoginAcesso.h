#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;

// The sign-in dialog: one attempt per OK, the dialog stays open until a sign-in succeeds or
// the user cancels.
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    bool Logado() const { return FLogado; }

    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QAction* actOK;
    QAction* actCancela;
    QPushButton* btnOK;
    QPushButton* btnCancela;

private:
    void actOKExecute();
    void actCancelaExecute();
    bool SignIn();

    bool FLogado = false;
};

// Runs one sign-in dialog to its end; true when a user signed in. Loads the settings file
// first and lets its error reach the caller.
bool LoginAcesso(QWidget* parent = nullptr);
