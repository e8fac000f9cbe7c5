#include "JournalSender.h"

#include "CancelToken.h"
#include "FileLock.h"
#include "JournalTexts.h"
#include "Log.h"
#include "SafeText.h"

#include <QElapsedTimer>
#include <thread>

namespace {

QString attemptWords(TRegistroImpressao outcome)
{
    switch (outcome) {
    case TRegistroImpressao::Registrada:
        return QStringLiteral("registered");
    case TRegistroImpressao::NaoEnviada:
        return QStringLiteral("not sent");
    case TRegistroImpressao::Recusada:
        return QStringLiteral("refused");
    case TRegistroImpressao::ErroServidor:
        return QStringLiteral("server error");
    case TRegistroImpressao::SemResposta:
        break;
    }
    return QStringLiteral("no answer");
}

qsizetype indexOf(const TJournalEntries& entries, const QString& id)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].dados.impressao.id == id)
            return i;
    }
    return -1;
}

} // namespace

TJournalSender::TJournalSender(TJournalFile& arquivo)
    : FArquivo(arquivo)
{
}

void TJournalSender::NovoLogin()
{
    FEnviadasNesteLogin.clear();
}

QString TJournalSender::RetirarMensagem()
{
    return std::exchange(FMensagem, QString());
}

// One policy for the sending lock, a registration's and a round's: tried for a while, hearing
// the call's cancel. Another client of the account may be sending this very print in a round of
// its own, and its request may be slow; a lock that stays busy leaves the print in the journal
// for the next round.
std::unique_ptr<TFileLock> TJournalSender::bloquearEnvio() const
{
    const TCancelToken* token = TCancelToken::current();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (std::unique_ptr<TFileLock> lock = TFileLock::TryExclusive(FArquivo.CaminhoBloqueioEnvio(), 0600))
            return lock;
        if ((token && token->cancelled()) || clock.elapsed() >= FEsperaEnvioMs)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TRegistroImpressao TJournalSender::Registrar(const QString& id)
{
    const std::unique_ptr<TFileLock> envio = bloquearEnvio();
    if (!envio) {
        qCInfo(lcJournal).noquote()
            << QStringLiteral("print %1 waits for the next round: another client is sending").arg(id);
        return TRegistroImpressao::NaoEnviada;
    }
    TRegistroImpressao desfecho = TRegistroImpressao::NaoEnviada;
    enviar(id, desfecho);
    return desfecho;
}

void TJournalSender::ReenviarPendentes(const QList<TImpressaoPendente>& pendentes)
{
    QList<QString> rodada;
    for (const TImpressaoPendente& e : pendentes) {
        // A refusal or a sign-in the service did not take is not mended by asking again each round.
        if ((e.RecusadaPeloServico() || e.AguardaLogin()) && FEnviadasNesteLogin.contains(e.impressao.id))
            continue;
        rodada.append(e.impressao.id);
    }
    for (const QString& id : rodada) {
        const std::unique_ptr<TFileLock> envio = bloquearEnvio();
        if (!envio) {
            qCInfo(lcJournal).noquote()
                << QStringLiteral("the round stops at print %1: another client is sending").arg(id);
            return;
        }
        TRegistroImpressao desfecho;
        if (enviar(id, desfecho) == Envio::Parar)
            return;
    }
}

TJournalSender::Envio TJournalSender::enviar(const QString& id, TRegistroImpressao& desfecho)
{
    const TJournalEntries entradas = FArquivo.Ler();
    const qsizetype i = indexOf(entradas, id);
    if (i < 0) {
        // Registered meanwhile by another client of the account.
        desfecho = TRegistroImpressao::Registrada;
        return Envio::Continuar;
    }
    const TImpressaoPendente dados = entradas[i].dados;

    if (dados.ultimaTentativa == TRegistroImpressao::SemResposta) {
        // Earlier prints of the record that still wait are not in the service's count, though
        // the count this print was made on includes them.
        int esperando = 0;
        for (qsizetype j = 0; j < i; ++j) {
            const TImpressaoPendente& antes = entradas[j].dados;
            esperando += antes.dono == dados.dono && antes.idDocCtrlUsr == dados.idDocCtrlUsr;
        }
        const std::optional<int> atual
            = TServiceGED::GetQtdeImpressao(dados.dono.idEmpresa, dados.dono.usuario, dados.idDocCtrlUsr);
        if (!atual) {
            qCWarning(lcJournal).noquote()
                << QStringLiteral("print %1 of record %2 waits: its count could not be read")
                       .arg(id)
                       .arg(dados.idDocCtrlUsr);
            desfecho = TRegistroImpressao::SemResposta;
            return Envio::Parar;
        }
        if (*atual > dados.qtdeImpressao - esperando) {
            qCInfo(lcJournal).noquote()
                << QStringLiteral("print %1 of record %2 was already counted by the service")
                       .arg(id)
                       .arg(dados.idDocCtrlUsr);
            remover(id);
            desfecho = TRegistroImpressao::Registrada;
            return Envio::Continuar;
        }
    }

    // Marked unanswered before it is sent: a crash during the request leaves an entry that is
    // checked against the service's count before it goes again. While the file still says it
    // was never sent, it is not sent, or it could be counted twice.
    const bool marcada = FArquivo.Alterar([&](TJournalEntries& atuais) {
        const qsizetype k = indexOf(atuais, id);
        if (k < 0 || atuais[k].dados.ultimaTentativa == TRegistroImpressao::SemResposta)
            return false;
        atuais[k].dados.ultimaTentativa = TRegistroImpressao::SemResposta;
        return true;
    });
    if (!marcada && !FArquivo.SoNaMemoria(id)) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("print %1 of record %2 not sent: the journal cannot be written")
                   .arg(id)
                   .arg(dados.idDocCtrlUsr);
        desfecho = dados.ultimaTentativa;
        return Envio::Parar;
    }

    FEnviadasNesteLogin.insert(id);
    TRespostaServico resposta;
    desfecho = TServiceGED::RegistrarImpressao(dados.idDocCtrlUsr, &resposta);
    if (desfecho == TRegistroImpressao::Registrada) {
        remover(id);
        if (dados.ultimaTentativa != TRegistroImpressao::NaoEnviada
            || dados.impressao.feitaEm.secsTo(QDateTime::currentDateTimeUtc()) > 60)
            qCInfo(lcJournal).noquote() << QStringLiteral("print %1 of record %2 registered after waiting")
                                               .arg(id)
                                               .arg(dados.idDocCtrlUsr);
        return Envio::Continuar;
    }
    anotarTentativa(id, desfecho, resposta);
    TImpressaoPendente depois = dados;
    depois.ultimaTentativa = desfecho;
    depois.ultimaResposta = resposta;
    if (depois.RecusadaPeloServico()) {
        if (!dados.RecusadaPeloServico())
            avisarRecusa(dados, resposta);
        else
            qCInfo(lcJournal).noquote() << QStringLiteral("print %1 of record %2 refused again (status %3)")
                                               .arg(id)
                                               .arg(dados.idDocCtrlUsr)
                                               .arg(resposta.status);
        return Envio::Continuar;
    }
    if (depois.AguardaLogin()) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("print %1 of record %2 waits for the next sign-in (status %3)")
                   .arg(id)
                   .arg(dados.idDocCtrlUsr)
                   .arg(resposta.status);
        return Envio::Continuar;
    }
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "print %1 of record %2, made %3, waits for the service (last attempt: %4)")
                                          .arg(id)
                                          .arg(dados.idDocCtrlUsr)
                                          .arg(dados.impressao.feitaEm.toUTC().toString(Qt::ISODate),
                                              attemptWords(desfecho));
    return desfecho == TRegistroImpressao::NaoEnviada || desfecho == TRegistroImpressao::SemResposta
        ? Envio::Parar
        : Envio::Continuar;
}

void TJournalSender::anotarTentativa(
    const QString& id, TRegistroImpressao desfecho, const TRespostaServico& resposta)
{
    FArquivo.Alterar([&](TJournalEntries& entradas) {
        const qsizetype i = indexOf(entradas, id);
        if (i < 0)
            return false;
        TImpressaoPendente& dados = entradas[i].dados;
        dados.ultimaTentativa = desfecho;
        ++dados.tentativas;
        dados.ultimaTentativaEm = QDateTime::currentDateTimeUtc();
        // A request that got no answer leaves the last answer there was.
        if (resposta.status != 0)
            dados.ultimaResposta = resposta;
        return true;
    });
}

// Told once, when the service first refuses the print: the sheet is on paper and only the
// service's administrator can settle its count.
void TJournalSender::avisarRecusa(const TImpressaoPendente& dados, const TRespostaServico& resposta)
{
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "print %1 of record %2, made %3, refused by the service (status %4): %5")
                                          .arg(dados.impressao.id)
                                          .arg(dados.idDocCtrlUsr)
                                          .arg(dados.impressao.feitaEm.toUTC().toString(Qt::ISODate))
                                          .arg(resposta.status)
                                          .arg(replaceControlCharacters(resposta.texto, u' '));
    const QString aviso = TJournalTexts::Recusa(dados.idDocCtrlUsr, dados.impressao.feitaEm, resposta.status);
    FMensagem = FMensagem.isEmpty() ? aviso : FMensagem + u'\n' + aviso;
}

void TJournalSender::remover(const QString& id)
{
    FArquivo.Alterar([&](TJournalEntries& entradas) {
        const qsizetype i = indexOf(entradas, id);
        if (i < 0)
            return false;
        entradas.removeAt(i);
        return true;
    });
}
