/*
 * Turns document lists, refused counts and print outcomes into desktop notices, and passes the
 * tray's requests on as signals of its own. Each notice carries a key that comes back through
 * ativado() when the user activates it, and there decides between opening a document and showing
 * the window. The sets of ids already seen keep a list or a refusal that is handed in again from
 * being told twice. NovoLogin() has to come before the first list of a sign-in, because that list
 * is taken in silently.
 */
#include "AvisosDesktop.h"

#include "DesktopNotifier.h"
#include "DocumentoPendente.h"
#include "FDMemTable.h"
#include "JournalFile.h"
#include "TrayIcon.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace {

constexpr int kDescricoesNomeadas = 3;
const QString kChaveDocumento = QStringLiteral("documento:");
const QString kChaveJanela = QStringLiteral("janela");

// On one line and of a length a notice can show; what comes from a printer or a list is not
// trusted to be either.
QString curto(const QString& text, int max)
{
    // simplified() turns line breaks and runs of spaces into single spaces. The ellipsis counts
    // towards the limit: with max 80, a longer text keeps 79 characters and gains "…".
    const QString line = text.simplified();
    return line.size() <= max ? line : line.left(max - 1) + QChar(0x2026);
}

} // namespace

TAvisosDesktop::TAvisosDesktop(bool notificacoes, std::function<QIcon()> icone, QObject* parent)
    : QObject(parent)
    , FNotifier(new TDesktopNotifier(this))
    , FTray(new TTrayIcon(std::move(icone), this))
{
    FNotifier->setEnabled(notificacoes);
    connect(FNotifier, &TDesktopNotifier::activated, this, &TAvisosDesktop::ativado);
    connect(FTray, &TTrayIcon::mostrar, this, &TAvisosDesktop::mostrar);
    connect(FTray, &TTrayIcon::atualizar, this, &TAvisosDesktop::atualizar);
    connect(FTray, &TTrayIcon::fechar, this, &TAvisosDesktop::fechar);
}

TAvisosDesktop::~TAvisosDesktop() = default;

void TAvisosDesktop::NovoLogin()
{
    // Both go together: with the ids forgotten but the flag left off, the whole next list would be
    // announced as new.
    FPrimeiraLista = true;
    FVistos.clear();
}

void TAvisosDesktop::Saiu()
{
    FTray->setEstado(QString(), 0);
}

void TAvisosDesktop::ListaMostrada(const TFDMemTable* table, const QString& usuario)
{
    // The tray gets the number of rows, so a record with two files counts twice here, though it is
    // one document in the notice below.
    FTray->setEstado(usuario, table ? table->RecordCount() : 0);
    if (!table)
        return;
    // A record with two files has two rows; it is one document.
    QList<int> novos;
    QStringList descricoes;
    // The columns are looked up once per list, not once per row.
    const int colunaId = table->FindField(QStringLiteral("id_doc_ctrl_usr"));
    const int colunaAssunto = table->FindField(QStringLiteral("assunto"));
    // Without the id column no row is read, and so nothing is announced.
    for (int row = 0; colunaId >= 0 && row < table->RecordCount(); ++row) {
        bool ok = false;
        const int id = table->CellText(row, colunaId).toInt(&ok);
        if (!ok || FVistos.contains(id))
            continue;
        // Marked as seen even on the first list, which is how later lists know what was already
        // there.
        FVistos.insert(id);
        novos.append(id);
        const QString assunto = colunaAssunto < 0 ? QString() : curto(table->CellText(row, colunaAssunto), 120);
        descricoes.append(assunto.isEmpty()
                ? QCoreApplication::translate("TAvisosDesktop", "Documento do registro %1").arg(id)
                : assunto);
    }
    // The exchange stands first so that the flag is cleared even when the list is empty; a
    // document arriving after an empty first list is then told. An unreadable list returned
    // earlier and leaves the flag set.
    if (std::exchange(FPrimeiraLista, false) || novos.isEmpty())
        return;

    TDesktopNotifier::Aviso aviso;
    aviso.titulo = novos.size() == 1
        ? QCoreApplication::translate("TAvisosDesktop", "Novo documento para impressão")
        : QCoreApplication::translate("TAvisosDesktop", "%1 novos documentos para impressão")
              .arg(novos.size());
    // With five new documents the text names three and ends with "e mais 2"; with three or fewer
    // there is no such line.
    QStringList linhas = descricoes.mid(0, kDescricoesNomeadas);
    if (descricoes.size() > kDescricoesNomeadas)
        linhas.append(QCoreApplication::translate("TAvisosDesktop", "e mais %1")
                          .arg(descricoes.size() - kDescricoesNomeadas));
    aviso.texto = linhas.join(u'\n');
    aviso.chave = kChaveDocumento + QString::number(novos.first());
    FNotifier->notify(aviso);
}

void TAvisosDesktop::RecusasVistas(const QList<TImpressaoPendente>& entradas)
{
    QStringList registros;
    QString feitaEm;
    for (const TImpressaoPendente& e : entradas) {
        // Refusals are remembered by print id for the life of this object; NovoLogin() does not
        // clear them, so signing in again does not repeat them.
        if (!e.RecusadaPeloServico() || FRecusasAvisadas.contains(e.impressao.id))
            continue;
        FRecusasAvisadas.insert(e.impressao.id);
        registros.append(QString::number(e.idDocCtrlUsr));
        // Holds the time of the last refusal gathered, which is enough because only the notice for
        // a single refusal shows it.
        feitaEm = QLocale().toString(e.impressao.feitaEm.toLocalTime(), QLocale::ShortFormat);
    }
    if (registros.isEmpty())
        return;
    // The service's own answer stays in the log: it is not the user's to read.
    TDesktopNotifier::Aviso aviso;
    aviso.urgencia = TDesktopNotifier::Urgencia::Critica;
    aviso.chave = kChaveJanela;
    if (registros.size() == 1) {
        aviso.titulo = QCoreApplication::translate("TAvisosDesktop", "Impressão recusada pelo serviço");
        aviso.texto = QCoreApplication::translate("TAvisosDesktop",
            "O serviço se recusou a contar uma impressão do registro %1, feita em %2. A folha já "
            "foi impressa; avise o administrador do sistema.")
                          .arg(registros.first(), feitaEm);
    } else {
        aviso.titulo = QCoreApplication::translate("TAvisosDesktop", "%1 impressões recusadas pelo serviço")
                           .arg(registros.size());
        aviso.texto = QCoreApplication::translate("TAvisosDesktop",
            "O serviço se recusou a contar as impressões dos registros %1. As folhas já foram "
            "impressas; avise o administrador do sistema.")
                          .arg(registros.join(QStringLiteral(", ")));
    }
    FNotifier->notify(aviso);
}

void TAvisosDesktop::AvisarDesfecho(const QString& impressora, const QString& desfecho, const QString& motivo)
{
    // Only the shown text is shortened. The group below uses the full name, so two long names with
    // the same beginning do not replace each other's notices.
    const QString nome = curto(impressora, 80);
    const QString razao = curto(motivo, 300);
    TDesktopNotifier::Aviso aviso;
    aviso.chave = kChaveJanela;
    // A later word from the same printer takes the place of a stop on show.
    aviso.grupo = QStringLiteral("impressora:") + impressora;
    if (desfecho == u"abortada" || desfecho == u"cancelada") {
        aviso.urgencia = TDesktopNotifier::Urgencia::Critica;
        const bool abortada = desfecho == u"abortada";
        aviso.titulo = abortada ? QCoreApplication::translate("TAvisosDesktop", "Impressão abortada")
                                : QCoreApplication::translate("TAvisosDesktop", "Impressão cancelada");
        // Where there is a reason, name and reason go into one arg() call, so a "%2" inside a
        // printer's name is left as text and not filled in.
        if (razao.isEmpty())
            aviso.texto = abortada
                ? QCoreApplication::translate("TAvisosDesktop", "A impressão na impressora %1 foi abortada.")
                      .arg(nome)
                : QCoreApplication::translate("TAvisosDesktop", "A impressão na impressora %1 foi cancelada.")
                      .arg(nome);
        else
            aviso.texto = abortada ? QCoreApplication::translate(
                              "TAvisosDesktop", "A impressão na impressora %1 foi abortada: %2")
                                         .arg(nome, razao)
                                   : QCoreApplication::translate(
                                       "TAvisosDesktop", "A impressão na impressora %1 foi cancelada: %2")
                                         .arg(nome, razao);
    } else if (desfecho == u"impressa" || desfecho == u"entregue") {
        // Only good news stops here; the branch above tells an aborted or cancelled print even
        // with the window in front.
        if (janelaVista())
            return;
        aviso.urgencia = TDesktopNotifier::Urgencia::Baixa;
        aviso.titulo = QCoreApplication::translate("TAvisosDesktop", "Impressão concluída");
        aviso.texto = desfecho == u"impressa"
            ? QCoreApplication::translate("TAvisosDesktop", "O documento saiu na impressora %1.").arg(nome)
            : QCoreApplication::translate("TAvisosDesktop", "O documento foi entregue à impressora %1.")
                  .arg(nome);
    } else {
        // An outcome of another name is dropped without a notice.
        return;
    }
    FNotifier->notify(aviso);
}

void TAvisosDesktop::AvisarParada(const QString& impressora, const QString& motivo)
{
    const QString nome = curto(impressora, 80);
    const QString razao = curto(motivo, 300);
    TDesktopNotifier::Aviso aviso;
    aviso.urgencia = TDesktopNotifier::Urgencia::Critica;
    aviso.chave = kChaveJanela;
    // The same group as in AvisarDesfecho(), so a stop and the later outcome at one printer share
    // one place on the desktop.
    aviso.grupo = QStringLiteral("impressora:") + impressora;
    aviso.titulo = QCoreApplication::translate("TAvisosDesktop", "Impressão parada");
    aviso.texto = razao.isEmpty()
        ? QCoreApplication::translate("TAvisosDesktop", "A impressora %1 está parada.").arg(nome)
        : QCoreApplication::translate("TAvisosDesktop", "A impressora %1 está parada: %2").arg(nome, razao);
    FNotifier->notify(aviso);
}

void TAvisosDesktop::ativado(const QString& chave)
{
    // A key "documento:42" emits documentoEscolhido(42). The window's key, or an id that does not
    // parse, falls through to showing the window.
    if (chave.startsWith(kChaveDocumento)) {
        bool ok = false;
        const int id = chave.mid(kChaveDocumento.size()).toInt(&ok);
        if (ok) {
            emit documentoEscolhido(id);
            return;
        }
    }
    emit mostrar();
}

bool TAvisosDesktop::janelaVista() const
{
    // With no window set this is false, so good news is told.
    return FJanela && FJanela->isVisible() && FJanela->isActiveWindow() && !FJanela->isMinimized();
}
