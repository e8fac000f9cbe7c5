#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error whose text is meant for the user: the window that catches it shows the text as it
// stands. Never put a secret into it.
class VexloError : public std::exception {
public:
    explicit VexloError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
