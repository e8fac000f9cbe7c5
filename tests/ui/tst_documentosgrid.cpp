#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "DownloadStatusText.h"
#include "FDMemTable.h"
#include "FilterHeader.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The pending-documents grid over a table made here: the model's contract, the filter row,
// the designed column proportions; and the download status text.
class TestDocumentosGrid : public QObject {
    Q_OBJECT
private slots:
    void modelFollowsTable();
    void filterRow();
    void columnsFillTheWidth();
    void rowsFitTheirText();
    void progressText_data();
    void progressText();
};

namespace {

std::unique_ptr<TFDMemTable> table(const QList<QStringList>& rows)
{
    auto t = std::make_unique<TFDMemTable>(QStringLiteral("WINDOWS-1252"));
    // Upper-case keys, and no qtde_acesso column at all.
    for (const char* name :
        { "ID_DOC_CTRL_USR", "cat_descricao_pai", "cat_descricao", "assunto", "doc_data", "qtde_impressao" })
        t->AddField(QString::fromLatin1(name));
    t->Open();
    for (const QStringList& row : rows) {
        t->Append();
        for (int c = 0; c < row.size(); ++c)
            t->Fields(c).setAsString(row[c]);
        t->Post();
    }
    return t;
}

const QList<QStringList> kRows = {
    { "101", "Administrativo", "Contratos", "Contrato de prestação de serviços", "2026-01-12", "0" },
    { "104", "Financeiro", "Relatórios", "Relatório anual", "2026-03-02", "1" },
    { "107", "Financeiro", "Relatórios", "Tabela de preços 2026", "2026-05-05", "0" },
};

} // namespace

void TestDocumentosGrid::modelFollowsTable()
{
    TDocumentosModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Descrição do documento"));

    auto first = table(kRows);
    model.setTable(first.get());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, TDocumentosModel::ID).data().toString(), QStringLiteral("104"));
    QCOMPARE(model.index(0, TDocumentosModel::DescDocumento).data().toString(),
        QStringLiteral("Contrato de prestação de serviços"));
    QCOMPARE(model.index(0, TDocumentosModel::QtdeAcesso).data().toString(), QString());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    first->setRecNo(2);
    first->Edit();
    first->FieldByName(QStringLiteral("qtde_impressao")).setAsInteger(2);
    first->Post();
    model.rowChanged(1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.index(1, TDocumentosModel::QtdeImpressao).data().toString(), QStringLiteral("2"));

    // Replaced, then closed: the view hears of both.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto second = table({ kRows[2] });
    model.setTable(second.get());
    first.reset();
    QCOMPARE(model.rowCount(), 1);
    second->Close();
    model.tableReset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(reset.size(), 2);
    model.setTable(nullptr);
}

void TestDocumentosGrid::filterRow()
{
    TDocumentosGrid grid(1.0);
    grid.resize(900, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto rows = table(kRows);
    grid.setTable(rows.get());
    QTableView* view = grid.view();
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(grid.focusedRow(), 0);

    // The prompt stands in the row until clicked; then each column has its edit.
    QPushButton* prompt = grid.filterHeader()->prompt();
    QVERIFY(prompt->isVisible());
    QCOMPARE(prompt->text(), QStringLiteral("Click aqui para definir filtro"));
    QVERIFY(!grid.findChild<QLineEdit*>(QStringLiteral("tbvDocumentosCategoriaFiltro")));
    QTest::mouseClick(prompt, Qt::LeftButton);
    QLineEdit* categoria = grid.findChild<QLineEdit*>(QStringLiteral("tbvDocumentosCategoriaFiltro"));
    QVERIFY(categoria);
    QVERIFY(categoria->isVisible());
    QVERIFY(!prompt->isVisible());

    QTest::keyClicks(categoria, QStringLiteral("RELAT"));
    QCOMPARE(view->model()->rowCount(), 2);
    // The focused row follows the filter: a row of the table, not of the view.
    QCOMPARE(grid.focusedRow(), 1);
    QLineEdit* descricao = grid.findChild<QLineEdit*>(QStringLiteral("tbvDocumentosDescDocumentoFiltro"));
    descricao->setText(QStringLiteral("preços"));
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(grid.focusedRow(), 2);
    descricao->setText(QStringLiteral("nada assim"));
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(grid.focusedRow(), -1);
    descricao->clear();
    categoria->clear();
    QCOMPARE(view->model()->rowCount(), 3);
    grid.setTable(nullptr);
}

void TestDocumentosGrid::columnsFillTheWidth()
{
    TDocumentosGrid grid(1.0);
    grid.resize(1000, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.view()->horizontalHeader();
    int total = 0;
    for (int c = 0; c < TDocumentosModel::ColumnCount; ++c)
        total += header->sectionSize(c);
    QCOMPARE(total, grid.view()->viewport()->width());
    // Description is designed a little wider than Category, ID about a third of Category.
    QVERIFY(header->sectionSize(TDocumentosModel::DescDocumento)
        > header->sectionSize(TDocumentosModel::Categoria));
    QVERIFY(qAbs(header->sectionSize(TDocumentosModel::ID) * 209
                - header->sectionSize(TDocumentosModel::Categoria) * 69)
        <= 209 * 2);
}

// Rows grow to fit their text, also the ones that come into view by scrolling.
void TestDocumentosGrid::rowsFitTheirText()
{
    TDocumentosGrid grid(1.0);
    grid.resize(900, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QString longText = QStringLiteral("palavra ").repeated(60);
    QList<QStringList> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({ QString::number(i), QStringLiteral("A"), QStringLiteral("B"),
            i % 2 ? longText : QStringLiteral("curto"), QStringLiteral("2026-01-01"), QStringLiteral("0") });
    auto t = table(rows);
    grid.setTable(t.get());
    QTableView* view = grid.view();
    QVERIFY(view->rowHeight(1) > 2 * view->rowHeight(0));
    view->scrollToBottom();
    QVERIFY(view->rowHeight(199) > 2 * view->rowHeight(198));
    view->verticalScrollBar()->setValue(100);
    QVERIFY(view->rowHeight(101) > 2 * view->rowHeight(100));
    grid.setTable(nullptr);
}

void TestDocumentosGrid::progressText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    const qint64 mb = 1024 * 1024;
    QTest::newRow("known size") << qint64(3.2 * mb) << qint64(12.5 * mb) << "3,2 de 12,5 MB";
    QTest::newRow("start") << qint64(0) << qint64(12.5 * mb) << "0,0 de 12,5 MB";
    QTest::newRow("small file") << qint64(512) << qint64(2048) << "0,5 de 2,0 KB";
    QTest::newRow("unknown size") << qint64(3.2 * mb) << qint64(0) << "3,2 MB";
    QTest::newRow("unknown, few bytes") << qint64(900) << qint64(0) << "900 bytes";
}

void TestDocumentosGrid::progressText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(TextoProgressoDownload(received, total),
        QStringLiteral("Aguarde, carregando documento para impressão ... ") + text);
}

QTEST_MAIN(TestDocumentosGrid)
#include "tst_documentosgrid.moc"
