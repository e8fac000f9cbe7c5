#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

// An HTTP peer on 127.0.0.1 that records the raw bytes of every request and answers each with
// the next scripted reply (404 when none is left, or the upstream's answer when there is an
// upstream). One request per connection.
class RawHttpPeer {
public:
    // What the peer does with one request besides recording it.
    struct Step {
        QByteArray reply; // sent as it stands; after forwarding, sent in place of the upstream's answer
        bool forward = false; // pass the request on to the upstream first and relay its answer
        bool answer = true; // false: close without answering (after forwarding, if forwarded)
        bool holdOpen = false; // without an answer: keep the connection until the client leaves
        int readPauseMs = 0; // a slow reader: the request is read a few KiB at a time, with this pause
        int writePauseMs = 0; // a slow writer: the answer goes out 16 bytes at a time, with this pause
    };

    RawHttpPeer();
    ~RawHttpPeer();
    RawHttpPeer(const RawHttpPeer&) = delete;
    RawHttpPeer& operator=(const RawHttpPeer&) = delete;

    quint16 port() const { return m_port; }
    QString baseUrl() const;

    void enqueue(const QByteArray& rawReply);
    void enqueue(const Step& step);
    // A service on 127.0.0.1 that gets the requests no scripted step is left for.
    void setUpstream(quint16 port);
    QList<QByteArray> requests() const;

    // A reply with Content-Length and "Connection: close" added.
    static QByteArray reply(int status, const QByteArray& body = {}, const QList<QByteArray>& headers = {});

private:
    void serve();
    QByteArray forward(const QByteArray& request) const;

    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    QList<Step> m_steps;
    quint16 m_upstream = 0;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};

// Parts of a recorded request.
QByteArray requestLine(const QByteArray& raw);
QList<QByteArray> headerLines(const QByteArray& raw);
QByteArray requestBody(const QByteArray& raw);
