#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QIcon;
class QWidget;
class TDesktopNotifier;
class TFDMemTable;
class TTrayIcon;
struct TImpressaoPendente;

// What the program tells on the desktop while nobody looks at its window: documents new in
// this sign-in, prints the service refused to count, how prints ended, and the tray icon's
// state. GUI thread only.
class TAvisosDesktop : public QObject {
    Q_OBJECT

public:
    // icone makes the tray's icon, when the desktop has a tray.
    TAvisosDesktop(bool notificacoes, std::function<QIcon()> icone, QObject* parent = nullptr);
    ~TAvisosDesktop() override;

    // The window asked whether it is looked at (good news is then not told).
    void setJanela(QWidget* janela) { FJanela = janela; }
    TDesktopNotifier* Notificador() const { return FNotifier; }
    TTrayIcon* Bandeja() const { return FTray; }

    // A user signed in: the next list is what this sign-in has seen first.
    void NovoLogin();
    void Saiu();
    // The list now on show (none: it could not be read); the records not seen before in this
    // sign-in are told, in one notice.
    void ListaMostrada(const TFDMemTable* table, const QString& usuario);
    // The current owner's waiting prints; those the service refused are told once.
    void RecusasVistas(const QList<TImpressaoPendente>& entradas);

public slots:
    // How a print's job ended, as "impressa", "abortada", "cancelada" or "entregue". Bad news is
    // always told, with the printer and the reason; good news only while the window is not
    // looked at.
    void AvisarDesfecho(const QString& impressora, const QString& desfecho, const QString& motivo);
    // A job that stopped at the printer; told always. A later stop at that printer replaces it.
    void AvisarParada(const QString& impressora, const QString& motivo);

signals:
    // The user activated the notice of new documents: the first of them.
    void documentoEscolhido(int idDocCtrlUsr);
    void mostrar();
    void atualizar();
    void fechar();

private:
    void ativado(const QString& chave);
    bool janelaVista() const;

    QWidget* FJanela = nullptr;
    TDesktopNotifier* FNotifier;
    TTrayIcon* FTray;
    bool FPrimeiraLista = true;
    QSet<int> FVistos;
    QSet<QString> FRecusasAvisadas;
};
