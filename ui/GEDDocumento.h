#pragma once

class QIODevice;

// Runs the document print window for one downloaded document, modally, and answers whether a
// print was handed to the printer. APDFStream stays the caller's; null when the download gave
// no stream at all. Errors of opening the document reach the caller as VexloError.
bool AbrirPDFDocumento(int AQtde_Impressa, int AQtde_Permitida, bool APermiteVisualizar,
    bool APermiteSelecionaImpressora, QIODevice* APDFStream);
