#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ComPort.h"

// Cuts the data of a serial port into packets between a start and a stop string. With
// `includeStrings` a packet carries its start and stop strings. Without a stop string a packet
// runs from one start string to the next; with neither, every piece of data received is a packet.
// Data before a start string is dropped; the waiting buffer is bounded.
namespace norix::serial {

class ComDataPacket : public QObject {
    Q_OBJECT
public:
    explicit ComDataPacket(QObject* parent = nullptr);

    // Binds to a port (null unbinds); data already waiting is dropped.
    void setComPort(ComPort* port);
    ComPort* comPort() const { return port_; }

    QString startString() const { return start_; }
    void setStartString(const QString& text);
    QString stopString() const { return stop_; }
    void setStopString(const QString& text);
    bool includeStrings() const { return includeStrings_; }
    void setIncludeStrings(bool include) { includeStrings_ = include; }
    int maxBufferSize() const { return maxBufferSize_; }
    void setMaxBufferSize(int size) { maxBufferSize_ = size > 0 ? size : 1; }

    // Feeds received text (one byte per character); emits `packet` for every packet completed.
    void feed(const QString& data);
    void clear() { buffer_.clear(); }

signals:
    void packet(const QString& text);

private:
    QPointer<ComPort> port_;
    QMetaObject::Connection connection_;
    QMetaObject::Connection reopened_;
    QString start_;
    QString stop_;
    bool includeStrings_ = false;
    int maxBufferSize_ = 1024;
    QString buffer_;
};

}  // namespace norix::serial
