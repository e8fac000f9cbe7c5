/*
 * Overwrites characters one for one in its own copy of the text, so length and positions do not
 * change.
 */
#include "SafeText.h"

#include "ControlCharacter.h"

QString replaceControlCharacters(QString text, QChar by, LineSeparators separators)
{
    const bool lines = separators == LineSeparators::Replaced;
    for (QChar& c : text) {
        if (isControlCharacter(c.unicode())
            || (lines && (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)))
            c = by;
    }
    return text;
}
