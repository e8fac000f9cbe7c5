#include "LoginAcesso.h"

#include "ActionButton.h"
#include "Dialogs.h"
#include "ErrorBox.h"
#include "GV.h"
#include "JsonValue.h"
#include "RepositoryImages.h"
#include "ServiceCall.h"
#include "ServiceGED.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel* newLabel(const QString& text, QLineEdit* buddy, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent)
    , FChamada(new TServiceCall(this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("Acesso "));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setFixedSize(515, 241);

    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setGeometry(168, 39, 217, edtUsuario->sizeHint().height());
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setGeometry(168, 87, 217, edtSenha->sizeHint().height());
    newLabel(tr("Usuario"), edtUsuario, this, 112, 40)->setObjectName(QStringLiteral("Label1"));
    newLabel(tr("Senha"), edtSenha, this, 112, 88)->setObjectName(QStringLiteral("Label2"));

    actOK = new QAction(ImagemAtiva(kImgOK), tr("&OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    connect(actOK, &QAction::triggered, this, &TfrmLogin::actOKExecute);
    actCancela = new QAction(ImagemAtiva(kImgCancela), tr("&Cancela"), this);
    actCancela->setObjectName(QStringLiteral("actCancela"));
    connect(actCancela, &QAction::triggered, this, &TfrmLogin::actCancelaExecute);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(168, 152, 75, 25);
    // Enter signs in; Escape closes the dialog as Cancela does.
    btnOK->setDefault(true);
    BindButtonToAction(btnOK, actOK);
    btnCancela = new QPushButton(this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setGeometry(280, 152, 75, 25);
    BindButtonToAction(btnCancela, actCancela);

    setTabOrder(edtUsuario, edtSenha);
    setTabOrder(edtSenha, btnOK);
    setTabOrder(btnOK, btnCancela);
}

void TfrmLogin::actOKExecute()
{
    RunShowingErrors(this, [this] {
        if (SignIn())
            accept();
    });
}

void TfrmLogin::actCancelaExecute()
{
    reject();
}

void TfrmLogin::reject()
{
    FChamada->cancel();
    QDialog::reject();
}

// One attempt; true when the user is signed in and remembered. The answer is applied here, on
// the GUI thread, and only when the attempt was not cancelled meanwhile.
bool TfrmLogin::SignIn()
{
    const QString senha = edtSenha->text();
    const QString usuario = edtUsuario->text();
    // A new attempt undoes what an earlier one of this dialog stored (its settings file could
    // not be written): signed in means the last attempt signed in.
    if (FLogado)
        gv().EncerrarSessao();
    FLogado = false;
    TLoginResult result;
    // One attempt at a time: OK waits with the attempt.
    actOK->setEnabled(false);
    const bool answered = FChamada->run(TServiceCall::Kind::Cancelable, QString(),
        [&result, usuario, senha] { result = TServiceGED::Login(usuario, senha); });
    actOK->setEnabled(true);
    if (!answered)
        return false;
    switch (result.login) {
    case TLogin::Entrou:
        break;
    // A captive portal or a proxy answering in the service's place: nobody signed in, and the
    // user is told it was not the service that answered.
    case TLogin::NaoELogin:
        TDialogs::ShowMessage(this,
            tr("O endereço do serviço respondeu com algo que não é um login (uma página de acesso à "
               "rede ou um proxy). Ninguém entrou."));
        return false;
    // An object without the user or one of the user's keys leaves nobody to sign in.
    case TLogin::Recusado:
    case TLogin::Incompleto:
        TDialogs::ShowMessage(this, tr("Usuario ou senha incorreta ..."));
        return false;
    // An answer nested beyond any the service gives is not read; nobody is signed in.
    case TLogin::Ilegivel:
        TDialogs::ShowMessage(this,
            tr("A resposta do serviço ao login não pôde ser lida: tem mais de %1 níveis aninhados.")
                .arg(kMaxJsonDepth));
        return false;
    }

    TServiceGED::GuardarSessao(result.answer);
    FLogado = true;
    // The name is remembered for the next sign-in; the password is not, not even in memory.
    gv().setUser_Name_UltimoAcesso(usuario);
    gv().setUser_Senha_UltimoAcesso(QString());
    gv().SaveUltimoAcesso();
    return true;
}

bool LoginAcesso(QWidget* parent)
{
    gv().LoadUltimoAcesso();
    TfrmLogin dialog(parent);
    dialog.edtUsuario->setText(gv().User_Name_UltimoAcesso());
    dialog.edtSenha->clear();
    // With the name remembered, the password is what is left to type.
    (dialog.edtUsuario->text().isEmpty() ? dialog.edtUsuario : dialog.edtSenha)->setFocus();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    return dialog.Logado();
}
