#include "AtualizacaoLista.h"

#include "AccountFiles.h"
#include "CancelToken.h"
#include "FDMemTable.h"
#include "PrintJournal.h"
#include "ServiceGED.h"

#include <exception>

TAtualizacaoLista::TAtualizacaoLista(TServiceCall& chamada, TPrintJournal& journal)
    : FChamada(chamada)
    , FJournal(journal)
{
}

bool TAtualizacaoLista::Iniciar(const QString& what, int empresa, int usuario, QObject* context, Concluida done)
{
    // Written by the worker only, read here after it ended.
    auto lista = std::make_shared<Resultado>();
    auto erroReenvio = std::make_shared<std::exception_ptr>();
    TPrintJournal* journal = &FJournal;
    return FChamada.start(
        TServiceCall::Kind::Cancelable, what,
        [journal, empresa, usuario, lista, erroReenvio] {
            // The waiting prints go first. Leaving the round leaves a print unanswered in the
            // journal, where its count is checked before it goes again. A round that failed
            // still lets the list come.
            try {
                journal->Assumir(TAccountFiles::SharedJournalOfEarlierVersions());
                journal->ReenviarPendentes();
            } catch (...) {
                *erroReenvio = std::current_exception();
            }
            const TCancelToken* token = TCancelToken::current();
            if (token && token->cancelled())
                return;
            std::unique_ptr<TFDMemTable> tabela = TServiceGED::GetDocumentosPendentesImpressao(empresa, usuario);
            lista->pendentes = journal->Entradas();
            lista->situacao = TPrintJournal::TextoPendentes(lista->pendentes);
            // Prints still waiting for the service have used their quota all the same.
            if (tabela)
                TPrintJournal::AjustarPendentes(*tabela, lista->pendentes);
            lista->tabela = std::move(tabela);
        },
        context,
        [done = std::move(done), lista, erroReenvio](const TServiceCall::Result& result) {
            if (!result.completed())
                lista->tabela.reset();
            if (*erroReenvio)
                lista->erroReenvio = TServiceCall::errorText(*erroReenvio);
            done(result, *lista);
        });
}
