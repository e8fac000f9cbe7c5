/*
 * Asks the CUPS scheduler for one queue's attributes and turns the answer into a verdict a user
 * can read. ReadQueueState fills a TQueueState with a single request; JudgeQueue asks nothing more
 * and weighs that value, wording its keywords through ReasonsInWords. ReportsAfterHandOver takes
 * the same value to tell how much a finished job proves. The functions share no state: the
 * TQueueState passed between them is all they have in common.
 */
#include "QueueState.h"

#include "CupsLib.h"
#include "CupsRequest.h"

#include <QCoreApplication>

TQueueState ReadQueueState(const QString& printer)
{
    TQueueState result;
    IppMessage request = NewQueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printer);
    if (request) {
        // The scheduler sends back just the attributes named here, so one read further down has to
        // be in this list as well.
        static const char* const wanted[] { "printer-state", "printer-is-accepting-jobs",
            "printer-state-reasons", "printer-state-message", "device-uri", "printer-make-and-model" };
        AddRequested(request.get(), wanted);
    }
    // The move gives the request away. Without an answer the result goes back with known still
    // false, which JudgeQueue takes as ready.
    const IppMessage answer = DoCupsRequest(std::move(request), result.erro);
    if (!answer)
        return result;
    const CupsApi& cups = *cupsApi();
    result.known = true;
    result.state = IppInteger(answer.get(), "printer-state", 0);
    // An answer without this attribute leaves accepting at its initial true, so the print is not
    // refused for a missing field.
    if (ipp_attribute_t* a = cups.findAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        result.accepting = cups.getBoolean(a, 0) != 0;
    result.reasons = IppStrings(answer.get(), "printer-state-reasons");
    // IPP sends "none" where there is no reason; without it an empty list means just that.
    result.reasons.removeAll(QStringLiteral("none"));
    // Trimmed so that a message of blanks counts as empty and JudgeQueue falls back on the
    // reasons.
    result.message = IppString(answer.get(), "printer-state-message").trimmed();
    result.deviceUri = IppString(answer.get(), "device-uri");
    result.makeAndModel = IppString(answer.get(), "printer-make-and-model");
    return result;
}

namespace {

// Cuts at most one suffix and looks up the rest: "toner-low-warning" becomes "toner-low", then
// "toner low".
QString reasonInWords(const QString& reason)
{
    // "-report" and "-warning" only say how grave; the words are the keyword's.
    QString keyword = reason;
    for (const char* suffix : { "-error", "-warning", "-report" }) {
        if (keyword.endsWith(QLatin1String(suffix))) {
            keyword.chop(qstrlen(suffix));
            break;
        }
    }
    // QT_TRANSLATE_NOOP only marks the words for the translators. They are translated at each
    // lookup, in the language then installed, and the context there has to be the "QueueState"
    // given here.
    static const struct {
        const char* keyword;
        const char* words;
    } known[] = {
        { "media-empty", QT_TRANSLATE_NOOP("QueueState", "out of paper") },
        { "media-needed", QT_TRANSLATE_NOOP("QueueState", "paper needed") },
        { "media-low", QT_TRANSLATE_NOOP("QueueState", "paper low") },
        { "media-jam", QT_TRANSLATE_NOOP("QueueState", "paper jam") },
        { "toner-low", QT_TRANSLATE_NOOP("QueueState", "toner low") },
        { "toner-empty", QT_TRANSLATE_NOOP("QueueState", "out of toner") },
        { "marker-supply-low", QT_TRANSLATE_NOOP("QueueState", "ink or toner low") },
        { "marker-supply-empty", QT_TRANSLATE_NOOP("QueueState", "out of ink or toner") },
        { "marker-waste-almost-full", QT_TRANSLATE_NOOP("QueueState", "waste container almost full") },
        { "marker-waste-full", QT_TRANSLATE_NOOP("QueueState", "waste container full") },
        { "cover-open", QT_TRANSLATE_NOOP("QueueState", "cover open") },
        { "door-open", QT_TRANSLATE_NOOP("QueueState", "door open") },
        { "input-tray-missing", QT_TRANSLATE_NOOP("QueueState", "paper tray missing") },
        { "output-area-full", QT_TRANSLATE_NOOP("QueueState", "output tray full") },
        { "offline", QT_TRANSLATE_NOOP("QueueState", "offline") },
        { "paused", QT_TRANSLATE_NOOP("QueueState", "paused") },
        { "shutdown", QT_TRANSLATE_NOOP("QueueState", "switched off") },
        { "timed-out", QT_TRANSLATE_NOOP("QueueState", "not answering") },
        { "connecting-to-device", QT_TRANSLATE_NOOP("QueueState", "connecting to the printer") },
        { "spool-area-full", QT_TRANSLATE_NOOP("QueueState", "the print queue is full") },
    };
    for (const auto& k : known) {
        if (keyword == QLatin1String(k.keyword))
            return QCoreApplication::translate("QueueState", k.words);
    }
    // A keyword the table lacks is shown as it is, less its suffix, so that a driver's own reason
    // still reaches the user.
    return keyword;
}

// The scheduler's own bookkeeping, and words with nothing to tell.
bool saysNothing(const QString& reason)
{
    return reason == u"none" || reason == u"other" || reason.startsWith(QLatin1String("cups-"))
        || reason.startsWith(QLatin1String("com.apple."));
}

}

QString ReasonsInWords(const QStringList& reasons)
{
    QStringList words;
    for (const QString& reason : reasons) {
        if (saysNothing(reason))
            continue;
        const QString w = reasonInWords(reason);
        // Compared after wording: "toner-low-warning" and "toner-low-report" are different
        // keywords but give "toner low" once.
        if (!words.contains(w))
            words.append(w);
    }
    return words.join(QStringLiteral("; "));
}

TQueueVerdict JudgeQueue(const QString& printer, const TQueueState& state)
{
    TQueueVerdict verdict;
    // Stays Ready with an empty message.
    if (!state.known)
        return verdict;
    const bool stopped = state.state == IPP_PSTATE_STOPPED;
    QStringList reasons = state.reasons;
    // A stopped queue says "paused" only to say it is stopped.
    if (stopped)
        reasons.removeAll(QStringLiteral("paused"));
    // With state 5 and the reasons "media-empty-error" and "paused", this gives "out of paper";
    // with "paused" alone it is empty, and why becomes the message or "no reason given".
    const QString inWords = ReasonsInWords(reasons);
    // The administrator's own words (cupsdisable -r, cupsreject -r) say it best.
    const QString why = !state.message.isEmpty() ? state.message
        : !inWords.isEmpty()                     ? inWords
                             : QCoreApplication::translate("QueueState", "no reason given");
    // Stopped is tested first, so a queue that is also not accepting jobs is reported as stopped.
    if (stopped) {
        verdict.kind = TQueueVerdict::Refused;
        verdict.message
            = QCoreApplication::translate("QueueState", "The printer %1 is stopped: %2").arg(printer, why);
    } else if (!state.accepting) {
        verdict.kind = TQueueVerdict::Refused;
        verdict.message
            = QCoreApplication::translate("QueueState", "The printer %1 is not accepting jobs: %2")
                  .arg(printer, why);
    } else if (!inWords.isEmpty()) {
        // The test is on the reasons: a message alone raises no warning on a queue that takes
        // jobs.
        verdict.kind = TQueueVerdict::Warning;
        verdict.message
            = QCoreApplication::translate("QueueState", "The printer %1 warns: %2").arg(printer, inWords);
    }
    return verdict;
}

bool ReportsAfterHandOver(const TQueueState& state)
{
    const QString scheme = state.deviceUri.section(u':', 0, 0).toLower();
    if (scheme == u"socket" || scheme == u"lpd")
        return false;
    return !state.makeAndModel.contains(QLatin1String("Raw Printer"), Qt::CaseInsensitive);
}
