#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The values a stamp template can name, for one print.
struct StampFields {
    QString documento; // {documento}: the row's description (assunto)
    qint64 docId = 0; // {doc_id}
    qint64 controle = 0; // {controle}: the control record, id_doc_ctrl_usr
    int impressao = 0; // {impressao}: the record's print count once this print is counted
    int cota = 0; // {cota}: prints allowed, qtde_imp_permitida; 0 reads "sem limite"
    QString usuario; // {usuario}: the signed-in user's name
    QString email; // {email}
    QString estacao; // {estacao}: this workstation's host name
    QString impressora; // {impressora}
    QDateTime data; // {data}: in local time, dd/MM/yyyy HH:mm
    QString id; // {id}: the print's own id
};

// The names a template may use, without braces.
QStringList StampFieldNames();

// Empty when the template can be expanded; otherwise what is wrong with it, in words that name
// the field or the place.
QString StampTemplateError(const QString& stampTemplate);

// The stamp line of one print: each {field} replaced by its value, "{{" and "}}" by single
// braces. The line stays one line: line breaks and other control characters in the values become
// blanks, and a value longer than 80 characters is cut with "…". Meant for templates that
// StampTemplateError accepts; what it cannot read stays as written.
QString ExpandStamp(const QString& stampTemplate, const StampFields& fields);

// Empty when the template makes an http:// or https:// address (the QR code's); otherwise what is
// wrong with it, as StampTemplateError says it.
QString StampAddressTemplateError(const QString& addressTemplate);

// The same, each field's value passed through encode where it goes (the address's own
// percent-encoding).
QString ExpandStamp(const QString& stampTemplate, const StampFields& fields,
    const std::function<QString(const QString&)>& encode);
