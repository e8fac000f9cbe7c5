#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One print as the history keeps it.
struct TImpressaoHistorico {
    QString id; // the print's own id, the one in its stamp
    QDateTime impressaEm; // when it was handed to the printer
    QString usuario; // the signed-in user's name
    QString email;
    qint64 idDocCtrlUsr = 0; // the control record
    qint64 docId = 0;
    QString documento; // the row's description
    QString paginas; // the pages printed, as the print window puts them ("1-3")
    int copias = 1;
    QString impressora;
    QString carimbo; // the stamp line as printed (U+FFFD for a letter its font lacks); empty: no stamp
    QString qr; // the address in the page's QR code; empty without one
    bool confirmada = false; // the service answered that it counted the print
    int trabalho = 0; // the print system's job id; 0 when the print went elsewhere
    // Pages printed with their annotations left out, as readers refuse them; 0 for none.
    int paginasSemAnotacoes = 0;
};

// Every print of the account, one JSON line each (where: TAccountFiles), so that a sheet's id
// finds its print. The file only grows: at MaxBytes it is renamed NAME.1 (NAME.1 to NAME.2, and
// so on, the oldest beyond Keep removed) and a new one started. Appends from several processes at
// once land whole and in order: each takes an exclusive lock (NAME.lock) and writes its line with
// one append. The files are readable by the account alone.
// Threads: any; it holds nothing that changes after it is made.
class TPrintHistory {
public:
    static constexpr qint64 DefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr int DefaultKeep = 3;

    explicit TPrintHistory(QString filePath, qint64 maxBytes = DefaultMaxBytes, int keep = DefaultKeep);

    // Appends the print; empty when it was written, otherwise what failed, in words.
    QString Append(const TImpressaoHistorico& entry) const;
    // Appends a line of another kind (an administrator's note on a print), as Append.
    QString AppendLine(const QByteArray& jsonLine) const;

    // The entry's line, without the line feed.
    static QByteArray Line(const TImpressaoHistorico& entry);
    // A later line with the print's id that says how its job ended: desfecho is "impressa",
    // "abortada", "cancelada" or "entregue", motivo the reasons in words.
    static QByteArray DesfechoLine(
        const QString& id, const QString& desfecho, const QString& motivo, const QDateTime& em);

    const QString& FilePath() const { return FFilePath; }

private:
    QString FFilePath;
    qint64 FMaxBytes;
    int FKeep;
};
