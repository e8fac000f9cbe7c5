/*
 * Sends prints to the service for counting and keeps each one in the journal file until it is
 * known to be counted. Anotar writes the entry first; Registrar then sends that print, and
 * ReenviarPendentes sends the ones still waiting. Both go through enviar, which needs the sending
 * lock held, marks the entry as unanswered, makes the request and then removes or updates the
 * entry. Entradas gives the current owner's entries, from which the counts and status texts are
 * made. FEnviadasNesteLogin remembers what was sent since the last sign-in, so that refused prints
 * are not repeated in every round.
 */
#include "PrintJournal.h"

#include "CancelToken.h"
#include "DocumentoPendente.h"
#include "FileLock.h"
#include "Log.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <memory>
#include <thread>
#include <utility>

namespace {

const QString kFileName = QStringLiteral("VexloGED.journal");

QString besideProgram()
{
    return programFolder() + u'/' + kFileName;
}

bool keptBesideProgram()
{
    // An installed program's folder links its journal to a shared file (earlier versions) or
    // is not the account's to write.
    return QFileInfo(programFolder()).isWritable() && !QFileInfo(besideProgram()).isSymLink();
}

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
    // Shared by SemResposta and a value outside the enum, so the log line always has words.
    return QStringLiteral("no answer");
}

// The service's text kept to one line for the log.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

// The position matters as well as the presence: Anotar appends, so the entries before an index are
// the earlier prints, which enviar counts. Gives -1 when the id is absent.
qsizetype indexOf(const TJournalFile::Entries& entries, const QString& id)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].data.impressao.id == id)
            return i;
    }
    return -1;
}

} // namespace

TPrintJournal::TPrintJournal()
    : TPrintJournal(DefaultPath())
{
}

TPrintJournal::TPrintJournal(const QString& filePath)
    : FFile(filePath)
{
}

// Without a usable place beside the program, the journal goes under XDG_STATE_HOME or, failing
// that, .local/state in the home folder.
QString TPrintJournal::DefaultPath()
{
    if (keptBesideProgram())
        return besideProgram();
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules have a relative path ignored, and it would tie the journal to the folder the
    // program was started from.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/vexloged-printer");
    QDir().mkpath(folder);
    // Set on each call, so a folder that already existed is closed to other accounts too.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + u'/' + kFileName;
}

QString TPrintJournal::SharedPathOfEarlierVersions()
{
    // Empty when this account's own journal is the one beside the program, as there is then
    // nothing to take over; Assumir returns at once on an empty path.
    return keptBesideProgram() ? QString() : besideProgram();
}

QString TPrintJournal::TakeMessage()
{
    const QString file = FFile.TakeMessage();
    const QString own = std::exchange(FMensagem, QString());
    // The line break is put in only when both texts are there. Both sources have been emptied by
    // now, so the next call gives only what is new.
    return file.isEmpty() || own.isEmpty() ? file + own : file + u'\n' + own;
}

void TPrintJournal::NovoLogin()
{
    // Refused prints and those waiting for a sign-in thereby pass the test in ReenviarPendentes
    // once more.
    FEnviadasNesteLogin.clear();
}

// The owner is fixed here, from the user signed in when the print is noted. The answer of Alterar
// is not needed: an entry that cannot be written stays in the file object's memory, and enviar
// finds it there.
void TPrintJournal::Anotar(int AId_doc_ctrl_usr, int AQtdeImpressao, const TImpressao& AImpressao)
{
    TJournalFile::Entry entry;
    entry.data.dono = TDonoImpressao::Atual();
    entry.data.idDocCtrlUsr = AId_doc_ctrl_usr;
    entry.data.qtdeImpressao = AQtdeImpressao;
    entry.data.impressao = AImpressao;
    entry.data.ultimaTentativa = TRegistroImpressao::NaoEnviada;
    FFile.Alterar([&](TJournalFile::Entries& entries) {
        entries.append(entry);
        return true;
    });
}

TRegistroImpressao TPrintJournal::Registrar(const QString& AIdImpressao)
{
    // Another client of the account may be sending this very print in a round of its own, and
    // its request may be slow: the lock is tried for a while, hearing the call's cancel, and a
    // print whose lock stays busy waits in the journal for the next round.
    const std::unique_ptr<TFileLock> envio = tentarEnvio();
    if (!envio) {
        qCInfo(lcJournal).noquote() << QStringLiteral(
            "print %1 waits for the next round: another client is sending")
                                           .arg(AIdImpressao);
        return TRegistroImpressao::NaoEnviada;
    }
    // The value returned by enviar only says whether a round should go on, so for a single print
    // it is dropped.
    TRegistroImpressao outcome = TRegistroImpressao::NaoEnviada;
    enviar(AIdImpressao, outcome);
    return outcome;
}

std::unique_ptr<TFileLock> TPrintJournal::tentarEnvio() const
{
    const TCancelToken* token = TCancelToken::current();
    QElapsedTimer clock;
    clock.start();
    // The lock is tried before the cancel and the time are looked at, so even a waiting time of 0
    // gives one try.
    for (;;) {
        if (std::unique_ptr<TFileLock> lock = TFileLock::TryExclusive(FFile.envioLockPath(), 0600))
            return lock;
        if ((token && token->cancelled()) || clock.elapsed() >= FEsperaEnvioMs)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The order matters: noted first, the print is still in the journal if the program ends before or
// during the request.
TRegistroImpressao TPrintJournal::Registrar(int AId_doc_ctrl_usr, int AQtdeImpressao)
{
    const TImpressao impressao = TImpressao::Nova();
    Anotar(AId_doc_ctrl_usr, AQtdeImpressao, impressao);
    return Registrar(impressao.id);
}

// The ids are collected before sending because enviar changes the journal. The lock is taken anew
// for each print and tried only once: when it is busy another client is sending, and the rest
// waits for a later round.
void TPrintJournal::ReenviarPendentes()
{
    QList<QString> round;
    // Entradas gives only the current owner's prints, so those of another user stay until that
    // user signs in.
    for (const TImpressaoPendente& e : Entradas()) {
        // A refusal or a sign-in the service did not take is not mended by asking again each round.
        if ((e.RecusadaPeloServico() || e.AguardaLogin()) && FEnviadasNesteLogin.contains(e.impressao.id))
            continue;
        round.append(e.impressao.id);
    }
    for (const QString& id : round) {
        const std::unique_ptr<TFileLock> envio = TFileLock::TryExclusive(FFile.envioLockPath(), 0600);
        if (!envio)
            return;
        TRegistroImpressao outcome;
        // The outcome is not used here, since enviar has already recorded it in the journal.
        if (enviar(id, outcome) == Envio::Parar)
            return;
    }
}

// The caller must hold the sending lock, as both callers do; it keeps two clients from sending one
// print at the same time. The outcome tells what became of this print, the returned value whether
// the next one is worth trying.
TPrintJournal::Envio TPrintJournal::enviar(const QString& id, TRegistroImpressao& outcome)
{
    // Read after the lock was taken, so it shows what another client did while this one waited.
    const TJournalFile::Entries entries = FFile.Ler();
    const qsizetype i = indexOf(entries, id);
    if (i < 0) {
        // Registered meanwhile by another client of the account.
        outcome = TRegistroImpressao::Registrada;
        return Envio::Continuar;
    }
    const TImpressaoPendente data = entries[i].data;

    if (data.ultimaTentativa == TRegistroImpressao::SemResposta) {
        // Earlier prints of the record that still wait are not in the service's count, though
        // the count this print was made on includes them.
        int esperando = 0;
        // Only earlier entries of the same owner and record count. Take two prints of one record,
        // made on counts 3 and 4, both waiting. For the second, esperando is 1 and the limit 4 - 1
        // = 3: a service count of 3 means it is not counted yet and is sent, a count of 4 means it
        // is.
        for (qsizetype j = 0; j < i; ++j) {
            const TImpressaoPendente& before = entries[j].data;
            esperando += before.dono == data.dono && before.idDocCtrlUsr == data.idDocCtrlUsr;
        }
        const std::optional<int> atual
            = TServiceGED::GetQtdeImpressao(data.dono.idEmpresa, data.dono.usuario, data.idDocCtrlUsr);
        // Without the count nobody can tell whether the earlier request got through, so the print
        // is not sent and the round ends.
        if (!atual) {
            qCWarning(lcJournal).noquote()
                << QStringLiteral("print %1 of record %2 waits: its count could not be read")
                       .arg(id)
                       .arg(data.idDocCtrlUsr);
            outcome = TRegistroImpressao::SemResposta;
            return Envio::Parar;
        }
        if (*atual > data.qtdeImpressao - esperando) {
            qCInfo(lcJournal).noquote()
                << QStringLiteral("print %1 of record %2 was already counted by the service")
                       .arg(id)
                       .arg(data.idDocCtrlUsr);
            remove(id);
            outcome = TRegistroImpressao::Registrada;
            return Envio::Continuar;
        }
    }

    // Marked unanswered before it is sent: a crash during the request leaves an entry that is
    // checked against the service's count before it goes again. While the file still says it
    // was never sent, it is not sent, or it could be counted twice.
    const bool marked = FFile.Alterar([&](TJournalFile::Entries& current) {
        // Answering false means there is nothing to write, and Alterar then gives true. An entry
        // already marked from an earlier attempt therefore passes without a new write.
        const qsizetype k = indexOf(current, id);
        if (k < 0 || current[k].data.ultimaTentativa == TRegistroImpressao::SemResposta)
            return false;
        current[k].data.ultimaTentativa = TRegistroImpressao::SemResposta;
        return true;
    });
    // An entry held only in memory has its mark there and may be sent: no file says otherwise. One
    // that is on disk without the mark must not go.
    if (!marked && !FFile.SoNaMemoria(id)) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("print %1 of record %2 not sent: the journal cannot be written")
                   .arg(id)
                   .arg(data.idDocCtrlUsr);
        // Nothing was sent, so the outcome stays that of the attempt before.
        outcome = data.ultimaTentativa;
        return Envio::Parar;
    }

    // Entered only when the request is really about to be made. A print stopped by one of the
    // checks above does not use up its try for this sign-in.
    FEnviadasNesteLogin.insert(id);
    TRespostaServico resposta;
    outcome = TServiceGED::RegistrarImpressao(data.idDocCtrlUsr, &resposta);
    if (outcome == TRegistroImpressao::Registrada) {
        remove(id);
        // A print counted at its first try within a minute is the normal case and is not logged.
        if (data.ultimaTentativa != TRegistroImpressao::NaoEnviada
            || data.impressao.feitaEm.secsTo(QDateTime::currentDateTimeUtc()) > 60)
            qCInfo(lcJournal).noquote() << QStringLiteral("print %1 of record %2 registered after waiting")
                                               .arg(id)
                                               .arg(data.idDocCtrlUsr);
        return Envio::Continuar;
    }
    setTentativa(id, outcome, resposta);
    // The entry as it stands after this attempt, while data keeps the state before it. Comparing
    // the two tells a new refusal, which the user hears of, from a repeated one, which is only
    // logged.
    TImpressaoPendente depois = data;
    depois.ultimaTentativa = outcome;
    depois.ultimaResposta = resposta;
    if (depois.RecusadaPeloServico()) {
        if (!data.RecusadaPeloServico())
            avisarRecusa(data, resposta);
        else
            qCInfo(lcJournal).noquote() << QStringLiteral("print %1 of record %2 refused again (status %3)")
                                               .arg(id)
                                               .arg(data.idDocCtrlUsr)
                                               .arg(resposta.status);
        return Envio::Continuar;
    }
    if (depois.AguardaLogin()) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("print %1 of record %2 waits for the next sign-in (status %3)")
                   .arg(id)
                   .arg(data.idDocCtrlUsr)
                   .arg(resposta.status);
        return Envio::Continuar;
    }
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "print %1 of record %2, made %3, waits for the service (last attempt: %4)")
                                          .arg(id)
                                          .arg(data.idDocCtrlUsr)
                                          .arg(data.impressao.feitaEm.toUTC().toString(Qt::ISODate),
                                              attemptWords(outcome));
    // No answer, or a request that never left, would likely meet the next print too, so the round
    // ends. A server error is an answer to this print alone: with three waiting, an error on the
    // first still lets the second go.
    return outcome == TRegistroImpressao::NaoEnviada || outcome == TRegistroImpressao::SemResposta
        ? Envio::Parar
        : Envio::Continuar;
}

// Raises the number of attempts once per request; the mark set before sending does not raise it.
// If this write fails, an entry on disk keeps that mark and has its count checked in the next
// round.
void TPrintJournal::setTentativa(
    const QString& id, TRegistroImpressao outcome, const TRespostaServico& resposta)
{
    FFile.Alterar([&](TJournalFile::Entries& entries) {
        const qsizetype i = indexOf(entries, id);
        // The entry is looked up again by id, because the file was read anew and positions may
        // have moved.
        if (i < 0)
            return false;
        TImpressaoPendente& data = entries[i].data;
        data.ultimaTentativa = outcome;
        ++data.tentativas;
        data.ultimaTentativaEm = QDateTime::currentDateTimeUtc();
        // A request that got no answer leaves the last answer there was.
        if (resposta.status != 0)
            data.ultimaResposta = resposta;
        return true;
    });
}

// Told once, when the service first refuses the print: the sheet is on paper and only the
// service's administrator can settle its count.
void TPrintJournal::avisarRecusa(const TImpressaoPendente& data, const TRespostaServico& resposta)
{
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "print %1 of record %2, made %3, refused by the service (status %4): %5")
                                          .arg(data.impressao.id)
                                          .arg(data.idDocCtrlUsr)
                                          .arg(data.impressao.feitaEm.toUTC().toString(Qt::ISODate))
                                          .arg(resposta.status)
                                          .arg(oneLine(resposta.texto));
    const QString aviso
        = QCoreApplication::translate("TPrintJournal",
            "O serviço se recusou a contar uma impressão do registro %1, feita em %2 (resposta %3). "
            "A folha já foi impressa e a impressão continua anotada nesta estação; avise o "
            "administrador do sistema.")
              .arg(data.idDocCtrlUsr)
              .arg(QLocale().toString(data.impressao.feitaEm.toLocalTime(), QLocale::ShortFormat))
              .arg(resposta.status);
    FMensagem = FMensagem.isEmpty() ? aviso : FMensagem + u'\n' + aviso;
}

// An id that is no longer there is no error. If the removal cannot be written, the entry stays on
// disk marked as unanswered, and the next round's count check can still find it counted.
void TPrintJournal::remove(const QString& id)
{
    FFile.Alterar([&](TJournalFile::Entries& entries) {
        const qsizetype i = indexOf(entries, id);
        if (i < 0)
            return false;
        entries.removeAt(i);
        return true;
    });
}

// Moves the current owner's entries from the shared journal into this one, leaving other owners'
// entries where they are. There is nothing to do without a path, when the path is this journal's
// own, or when no file exists there.
void TPrintJournal::Assumir(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path) == QFileInfo(FFile.path()) || !QFileInfo::exists(path))
        return;
    const TDonoImpressao dono = TDonoImpressao::Atual();
    // Its messages are not the user's: the file is the workstation's.
    TJournalFile shared(path);
    shared.Alterar([&](TJournalFile::Entries& sharedEntries) {
        TJournalFile::Entries mine;
        // Runs backwards so that taking one out does not shift those still to be visited;
        // prepending restores the order. From a, x, b with x another owner's, mine becomes a, b
        // and x stays.
        for (qsizetype i = sharedEntries.size() - 1; i >= 0; --i) {
            if (sharedEntries[i].data.dono == dono)
                mine.prepend(sharedEntries.takeAt(i));
        }
        if (mine.isEmpty())
            return false;
        // Into this account's journal first: leaving the shared one only once they are on disk
        // here, and an entry taken over twice is still one print (the same id).
        return FFile.Alterar([&](TJournalFile::Entries& own) {
            for (const TJournalFile::Entry& e : std::as_const(mine)) {
                if (indexOf(own, e.data.impressao.id) < 0)
                    own.append(e);
            }
            // True even when nothing was appended, to force the write. An entry may be known here
            // only from memory, after an earlier failed write; false would let Alterar report
            // success without touching the disk, and the shared file would then drop its copy.
            return true;
        });
    });
}

void TPrintJournal::AjustarPendentes(TFDMemTable& ATable)
{
    // Counts per record, refused prints included: two entries of record 7 and one of record 9 give
    // 7 with 2 and 9 with 1.
    QHash<int, int> waiting;
    for (const TImpressaoPendente& e : Entradas())
        ++waiting[e.idDocCtrlUsr];
    SomarImpressoes(ATable, waiting);
}

// Other owners' entries are skipped here but stay in the file. The order is that of the journal,
// oldest note first for prints made by this account.
QList<TImpressaoPendente> TPrintJournal::Entradas()
{
    const TDonoImpressao dono = TDonoImpressao::Atual();
    QList<TImpressaoPendente> list;
    for (const TJournalFile::Entry& e : FFile.Ler()) {
        if (e.data.dono == dono)
            list.append(e.data);
    }
    return list;
}

int TPrintJournal::Pendentes()
{
    // Counts refused prints and those waiting for a sign-in too, so it can be higher than the
    // first number in the status text.
    return int(Entradas().size());
}

QString TPrintJournal::TextoPendentes(int APendentes)
{
    if (APendentes <= 0)
        return {};
    if (APendentes == 1)
        return QCoreApplication::translate("PrintJournal", "1 impressão aguardando registro no serviço");
    return QCoreApplication::translate("PrintJournal", "%1 impressões aguardando registro no serviço")
        .arg(APendentes);
}

// Each entry falls into exactly one of the three groups, so their sum is the number of entries.
// Groups without entries are left out: three waiting and one refused give two parts joined by ";
// ", and an empty journal gives an empty text.
QString TPrintJournal::TextoPendentes()
{
    int aguardando = 0;
    int aguardandoLogin = 0;
    int recusadas = 0;
    for (const TImpressaoPendente& e : Entradas()) {
        if (e.RecusadaPeloServico())
            ++recusadas;
        else if (e.AguardaLogin())
            ++aguardandoLogin;
        else
            ++aguardando;
    }
    QStringList partes;
    if (aguardando > 0)
        partes.append(TextoPendentes(aguardando));
    if (aguardandoLogin == 1)
        partes.append(QCoreApplication::translate(
            "TPrintJournal", "1 impressão aguardando novo login para registro no serviço"));
    else if (aguardandoLogin > 1)
        partes.append(QCoreApplication::translate(
            "TPrintJournal", "%1 impressões aguardando novo login para registro no serviço")
                          .arg(aguardandoLogin));
    if (recusadas == 1)
        partes.append(QCoreApplication::translate("TPrintJournal", "1 impressão recusada pelo serviço"));
    else if (recusadas > 1)
        partes.append(QCoreApplication::translate("TPrintJournal", "%1 impressões recusadas pelo serviço")
                          .arg(recusadas));
    return partes.join(QStringLiteral("; "));
}
