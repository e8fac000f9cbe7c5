#pragma once

#include "Impressao.h"
#include "ServiceGED.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Whose print an entry is: the service and the signed-in user's company and id.
struct TDonoImpressao {
    QString baseUrl;
    int idEmpresa = 0;
    int usuario = 0;

    bool operator==(const TDonoImpressao&) const = default;
    // The one the global state holds now.
    static TDonoImpressao Atual();
};

// One print the service has not yet confirmed.
struct TImpressaoPendente {
    TDonoImpressao dono;
    int idDocCtrlUsr = 0;
    // The row's count the print was made on; the check of an unanswered registration compares
    // the service's count with it.
    int qtdeImpressao = 0;
    TImpressao impressao;
    // Of the last attempt; SemResposta also while an attempt is under way.
    TRegistroImpressao ultimaTentativa = TRegistroImpressao::NaoEnviada;
    // The attempts made, and the service's last answer that did not count the print (status 0:
    // none yet). Entries of earlier versions have none of these.
    int tentativas = 0;
    TRespostaServico ultimaResposta;
    QDateTime ultimaTentativaEm;

    // The service refused to count it (the record is gone, the request is wrong): it goes again
    // once per sign-in only, so that a service mended later still counts it.
    bool RecusadaPeloServico() const;
    // The service did not take the sign-in (401, 403): it goes again after the next sign-in.
    bool AguardaLogin() const;
};

// The journal's file: its format, its lock and setting aside a file that cannot be read.
// Every change is made under a lock between processes on a copy read from the file just
// before, so two clients of one account never lose each other's entries. The file is replaced
// whole, so a crash leaves the old or the new journal. What cannot be written stays in memory
// for this process.
// Threads: one at a time (the journal's owner's); other processes are kept out by the file lock.
class TJournalFile {
public:
    // What the file says of itself at its root ("formato", "versao").
    static constexpr char Formato[] = "VexloGED.journal";
    static constexpr int Versao = 1;

    struct Entry {
        TImpressaoPendente data;
        QJsonObject raw; // as read, so that what this version does not know is written back
    };
    using Entries = QList<Entry>;

    // An entry as the file holds it; none when a field is missing or of the wrong kind.
    static std::optional<TImpressaoPendente> FromJson(const QJsonObject& o);

    // Reads the file at once, setting an unreadable one aside (see TakeMessage).
    explicit TJournalFile(QString path);
    TJournalFile(const TJournalFile&) = delete;
    TJournalFile& operator=(const TJournalFile&) = delete;

    const QString& path() const { return FPath; }
    // The entries as they are now.
    Entries Ler();
    // Reads the entries under the lock, lets change edit them and writes them back when it
    // answers true. False when the change could not reach the disk (it then lives in memory).
    bool Alterar(const std::function<bool(Entries&)>& change);
    // Whether the entry is kept only in this process's memory.
    bool SoNaMemoria(const QString& id) const;
    // A message for the user about the file (set aside, cannot be written), given once.
    QString TakeMessage();

    // The lock a registration holds while its request is under way, beside the file.
    QString envioLockPath() const { return FPath + QStringLiteral(".envio.lock"); }

private:
    Entries lerArquivo();
    bool write(const Entries& entries);
    void setAside(const QString& why);
    void setMensagem(const QString& text);
    QString lockPath() const { return FPath + QStringLiteral(".lock"); }

    QString FPath;
    Entries FSoNaMemoria;
    QString FMensagem;
    bool FSaveFailed = false; // reported once until a save succeeds again
    bool FFileLocked = false; // an unreadable file that could not be moved aside is not overwritten
};
