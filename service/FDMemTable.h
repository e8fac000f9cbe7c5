#pragma once

#include "IntegerText.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CellCodec;
class TFDMemTable;

enum class TFieldType {
    ftString, // text of at most TFDMemTable::TextSize bytes in the table's code page
    ftBlob, // bytes of any length; read as text through the code page
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One column of a table as seen from its current row. A light handle: it stays valid while
// the table keeps its columns (until Close).
class TField {
public:
    QString FieldName() const;
    TFieldType DataType() const;
    int Index() const { return FIndex; }

    bool IsNull() const;
    // The text of the cell; a null cell reads as empty text.
    QString AsString() const;
    // The text as a whole number: an optional sign and decimal digits within 32 bits.
    int AsInteger() const;
    // The stored bytes: code-page text, or the decoded bytes of a large-object column.
    QByteArray AsBytes() const;

    // Writes need the table in edit or insert state.
    void setAsString(const QString& value);
    void setAsInteger(int value);
    void setAsBytes(const QByteArray& value);
    void Clear();

private:
    friend class TFDMemTable;
    TField(TFDMemTable* table, int index)
        : FTable(table)
        , FIndex(index)
    {
    }
    TFDMemTable* FTable;
    int FIndex;
};

// An in-memory table of text columns with a cursor, as the pending-documents list needs it.
// Cells live in one byte store in the code page, each referenced by offset and size, so a large
// answer costs little more than its text. A closed table has neither columns nor rows.
class TFDMemTable {
public:
    static constexpr int TextSize = 4096;

    // A closed table for the configured code page.
    TFDMemTable();
    explicit TFDMemTable(const QString& codePage);
    ~TFDMemTable();
    TFDMemTable(const TFDMemTable&) = delete;
    TFDMemTable& operator=(const TFDMemTable&) = delete;

    // Columns are defined while the table is closed, then Open makes it usable (with no rows).
    void AddField(const QString& name, TFieldType type = TFieldType::ftString);
    void Open();
    // Drops rows and columns; an edit under way is lost.
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    TDataSetState State() const { return FState; }

    int FieldCount() const { return int(FColumns.size()); }
    QString FieldName(int index) const;
    TFieldType FieldType(int index) const;
    // Case-insensitive; -1 when the table lacks the column.
    int FindField(const QString& name) const;
    // Case-insensitive; fails with "Field '%s' not found".
    TField FieldByName(const QString& name);
    TField Fields(int index);

    int RecordCount() const { return int(FRowCount); }
    // Current row, from 1; 0 when there is none.
    int RecNo() const { return FRowCount == 0 ? 0 : int(FCurrent) + 1; }
    void setRecNo(int recNo);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }

    // Append starts a new row at the end; Edit changes the current one; Post keeps, Cancel drops.
    // Moving the cursor posts first.
    void Append();
    void Edit();
    void Post();
    void Cancel();

    // Reads by position that leave the cursor alone (posted values only).
    bool IsNull(int row, int column) const;
    QString CellText(int row, int column) const;
    QByteArray CellBytes(int row, int column) const;

    // Bulk loading for the JSON conversion: rows go straight into the store, bypassing the cursor.
    void LoadReserve(std::size_t rows, std::size_t textBytes);
    void LoadRow(); // appends a row of null cells
    void LoadUtf8(int column, const char* utf8, std::size_t size); // text column: code page, cut
    void LoadBytes(int column, const char* bytes, std::size_t size); // stored as they are
    void LoadFinish(); // first row current

private:
    friend class TField;

    struct Column {
        QString name;
        TFieldType type;
    };
    struct Cell {
        std::uint32_t offset = 0;
        std::uint32_t size = NullSize;
    };
    static constexpr std::uint32_t NullSize = 0xFFFFFFFFu;

    Cell& cell(std::size_t row, int column) { return FCells[row * FColumns.size() + std::size_t(column)]; }
    const Cell& cell(std::size_t row, int column) const
    {
        return FCells[row * FColumns.size() + std::size_t(column)];
    }
    Cell store(const char* bytes, std::size_t size);
    QByteArray cellBytes(std::size_t row, int column) const;
    QString bytesToText(const QByteArray& bytes) const;
    void checkColumn(int index) const;
    void checkActive() const;
    void checkEditing() const;
    void postIfEditing();
    void setCurrent(std::size_t row);

    // Field access at the current row, through the edit buffer while editing.
    std::optional<QByteArray> currentValue(int column) const;
    void setCurrentValue(int column, std::optional<QByteArray> bytes);

    std::shared_ptr<CellCodec> FCodec;
    TDataSetState FState = TDataSetState::dsInactive;
    std::vector<Column> FColumns;
    std::vector<Cell> FCells;
    QByteArray FBytes;
    std::size_t FRowCount = 0;
    std::size_t FCurrent = 0;
    bool FEof = true;
    bool FBof = true;
    std::vector<std::optional<QByteArray>> FEditBuffer;
};
