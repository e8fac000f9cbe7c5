#pragma once

#include <QString>

// What is set on every page of a print: the stamp line along the bottom edge of the page as
// printed, and the watermark across it. Both empty: the pages print as they are.
struct TPrintStamp {
    QString line;
    QString watermark;
    bool isEmpty() const { return line.isEmpty() && watermark.isEmpty(); }
};
