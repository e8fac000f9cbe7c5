// A service answer as GetAPI takes it: decoded text, into the table, and the table back to JSON.
#include "FuzzCheck.h"
#include "JsonTable.h"
#include "VexloError.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

bool hasLargeColumn(const TFDMemTable& table)
{
    for (int c = 0; c < table.FieldCount(); ++c) {
        if (table.FieldType(c) == TFieldType::ftBlob)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<TFDMemTable> table;
    try {
        table = JsonToTable(answer);
    } catch (const VexloError&) {
        return 0; // an answer that is no table is refused in words, not by a crash
    }
    if (!table->Active())
        return 0;

    // What the table sends is an answer the client reads back into the same table. Large
    // columns are left out: their kind follows the length of the first row's text, which the
    // Base64 of the decoded bytes need not keep.
    const QString json = TableToJson(*table);
    std::unique_ptr<TFDMemTable> again;
    try {
        again = JsonToTable(json);
    } catch (const VexloError& error) {
        std::fprintf(stderr, "the table's own JSON is refused: %s\n", qPrintable(error.message()));
        std::abort();
    }
    FUZZ_CHECK(again->Active());
    FUZZ_CHECK(again->FieldCount() == table->FieldCount());
    FUZZ_CHECK(again->RecordCount() == table->RecordCount());
    if (!hasLargeColumn(*table))
        FUZZ_CHECK(TableToJson(*again) == json);
    return 0;
}
