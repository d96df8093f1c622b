#pragma once
// A tiny HTTP server on 127.0.0.1 for the client's tests: answers each GET
// with the recorded answer whose path prefix matches, and keeps the request
// targets it saw. It runs on the test's own thread; the client's wait for
// its answer turns the event loop, which serves the request.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>

namespace testsupport {

struct RecordedAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
};

class LocalHttpServer {
public:
    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    buffer->append(s->readAll());
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
                    buffer->clear();
                    const QString target = QString::fromLatin1(line.split(' ').value(1));
                    targets.append(target);
                    respond(s, target);
                });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void on(const QString& pathPrefix, RecordedAnswer a) { answers_[pathPrefix] = std::move(a); }

    QStringList targets;

private:
    void respond(QTcpSocket* s, const QString& target)
    {
        RecordedAnswer a{404, "no recorded answer", "text/plain"};
        size_t best = 0;
        for (const auto& [prefix, answer] : answers_)
            if (target.startsWith(prefix) && size_t(prefix.size()) >= best) {
                best = size_t(prefix.size());
                a = answer;
            }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType
                         + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n"
                         + a.body;
        s->write(out);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QString, RecordedAnswer> answers_;
};

// A small PNG picture of one colour (blue unless said), as a picture service
// would send it.
inline QByteArray pngDePrueba(int ancho, int alto, const QColor& color = Qt::blue)
{
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace testsupport
