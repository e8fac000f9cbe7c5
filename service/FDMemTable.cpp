/*
 * Keeps cells as offset and size pairs into one growing byte array, row after row, and reads or
 * changes them through a cursor. Edit or Append fills a buffer with the row's values, TField reads
 * and writes that buffer, and Post adds its bytes to the store and points the row's cells at them.
 * Bulk loading skips the buffer: LoadReserve once the table is open, LoadRow before the cells of a
 * row, LoadUtf8 or LoadBytes for a cell, LoadFinish last. Replaced values keep their space in the
 * store until Close.
 */
#include "FDMemTable.h"

#include "AppConfig.h"
#include "CellCodec.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

QString TField::FieldName() const
{
    return FTable->FieldName(FIndex);
}

TFieldType TField::DataType() const
{
    return FTable->FieldType(FIndex);
}

bool TField::IsNull() const
{
    return !FTable->currentValue(FIndex).has_value();
}

QString TField::AsString() const
{
    const auto value = FTable->currentValue(FIndex);
    return value ? FTable->bytesToText(*value) : QString(QLatin1String(""));
}

int TField::AsInteger() const
{
    const QString text = AsString();
    const auto value = parseInteger(text);
    if (!value)
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "'%1' is not a valid integer value").arg(text));
    return *value;
}

QByteArray TField::AsBytes() const
{
    return FTable->currentValue(FIndex).value_or(QByteArray(""));
}

void TField::setAsString(const QString& value)
{
    // Must come first: in browse state the edit buffer is empty, and setCurrentValue indexes it
    // without looking at its size.
    FTable->checkEditing();
    const auto limit = DataType() == TFieldType::ftString ? qsizetype(TFDMemTable::TextSize)
                                                          : std::numeric_limits<qsizetype>::max();
    FTable->setCurrentValue(FIndex, FTable->FCodec->encode(value, limit));
}

void TField::setAsInteger(int value)
{
    setAsString(QString::number(value));
}

void TField::setAsBytes(const QByteArray& value)
{
    FTable->checkEditing();
    // A text column keeps the first 4096 bytes, so a value of 5000 loses its last 904; a blob
    // column takes it whole.
    FTable->setCurrentValue(
        FIndex, DataType() == TFieldType::ftString ? value.left(TFDMemTable::TextSize) : value);
}

void TField::Clear()
{
    FTable->checkEditing();
    FTable->setCurrentValue(FIndex, std::nullopt);
}

TFDMemTable::TFDMemTable()
    : TFDMemTable(appConfig().codePage)
{
}

TFDMemTable::TFDMemTable(const QString& codePage)
    : FCodec(CellCodec::forCodePage(codePage))
{
}

TFDMemTable::~TFDMemTable() = default;

void TFDMemTable::AddField(const QString& name, TFieldType type)
{
    // A cell is found at row times column count, so a column added to an open table would shift
    // the cells of the rows already held.
    if (Active())
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "Cannot add the field '%1' to an open table")
                .arg(name));
    if (FindField(name) >= 0)
        throw VexloError(QCoreApplication::translate("FDMemTable", "Duplicate field name '%1'").arg(name));
    FColumns.push_back({ name, type });
}

void TFDMemTable::Open()
{
    // Opening an open table keeps its rows; only Close empties it.
    if (Active())
        return;
    FState = TDataSetState::dsBrowse;
    FCells.clear();
    FBytes.clear();
    FRowCount = 0;
    setCurrent(0);
}

void TFDMemTable::Close()
{
    FState = TDataSetState::dsInactive;
    FEditBuffer.clear();
    FColumns.clear();
    // clear() would keep the vector's capacity; swapping with an empty vector gives the memory
    // back.
    std::vector<Cell>().swap(FCells);
    FBytes = QByteArray();
    FRowCount = 0;
    FCurrent = 0;
    FEof = FBof = true;
}

QString TFDMemTable::FieldName(int index) const
{
    checkColumn(index);
    return FColumns[std::size_t(index)].name;
}

TFieldType TFDMemTable::FieldType(int index) const
{
    checkColumn(index);
    return FColumns[std::size_t(index)].type;
}

int TFDMemTable::FindField(const QString& name) const
{
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TField TFDMemTable::FieldByName(const QString& name)
{
    const int index = FindField(name);
    if (index < 0)
        throw VexloError(QCoreApplication::translate("FDMemTable", "Field '%1' not found").arg(name));
    return TField(this, index);
}

TField TFDMemTable::Fields(int index)
{
    checkColumn(index);
    return TField(this, index);
}

void TFDMemTable::setRecNo(int recNo)
{
    if (!Active() || FRowCount == 0)
        return;
    // Posting may add a row, so it precedes the clamp, which then sees the new count. With 5 rows,
    // 0 leads to row 1 and 9 to row 5.
    postIfEditing();
    setCurrent(std::size_t(std::clamp<qint64>(recNo, 1, qint64(FRowCount)) - 1));
}

void TFDMemTable::First()
{
    if (!Active())
        return;
    postIfEditing();
    setCurrent(0);
}

void TFDMemTable::Last()
{
    if (!Active())
        return;
    postIfEditing();
    setCurrent(FRowCount == 0 ? 0 : FRowCount - 1);
    // setCurrent lowers FEof when there are rows, so this has to follow it.
    FEof = true;
}

void TFDMemTable::Next()
{
    if (!Active())
        return;
    postIfEditing();
    // On the last row the cursor stays and only FEof rises, so a loop that runs until Eof still
    // handles that row. After an Append the post has made the new row current, so Next ends there.
    if (FRowCount == 0 || FCurrent + 1 >= FRowCount) {
        FEof = true;
        return;
    }
    setCurrent(FCurrent + 1);
}

void TFDMemTable::Prior()
{
    if (!Active())
        return;
    postIfEditing();
    if (FCurrent == 0) {
        FBof = true;
        return;
    }
    setCurrent(FCurrent - 1);
}

void TFDMemTable::Append()
{
    checkActive();
    postIfEditing();
    // The new row lives only in the buffer, with null values, until Post. FRowCount and FCurrent
    // are untouched, so Cancel falls back to the row that was current.
    FEditBuffer.assign(FColumns.size(), std::nullopt);
    FState = TDataSetState::dsInsert;
}

void TFDMemTable::Edit()
{
    checkActive();
    // A second Edit, or an Edit during an insert, keeps the values written so far.
    if (FState != TDataSetState::dsBrowse)
        return;
    if (FRowCount == 0)
        throw VexloError(QCoreApplication::translate("FDMemTable", "The table has no row to edit"));
    FEditBuffer.clear();
    for (int c = 0; c < FieldCount(); ++c) {
        // A null cell holds the mark NullSize as its size, which cellBytes would take for a
        // length.
        if (IsNull(int(FCurrent), c))
            FEditBuffer.emplace_back(std::nullopt);
        else
            FEditBuffer.emplace_back(cellBytes(FCurrent, c));
    }
    FState = TDataSetState::dsEdit;
}

void TFDMemTable::Post()
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    const bool inserting = FState == TDataSetState::dsInsert;
    // Store first: a failure leaves the table as it was, still editing.
    std::vector<Cell> stored;
    stored.reserve(FColumns.size());
    for (const auto& value : FEditBuffer)
        stored.push_back(value ? store(value->constData(), std::size_t(value->size())) : Cell {});
    if (inserting) {
        FCells.insert(FCells.end(), stored.begin(), stored.end());
        ++FRowCount;
        FCurrent = FRowCount - 1;
    } else {
        // With 3 columns, the row at index 2 begins at cell 6. Unchanged columns were stored again
        // too, so the whole row is replaced together.
        std::copy(stored.begin(), stored.end(), FCells.begin() + std::ptrdiff_t(FCurrent * FColumns.size()));
    }
    FEditBuffer.clear();
    FState = TDataSetState::dsBrowse;
    setCurrent(FCurrent);
}

void TFDMemTable::Cancel()
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    FEditBuffer.clear();
    FState = TDataSetState::dsBrowse;
}

bool TFDMemTable::IsNull(int row, int column) const
{
    checkColumn(column);
    if (row < 0 || std::size_t(row) >= FRowCount)
        throw VexloError(QCoreApplication::translate("FDMemTable", "Row %1 is outside the table").arg(row));
    // Null is a mark in the size, so a cell of size 0 is empty text and not null.
    return cell(std::size_t(row), column).size == NullSize;
}

QString TFDMemTable::CellText(int row, int column) const
{
    // IsNull also throws on a bad row or column, which cell() below does not check.
    if (IsNull(row, column))
        return QString(QLatin1String(""));
    const Cell& c = cell(std::size_t(row), column);
    return FCodec->decode(FBytes.constData() + c.offset, c.size);
}

QByteArray TFDMemTable::CellBytes(int row, int column) const
{
    if (IsNull(row, column))
        return QByteArray("");
    return cellBytes(std::size_t(row), column);
}

void TFDMemTable::LoadReserve(std::size_t rows, std::size_t textBytes)
{
    FCells.reserve(rows * FColumns.size());
    // The store cannot keep NullSize bytes or more, so a larger estimate is cut to that.
    FBytes.reserve(qsizetype(std::min<std::size_t>(textBytes, NullSize)));
}

void TFDMemTable::LoadRow()
{
    // New cells start as null, so a column that is not loaded afterwards reads as null.
    FCells.resize(FCells.size() + FColumns.size());
    ++FRowCount;
}

// The caller must have started the row with LoadRow, since the cell written is in row FRowCount -
// 1, and must pass a valid column.
void TFDMemTable::LoadUtf8(int column, const char* utf8, std::size_t size)
{
    const std::size_t start = std::size_t(FBytes.size());
    const std::size_t limit = FColumns[std::size_t(column)].type == TFieldType::ftString
        ? std::size_t(TextSize)
        : std::numeric_limits<std::size_t>::max();
    FCodec->appendUtf8(utf8, size, limit, FBytes);
    const std::size_t end = std::size_t(FBytes.size());
    // Offsets and sizes have 32 bits and NullSize means null, so the end must stay below it. The
    // converted length is known only after appending, hence the check here and the cut back to the
    // old end.
    if (end >= NullSize) {
        FBytes.resize(qsizetype(start));
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "The answer is too large to be held as a table"));
    }
    // Loading the same cell again, as when a lower-case key follows an exact one, only replaces
    // this reference; the earlier bytes stay unused.
    cell(FRowCount - 1, column) = { std::uint32_t(start), std::uint32_t(end - start) };
}

void TFDMemTable::LoadBytes(int column, const char* bytes, std::size_t size)
{
    cell(FRowCount - 1, column) = store(bytes, size);
}

void TFDMemTable::LoadFinish()
{
    setCurrent(0);
}

TFDMemTable::Cell TFDMemTable::store(const char* bytes, std::size_t size)
{
    const std::size_t start = std::size_t(FBytes.size());
    // The size is known beforehand here, so the check precedes the append and a failure leaves the
    // store unchanged.
    if (start + size >= NullSize)
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "The answer is too large to be held as a table"));
    FBytes.append(bytes, qsizetype(size));
    return { std::uint32_t(start), std::uint32_t(size) };
}

QByteArray TFDMemTable::cellBytes(std::size_t row, int column) const
{
    const Cell& c = cell(row, column);
    // This copies the bytes, so the result outlives a later growth of FBytes that moves them.
    return QByteArray(FBytes.constData() + c.offset, qsizetype(c.size));
}

QString TFDMemTable::bytesToText(const QByteArray& bytes) const
{
    return FCodec->decode(bytes.constData(), std::size_t(bytes.size()));
}

void TFDMemTable::checkColumn(int index) const
{
    if (index < 0 || std::size_t(index) >= FColumns.size())
        throw VexloError(QCoreApplication::translate("FDMemTable", "Field index %1 out of range").arg(index));
}

void TFDMemTable::checkActive() const
{
    if (!Active())
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "Cannot perform this operation on a closed table"));
}

void TFDMemTable::checkEditing() const
{
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw VexloError(
            QCoreApplication::translate("FDMemTable", "The table is not in edit or insert mode"));
}

// Post throws when the store is full; the navigation methods call this before they move, so the
// cursor then stays on its row.
void TFDMemTable::postIfEditing()
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        Post();
}

// Sets both flags afresh; the caller answers for the range. With 5 rows, index 0 gives Bof alone
// and index 3 neither, while an empty table has both.
void TFDMemTable::setCurrent(std::size_t row)
{
    FCurrent = row;
    FEof = FRowCount == 0;
    FBof = true;
    if (FRowCount > 0 && row > 0)
        FBof = false;
}

std::optional<QByteArray> TFDMemTable::currentValue(int column) const
{
    checkColumn(column);
    // While editing, a field reads back what was just written, and an appended row has no cells in
    // the store yet.
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return FEditBuffer[std::size_t(column)];
    if (FRowCount == 0)
        return std::nullopt;
    if (IsNull(int(FCurrent), column))
        return std::nullopt;
    return cellBytes(FCurrent, column);
}

void TFDMemTable::setCurrentValue(int column, std::optional<QByteArray> bytes)
{
    checkColumn(column);
    FEditBuffer[std::size_t(column)] = std::move(bytes);
}
