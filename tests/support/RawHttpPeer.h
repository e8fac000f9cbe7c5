#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// An HTTP peer on 127.0.0.1 that records the raw bytes of every request and answers each with
// the next scripted reply (404 when none is left). One request per connection.
class RawHttpPeer {
public:
    RawHttpPeer();
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    quint16 port() const { return m_port; }
    QString baseUrl() const;

    void enqueue(const QByteArray& rawReply);
    QList<QByteArray> requests() const;

    // A reply with Content-Length and "Connection: close" added.
    static QByteArray reply(int status, const QByteArray& body = {}, const QList<QByteArray>& headers = {});

private:
    void serve();

    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    QList<QByteArray> m_replies;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

// Parts of a recorded request.
QByteArray requestLine(const QByteArray& raw);
QList<QByteArray> headerLines(const QByteArray& raw);
QByteArray requestBody(const QByteArray& raw);
