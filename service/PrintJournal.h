#pragma once

#include "FDMemTable.h"
#include "ServiceGED.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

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
    QDateTime impressaEm;
    // Of the last attempt; SemResposta also while an attempt is under way.
    TRegistroImpressao ultimaTentativa = TRegistroImpressao::SemResposta;
};

// The prints that the service has not yet confirmed, kept in one small file beside the settings
// file so that none goes uncounted: a print is written down before it is registered and leaves
// only when the service answered 2xx. The file is replaced whole on each change, so a crash
// leaves the old or the new journal. Entries of other owners are kept as they are.
class TPrintJournal {
public:
    // Reads the file at once; one that cannot be read is moved aside (see TakeMensagem).
    TPrintJournal();
    explicit TPrintJournal(const QString& filePath);
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    // VexloGED.journal in the program's folder.
    static QString DefaultPath();

    // Writes the print down for the current owner, then registers it.
    TRegistroImpressao Registrar(int AId_doc_ctrl_usr, int AQtdeImpressao);
    // Sends the current owner's waiting prints again, in the order made, each at most once. An
    // unanswered one is sent only when the service's count does not show it. The round stops
    // when the service cannot be reached.
    void ReenviarPendentes();
    // Raises each row's qtde_impressao by the current owner's waiting prints of its control record.
    void AjustarPendentes(TFDMemTable& ATable) const;

    // The current owner's waiting prints, in the order made.
    QList<TImpressaoPendente> Entradas() const;
    int Pendentes() const;
    // The status text for that many waiting prints; empty for none.
    static QString TextoPendentes(int APendentes);
    QString TextoPendentes() const { return TextoPendentes(Pendentes()); }

    // A message for the user about the journal file (set aside, cannot be written), given once;
    // empty when there is none.
    QString TakeMensagem();

private:
    struct Entry {
        quint64 seq = 0;
        TImpressaoPendente data;
        QJsonObject raw; // as read, so that what this version does not know is written back
    };

    void load();
    void setAside(const QString& why);
    bool save();
    void setMensagem(const QString& text);
    qsizetype indexOf(quint64 seq) const;
    void setTentativa(quint64 seq, TRegistroImpressao outcome);
    void remove(quint64 seq);

    QString FFilePath;
    QList<Entry> FEntries;
    quint64 FNextSeq = 1;
    QString FMensagem;
    bool FSaveFailed = false; // reported once until a save succeeds again
    bool FFileLocked = false; // an unreadable file that could not be moved aside is not overwritten
};
