#include "DocService.h"
#include "DocumentoPendente.h"
#include "GV.h"
#include "ServiceGED.h"
#include "SignInToken.h"

#include <QTest>

// The download reports its progress while the bytes arrive, and gives the same stream as
// without a listener.
class TestDownloadProgress : public QObject {
    Q_OBJECT
private slots:
    void progressOfADownload();
};

void TestDownloadProgress::progressOfADownload()
{
    DocServiceProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    const QString token = signInToken(service, QString::fromLatin1(DocServiceProcess::kAna));
    QVERIFY(!token.isEmpty());
    gv().setBaseURL(service.baseUrl());
    gv().setTokenCompany(service.companyToken());
    gv().setTokenAuth(token);

    // The largest demo document: the 240-page manual of control record 105.
    auto table = TServiceGED::GetDocumentosPendentesImpressao(1, 1);
    QVERIFY(table && table->Active());
    int row = -1;
    for (int r = 0; r < table->RecordCount(); ++r) {
        if (TextoDaLinha(*table, r, QStringLiteral("id_doc_ctrl_usr")) == u"105")
            row = r;
    }
    QVERIFY(row >= 0);

    QList<QPair<qint64, qint64>> reports;
    auto stream = TServiceGED::GetArquivoFromFileName(
        ArquivoDaLinha(*table, row), [&](qint64 received, qint64 total) {
            reports.append({ received, total });
        });
    QVERIFY(stream);
    const qint64 size = stream->size();
    QVERIFY(size > 0);
    QVERIFY(!reports.isEmpty());
    for (int i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first > reports[i - 1].first);
    QCOMPARE(reports.last().first, size);
    QVERIFY(reports.last().second == size || reports.last().second == 0);

    auto plain = TServiceGED::GetArquivoFromFileName(ArquivoDaLinha(*table, row));
    QVERIFY(plain);
    QCOMPARE(plain->readAll(), stream->readAll());

    // A listener that fails ends the transfer as a failed request: an empty stream.
    auto failed = TServiceGED::GetArquivoFromFileName(
        ArquivoDaLinha(*table, row), [](qint64, qint64) { throw std::runtime_error("stop"); });
    QVERIFY(failed);
    QCOMPARE(failed->size(), 0);
}

QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "tst_downloadprogress.moc"
