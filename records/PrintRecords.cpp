/*
 * Loads the journal and the rotated history into results that hold both what was readable and what
 * was not. A VexloError from reading a file is turned into a message in the result instead of
 * reaching the caller. ReadJournal gives up when the file as a whole is unusable, while
 * ReadHistory carries on with the next line or file.
 */
#include "PrintRecords.h"

#include "FileStore.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <optional>

// The context of the texts below in the translations.
struct TPrintRecords {
    Q_DECLARE_TR_FUNCTIONS(TPrintRecords)
};

TJournalRead ReadJournal(const QString& path)
{
    TJournalRead lido;
    std::optional<QByteArray> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const VexloError& error) {
        lido.erro = error.message();
        return lido;
    }
    // No file is not an error: the result goes back with all its parts empty.
    if (!bytes)
        return lido;
    const TJournalContents conteudo = TJournalFormat::Ler(*bytes);
    switch (conteudo.falha) {
    case TJournalContents::Falha::NaoEJson:
        // A JSON error has a known line, so it is reported as damage there; the next two cases
        // concern the whole file and fill erro.
        lido.danos.append({ path, conteudo.linhaErro, conteudo.erroJson });
        return lido;
    case TJournalContents::Falha::NaoEDiario:
        lido.erro = TPrintRecords::tr("não é um arquivo de impressões aguardando registro");
        return lido;
    case TJournalContents::Falha::VersaoDesconhecida:
        lido.erro = TPrintRecords::tr("versão desconhecida do arquivo");
        return lido;
    case TJournalContents::Falha::Nenhuma:
        break;
    }
    for (const TJournalEntry& e : conteudo.entradas)
        lido.impressoes.append(e.dados);
    for (const int linha : conteudo.danificadas)
        lido.danos.append({ path, linha, TPrintRecords::tr("entrada incompleta ou inválida") });
    return lido;
}

THistoryRead ReadHistory(const QString& path, int keep)
{
    THistoryRead lido;
    // The highest suffix is the oldest file. With keep = 2 the order is path.2, path.1, path,
    // which puts the lines oldest first.
    for (int n = keep; n >= 0; --n) {
        const QString file = n == 0 ? path : path + u'.' + QString::number(n);
        std::optional<QByteArray> bytes;
        try {
            bytes = readWholeFile(file);
        } catch (const VexloError& error) {
            lido.erros.append(error.message());
            continue;
        }
        if (!bytes)
            continue;
        const QList<QByteArray> lines = bytes->split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            // Splitting a file that ends in a line feed gives an empty last piece, which is not
            // damage.
            if (line.trimmed().isEmpty())
                continue;
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
            const QJsonObject o = doc.object();
            if (parseError.error != QJsonParseError::NoError || !doc.isObject()
                || o.value(QLatin1String("id")).toString().isEmpty()) {
                lido.danos.append({ file, int(i) + 1, TPrintRecords::tr("linha danificada") });
                continue;
            }
            lido.linhas.append(o);
        }
    }
    return lido;
}
