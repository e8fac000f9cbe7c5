#pragma once

#include "JournalFormat.h"

#include <QString>
#include <functional>
#include <optional>

// The journal's file: its lock, reading it and replacing it whole, and setting aside a file that
// cannot be read. Every change is made under an exclusive lock between processes on a copy read
// from the file just before, so two clients of one account never lose each other's entries;
// reads share the lock. The file is replaced whole, so a crash leaves the old or the new
// journal. What cannot be written stays in memory for this process.
// Threads: one at a time (the journal's owner's); other processes are kept out by the file lock.
class TJournalFile {
public:
    // Reads the file at once, setting an unreadable one aside (see RetirarMensagem).
    explicit TJournalFile(QString caminho);
    TJournalFile(const TJournalFile&) = delete;
    TJournalFile& operator=(const TJournalFile&) = delete;

    const QString& Caminho() const { return FCaminho; }
    // The entries as they are now.
    TJournalEntries Ler();
    // Reads the entries under the lock, lets alteracao edit them and writes them back when it
    // answers true. False when the change could not reach the disk (it then lives in memory).
    bool Alterar(const std::function<bool(TJournalEntries&)>& alteracao);
    // Whether the entry is kept only in this process's memory.
    bool SoNaMemoria(const QString& id) const;
    // A message for the user about the file (set aside, cannot be written), given once.
    QString RetirarMensagem();

    // The lock a registration holds while its request is under way, beside the file.
    QString CaminhoBloqueioEnvio() const { return FCaminho + QStringLiteral(".envio.lock"); }

private:
    enum class Leitura { SoLer, GuardarIlegivel };
    // The file's entries; none when it cannot be read and leitura is SoLer.
    std::optional<TJournalEntries> lerArquivo(Leitura leitura);
    // With the entries only this process holds, those the file lacks after the file's own.
    TJournalEntries comAsDaMemoria(TJournalEntries doArquivo) const;
    bool gravar(const TJournalEntries& entradas);
    void guardarIlegivel(const QString& motivo);
    void juntarMensagem(const QString& texto);
    QString caminhoBloqueio() const { return FCaminho + QStringLiteral(".lock"); }

    QString FCaminho;
    TJournalEntries FSoNaMemoria;
    QString FMensagem;
    bool FGravacaoFalhou = false; // told once until a write succeeds again
    bool FIntocavel = false; // an unreadable file that could not be moved aside is not overwritten
};
