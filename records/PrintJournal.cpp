/*
 * Keeps the prints that still await registration in a file and passes them to the sender. Each
 * change runs as a callback inside FArquivo.Alterar, which edits the entry list in place and
 * returns false when there is nothing to change; FEnvio works through the same FArquivo object. A
 * print normally passes through Anotar and then Registrar, and ReenviarPendentes takes up what is
 * left. Reading, resending and taking over are narrowed to the current owner.
 */
#include "PrintJournal.h"

#include "AccountFiles.h"
#include "DocumentoPendente.h"
#include "JournalTexts.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

TPrintJournal::TPrintJournal()
    : TPrintJournal(TAccountFiles::Own().journal)
{
}

// FEnvio is built from FArquivo, so FArquivo has to stay declared before it in the class: members
// are initialised in declaration order.
TPrintJournal::TPrintJournal(const QString& caminho)
    : FArquivo(caminho)
    , FEnvio(FArquivo)
{
}

QString TPrintJournal::RetirarMensagem()
{
    // Both messages are taken before they are joined, so neither source keeps one back because the
    // other had something to say.
    const QString arquivo = FArquivo.RetirarMensagem();
    const QString envio = FEnvio.RetirarMensagem();
    return arquivo.isEmpty() || envio.isEmpty() ? arquivo + envio : arquivo + u'\n' + envio;
}

void TPrintJournal::NovoLogin()
{
    FEnvio.NovoLogin();
}

void TPrintJournal::Anotar(int AId_doc_ctrl_usr, int AQtdeImpressao, const TImpressao& AImpressao)
{
    TJournalEntry entrada;
    // The owner is fixed at print time. Entradas and Assumir later compare against this value to
    // tell whose print it is.
    entrada.dados.dono = TDonoImpressao::Atual();
    entrada.dados.idDocCtrlUsr = AId_doc_ctrl_usr;
    entrada.dados.qtdeImpressao = AQtdeImpressao;
    entrada.dados.impressao = AImpressao;
    // No attempt has been made yet, so the entry starts with the same result as a registration
    // that could not get the sending lock.
    entrada.dados.ultimaTentativa = TRegistroImpressao::NaoEnviada;
    FArquivo.Alterar([&](TJournalEntries& entradas) {
        entradas.append(entrada);
        return true;
    });
}

TRegistroImpressao TPrintJournal::Registrar(const QString& AIdImpressao)
{
    return FEnvio.Registrar(AIdImpressao);
}

void TPrintJournal::ReenviarPendentes()
{
    FEnvio.ReenviarPendentes(Entradas());
}

void TPrintJournal::Assumir(const QString& caminho)
{
    // The account's own journal must not be its own source: the nested Alterar calls below would
    // then both work on one file.
    if (caminho.isEmpty() || QFileInfo(caminho) == QFileInfo(FArquivo.Caminho())
        || !QFileInfo::exists(caminho))
        return;
    const TDonoImpressao dono = TDonoImpressao::Atual();
    // Its messages are not the user's: the file is the workstation's.
    TJournalFile compartilhado(caminho);
    compartilhado.Alterar([&](TJournalEntries& doCompartilhado) {
        TJournalEntries minhas;
        // Going backwards keeps the indexes still to visit valid after takeAt, and prepend
        // restores the order: with own entries at 1 and 3, 3 is taken first and 1 is then put
        // before it.
        for (qsizetype i = doCompartilhado.size() - 1; i >= 0; --i) {
            if (doCompartilhado[i].dados.dono == dono)
                minhas.prepend(doCompartilhado.takeAt(i));
        }
        if (minhas.isEmpty())
            return false;
        // Into this account's journal first: leaving the shared one only once they are on disk
        // here, and an entry taken over twice is still one print (the same id).
        return FArquivo.Alterar([&](TJournalEntries& proprias) {
            for (const TJournalEntry& e : std::as_const(minhas)) {
                // proprias grows during the loop, so this check also catches an id that occurs
                // twice within minhas.
                const bool jaTem = std::any_of(proprias.cbegin(), proprias.cend(),
                    [&](const TJournalEntry& p) { return p.dados.impressao.id == e.dados.impressao.id; });
                if (!jaTem)
                    proprias.append(e);
            }
            return true;
        });
    });
}

void TPrintJournal::AjustarPendentes(TFDMemTable& ATable)
{
    AjustarPendentes(ATable, Entradas());
}

void TPrintJournal::AjustarPendentes(TFDMemTable& ATable, const QList<TImpressaoPendente>& AEntradas)
{
    // Counts waiting prints per control record; a new key starts at 0. Entries for records 7, 7
    // and 9 give 7: 2 and 9: 1.
    QHash<int, int> esperando;
    for (const TImpressaoPendente& e : AEntradas)
        ++esperando[e.idDocCtrlUsr];
    SomarImpressoes(ATable, esperando);
}

QList<TImpressaoPendente> TPrintJournal::Entradas()
{
    const TDonoImpressao dono = TDonoImpressao::Atual();
    QList<TImpressaoPendente> lista;
    for (const TJournalEntry& e : FArquivo.Ler()) {
        if (e.dados.dono == dono)
            lista.append(e.dados);
    }
    return lista;
}

QString TPrintJournal::TextoPendentes()
{
    return TextoPendentes(Entradas());
}

QString TPrintJournal::TextoPendentes(const QList<TImpressaoPendente>& AEntradas)
{
    int aguardando = 0;
    int aguardandoLogin = 0;
    int recusadas = 0;
    // Each entry lands in exactly one count. Refusal is tested first, so a refused print is not
    // also counted as waiting for a sign-in.
    for (const TImpressaoPendente& e : AEntradas) {
        if (e.RecusadaPeloServico())
            ++recusadas;
        else if (e.AguardaLogin())
            ++aguardandoLogin;
        else
            ++aguardando;
    }
    return TJournalTexts::Situacao(aguardando, aguardandoLogin, recusadas);
}
