#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// What the journal tells the user, in one translation context: the status line of the prints
// that wait, a print the service refused, and a journal file that cannot be read or written.
// Written in Portuguese, as the windows that show them.
class TJournalTexts {
    Q_DECLARE_TR_FUNCTIONS(TJournalTexts)

public:
    // The status line for the current owner's prints: waiting, waiting for a sign-in, refused;
    // empty for none.
    static QString Situacao(int aguardando, int aguardandoLogin, int recusadas);
    // The service first refused to count a print of record registro made at feitaEm.
    static QString Recusa(int registro, const QDateTime& feitaEm, int status);

    // Why a journal file is set aside when its bytes are not a journal this version reads.
    static QString FormatoDesconhecido();
    // The file at caminho could not be read (motivo) and was kept as guardado.
    static QString Guardado(const QString& caminho, const QString& motivo, const QString& guardado);
    // The file at caminho could not be read (motivo) nor moved aside.
    static QString Intocado(const QString& caminho, const QString& motivo);
    // The file at caminho cannot be written (motivo).
    static QString NaoGravado(const QString& caminho, const QString& motivo);
};
