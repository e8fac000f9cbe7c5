#pragma once

#include <memory>

class TAvisosDesktop;
class TPrintFollowUp;
class TPrintHistory;
class TPrintJournal;

// What lives as long as the program beside its main window: the journal of prints the service
// has not confirmed, the history of every print, the follow-up of each print's job to its end
// and the desktop's notices. Built in one place; the main window takes them and wires them.
struct TComposicao {
    TComposicao();
    TComposicao(TComposicao&&) noexcept;
    TComposicao& operator=(TComposicao&&) noexcept;
    ~TComposicao();

    std::unique_ptr<TPrintJournal> journal;
    std::unique_ptr<TPrintHistory> historico;
    std::unique_ptr<TPrintFollowUp> acompanhamento;
    std::unique_ptr<TAvisosDesktop> avisos;
};

// The program's own: the journal where the program keeps it, the history beside it, the notices
// as the configuration says. Run after the configuration is read and the images are loaded.
TComposicao ComporPrograma();
