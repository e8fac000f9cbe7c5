/*
 * Reads two kinds of print record from disk into lists, together with what could not be read.
 * ReadJournal takes one JSON document with an array of prints, and ReadHistory takes files with
 * one JSON object per line. Both keep the good entries and report damage by file and line, while a
 * file that cannot be read at all gives an error text instead. When readWholeFile gives no value,
 * the file adds neither entries nor an error.
 */
#include "PrintRecords.h"

#include "FileStore.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

// The context of the texts below in the translations.
struct TPrintRecords {
    Q_DECLARE_TR_FUNCTIONS(TPrintRecords)
};

namespace {

int lineAt(const QByteArray& bytes, qsizetype offset)
{
    return int(bytes.left(offset).count('\n')) + 1;
}

// The line where each element of the journal's one array starts.
QList<int> arrayElementLines(const QByteArray& bytes)
{
    // QJsonDocument keeps no positions, so the bytes are scanned again. Nothing is validated here:
    // the caller must have parsed them successfully first.
    QList<int> lines;
    QByteArray open; // the containers around the current byte
    bool inString = false;
    bool escaped = false;
    bool expecting = false; // the next value in the array is an element
    int line = 1;
    for (const char c : bytes) {
        if (c == '\n')
            ++line;
        // Brackets and commas inside a string are text and must not change the nesting; an escaped
        // quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        // True only directly inside an array of the root object. Within an element the nesting is
        // "{[{", so the element's own commas start nothing.
        if (open == "{[") {
            if (c == ',') {
                expecting = true;
                continue;
            }
            // The test for ']' keeps an empty array from giving a line. The element's first
            // character still goes on to the switch, which must record its bracket or quote.
            if (expecting && c != ']')
                lines.append(line);
            expecting = false;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            open.append(c);
            expecting = open == "{[";
            break;
        case '}':
        case ']':
            open.chop(1);
            break;
        default:
            break;
        }
    }
    return lines;
}

} // namespace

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
    if (!bytes)
        return lido;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // A syntax error gives up the whole journal as one damage, since no entry can be told
        // apart any more.
        lido.danos.append({ path, lineAt(*bytes, parseError.offset), parseError.errorString() });
        return lido;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("formato")).toString() != QLatin1String(TJournalFile::Formato)
        || !root.value(QLatin1String("impressoes")).isArray()) {
        lido.erro = TPrintRecords::tr("não é um arquivo de impressões aguardando registro");
        return lido;
    }
    // Compared as JSON values, so a missing version, or one of another JSON type, is unknown too.
    if (root.value(QLatin1String("versao")) != QJsonValue(TJournalFile::Versao)) {
        lido.erro = TPrintRecords::tr("versão desconhecida do arquivo");
        return lido;
    }
    const QJsonArray entries = root.value(QLatin1String("impressoes")).toArray();
    const QList<int> lines = arrayElementLines(*bytes);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto entry
            = entries[i].isObject() ? TJournalFile::FromJson(entries[i].toObject()) : std::nullopt;
        if (entry)
            lido.impressoes.append(*entry);
        else
            lido.danos.append({ path, i < lines.size() ? lines[i] : 0,
                TPrintRecords::tr("entrada incompleta ou inválida") });
    }
    return lido;
}

THistoryRead ReadHistory(const QString& path, int keep)
{
    THistoryRead lido;
    // With keep 2 the order is path.2, path.1, path, so the unnumbered file's rows come last.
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
            // Blank lines, such as the piece after a final newline, are no damage but still count
            // in the line numbers.
            if (line.trimmed().isEmpty())
                continue;
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
            const QJsonObject o = doc.object();
            // An id that is missing or not a string reads as empty, which makes the line damaged.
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
