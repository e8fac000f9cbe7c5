#include "DocumentosGrid.h"
#include "DocumentosModel.h"
#include "DownloadStatusText.h"
#include "FDMemTable.h"
#include "FilterHeader.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

// The pending-documents grid over a table made here: the model's contract, the filter row,
// the designed column proportions; and the download status text.
class TestDocumentosGrid : public QObject {
    Q_OBJECT
private slots:
    void modelFollowsTable();
    void filterRow();
    void keyboardFilter_data();
    void keyboardFilter();
    void promptClickOpensThatColumn();
    void filterRowForScreenReaders();
    void columnsFillTheWidth_data();
    void columnsFillTheWidth();
    void rowsFitTheirText();
    void tooltipForCutCells();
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

namespace {

// The width a caption needs: its text in the header's font and the sections' padding.
int captionNeeds(const QHeaderView& header, int column)
{
    return header.fontMetrics().horizontalAdvance(
               header.model()->headerData(column, Qt::Horizontal).toString())
        + 2 * 4;
}

} // namespace

// By keys alone: Ctrl+F in the current column's edit, typing filters, Escape empties the edit
// and then goes back to the list, Down goes to the first row shown. A filter set in another
// column stays.
void TestDocumentosGrid::keyboardFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("other"); // set first, in the description's edit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<QString>("keys"); // e: Escape, d: Down
    QTest::addColumn<bool>("inList");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("focusedRow"); // of the table, -1: not looked at

    const int cat = TDocumentosModel::Categoria;
    const int sub = TDocumentosModel::SubCategoria;
    QTest::newRow("Categoria, Escape once") << cat << ""
                                            << "RELAT" << 2 << "e" << false << 3 << -1;
    QTest::newRow("Categoria, Escape twice") << cat << ""
                                             << "relat" << 2 << "ee" << true << 3 << -1;
    QTest::newRow("Categoria, Down") << cat << ""
                                     << "relat" << 2 << "d" << true << 2 << 1;
    QTest::newRow("Sub Categoria, Down") << sub << ""
                                         << "admin" << 1 << "d" << true << 1 << 0;
    QTest::newRow("Sub Categoria, Escape twice keeps the other filter")
        << sub << "preços"
        << "finan" << 1 << "ee" << true << 1 << 2;
    QTest::newRow("Sub Categoria, Escape in an empty edit") << sub << "anual"
                                                            << "" << 1 << "e" << true << 1 << 1;
}

void TestDocumentosGrid::keyboardFilter()
{
    QFETCH(int, column);
    QFETCH(QString, other);
    QFETCH(QString, typed);
    QFETCH(int, rowsLeft);
    QFETCH(QString, keys);
    QFETCH(bool, inList);
    QFETCH(int, rowsAfter);
    QFETCH(int, focusedRow);

    TDocumentosGrid grid(1.0);
    grid.resize(1000, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    auto rows = table(kRows);
    grid.setTable(rows.get());
    QTableView* view = grid.view();
    QAbstractItemModel* shown = view->model();
    TFilterHeader* header = grid.filterHeader();
    if (!other.isEmpty()) {
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        header->filterEdit(TDocumentosModel::DescDocumento)->setText(other);
    }
    view->setFocus();
    view->setCurrentIndex(shown->index(0, column));
    QCOMPARE(QApplication::focusWidget(), view);

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = header->filterEdit(column);
    QVERIFY(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(edit->isVisible());
    QVERIFY(!header->prompt()->isVisible());
    QTest::keyClicks(edit, typed);
    QCOMPARE(shown->rowCount(), rowsLeft);

    for (const QChar key : keys)
        QTest::keyClick(QApplication::focusWidget(), key == u'e' ? Qt::Key_Escape : Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), inList ? static_cast<QWidget*>(view) : edit);
    QCOMPARE(shown->rowCount(), rowsAfter);
    if (keys == u"d") {
        QCOMPARE(edit->text(), typed);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), column);
    } else {
        QVERIFY(edit->text().isEmpty());
    }
    if (focusedRow >= 0)
        QCOMPARE(grid.focusedRow(), focusedRow);
    // Back in the list with no filter left, the prompt stands in the row again.
    if (inList)
        QCOMPARE(header->prompt()->isVisible(), !header->hasFilter());

    // Ctrl+Shift+F clears every filter, from wherever the focus is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shown->rowCount(), 3);
    QVERIFY(!header->hasFilter());
    grid.setTable(nullptr);
}

// A click on the prompt opens the row with the focus in the edit of the column it landed under.
void TestDocumentosGrid::promptClickOpensThatColumn()
{
    for (const int column : { int(TDocumentosModel::Categoria), int(TDocumentosModel::QtdeImpressao) }) {
        TDocumentosGrid grid(1.0);
        grid.resize(1000, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QHeaderView* header = grid.view()->horizontalHeader();
        QPushButton* prompt = grid.filterHeader()->prompt();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(x, prompt->height() / 2));
        QLineEdit* edit = grid.filterHeader()->filterEdit(column);
        QVERIFY(edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        // The edit stands under its column.
        const QPoint left = edit->mapTo(&grid, QPoint(0, 0));
        QCOMPARE(left.x(), header->mapTo(&grid, QPoint(header->sectionViewportPosition(column), 0)).x());
    }
}

// The prompt and the edits are found in the accessibility tree from the window, with names a
// screen reader can say; the list says how many rows the filter leaves.
void TestDocumentosGrid::filterRowForScreenReaders()
{
    TDocumentosGrid grid(1.0);
    grid.resize(1000, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    auto rows = table(kRows);
    grid.setTable(rows.get());
    auto inTree = [&grid](QObject* object) {
        QList<QAccessibleInterface*> pending { QAccessible::queryAccessibleInterface(&grid) };
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeLast();
            if (!node)
                continue;
            if (node->object() == object)
                return node;
            for (int i = 0; i < node->childCount(); ++i)
                pending.append(node->child(i));
        }
        return static_cast<QAccessibleInterface*>(nullptr);
    };

    QAccessibleInterface* prompt = inTree(grid.filterHeader()->prompt());
    QVERIFY(prompt);
    QCOMPARE(prompt->role(), QAccessible::Button);
    QCOMPARE(prompt->text(QAccessible::Name), QStringLiteral("Click aqui para definir filtro"));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid.view());
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("Documentos: 3"));
    grid.openFilters();
    QLineEdit* categoria = grid.filterHeader()->filterEdit(TDocumentosModel::Categoria);
    QAccessibleInterface* edit = inTree(categoria);
    QVERIFY(edit);
    QCOMPARE(edit->role(), QAccessible::EditableText);
    QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Categoria"));
    QCOMPARE(edit->text(QAccessible::Description), QStringLiteral("Filtro da coluna Categoria"));
    categoria->setText(QStringLiteral("relat"));
    QCOMPARE(list->text(QAccessible::Description), QStringLiteral("Filtro: 2 de 3 documentos"));
    grid.setTable(nullptr);
}

// Every column at least as wide as its caption; the description takes what the others leave,
// the others keep their designed widths where there is room and give it up down to their
// captions where there is not.
void TestDocumentosGrid::columnsFillTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("designedWidths");
    QTest::newRow("wide") << 1400 << true;
    QTest::newRow("narrow") << 900 << false;
}

void TestDocumentosGrid::columnsFillTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, designedWidths);
    TDocumentosGrid grid(1.0);
    grid.resize(width, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.view()->horizontalHeader();
    int total = 0;
    int captions = 0;
    for (int c = 0; c < TDocumentosModel::ColumnCount; ++c) {
        total += header->sectionSize(c);
        captions += captionNeeds(*header, c);
        QVERIFY2(header->sectionSize(c) >= captionNeeds(*header, c), qPrintable(QString::number(c)));
        if (designedWidths && c != TDocumentosModel::DescDocumento)
            QVERIFY(qAbs(header->sectionSize(c)
                        - qMax(TDocumentosModel::columnInfo(c).width, captionNeeds(*header, c)))
                <= 2);
    }
    QVERIFY(captions < grid.view()->viewport()->width());
    QCOMPARE(total, grid.view()->viewport()->width());

    // A width the user sets stays, also when the grid is resized; the description still fills.
    header->resizeSection(TDocumentosModel::Categoria, 260);
    grid.resize(width + 50, 300);
    QTRY_COMPARE(header->sectionSize(TDocumentosModel::Categoria), 260);
    QCOMPARE(grid.userColumnWidths().value(TDocumentosModel::Categoria), 260);
    total = 0;
    for (int c = 0; c < TDocumentosModel::ColumnCount; ++c)
        total += header->sectionSize(c);
    QCOMPARE(total, grid.view()->viewport()->width());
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

// A cell too small for its text shows the whole text as its tooltip; one that shows it all has none.
void TestDocumentosGrid::tooltipForCutCells()
{
    TDocumentosGrid grid(1.0);
    grid.resize(900, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // One word longer than its column can be wrapped: it stays cut.
    const QString longWord = QStringLiteral("Relatório").repeated(12);
    auto t = table({ { "101", "A", longWord, "curto", "2026-01-01", "0" } });
    grid.setTable(t.get());
    QTableView* view = grid.view();
    auto tooltipAt = [view](int column) {
        const QRect cell = view->visualRect(view->model()->index(0, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QVERIFY(tooltipAt(TDocumentosModel::Categoria).contains(longWord));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(tooltipAt(TDocumentosModel::DescDocumento), QString());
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
