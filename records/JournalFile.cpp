/*
 * Reads and replaces the journal under a file lock and carries on in memory when the disk fails.
 * Ler tries a shared lock first and goes through Alterar when the file cannot be read; Alterar
 * reads, lets the caller edit and writes, all under one exclusive lock. Entries that could not be
 * written wait in FSoNaMemoria, are merged into later reads and go to disk with the next write
 * that succeeds. Messages for the user gather in FMensagem until RetirarMensagem takes them.
 */
#include "JournalFile.h"

#include "FileLock.h"
#include "FileStore.h"
#include "JournalTexts.h"
#include "Log.h"
#include "VexloError.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <utility>

namespace {

// A name beside the journal that no file has yet.
QString setAsideName(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first file of a second gets the bare stamp; others set aside in that same second get -2,
    // -3 and so on.
    QString candidate = path + QStringLiteral(".ilegivel-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".ilegivel-%1-%2").arg(stamp).arg(n);
    return candidate;
}

QSet<QString> idsOf(const TJournalEntries& entries)
{
    QSet<QString> ids;
    for (const TJournalEntry& e : entries)
        ids.insert(e.dados.impressao.id);
    return ids;
}

// The lock file beside the journal, or the journal itself where no file may be made beside it
// (the shared journal of earlier versions). Both ways wait for the lock: a change holds it only
// while it reads and replaces the file.
class JournalLock {
public:
    JournalLock(const QString& lockPath, const QString& filePath, TFileLock::Mode mode)
        : m_lock(std::make_unique<TFileLock>(lockPath, mode, 0600))
    {
        if (!m_lock->held())
            m_lock = std::make_unique<TFileLock>(filePath, mode);
    }

private:
    // Held by pointer so that the constructor can put a lock on the journal in place of the first
    // one.
    std::unique_ptr<TFileLock> m_lock;
};

} // namespace

TJournalFile::TJournalFile(QString caminho)
    : FCaminho(std::move(caminho))
{
    Ler();
}

TJournalEntries TJournalFile::Ler()
{
    {
        // The inner block lets go of the shared lock before Alterar asks for the exclusive one;
        // keeping it could leave the process waiting for itself.
        const JournalLock lock(caminhoBloqueio(), FCaminho, TFileLock::Shared);
        if (std::optional<TJournalEntries> lidas = lerArquivo(Leitura::SoLer))
            return comAsDaMemoria(std::move(*lidas));
    }
    // A file that cannot be read is set aside under the exclusive lock, read once more there:
    // another process may have replaced or set it aside meanwhile.
    TJournalEntries entradas;
    // Answering false keeps Alterar from writing: the call is made for the locked read, and atuais
    // already holds the entries kept in memory.
    Alterar([&](TJournalEntries& atuais) {
        entradas = atuais;
        return false;
    });
    return entradas;
}

bool TJournalFile::Alterar(const std::function<bool(TJournalEntries&)>& alteracao)
{
    const JournalLock lock(caminhoBloqueio(), FCaminho, TFileLock::Exclusive);
    // In this mode an unreadable file comes back as an empty list. The ids are taken before the
    // merge, to know after a failed write which entries the file lacks.
    const TJournalEntries doArquivo = lerArquivo(Leitura::GuardarIlegivel).value_or(TJournalEntries());
    const QSet<QString> noArquivo = idsOf(doArquivo);
    TJournalEntries entradas = comAsDaMemoria(doArquivo);
    if (!alteracao(entradas))
        return true;
    // The list written includes the entries from memory, so a success leaves none waiting.
    if (gravar(entradas)) {
        FSoNaMemoria.clear();
        return true;
    }
    // Rebuilt from the edited list: with A in the file, B in memory and C just added, a failed
    // write leaves B and C here.
    FSoNaMemoria.clear();
    for (const TJournalEntry& e : std::as_const(entradas)) {
        if (!noArquivo.contains(e.dados.impressao.id))
            FSoNaMemoria.append(e);
    }
    return false;
}

TJournalEntries TJournalFile::comAsDaMemoria(TJournalEntries doArquivo) const
{
    // Where both hold an id, the file's entry wins, so no print appears twice.
    const QSet<QString> noArquivo = idsOf(doArquivo);
    for (const TJournalEntry& e : FSoNaMemoria) {
        if (!noArquivo.contains(e.dados.impressao.id))
            doArquivo.append(e);
    }
    return doArquivo;
}

bool TJournalFile::SoNaMemoria(const QString& id) const
{
    for (const TJournalEntry& e : FSoNaMemoria) {
        if (e.dados.impressao.id == id)
            return true;
    }
    return false;
}

std::optional<TJournalEntries> TJournalFile::lerArquivo(Leitura leitura)
{
    // Read as empty from now on; gravar refuses as well, so new entries stay in memory while this
    // object lives.
    if (FIntocavel)
        return TJournalEntries();
    std::optional<QByteArray> bytes;
    QString motivo;
    try {
        bytes = readWholeFile(FCaminho);
    } catch (const VexloError& error) {
        motivo = error.message();
    }
    // No bytes and no error count as an empty journal, with nothing to set aside.
    if (motivo.isEmpty() && !bytes)
        return TJournalEntries();
    if (motivo.isEmpty()) {
        TJournalContents lido = TJournalFormat::Ler(*bytes);
        // When this test fails, even the entries that were read are dropped here; they remain in
        // the file that is set aside.
        if (lido.Inteiro())
            return std::move(lido.entradas);
        motivo = TJournalTexts::FormatoDesconhecido();
    }
    // This caller holds only the shared lock and must not rename the file; the empty answer sends
    // Ler on to Alterar.
    if (leitura == Leitura::SoLer)
        return std::nullopt;
    guardarIlegivel(motivo);
    return TJournalEntries();
}

void TJournalFile::guardarIlegivel(const QString& motivo)
{
    const QString guardado = setAsideName(FCaminho);
    if (QFile::rename(FCaminho, guardado)) {
        qCWarning(lcJournal).noquote()
            << QStringLiteral("journal \"%1\" could not be read (%2); kept as \"%3\"")
                   .arg(FCaminho, motivo, guardado);
        juntarMensagem(TJournalTexts::Guardado(FCaminho, motivo, guardado));
        return;
    }
    FIntocavel = true;
    qCWarning(lcJournal).noquote() << QStringLiteral(
        "journal \"%1\" could not be read (%2) nor set aside; left unchanged")
                                          .arg(FCaminho, motivo);
    juntarMensagem(TJournalTexts::Intocado(FCaminho, motivo));
}

void TJournalFile::juntarMensagem(const QString& texto)
{
    FMensagem = FMensagem.isEmpty() ? texto : FMensagem + u'\n' + texto;
}

QString TJournalFile::RetirarMensagem()
{
    return std::exchange(FMensagem, QString());
}

bool TJournalFile::gravar(const TJournalEntries& entradas)
{
    if (FIntocavel)
        return false;
    try {
        // Readable by the account alone: it names the documents the user printed.
        replaceFile(FCaminho, TJournalFormat::Gravar(entradas), 0600);
    } catch (const VexloError& error) {
        // Three failed writes in a row give one message; a failure after a later success gives
        // another.
        if (!FGravacaoFalhou) {
            qCWarning(lcJournal).noquote() << "journal could not be written:" << error.message();
            juntarMensagem(TJournalTexts::NaoGravado(FCaminho, error.message()));
        }
        FGravacaoFalhou = true;
        return false;
    }
    FGravacaoFalhou = false;
    return true;
}
