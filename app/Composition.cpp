/*
 * Builds the objects that the main window takes over, in the order their dependencies require.
 */
#include "Composition.h"

#include "AccountFiles.h"
#include "AppConfig.h"
#include "AvisosDesktop.h"
#include "PrintFollowUp.h"
#include "PrintHistory.h"
#include "PrintJournal.h"
#include "RepositoryImages.h"

#include <QIcon>

// Defaulted here and not in the header, where the member types are only declared: unique_ptr needs
// the complete type to delete what it owns.
TComposicao::TComposicao() = default;
TComposicao::TComposicao(TComposicao&&) noexcept = default;
TComposicao& TComposicao::operator=(TComposicao&&) noexcept = default;
TComposicao::~TComposicao() = default;

TComposicao ComporPrograma()
{
    TComposicao composicao;
    composicao.journal = std::make_unique<TPrintJournal>();
    // Beside the journal: the id on a sheet finds its print where its count was kept.
    composicao.historico = std::make_unique<TPrintHistory>(TAccountFiles::Own().history);
    // Takes the history by reference, so the history is made first and must outlive it.
    composicao.acompanhamento = std::make_unique<TPrintFollowUp>(*composicao.historico);
    composicao.avisos = std::make_unique<TAvisosDesktop>(appConfig().notificacoes, [] {
        return QIcon::fromTheme(QStringLiteral("vexloged-printer"), ImagemAtiva(kImgImprimir));
    });
    return composicao;
}
