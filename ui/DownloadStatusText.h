#pragma once

#include <QString>

// The status text while a document downloads: "... 3,2 de 12,5 MB" when the size is known
// (total > 0), the amount so far otherwise.
QString TextoProgressoDownload(qint64 recebidos, qint64 total);

// The print window's text while a job is handed to the queue: "Enviando para a impressora ...
// 3,2 de 12,5 MB".
QString TextoProgressoEnvio(qint64 enviados, qint64 total);
