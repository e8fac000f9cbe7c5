#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class TServiceCall;

// The sign-in dialog: one attempt per OK, the dialog stays open until a sign-in succeeds or
// the user cancels.
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    // True only when an attempt of this dialog stored a sign-in in the global state.
    bool Logado() const { return FLogado; }
    // Cancela, Escape and closing also leave a sign-in that waits for the service; its answer,
    // if it comes, is dropped.
    void reject() override;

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
    // The sign-in runs off the GUI thread; the dialog answers meanwhile.
    TServiceCall* FChamada;
};

// Runs one sign-in dialog to its end; true when a user signed in. Loads the settings file
// first and lets its error reach the caller.
bool LoginAcesso(QWidget* parent = nullptr);
