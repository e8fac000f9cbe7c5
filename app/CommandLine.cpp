/*
 * Turns the arguments into a TCommandLine holding an action, the tray flag and any error text,
 * without needing an application object. parse() only decides and prints nothing. answer() makes a
 * QCoreApplication for its own duration, installs the translations, parses again so that an error
 * text comes out translated, then prints and returns the exit code. Both parsers are set up by
 * describe(), so what is accepted and what the help lists stay in step.
 */
#include "CommandLine.h"

#include "Translations.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

const QString kBandeja = QStringLiteral("bandeja");

// Qt's options of its window system, its widgets and its X11 platform, taken as Qt takes them
// once the application object is made; listed by --help-all only.
void addQtOptions(QCommandLineParser& parser, bool listed)
{
    const QString description
        = QCoreApplication::translate("TCommandLine", "Qt's own option (see Qt's documentation).");
    const auto add = [&](std::initializer_list<const char*> names, bool takesValue) {
        for (const char* name : names) {
            QCommandLineOption option(QString::fromLatin1(name), description);
            if (takesValue)
                option.setValueName(QStringLiteral("value"));
            // Hidden options are still accepted; they are only left out of the help text.
            if (!listed)
                option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    };
    // These consume the next argument: in "-platform offscreen", "offscreen" would otherwise be
    // left as a positional argument and stop the start as unexpected.
    add({ "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
            "qwindowicon", "geometry", "title", "icon", "session", "display", "name", "visual", "style",
            "stylesheet", "qmljsdebugger" },
        true);
    add({ "reverse", "widgetcount", "nograb", "dograb", "sync", "testability", "cmap" }, false);
}

// The texts are made when the parser is, so that they follow the translations installed then.
void describe(QCommandLineParser& parser, bool withQtOptions = false)
{
    // Without this mode "-platform" would be read as the bundled short options -p, -l, -a and so
    // on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate("TCommandLine",
        "Prints the documents a GED service released to you, under their print rules.\n"
        "Qt's standard options, such as -platform, are taken as well."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(kBandeja,
        QCoreApplication::translate("TCommandLine",
            "Start in the desktop's tray, where it has one, instead of opening the sign-in; the "
            "tray icon shows the window.")));
    addQtOptions(parser, withQtOptions);
}

void print(std::FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

TCommandLine TCommandLine::parse(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}

TCommandLine TCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    TCommandLine line;
    // parse() reports failure through its result, where process() would print and exit by itself.
    // Mistakes are tested first, so "--help extra" is an error and not a request for help.
    if (!parser.parse(arguments)) {
        line.FAction = Action::Error;
        line.FError = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        line.FAction = Action::Error;
        line.FError = QCoreApplication::translate("TCommandLine", "Unexpected argument '%1'.")
                          .arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        line.FAction = Action::HelpAll;
    } else if (parser.isSet(QStringLiteral("help"))) {
        line.FAction = Action::Help;
    } else if (parser.isSet(QStringLiteral("version"))) {
        line.FAction = Action::Version;
    }
    line.FBandeja = parser.isSet(kBandeja);
    return line;
}

int TCommandLine::answer(int argc, char** argv) const
{
    // QCoreApplication keeps a reference to the count and may change it, so the variable is
    // declared before the application and outlives it.
    int count = argc;
    const QCoreApplication core(count, argv);
    installTranslations();
    // Parsed again under the translations now installed.
    const TCommandLine line = parse(QCoreApplication::arguments());
    // The parser inside parse() is gone by now; this one is never given arguments and serves only
    // to produce the help text.
    QCommandLineParser parser;
    describe(parser, line.FAction == Action::HelpAll);
    switch (line.FAction) {
    case Action::Help:
    case Action::HelpAll:
        print(stdout, parser.helpText());
        return 0;
    case Action::Version:
        print(stdout, QStringLiteral("vexloged-printer %1\n").arg(QStringLiteral(VEXLO_VERSION)));
        return 0;
    case Action::Error:
        print(stderr,
            QStringLiteral("vexloged-printer: %1\n%2\n")
                .arg(line.FError,
                    QCoreApplication::translate("TCommandLine", "Try '%1 --help' for the options.")
                        .arg(QStringLiteral("vexloged-printer"))));
        return 2;
    // Nothing to answer: no output, and the same 0 as an answered request, so a caller must look
    // at action() to tell them apart.
    case Action::Run:
        break;
    }
    return 0;
}
